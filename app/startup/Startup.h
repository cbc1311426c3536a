#pragma once

/** The process entry's work before the framework starts: read the command
    line, make sure there is a display, hand a later start over to the running
    copy, then run the application. Returns the exit status. */
int runCorvellaPro (int argc, const char* argv[]);

/** The exit status of a batch command line that cannot run (a usage error). */
constexpr int batchUsageStatus = 2;

/** Whether an X display can be opened ($DISPLAY set and the server answering).
    JUCE crashes building the window without one. Also names the
    window-manager protocols on a server that lacks them, so that the window
    can be closed on a bare virtual display too. */
bool hasUsableDisplay();
