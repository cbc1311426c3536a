#include "app/document/JobActivityWindow.h"

#include "platform/CrashHandler.h"

JobActivityWindow::JobActivityWindow (const juce::String& message, std::function<void()> j)
    : ThreadedActivityWindow (message, stopTimeout), job (std::move (j))
{
}

JobActivityWindow::~JobActivityWindow()
{
    // The job may still run on the worker; it must not outlive it.
    waitForWorker();
}

void JobActivityWindow::run()
{
    const platform::CrashHandler::ThreadStack crashStack;
    if (job)
        job();
}
