#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The framework reads the display connection only when its socket has data.
    Any request that waits for a reply (reading the window manager's state, or
    one of the framework's own) first takes every event that arrived before the
    reply off the socket into the X library's queue, and nothing reads that
    queue until more data comes: an idle window then never learns that the
    window manager framed, placed or resized it. Message thread only. */
namespace queuedevents
{
/** When events wait in the library's queue, sends the window a message of no
    meaning, so the socket has data and the framework's reader drains the
    queue with it. Returns whether events were waiting. */
bool wakeReader (juce::Component& window);
} // namespace queuedevents
