#pragma once

#include <juce_events/juce_events.h>

class KitTimer;

/** The time base of every kit timer and animation: a millisecond counter and
    the ticking of KitTimer objects. The application runs on the system clock
    and JUCE timers; tests install a clock they step by hand, so that animations,
    coasting and delayed work can be checked without waiting.
*/
class KitClock
{
public:
    virtual ~KitClock() = default;

    /** Milliseconds since some fixed moment; wraps like juce::Time::getMillisecondCounter. */
    virtual juce::uint32 getMillisecondCounter() = 0;

    /** Makes the timer tick every periodMs milliseconds until stopTicking (replaces a running schedule). */
    virtual void startTicking (KitTimer& timer, int periodMs) = 0;
    virtual void stopTicking (KitTimer& timer) = 0;

    /** The installed clock (never null; the system clock until a test installs another). */
    static KitClock& get();

    /** Installs a clock (not owned; it must outlive every timer started on it); null restores the system clock. */
    static void install (KitClock* clock);
};

/** A periodic timer on the message thread, like juce::Timer, but driven by the
    KitClock that was installed when it was started. */
class KitTimer
{
public:
    KitTimer();
    virtual ~KitTimer();

    virtual void timerCallback() = 0;

    void startTimer (int periodMs);
    void stopTimer();
    bool isTimerRunning() const noexcept { return runningOn != nullptr; }
    int getTimerInterval() const noexcept { return isTimerRunning() ? period : 0; }

private:
    friend class SystemKitClock;
    struct Ticker;

    KitClock* runningOn = nullptr;
    int period = 0;
    std::unique_ptr<Ticker> ticker; // used only by the system clock

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KitTimer)
};

/** Several numbered KitTimers with one callback, like juce::MultiTimer. The kit
    uses them as one-shot timers: a callback stops its identifier first. */
class KitMultiTimer
{
public:
    KitMultiTimer();
    virtual ~KitMultiTimer();

    virtual void timerCallback (int timerId) = 0;

    void startTimer (int timerId, int periodMs);
    void stopTimer (int timerId);
    bool isTimerRunning (int timerId) const;
    int getTimerInterval (int timerId) const;

private:
    class Slot;
    Slot* findSlot (int timerId) const;
    juce::OwnedArray<Slot> slots;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KitMultiTimer)
};

/** The application's clock: juce::Time and one juce::Timer per KitTimer. */
class SystemKitClock final : public KitClock
{
public:
    juce::uint32 getMillisecondCounter() override;
    void startTicking (KitTimer& timer, int periodMs) override;
    void stopTicking (KitTimer& timer) override;
};
