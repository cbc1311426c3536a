#pragma once

#include "app/crash/SxEmailCrashesThread.h"

/** Sends a crash report through the program's HTTP client: a multipart POST
    of the fields "message", "filename" and "sysinfo" and the report as the
    file part "crashdump" ("text/plain"), to an address the web-address rule
    allows (https, or http to loopback), with bounded time-outs, no redirect
    and the cancel flag polled. True on a 2xx answer; the answer's text is not
    used. */
bool sendCrashReport (const SxEmailCrashesThread::Upload& upload, const std::atomic<bool>& cancel);
