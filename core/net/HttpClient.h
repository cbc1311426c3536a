#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

/** The program's one way to talk to a web server, for the few online features
    (news, notifications, newsletter sign-up, crash reports).

    Every request is bounded: explicit connect and total time-outs, a cap on the
    answer's size given by the caller, no redirect followed (a 3xx answer is a
    failure, so a server cannot send us somewhere the address rule would
    refuse), and a cancel flag that a controller sets before it joins the
    thread that waits here. Only addresses that pass isAllowedWebAddress are
    contacted. Nothing throws: every outcome, failures included, comes back in
    an HttpResponse. A request blocks; call it from a worker thread, never the
    message thread. */
namespace net
{

/** Whether a server-given or configured address may be contacted: https to
    any host, plain http only to the literal loopback hosts 127.0.0.1 and ::1
    (the tests' local server), every other scheme refused. When refused and
    `why` is given, it receives a sentence saying why. */
bool isAllowedWebAddress (const std::string& url, std::string* why = nullptr);

/** Whether a link a server handed us may be opened in the browser: http or
    https with a host, nothing else (no file:, javascript:, custom schemes). */
bool isOpenableWebLink (const std::string& url);

struct HttpOptions
{
    /** Default caps; callers pass their own where they know better. */
    static constexpr long defaultConnectTimeoutMs = 10 * 1000;
    static constexpr long defaultTotalTimeoutMs = 30 * 1000;
    static constexpr size_t defaultMaxResponseBytes = 1024 * 1024;

    long connectTimeoutMs = defaultConnectTimeoutMs;
    long totalTimeoutMs = defaultTotalTimeoutMs;
    /** An answer longer than this fails (nothing of it is returned). */
    size_t maxResponseBytes = defaultMaxResponseBytes;
    /** Polled while the request runs; once true, the request stops soon
        (well under a second) and reports itself cancelled. May be null. */
    const std::atomic<bool>* cancel = nullptr;
};

struct HttpFormField
{
    std::string name;
    std::string value;
};

/** A file part of a multipart form: the bytes in `data`, or, when `path` is
    not empty, the file at that path (read while the request is sent). */
struct HttpFilePart
{
    std::string fieldName;
    std::string fileName;
    std::string contentType = "application/octet-stream";
    std::string data;
    std::string path;
};

struct HttpResponse
{
    /** The server's status code, 0 when no answer arrived. */
    long status = 0;
    /** The answer's body (empty on failure). */
    std::string body;
    /** Empty on success (a complete 2xx answer); otherwise a sentence for
        the log or the user. A non-2xx answer keeps its status and body. */
    std::string error;
    bool cancelled = false;
    bool timedOut = false;
    bool tooLarge = false;

    bool succeeded() const noexcept { return error.empty() && status >= 200 && status < 300; }
};

HttpResponse httpGet (const std::string& url, const HttpOptions& options = {});

/** POST with an application/x-www-form-urlencoded body. */
HttpResponse httpPostForm (const std::string& url, const std::vector<HttpFormField>& fields,
                           const HttpOptions& options = {});

/** POST with a multipart/form-data body: the plain fields, then the files. */
HttpResponse httpPostMultipart (const std::string& url, const std::vector<HttpFormField>& fields,
                                const std::vector<HttpFilePart>& files, const HttpOptions& options = {});

/** The form-urlencoded text of the fields (what httpPostForm sends). */
std::string encodeFormFields (const std::vector<HttpFormField>& fields);

} // namespace net
