#pragma once

#include "kit/KitClock.h"
#include "kit/activity/SxActivityContainer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** A long job on a worker thread behind a modal busy panel over the document
    view: the message thread keeps dispatching events while input outside the
    panel is blocked, and a 50 ms timer copies the worker's status text to the
    panel and closes it once the worker has ended. Subclasses supply run().

    The worker is never killed: runThread and the destructor wait for it as
    long as it takes, because it works on data its owner frees afterwards. A
    quit requested while the worker runs ends the modal loop; the wait for the
    worker follows, and the program ends after the job.

    Construct, runThread and destroy on the message thread; the window lives
    on the stack of the function that runs it. */
class ThreadedActivityWindow : public juce::Thread,
                               private KitTimer
{
public:
    /** Shows the panel (titled message) modally over the document view.
        stopTimeoutMs is recorded only: stopping waits without a limit. */
    ThreadedActivityWindow (const juce::String& message, int stopTimeoutMs);
    ~ThreadedActivityWindow() override;

    /** Runs the job behind the panel; true when the panel closed because the
        worker ended, false when a quit ended the wait first (the worker has
        finished either way when this returns). */
    bool runThread (juce::Thread::Priority priority = juce::Thread::Priority::normal);

    virtual void startWithPriority (juce::Thread::Priority priority);
    virtual void start();

    /** Any thread: the panel shows the text at the next tick. */
    void setStatusMessage (const juce::String& text);

    /** Message thread: replaces the text and shows it at once. */
    void setMessage (const juce::String& text);

    juce::String getStatusMessage() const;
    SxActivityContainer* getOverlay() const noexcept { return overlay.get(); }
    int getStopTimeoutMs() const noexcept { return stopTimeoutMs; }

    /** True while the worker of any activity window runs (message thread):
        render requests are dropped meanwhile, since timers keep firing inside
        the modal loop and a render there would run beside the worker. */
    static bool isAnyWorkerRunning() noexcept;

    /** How many polls the last runThread took before the panel closed. */
    int getTicks() const noexcept { return ticks; }

    /** The worker's end is noticed within a frame or three, so the panel
        closes without a visible wait. */
    static constexpr int pollIntervalMs = 50;
    /** The modal loop looks for the end this often, so it returns promptly. */
    static constexpr int dispatchSliceMs = 5;

protected:
    /** Waits for the worker without a limit. A subclass whose run() uses its
        own members calls it in its destructor, before those members go. */
    void waitForWorker();

private:
    void timerCallback() override;
    void finishWithPanel();

    std::unique_ptr<SxActivityContainer> overlay;
    juce::String message;
    juce::CriticalSection messageLock;
    const int stopTimeoutMs;
    bool closedByTimer = false;
    int ticks = 0;
    bool counted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThreadedActivityWindow)
};
