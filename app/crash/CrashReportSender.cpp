#include "app/crash/CrashReportSender.h"

#include "core/net/HttpClient.h"

namespace
{
// A report is at most about a megabyte: a slow line gets a minute for it.
constexpr long uploadTimeoutMs = 60 * 1000;
// The server's answer is only looked at for its status.
constexpr size_t largestAnswer = 64 * 1024;
} // namespace

bool sendCrashReport (const SxEmailCrashesThread::Upload& upload, const std::atomic<bool>& cancel)
{
    const auto url = upload.url.toStdString();
    if (! net::isAllowedWebAddress (url) || ! upload.dump.existsAsFile())
        return false;

    net::HttpOptions options;
    options.totalTimeoutMs = uploadTimeoutMs;
    options.maxResponseBytes = largestAnswer;
    options.cancel = &cancel;

    net::HttpFilePart report;
    report.fieldName = "crashdump";
    report.fileName = upload.dump.getFileName().toStdString();
    report.contentType = "text/plain";
    report.path = upload.dump.getFullPathName().toStdString();

    const auto response = net::httpPostMultipart (url,
                                                  { { "message", upload.appName.toStdString() },
                                                    { "filename", report.fileName },
                                                    { "sysinfo", upload.systemDescription.toStdString() } },
                                                  { report }, options);
    return response.succeeded();
}
