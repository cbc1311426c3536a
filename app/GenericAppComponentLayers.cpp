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
            saveProject();
            return;
        // Project saving (303) adds its identifier here.
        default:
            if (getStyles() != nullptr && getStyles()->handleTimer (timerId))
                return;
            GenericAppComponent::timerCallback (timerId);
            return;
    }
}
