// The main component's style hooks, forwarded to its styles collaborator.
#include "app/CorvellaAppComponent.h"
#include "app/styles/MainComponentStyles.h"

void GenericAppComponent::showSavePresetDialog()
{
    if (styles != nullptr)
        styles->showSavePresetDialog (stylefiles::StyleKind::effect);
}

SxNamingDialog* GenericAppComponent::saveSelectedLayersAsPreset()
{
    return styles != nullptr ? styles->showSavePresetDialog (stylefiles::StyleKind::layer) : nullptr;
}

void GenericAppComponent::rebuildDefaultPresets()
{
    if (styles != nullptr)
        styles->rebuildDefaultPresets();
}

void CorvellaAppComponent::installEffectPresets (bool force)
{
    if (auto* s = getStyles())
        s->installEffectPresets (force);
}

void CorvellaAppComponent::openTipsWizard (bool force)
{
    if (auto* s = getStyles())
        s->openTips (force);
}
