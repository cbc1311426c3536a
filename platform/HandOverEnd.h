#pragma once

#include <csignal>

namespace platform
{
/** How the filter plug-in ends an application it started that still runs when
    the host finishes the filter (or the user cancels the wait).

    On Windows the plug-in terminated the process with exit code 175. Here it
    sends endSignal (SIGTERM, then SIGKILL if the process outlives a grace
    period), and an application started by the plug-in answers endSignal by
    exiting at once with endedStatus, which is the status the plug-in then
    reads: the run ended from outside, with no reply and no data file written
    (a reply half-written through a temporary file is never renamed into place). */
struct HandOverEnd
{
    static constexpr int endSignal = SIGTERM;
    static constexpr int endedStatus = 175;

    /** Makes endSignal end this process at once with endedStatus, without
        running anything else (no destructors, no handlers at exit). For a
        process started by the plug-in only. */
    static void installInApplication();
};
} // namespace platform
