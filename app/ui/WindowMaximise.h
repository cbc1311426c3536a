#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The window manager's maximised state of a top-level window, which the
    framework does not track on Linux (its own full-screen flag only knows the
    full-screen switch it made itself). Message thread only. */
namespace windowmaximise
{
/** Whether the window manager shows the window maximised in both directions. */
bool isMaximised (juce::Component& window);

/** Asks the window manager to maximise the window (as its maximise button does).
    again: first takes the maximised mark away, for a window that is marked
    maximised but was given another size after that. */
void maximise (juce::Component& window, bool again = false);

/** Whether the window covers its display's user area (less a window frame). */
bool fillsDisplay (juce::Component& window);
} // namespace windowmaximise
