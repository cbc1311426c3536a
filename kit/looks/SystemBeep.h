#pragma once

#include <functional>

/** The desktop's alert sound. JUCE 7's Linux beep writes "\a" to standard
    output, which lands in whatever the application's output goes to (a batch
    run's pipe, a test log); this rings the X server's bell instead, and does
    nothing without a display.

    Tests replace the bell with a counter; an empty function restores it. */
void playSystemBeep();
void setSystemBeepForTests (std::function<void()> replacement);
