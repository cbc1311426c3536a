#pragma once

#include "kit/KitClock.h"

#include <functional>
#include <map>

/** The main component's numbered one-shot timers. Every timer runs on the
    main component's KitMultiTimer; the dispatcher stops the identifier that
    fired before its work runs, so work that must repeat simply starts its
    identifier again, and work that starts another timer is never undone by
    the dispatcher. Starting an identifier that is pending restarts it with the
    new interval (the framework's multi-timer rule), so of quick repeated
    requests only the last does its work.

    The work of each identifier is registered by whoever owns it; an
    identifier without work only stops. Message thread only. */
class DeferredWork
{
public:
    /** The identifiers and the intervals their starters use. */
    enum TimerId
    {
        closeAdjustPanel = 100,
        openAdjustPanel = 101,
        applyStyle = 300,
        applyStyleSecond = 302,
        saveProjectNow = 303,
        applyHostStyle = 304,
        rebuildStyleBrowser = 500,
        askStyleNameAgain = 512,
        askLayerStyleNameAgain = 513,
        removePreferences = 601,
        initialiseComplete = 1000,
        saveImage = 1100,
        saveProject = 1101,
        refreshPreviews = 3005,
        fitImageInWindow = 8200,
        loadHandOverImage = 8300,
        focusDocument = 9000
    };

    /** A style is applied after the click that chose it has repainted. */
    static constexpr int applyStyleDelayMs = 100;
    /** The project is saved just after the file chooser that named it has
        closed and the window has repainted. */
    static constexpr int saveProjectDelayMs = 75;

    explicit DeferredWork (KitMultiTimer& timers);

    /** Registers (or with null work removes) what the identifier does when it fires. */
    void setWork (int timerId, std::function<void()> work);

    void start (int timerId, int intervalMs) { timers.startTimer (timerId, intervalMs); }
    void stop (int timerId) { timers.stopTimer (timerId); }
    bool isPending (int timerId) const { return timers.isTimerRunning (timerId); }

    /** The multi-timer's callback: stops the identifier, then runs its work.
        False when no work is registered for it. */
    bool timerFired (int timerId);

private:
    KitMultiTimer& timers;
    std::map<int, std::function<void()>> works;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeferredWork)
};
