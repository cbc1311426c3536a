#include "app/render/ThreadedActivityWindow.h"

#include "app/GenericAppComponent.h"

namespace
{
// Message thread only, like every activity window.
int runningWorkers = 0;
} // namespace

bool ThreadedActivityWindow::isAnyWorkerRunning() noexcept { return runningWorkers > 0; }

ThreadedActivityWindow::ThreadedActivityWindow (const juce::String& text, int timeoutMs)
    : juce::Thread ("Activity Window"), message (text), stopTimeoutMs (timeoutMs)
{
    overlay = std::make_unique<SxActivityContainer>();

    auto* shell = GenericAppComponent::get();
    if (shell == nullptr)
        return;
    shell->hideActivityIndicator();
    if (auto* view = shell->getDocument())
    {
        view->addAndMakeVisible (*overlay, 0);
        overlay->setCentreRelative (0.5f, 0.5f);
    }
    overlay->setTitle (message);
    shell->showOverlay (overlay.get(), true);
}

ThreadedActivityWindow::~ThreadedActivityWindow()
{
    KitTimer::stopTimer();
    waitForWorker();
    if (overlay != nullptr && overlay->isCurrentlyModal (false))
        finishWithPanel();
    overlay.reset();
}

void ThreadedActivityWindow::startWithPriority (juce::Thread::Priority priority)
{
    startThread (priority);
}

void ThreadedActivityWindow::start()
{
    startThread();
}

bool ThreadedActivityWindow::runThread (juce::Thread::Priority priority)
{
    closedByTimer = false;
    ticks = 0;
    ++runningWorkers;
    counted = true;
    startWithPriority (priority);
    KitTimer::startTimer (pollIntervalMs);
    overlay->startSpinner();
    {
        const juce::ScopedLock sl (messageLock);
        overlay->setTitle (message);
    }

    juce::Component::SafePointer<GenericAppComponent> shell (GenericAppComponent::get());
   #if JUCE_MODAL_LOOPS_PERMITTED
    // Our own loop rather than runModalLoop: the framework's loop leaves a
    // callback pointing into its stack frame when a quit ends it early.
    while (! closedByTimer)
        if (! juce::MessageManager::getInstance()->runDispatchLoopUntil (dispatchSliceMs))
            break; // quit requested: the job still finishes before anything goes
   #endif

    KitTimer::stopTimer();
    waitForWorker();
    overlay->stopSpinner();
    overlay->setVisible (false);
    if (shell != nullptr)
        shell->hideOverlay (overlay.get());
    else if (overlay->isCurrentlyModal (false))
        overlay->exitModalState (0);
    return closedByTimer;
}

void ThreadedActivityWindow::waitForWorker()
{
    // No time limit: a killed worker would leave its data half written and its
    // locks held. JUCE's stopThread (ms) would kill it at the time-out.
    signalThreadShouldExit();
    waitForThreadToExit (-1);
    if (counted)
    {
        counted = false;
        --runningWorkers;
    }
}

void ThreadedActivityWindow::timerCallback()
{
    ++ticks;
    {
        // While the worker runs, and once more for the last text it set.
        const juce::ScopedLock sl (messageLock);
        overlay->setTitle (message);
    }
    if (isThreadRunning())
        return;
    KitTimer::stopTimer();
    overlay->stopSpinner();
    // runThread ends the modal state as soon as its loop sees this; until then
    // the panel keeps blocking input.
    closedByTimer = true;
}

void ThreadedActivityWindow::finishWithPanel()
{
    if (auto* shell = GenericAppComponent::get())
        shell->hideOverlay (overlay.get());
    else if (overlay->isCurrentlyModal (false))
        overlay->exitModalState (1);
}

void ThreadedActivityWindow::setStatusMessage (const juce::String& text)
{
    const juce::ScopedLock sl (messageLock);
    message = text;
}

void ThreadedActivityWindow::setMessage (const juce::String& text)
{
    {
        const juce::ScopedLock sl (messageLock);
        message = text;
    }
    overlay->setTitle (text);
}

juce::String ThreadedActivityWindow::getStatusMessage() const
{
    const juce::ScopedLock sl (messageLock);
    return message;
}
