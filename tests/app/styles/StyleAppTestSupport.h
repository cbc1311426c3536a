#pragma once

#include "AppTestHelpers.h"
#include "app/styles/StyleBrowserCallbacks.h"
#include "app/styles/StyleSaver.h"
#include "core/SxPixelHelpers.h"
#include "kit/KitClock.h"
#include "layers/effects/CorvellaBaseEffect.h"
#include "layers/stack/LayerManager.h"
#include "layers/stack/LayerTypeRegistry.h"
#include "layers/stack/StaticImageLayer.h"
#include "workspace/browser/PresetRenderingLayerCallback.h"
#include "workspace/browser/StyleRendering.h"

namespace styletest
{
/** Numbered timers that only record: a started timer keeps its interval until
    the code under test stops it, however long a test pumps the message loop
    (a loaded machine may let one fire before the test reads it). */
struct RecordingTimers final : KitMultiTimer
{
    void timerCallback (int id) override { fired.add (id); }
    juce::Array<int> fired;
};

/** A photograph of colour bands. */
inline SxRef<SxImageRgbaBytes> bandedPhoto (int width, int height)
{
    auto image = makeSxRef<SxImageRgbaBytes> (width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image->setPixel (makeSxColour (255, (juce::uint8) (x * 255 / width), (juce::uint8) (y * 255 / height), 90), x, y);
    return image;
}

/** The main component's side of the styles work, over a private stack with a
    base photograph and the background effect, inside a started main window. */
struct StyleHost final : StyleBrowserHost, StyleSaverHost
{
    StyleHost() : photo (bandedPhoto (64, 48)), layerCallback (1.0f, photo.get())
    {
        addProductLayerTypes (layerTypes);
        manager.callback = &layerCallback;
        auto base = std::make_unique<StaticImageLayer>();
        base->setPhotograph (photo.get());
        manager.addLayerOnTop (std::move (base));
    }

    Layer& addLayer()
    {
        auto layer = std::make_unique<CorvellaBaseEffect>();
        layer->layerCallback = &layerCallback;
        auto& raw = *layer;
        manager.addLayerOnTop (std::move (layer));
        return raw;
    }

    // StyleBrowserHost
    bool isBusyRendering() const override { return busy; }
    bool hasRenderThread() const override { return renderThread; }
    bool hasWorkingImage() const override { return workingImage; }
    bool usesLayerSelection() const override { return layered; }
    LayerManager* getStyleLayerManager() override { return &manager; }
    void addStyleUndoPoint() override { ++undoPoints; }
    juce::StringArray getLayerGroupNames() override { return groups; }
    juce::Array<juce::Image> getLayerGroupIcons() override { return {}; }
    void selectLayerType (int index, bool flag) override { selections.add (juce::String (index) + (flag ? " true" : " false")); }
    PresetManager* getStylePresetManager() override { return browser; }
    KitMultiTimer& getDeferredWork() override { return timers; }
    juce::Component* getPanelParent() override { return &panelParent; }

    // StyleSaverHost
    void stopStylePreviews() override { ++previewStops; }
    void stopStackRender() override { ++renderStops; }
    void viewChangedAfterPrompt() override { ++viewChanges; }

    SxRef<SxImageRgbaBytes> photo;
    PresetRenderingLayerCallback layerCallback;
    LayerTypeRegistry layerTypes;
    LayerManager manager { layerTypes };
    RecordingTimers timers;
    juce::Component panelParent;
    PresetManager* browser = nullptr;
    juce::StringArray groups { "Effects", "Paint", "Auto Paint" };
    juce::StringArray selections;
    bool busy = false, renderThread = false, workingImage = true, layered = true;
    int undoPoints = 0, previewStops = 0, renderStops = 0, viewChanges = 0;
};
} // namespace styletest
