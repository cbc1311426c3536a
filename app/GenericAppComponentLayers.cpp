#include "app/GenericAppComponentLayers.h"

#include "app/styles/MainComponentStyles.h"
#include "app/undo/EffectHistory.h"
#include "platform/MessageBox.h"

bool GenericAppComponentLayers::requestQuit()
{
    if (batchMode || isHostMode (1) || ! asksToSaveChanges() || getWorkingImage() == nullptr
        || getUserSettings().getBoolValue (EffectHistory::freshProjectKey, true))
        return GenericAppComponent::requestQuit();

    // A second close while the question is up is the same request.
    if (askingBeforeQuit)
        return false;
    const juce::ScopedValueSetter<bool> asking (askingBeforeQuit, true);
    // Yes saves a project (the work's layers survive only there), so the question
    // says so, and names the project it would replace when one is open.
    const auto imagePath = getUserSettings().getValue ("ImagePath");
    const bool openProjectFile = juce::File::isAbsolutePath (imagePath) && projectfiles::isProjectPath (imagePath);
    const auto question = openProjectFile
        ? "Save your changes to the project \"" + juce::File (imagePath).getFileName() + "\" before quitting?"
        : juce::String ("You have unsaved changes. Would you like to save them as a project before quitting?");
    switch (platform::MessageBox::get().askYesNoCancel (platform::MessageBox::Icon::none, quitQuestionTitle, question))
    {
        case platform::MessageBox::Answer::cancel:
            return false;
        case platform::MessageBox::Answer::yes:
            if (! saveProjectBeforeOpening())
                return false;
            break;
        case platform::MessageBox::Answer::no:
            break;
    }
    return GenericAppComponent::requestQuit();
}

void GenericAppComponentLayers::initialiseComplete()
{
    // Before anything else the start shows (the tips come up again after a reset).
    tellAboutSettingsReset();
    startTimer (baseStartTimer, baseStartDelayMs);
    createSharing();
}

void GenericAppComponentLayers::timerCallback (int timerId)
{
    switch (timerId)
    {
        case baseStartTimer:
            stopTimer (timerId);
            completeBaseInitialisation();
            return;
        case saveImageTimer:
            stopTimer (timerId);
            saveImage();
            return;
        case saveProjectTimer:
            stopTimer (timerId);
            saveProject(); // without a follow-up open
            return;
        case DeferredWork::saveProjectNow:
            stopTimer (timerId);
            if (runProjectSave (pendingProjectTarget) && openPendingAfterSave)
                openAfterSave();
            return;
        default:
            if (getStyles() != nullptr && getStyles()->handleTimer (timerId))
                return;
            GenericAppComponent::timerCallback (timerId);
            return;
    }
}
