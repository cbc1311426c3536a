#include "kit/dialogs/SxInputCloseComponent.h"

#include "kit/KitShell.h"

SxInputCloseComponent::SxInputCloseComponent (const juce::String& name)
    : SxComponent (name)
{
    modelInputCallback = nullptr;

    if (auto* shell = KitShell::get())
        shell->showOverlay (this, false);
}

void SxInputCloseComponent::inputReleasedWhenModal()
{
    // Several blocked releases may be reported before the deletion has happened.
    if (closing)
        return;

    closing = true;

    if (auto* shell = KitShell::get())
        shell->hideOverlay (this);

    if (modelInputCallback != nullptr)
        modelInputCallback->handleModelInput (this);

    // Deleted after the hook returns, never inside the caller's loop.
    deleteLater();
}
