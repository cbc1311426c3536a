#include "app/document/SaveProjectActivityWindow.h"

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
    result = write (target);
}
