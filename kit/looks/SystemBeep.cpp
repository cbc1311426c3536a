#include "kit/looks/SystemBeep.h"

#include <juce_core/juce_core.h>

#include <X11/Xlib.h>

namespace
{
std::function<void()>& replacementBeep()
{
    static std::function<void()> beep;
    return beep;
}

// One connection for the process's lifetime: a bell is rare, but opening a
// display per click would cost a round trip and a socket each time.
Display* bellDisplay()
{
    static Display* display = [] { return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty()
                                              ? nullptr : XOpenDisplay (nullptr); }();
    return display;
}
} // namespace

void playSystemBeep()
{
    if (auto& replacement = replacementBeep())
    {
        replacement();
        return;
    }
    if (auto* display = bellDisplay())
    {
        XBell (display, 0);
        XFlush (display);
    }
}

void setSystemBeepForTests (std::function<void()> replacement)
{
    replacementBeep() = std::move (replacement);
}
