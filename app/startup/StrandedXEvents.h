#pragma once

#include <juce_events/juce_events.h>

/** Guards a stall of JUCE 7's Linux event loop: JUCE handles X events when the
    X connection's socket becomes readable, but other Xlib calls (a sync, a
    property read) may already have read events into Xlib's own queue; those
    then wait until some further X traffic arrives. While nothing else happens
    (a static modal alert, a test closing the window), a close request can wait
    forever. Every tick this looks for events Xlib holds and, when there are
    some, sends the application's own window a no-op message, whose arrival
    makes JUCE drain the whole queue. Message thread only. */
class StrandedXEvents final : private juce::Timer
{
public:
    StrandedXEvents();
    ~StrandedXEvents() override;

    /** Often enough that a stranded event waits no longer than a user would
        notice; seldom enough that the check costs nothing. */
    static constexpr int checkIntervalMs = 100;

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StrandedXEvents)
};
