#include "app/CorvellaAppComponent.h"

#include "app/ProductConfig.h"
#include "app/styles/MainComponentStyles.h"
#include "core/PlatformQueries.h"
#include "layers/autopaint/CorvellaAutoLayer.h"
#include "layers/effects/CorvellaBaseEffect.h"
#include "layers/paint/CorvellaColorizeLayer.h"
#include "layers/paint/CorvellaPaintLayer.h"

juce::String CorvellaAppComponent::getBundleId() const { return productconfig::bundleId; }

juce::String CorvellaAppComponent::getInfoUrl() const { return productconfig::infoUrl; }

int CorvellaAppComponent::previewSideFor (int renderSize, int cpuCount)
{
    switch (renderSize)
    {
        case 0:
            return 850;
        case 1:
            return prefersSmallRenderSize() ? 1000 : prefersMediumRenderSize() ? 1150 : 1400;
        default:
            // A single core renders the large previews too slowly.
            return cpuCount < 2 ? 1600 : 2000;
    }
}

juce::Rectangle<float> CorvellaAppComponent::getPreviewRenderSize() const
{
    constexpr int defaultRenderSize = 2;
    auto* s = getSettings();
    const int value = s != nullptr ? s->getUserSettings().getIntValue ("RenderSize", defaultRenderSize) : defaultRenderSize;
    const auto side = (float) previewSideFor (value, getNumCpusCached());
    return { 0.0f, 0.0f, side, side };
}

void CorvellaAppComponent::initialiseComplete()
{
    GenericAppComponentLayers::initialiseComplete();
    // A batch run shows no tips and leaves their switch as the user set it; a
    // filter plug-in's run offers them once the host's picture is in.
    if (! batchMode && ! usesHandOverFiles())
        openTipsWizard (false);
}

void CorvellaAppComponent::showStartupTips()
{
    GenericAppComponentLayers::showStartupTips();
    openTipsWizard (false);
}

void CorvellaAppComponent::createLayers()
{
    registerLayerType (std::make_unique<CorvellaBaseEffect>(), false);
    registerLayerType (std::make_unique<CorvellaPaintLayer>(), true);
    registerLayerType (std::make_unique<CorvellaColorizeLayer>(), true);
    registerLayerType (std::make_unique<CorvellaAutoLayer>(), true);
}

void CorvellaAppComponent::startDefaultStack()
{
    // The stack gets a fresh, randomised instance of the registered effect.
    auto* type = getLayerTypes().findPrototype (CorvellaBaseEffect().getClassName());
    // The new stack's one layer is the selected one, its controls in the adjust panel.
    if (auto* layer = addLayerFromPrototype (type, false))
        if (auto* manager = getLayerManager())
            manager->selectLayer (layer, true);
    // Group 0 is made current by its index, not through selectCategory (0, false):
    // with layer selection that appends a fresh randomised layer of the group's
    // first type, which would give the new stack a second effect over this one.
    getLayerGroupList().setCurrentIndex (0);
    if (auto* manager = getLayerManager())
        manager->markAllNeedRender();
    syncPanelsWithStack();
    requestFullRender();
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
