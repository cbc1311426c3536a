/*
 * Checks that kit timers follow a stepped clock while one exists and the system clock otherwise. A
 * SteppedKitClock stands still until advance() moves it, firing the timers that fall due on the
 * way, so the expected moments are exact. The last cases cover lifetime: a timer may die before
 * its clock, or the clock before its timer.
 */
#include "SteppedKitClock.h"
#include "kit/KitClock.h"

#include <gtest/gtest.h>

namespace
{
// A one-shot multi-timer in the kit's manner: stop first, then work; 7 repeats once.
struct OneShots final : public KitMultiTimer
{
    void timerCallback (int id) override
    {
        stopTimer (id);
        fired.add (juce::String (id) + "@" + juce::String ((int) KitClock::get().getMillisecondCounter()));

        // Only id 7 raises the count. Its first firing makes it 1 and restarts the timer, its
        // second makes it 2 and leaves it stopped.
        if (id == 7 && ++repeats < 2)
            startTimer (7, 50);
    }
    juce::StringArray fired;
    int repeats = 0;
};
} // namespace

TEST (KitClock, SteppedTimersFireInTimeOrderAtTheirMoments)
{
    testsupport::SteppedKitClock clock (1000);
    OneShots timers;
    timers.startTimer (300, 300);
    timers.startTimer (7, 100);
    timers.startTimer (5, 100);
    EXPECT_EQ (clock.millisecondsToNextTick(), 100);

    clock.advance (99);
    EXPECT_TRUE (timers.fired.isEmpty());
    clock.advance (400);
    // The clock starts at 1000 and ends at 1499, yet each callback reads its own due time. Timers
    // 7 and 5 tie at 1100 and fire in the order they were started, not by id. The restart made
    // inside a callback still fires within the same advance, at 1100 + 50.
    EXPECT_EQ (timers.fired, juce::StringArray ({ "7@1100", "5@1100", "7@1150", "300@1300" }));
    EXPECT_FALSE (clock.hasRunningTimers());
    EXPECT_EQ (clock.getMillisecondCounter(), 1499u);
}

TEST (KitClock, APeriodicTimerKeepsTickingAndStopsWithItsOwner)
{
    testsupport::SteppedKitClock clock;
    struct Counter final : public KitTimer { void timerCallback() override { ++ticks; } int ticks = 0; };
    {
        Counter counter;
        counter.startTimer (30);
        clock.advance (95);
        // Ticks fall at 30, 60 and 90; the remaining 5 ms are not enough for a fourth.
        EXPECT_EQ (counter.ticks, 3);
        EXPECT_EQ (counter.getTimerInterval(), 30);
    }
    EXPECT_FALSE (clock.hasRunningTimers());
}

TEST (KitClock, WithoutASteppedClockTimersRunOnTheSystemClock)
{
    struct Counter final : public KitTimer { void timerCallback() override { ++ticks; stopTimer(); } int ticks = 0; };
    Counter counter;
    counter.startTimer (1);

    // Real time is needed here, so the loop waits in 5 ms slices, up to about half a second, and
    // ends at the first tick.
    for (int i = 0; i < 100 && counter.ticks == 0; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    EXPECT_EQ (counter.ticks, 1);
}

TEST (KitClock, TimersOutlivingASteppedClockAreStoppedWithIt)
{
    struct Counter final : public KitTimer { void timerCallback() override {} };
    Counter counter;
    {
        testsupport::SteppedKitClock clock;
        counter.startTimer (10);
        ASSERT_TRUE (counter.isTimerRunning());
    }
    EXPECT_FALSE (counter.isTimerRunning());
}
