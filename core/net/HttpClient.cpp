/*
 * Sends blocking web requests through libcurl and reports the outcome as an HttpResponse. The
 * public request functions differ in the body they describe; they hand it to perform, which checks
 * the address, sets up a libcurl handle, attaches the body and drives the transfer in a loop on
 * the calling thread. While it runs, libcurl calls back into receiveBody and reportProgress, which
 * share one Transfer on perform's stack. Afterwards perform sorts the result into cancelled,
 * failed, timed out, too large, redirected or answered, and the order of those checks matters.
 */
#include "core/net/HttpClient.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace net
{
namespace
{
/** How often a running request looks at its cancel flag while it waits for
    the network: a controller's destructor waits at most about this long. */
constexpr int cancelPollMs = 50;

void initialiseCurlOnce()
{
    // The global set-up belongs to the whole process, so threads that start their first requests
    // together wait here until one of them has done it.
    static std::once_flag once;
    std::call_once (once, [] { curl_global_init (CURL_GLOBAL_DEFAULT); });
}

// Each kind of libcurl object has its own release function, hence one deleter for each; held this
// way, the early returns in perform free whatever was made so far.
struct UrlDeleter { void operator() (CURLU* u) const noexcept { curl_url_cleanup (u); } };
struct EasyDeleter { void operator() (CURL* c) const noexcept { curl_easy_cleanup (c); } };
struct MultiDeleter { void operator() (CURLM* m) const noexcept { curl_multi_cleanup (m); } };
struct MimeDeleter { void operator() (curl_mime* m) const noexcept { curl_mime_free (m); } };
struct CurlTextDeleter { void operator() (char* p) const noexcept { curl_free (p); } };

using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;
using CurlText = std::unique_ptr<char, CurlTextDeleter>;

// Changes A to Z only and ignores the locale, so a scheme compares the same on every system.
char lowerAscii (char c) noexcept { return (c >= 'A' && c <= 'Z') ? (char) (c - 'A' + 'a') : c; }

bool equalsIgnoringCase (const std::string& a, const char* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i] != 0; ++i)
        if (lowerAscii (a[i]) != lowerAscii (b[i]))
            return false;
    // Equal only if both texts ended together: "http" against "https" stops at i = 4 with 's'
    // still left in b, so it is false.
    return i == a.size() && b[i] == 0;
}

// Returns an empty string both for a part the address lacks and for a failed query, so callers
// test for emptiness. libcurl allocates the text, and CurlText frees it once it is copied.
std::string urlPart (CURLU* url, CURLUPart part)
{
    char* raw = nullptr;
    if (curl_url_get (url, part, &raw, 0) != CURLUE_OK || raw == nullptr)
        return {};
    CurlText text (raw);
    return std::string (text.get());
}

/** Parses with libcurl's own parser, so the host judged here is the host the
    transfer then connects to (a hand-written parser could read
    "http://127.0.0.1@example.com/" differently from libcurl). */
