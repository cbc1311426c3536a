#pragma once

#include <juce_events/juce_events.h>

/** Makes sure a quit ends the outermost event loop, whatever nested loops ran
    before it.

    JUCE 7's Linux run loop keeps one list of the callbacks due in the current
    dispatch. A nested loop started from one of those callbacks (a modal panel,
    an activity window) refills and finally empties that list under the outer
    dispatch; when the callback returns, the outer dispatch reads the emptied
    list as "nothing happened" and waits in poll() for the next event instead
    of returning to the loop that checks for the quit. After quit() the quit
    message itself may already have been handled by that same callback, and
    the framework refuses every later posted message (timers included), so
    unless the X server happens to send something the process sleeps for good.

    This owns a descriptor in that run loop that nothing makes readable until
    arm(); from then on it stays readable (its callback leaves it so), so every
    dispatch, nested or not, reports an event and the loops see the quit at
    once. Construct, arm and destroy on the message thread. */
class QuitWake final
{
public:
    QuitWake();
    ~QuitWake();

    /** Call right after quit(). Harmless when repeated. */
    void arm();

    bool isArmed() const noexcept { return armed; }

private:
    int descriptor = -1;
    bool armed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuitWake)
};
