// The main component's style hooks, forwarded to its styles collaborator.
#include "app/GenericAppComponent.h"
#include "app/styles/MainComponentStyles.h"

// Both save hooks open the same dialog call and differ only in the StyleKind passed; without a
// styles object every hook here does nothing.
void GenericAppComponent::showSavePresetDialog()
{
    if (styles != nullptr)
        styles->showSavePresetDialog (stylefiles::StyleKind::effect);
}

SxNamingDialog* GenericAppComponent::saveSelectedLayersAsPreset()
{
    // Callers must allow for a null dialog, the result whenever styles is null.
    return styles != nullptr ? styles->showSavePresetDialog (stylefiles::StyleKind::layer) : nullptr;
}

void GenericAppComponent::rebuildDefaultPresets()
{
    if (styles != nullptr)
        styles->rebuildDefaultPresets();
}
