#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace uitest
{
/** Sends a window a pointer move to a point of its own, then waits for the
    reply to a request sent after it, as any query of the display does: the
    move is read off the socket with that reply and waits in the X library's
    queue. Returns whether it waits there (the test's starting point). Kept
    apart from the tests, whose headers the X headers' macros break. */
bool sendMoveReadAhead (juce::Component& window, juce::Point<int> local);
} // namespace uitest