UrlHandle parseUrl (const std::string& url)
{
    // c_str() would end at an embedded NUL, so only the front of such an address would be judged;
    // it is refused whole instead. With no flags given below, an address without a scheme, such as
    // "example.com", does not parse either.
    if (url.empty() || url.find ('\0') != std::string::npos)
        return {};
    UrlHandle handle (curl_url());
    if (handle == nullptr || curl_url_set (handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return {};
    return handle;
}

// Compares text and resolves nothing, so "localhost" does not pass: a name could lead to another
// machine. libcurl gives an IPv6 host with its brackets, hence "[::1]".
bool isLoopbackLiteral (const std::string& host)
{
    return host == "127.0.0.1" || host == "[::1]";
}

// What the callbacks share with perform during one request. The body never grows beyond cap, and
// cancel is the caller's flag, not owned here and possibly null.
struct Transfer
{
    std::string body;
    size_t cap = 0;
    bool tooLarge = false;
    const std::atomic<bool>* cancel = nullptr;
};

size_t receiveBody (char* data, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*> (user);
    const size_t bytes = size * count;
    // Since the body never exceeds cap, the subtraction can't wrap below zero, whereas adding the
    // two sizes could overflow. With a cap of 10 and 7 bytes held, a piece of 4 is refused because
    // only 3 fit.
    if (bytes > transfer.cap - transfer.body.size())
    {
        transfer.tooLarge = true;
        return 0; // anything short of `bytes` makes libcurl stop with a write error
    }
    transfer.body.append (data, bytes);
    return bytes;
}

// A result other than 0 makes libcurl abort with CURLE_ABORTED_BY_CALLBACK, which perform reports
// as a cancellation. This catches a flag raised while curl_multi_perform is busy, between the
// loop's own checks.
int reportProgress (void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto& transfer = *static_cast<const Transfer*> (user);
    return (transfer.cancel != nullptr && transfer.cancel->load()) ? 1 : 0;
}

HttpResponse failure (std::string why)
{
    HttpResponse response;
    response.error = std::move (why);
    return response;
}

enum class Body { none, form, multipart };

// Borrows the caller's vectors, which is enough because perform returns only when the request is
// over. A null pointer means there are no such parts.
struct RequestBody
{
    Body kind = Body::none;
    const std::vector<HttpFormField>* fields = nullptr;
    const std::vector<HttpFilePart>* files = nullptr;
};

// Adds the parts in the order they are sent and stops at the first that fails, which perform then
// reports without sending anything.
bool addMultipart (CURL* easy, curl_mime* mime, const RequestBody& body)
{
    if (body.fields != nullptr)
        for (const auto& field : *body.fields)
        {
            curl_mimepart* part = curl_mime_addpart (mime);
            if (part == nullptr || curl_mime_name (part, field.name.c_str()) != CURLE_OK
                || curl_mime_data (part, field.value.data(), field.value.size()) != CURLE_OK)
                return false;
        }
    if (body.files != nullptr)
        for (const auto& file : *body.files)
        {
            curl_mimepart* part = curl_mime_addpart (mime);
            if (part == nullptr || curl_mime_name (part, file.fieldName.c_str()) != CURLE_OK)
                return false;
            // The data variant takes an explicit length, so bytes that contain NUL go out whole.
            // The path variant also sets the part's file name from the path, so curl_mime_filename
            // has to come after it to have the last word.
            const CURLcode content = file.path.empty()
                                         ? curl_mime_data (part, file.data.data(), file.data.size())
                                         : curl_mime_filedata (part, file.path.c_str());
            if (content != CURLE_OK
                || curl_mime_filename (part, file.fileName.c_str()) != CURLE_OK
                || curl_mime_type (part, file.contentType.c_str()) != CURLE_OK)
                return false;
        }
    return curl_easy_setopt (easy, CURLOPT_MIMEPOST, mime) == CURLE_OK;
}

HttpResponse perform (const std::string& url, const RequestBody& body, const HttpOptions& options)
{
    std::string why;
    if (! isAllowedWebAddress (url, &why))
        return failure (why);
    // Parsed again for the transfer itself. The handle is declared before the libcurl handle that
    // borrows it, so it is destroyed later.
    UrlHandle parsed = parseUrl (url);
    if (parsed == nullptr)
        return failure ("The address could not be read.");

    initialiseCurlOnce();
    std::unique_ptr<CURL, EasyDeleter> easy (curl_easy_init());
    std::unique_ptr<CURLM, MultiDeleter> multi (curl_multi_init());
    if (easy == nullptr || multi == nullptr)
        return failure ("The network library could not start a request.");

    Transfer transfer;
    transfer.cap = options.maxResponseBytes;
    transfer.cancel = options.cancel;
    char errorText[CURL_ERROR_SIZE] = {};

    // libcurl takes a total time-out of 0 as no limit, so zero and negative values fall back to
    // the defaults and no caller can ask for an endless wait.
    const long connectMs = options.connectTimeoutMs > 0 ? options.connectTimeoutMs : HttpOptions::defaultConnectTimeoutMs;
    const long totalMs = options.totalTimeoutMs > 0 ? options.totalTimeoutMs : HttpOptions::defaultTotalTimeoutMs;

    CURL* c = easy.get();
    // The chain stops at the first option that is refused, and nothing is sent then: a request
    // must not run without its time-outs, protocol limit or callbacks. NOSIGNAL keeps libcurl from
    // using signals, which suits worker threads, and NOPROGRESS must be 0 or reportProgress is not
    // called.
    bool prepared = curl_easy_setopt (c, CURLOPT_CURLU, parsed.get()) == CURLE_OK
                    && curl_easy_setopt (c, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK
                    && curl_easy_setopt (c, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK
                    && curl_easy_setopt (c, CURLOPT_NOSIGNAL, 1L) == CURLE_OK
                    && curl_easy_setopt (c, CURLOPT_CONNECTTIMEOUT_MS, connectMs) == CURLE_OK
                    && curl_easy_setopt (c, CURLOPT_TIMEOUT_MS, totalMs) == CURLE_OK
                    && curl_easy_setopt (c, CURLOPT_MAXFILESIZE_LARGE, (curl_off_t) options.maxResponseBytes) == CURLE_OK
                    && curl_easy_setopt (c, CURLOPT_WRITEFUNCTION, receiveBody) == CURLE_OK
                    && curl_easy_setopt (c, CURLOPT_WRITEDATA, &transfer) == CURLE_OK
                    && curl_easy_setopt (c, CURLOPT_NOPROGRESS, 0L) == CURLE_OK
                    && curl_easy_setopt (c, CURLOPT_XFERINFOFUNCTION, reportProgress) == CURLE_OK
                    && curl_easy_setopt (c, CURLOPT_XFERINFODATA, &transfer) == CURLE_OK
                    && curl_easy_setopt (c, CURLOPT_ERRORBUFFER, errorText) == CURLE_OK
                    // A proxy from the environment must never see the loopback traffic.
                    && curl_easy_setopt (c, CURLOPT_NOPROXY, "127.0.0.1,::1,localhost") == CURLE_OK
                    && curl_easy_setopt (c, CURLOPT_USERAGENT, "Corvella Pro") == CURLE_OK;

    std::unique_ptr<curl_mime, MimeDeleter> mime;
    if (prepared && body.kind == Body::form)
    {
        const std::string text = encodeFormFields (body.fields != nullptr ? *body.fields : std::vector<HttpFormField> {});
        // The size has to be set before COPYPOSTFIELDS, which copies that many bytes. The copy is
        // needed because text is gone when this block ends, before the transfer starts.
        prepared = curl_easy_setopt (c, CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t) text.size()) == CURLE_OK
                   && curl_easy_setopt (c, CURLOPT_COPYPOSTFIELDS, text.c_str()) == CURLE_OK;
    }
    else if (prepared && body.kind == Body::multipart)
    {
        mime.reset (curl_mime_init (c));
        prepared = mime != nullptr && addMultipart (c, mime.get(), body);
    }
    if (! prepared)
        return failure ("The request could not be prepared (a file to send may be unreadable).");

    // A flag that is already set ends the request before any connection is tried.
    if (options.cancel != nullptr && options.cancel->load())
    {
        HttpResponse cancelled = failure ("The request was cancelled.");
        cancelled.cancelled = true;
        return cancelled;
    }
    if (curl_multi_add_handle (multi.get(), c) != CURLM_OK)
        return failure ("The network library could not start a request.");

    HttpResponse response;
    bool multiFailed = false;
    for (;;)
    {
        int running = 0;
        if (curl_multi_perform (multi.get(), &running) != CURLM_OK)
        {
            multiFailed = true;
            break;
        }
        // Tested before the cancel flag, so a transfer that has just finished keeps its real
        // result.
        if (running == 0)
            break;
        if (options.cancel != nullptr && options.cancel->load())
        {
            response.cancelled = true;
            break;
        }
        // Returns early when the network has something to do, and otherwise after cancelPollMs,
        // which keeps the loop from spinning yet lets it see the flag.
        curl_multi_poll (multi.get(), nullptr, 0, cancelPollMs, nullptr);
    }

    // A transfer's own result arrives as a message, not from curl_multi_perform. After an early
    // break there may be no message and result stays CURLE_OK, so finished tells a real success
    // from none.
    CURLcode result = CURLE_OK;
    bool finished = false;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read (multi.get(), &left))
        if (message->msg == CURLMSG_DONE && message->easy_handle == c)
        {
            result = message->data.result;
            finished = true;
        }
    curl_multi_remove_handle (multi.get(), c);

    // Comes first because a cancelled loop usually leaves finished false, which the next check
    // would report as a library failure.
    if (result == CURLE_ABORTED_BY_CALLBACK || response.cancelled)
    {
        response.cancelled = true;
        response.error = "The request was cancelled.";
        return response;
    }
    if (multiFailed || ! finished)
        return failure ("The network library failed while sending the request.");
    if (result == CURLE_OPERATION_TIMEDOUT)
    {
        response.timedOut = true;
        response.error = "The server did not answer in time.";
        return response;
    }
    // The limit shows in two ways: libcurl refuses a length announced as too large, while
    // receiveBody stops an answer that grows past it. The latter ends as a write error, so this
    // must precede the general failure below.
    if (transfer.tooLarge || result == CURLE_FILESIZE_EXCEEDED)
    {
        response.tooLarge = true;
        response.error = "The server's answer is larger than " + std::to_string (options.maxResponseBytes) + " bytes.";
        return response;
    }
    if (result != CURLE_OK)
        return failure (std::string ("The request failed: ") + (errorText[0] != 0 ? errorText : curl_easy_strerror (result)));

    long status = 0;
    curl_easy_getinfo (c, CURLINFO_RESPONSE_CODE, &status);
    response.status = status;
    if (status >= 300 && status < 400)
    {
        response.error = "The server sent the request elsewhere (status " + std::to_string (status)
                         + "); redirects are not followed.";
        return response;
    }
    // A 404, for example, keeps its body for the caller, but the error set below makes succeeded()
    // false.
    response.body = std::move (transfer.body);
    if (status < 200 || status >= 300)
        response.error = "The server answered with status " + std::to_string (status) + ".";
    return response;
}
} // namespace

bool isAllowedWebAddress (const std::string& url, std::string* why)
{
    auto refuse = [why] (const char* text) {
        if (why != nullptr)
            *why = text;
        return false;
    };
    if (url.empty())
        return refuse ("No address is configured.");
    UrlHandle parsed = parseUrl (url);
    if (parsed == nullptr)
        return refuse ("The address could not be read.");
    const std::string scheme = urlPart (parsed.get(), CURLUPART_SCHEME);
    const std::string host = urlPart (parsed.get(), CURLUPART_HOST);
    if (host.empty())
        return refuse ("The address names no host.");
    if (equalsIgnoringCase (scheme, "https"))
        return true;
    if (equalsIgnoringCase (scheme, "http"))
        return isLoopbackLiteral (host) ? true : refuse ("Plain http is refused for any host but 127.0.0.1 and ::1; use https.");
    return refuse ("Only https addresses are contacted.");
}

// Looser than isAllowedWebAddress in that plain http may name any host.
bool isOpenableWebLink (const std::string& url)
{
    UrlHandle parsed = parseUrl (url);
    if (parsed == nullptr)
        return false;
    const std::string scheme = urlPart (parsed.get(), CURLUPART_SCHEME);
    return (equalsIgnoringCase (scheme, "http") || equalsIgnoringCase (scheme, "https"))
           && ! urlPart (parsed.get(), CURLUPART_HOST).empty();
}

std::string encodeFormFields (const std::vector<HttpFormField>& fields)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    auto append = [] (std::string& out, const std::string& text) {
        for (unsigned char c : text)
        {
            // These characters stand for themselves; other bytes are escaped one at a time, so '&'
            // (0x26) becomes %26 and can't be taken for a separator. A field q with the value "a
            // b&c" gives q=a+b%26c.
            const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
                                    || c == '-' || c == '.' || c == '_' || c == '~';
            if (unreserved)
                out += (char) c;
            else if (c == ' ')
                out += '+';
            else
            {
                out += '%';
                out += hex[c >> 4];
                out += hex[c & 0x0f];
            }
        }
    };
    std::string out;
    for (size_t i = 0; i < fields.size(); ++i)
    {
        if (i > 0)
            out += '&';
        append (out, fields[i].name);
        out += '=';
        append (out, fields[i].value);
    }
    return out;
}

HttpResponse httpGet (const std::string& url, const HttpOptions& options)
{
    // The empty description means Body::none, so no body option is set and libcurl sends its
    // default, a GET.
    return perform (url, {}, options);
}

HttpResponse httpPostForm (const std::string& url, const std::vector<HttpFormField>& fields, const HttpOptions& options)
{
    return perform (url, { Body::form, &fields, nullptr }, options);
}

HttpResponse httpPostMultipart (const std::string& url, const std::vector<HttpFormField>& fields,
                                const std::vector<HttpFilePart>& files, const HttpOptions& options)
{
    return perform (url, { Body::multipart, &fields, &files }, options);
}

} // namespace net
