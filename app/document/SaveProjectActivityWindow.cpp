/*
 * Runs the caller's write function on the worker thread and keeps its answer for getResult, which
 * reports the failure preset in the header until then.
 */
#include "app/document/SaveProjectActivityWindow.h"

#include "platform/CrashHandler.h"

SaveProjectActivityWindow::SaveProjectActivityWindow (const juce::File& targetFile, Writer writer)
    : ThreadedActivityWindow ("Saving Project...", stopTimeoutMs), target (targetFile), write (std::move (writer))
{
}

SaveProjectActivityWindow::~SaveProjectActivityWindow()
{
    waitForWorker(); // run() uses the members below
}

void SaveProjectActivityWindow::run()
{
    const platform::CrashHandler::ThreadStack crashStack;
    result = write (target);
}
