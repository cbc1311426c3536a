/*
 * Routes kit timers to whichever clock is installed. A KitTimer remembers the clock it was started
 * on and stops on that same one, even if another has been installed since. On the system clock a
 * Ticker passes each JUCE tick on to the KitTimer, and KitMultiTimer gives each identifier its own
 * KitTimer slot.
 */
#include "kit/KitClock.h"

namespace
{
KitClock* installedClock = nullptr;

SystemKitClock& systemClock()
{
    static SystemKitClock clock;
    return clock;
}
} // namespace

KitClock& KitClock::get()
{
    return installedClock != nullptr ? *installedClock : systemClock();
}

void KitClock::install (KitClock* clock)
{
    installedClock = clock;
}

//==============================================================================
struct KitTimer::Ticker final : public juce::Timer
{
    explicit Ticker (KitTimer& o) : owner (o) {}
    void timerCallback() override { owner.timerCallback(); }
    KitTimer& owner;
};

KitTimer::KitTimer() = default;

KitTimer::~KitTimer()
{
    // Calls into the clock the timer is still running on, so that clock must be alive here.
    stopTimer();
}

void KitTimer::startTimer (int periodMs)
{
    auto& clock = KitClock::get();

    // Without this, a timer restarted after a clock change would tick on both clocks. On the same
    // clock, startTicking replaces the schedule itself.
    if (runningOn != nullptr && runningOn != &clock)
        runningOn->stopTicking (*this);

    // Zero and negative periods become 1 ms, which is also what getTimerInterval then reports.
    period = juce::jmax (1, periodMs);
    runningOn = &clock;
    clock.startTicking (*this, period);
}

void KitTimer::stopTimer()
{
    // runningOn is cleared before the call, so the timer already counts as stopped inside
    // stopTicking, and a second stop does nothing.
    if (auto* clock = std::exchange (runningOn, nullptr))
        clock->stopTicking (*this);
}

//==============================================================================
class KitMultiTimer::Slot final : public KitTimer
{
public:
    Slot (KitMultiTimer& o, int i) : owner (o), id (i) {}
    void timerCallback() override { owner.timerCallback (id); }

    KitMultiTimer& owner;
    const int id;
};

KitMultiTimer::KitMultiTimer() = default;

KitMultiTimer::~KitMultiTimer()
{
    for (auto* slot : slots)
        slot->stopTimer();
}

KitMultiTimer::Slot* KitMultiTimer::findSlot (int timerId) const
{
    for (auto* slot : slots)
        if (slot->id == timerId)
            return slot;

    return nullptr;
}

void KitMultiTimer::startTimer (int timerId, int periodMs)
{
    // Slots are kept for the object's life, so a callback may restart or stop its own identifier.
    auto* slot = findSlot (timerId);

    if (slot == nullptr)
        slot = slots.add (new Slot (*this, timerId));

    slot->startTimer (periodMs);
}

void KitMultiTimer::stopTimer (int timerId)
{
    if (auto* slot = findSlot (timerId))
        slot->stopTimer();
}

bool KitMultiTimer::isTimerRunning (int timerId) const
{
    auto* slot = findSlot (timerId);
    return slot != nullptr && slot->isTimerRunning();
}

int KitMultiTimer::getTimerInterval (int timerId) const
{
    auto* slot = findSlot (timerId);
    return slot != nullptr ? slot->getTimerInterval() : 0;
}

//==============================================================================
juce::uint32 SystemKitClock::getMillisecondCounter()
{
    return juce::Time::getMillisecondCounter();
}

void SystemKitClock::startTicking (KitTimer& timer, int periodMs)
{
    // Made at the first start on this clock and reused by later ones.
    if (timer.ticker == nullptr)
        timer.ticker = std::make_unique<KitTimer::Ticker> (timer);

    timer.ticker->startTimer (periodMs);
}

void SystemKitClock::stopTicking (KitTimer& timer)
{
    // Null when the timer was never started on this clock.
    if (timer.ticker != nullptr)
        timer.ticker->stopTimer();
}
