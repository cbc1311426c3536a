/*
 * Carries the result of one save and program start from the worker thread to the caller, through
 * the outcome member that run() writes and getOutcome() returns.
 */
#include "app/share/SaveFileActivityWindow.h"

#include "app/share/SxProShareSendToAppController.h"

SaveFileActivityWindow::SaveFileActivityWindow (SxProShareSendToAppController& c, const juce::String& name,
                                                const juce::File& f)
    : ThreadedActivityWindow ("Saving...", SxProShareSendToAppController::saveStopTimeoutMs),
      controller (c), pictureName (name), app (f)
{
}

SaveFileActivityWindow::~SaveFileActivityWindow()
{
    // run() writes outcome: the worker ends before the members go.
    waitForWorker();
}

void SaveFileActivityWindow::run()
{
    // Replaces the preset failure, which stands if the worker never gets here.
    outcome = controller.saveAndLaunch (pictureName, app);
}
