#pragma once

#include "kit/KitClock.h"

#include <vector>

namespace testsupport
{
/** A kit clock that only moves when the test says so; installed while it lives.
    advance() fires every due timer in time order, as often as its period allows,
    with the counter set to each firing's moment. Timers still running when it
    is destroyed are stopped. */
class SteppedKitClock final : public KitClock
{
public:
    explicit SteppedKitClock (juce::uint32 startMs = 1000);
    ~SteppedKitClock() override;

    juce::uint32 getMillisecondCounter() override { return now; }
    void startTicking (KitTimer& timer, int periodMs) override;
    void stopTicking (KitTimer& timer) override;

    /** Moves the counter on by ms, firing timers that fall due on the way. */
    void advance (int ms);

    /** Whether any timer is running on this clock. */
    bool hasRunningTimers() const { return ! scheduled.empty(); }

    /** Milliseconds until the next timer fires, or -1 when none runs. */
    int millisecondsToNextTick() const;

private:
    struct Entry { KitTimer* timer; int period; juce::uint32 due; juce::uint64 order; };
    std::vector<Entry> scheduled;
    juce::uint32 now;
    juce::uint64 nextOrder = 0;
};
} // namespace testsupport
