#include "app/GenericAppComponentLayers.h"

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
        // Project saving (1101, 303) adds its identifiers here.
        default:
            GenericAppComponent::timerCallback (timerId);
            return;
    }
}
