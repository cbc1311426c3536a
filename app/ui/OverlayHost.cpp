/*
 * Makes overlays modal with the window's controls off, and gives the controls back once the last
 * modal component has gone.
 */
#include "app/ui/OverlayHost.h"

OverlayHost::OverlayHost (std::function<void (bool)> setEnabled) : setControlsEnabled (std::move (setEnabled)) {}

void OverlayHost::show (juce::Component* overlay, bool alertSwitch)
{
    alertSoundEnabled = alertSwitch;
    if (overlay != nullptr)
        overlay->enterModalState (false, nullptr, false);
    if (setControlsEnabled)
        setControlsEnabled (false);
}

void OverlayHost::hide (juce::Component* overlay)
{
    if (overlay != nullptr && overlay->isCurrentlyModal (false))
        overlay->exitModalState (1);
    // With two modal components up, the first hide stops here and only the second enables the
    // controls.
    if (juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0)
    {
        alertSoundEnabled = false;
        return;
    }
    alertSoundEnabled = true;
    if (setControlsEnabled)
        setControlsEnabled (true);
}
