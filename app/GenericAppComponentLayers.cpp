#include "app/GenericAppComponentLayers.h"

#include "app/styles/MainComponentStyles.h"

void GenericAppComponentLayers::initialiseComplete()
{
    startTimer (baseStartTimer, baseStartDelayMs);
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
