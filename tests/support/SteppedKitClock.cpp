#include "SteppedKitClock.h"

#include <algorithm>

namespace testsupport
{
SteppedKitClock::SteppedKitClock (juce::uint32 startMs) : now (startMs)
{
    KitClock::install (this);
}

SteppedKitClock::~SteppedKitClock()
{
    // Timers still running here would otherwise later stop themselves on a dead clock.
    while (! scheduled.empty())
        scheduled.front().timer->stopTimer();

    KitClock::install (nullptr);
}

void SteppedKitClock::startTicking (KitTimer& timer, int periodMs)
{
    stopTicking (timer);
    scheduled.push_back ({ &timer, periodMs, now + (juce::uint32) periodMs, nextOrder++ });
}

void SteppedKitClock::stopTicking (KitTimer& timer)
{
    scheduled.erase (std::remove_if (scheduled.begin(), scheduled.end(),
                                     [&] (const Entry& e) { return e.timer == &timer; }),
                     scheduled.end());
}

int SteppedKitClock::millisecondsToNextTick() const
{
    if (scheduled.empty())
        return -1;

    auto earliest = std::min_element (scheduled.begin(), scheduled.end(),
                                      [] (const Entry& a, const Entry& b) { return a.due < b.due; });
    return (int) (earliest->due - now);
}

void SteppedKitClock::advance (int ms)
{
    const auto target = now + (juce::uint32) ms;

    for (;;)
    {
        // The earliest due timer; among equals the one scheduled first, as a real timer queue would.
        auto next = scheduled.end();

        for (auto it = scheduled.begin(); it != scheduled.end(); ++it)
            if (it->due <= target && (next == scheduled.end() || it->due < next->due
                                      || (it->due == next->due && it->order < next->order)))
                next = it;

        if (next == scheduled.end())
            break;

        now = next->due;
        next->due += (juce::uint32) next->period;
        next->order = nextOrder++;
        // The callback may stop, restart or delete any timer, this one included.
        next->timer->timerCallback();
    }

    now = target;
}
} // namespace testsupport
