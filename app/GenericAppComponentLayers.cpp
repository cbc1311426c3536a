#include "app/GenericAppComponentLayers.h"

#include "app/styles/MainComponentStyles.h"
#include "app/undo/EffectHistory.h"

bool GenericAppComponentLayers::requestQuit()
{
    if (batchMode || isHostMode (1) || ! asksToSaveChanges() || getWorkingImage() == nullptr
        || getUserSettings().getBoolValue (EffectHistory::freshProjectKey, true))
        return GenericAppComponent::requestQuit();

    // A second close while the question is up is the same request.
    if (askingBeforeQuit)
        return false;
    const juce::ScopedValueSetter<bool> asking (askingBeforeQuit, true);
    switch (askToSaveChanges())
    {
        case DocumentHost::SaveChangesAnswer::cancel:
            return false;
        case DocumentHost::SaveChangesAnswer::yes:
            if (! saveProjectBeforeOpening())
                return false;
            break;
        case DocumentHost::SaveChangesAnswer::no:
            break;
    }
    return GenericAppComponent::requestQuit();
}

void GenericAppComponentLayers::initialiseComplete()
{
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
