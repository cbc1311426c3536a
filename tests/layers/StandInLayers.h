#pragma once

#include "core/SxPropertyValues.h"
#include "imaging/SxRandom.h"
#include "layers/stack/Layer.h"
#include "layers/stack/LayerManager.h"
#include "layers/stack/LayerTypeRegistry.h"

#include <algorithm>

namespace layertest
{
/** A layer type standing in for the product's layers where only the stack's
    behaviour matters: it stores a tint and an amount, and, like a paint
    layer, lays the tint over the layer below inside the render box on every
    render (row pointers), keeping its image while the size is unchanged. */
class StandInLayer : public Layer
{
public:
    StandInLayer (juce::String classNameToUse, juce::String typeNameToUse, juce::uint32 tintToUse,
                  bool backgroundEffect = false, bool overlayPass = false)
        : className (std::move (classNameToUse)), typeName (std::move (typeNameToUse)),
          tint (tintToUse), isEffect (backgroundEffect), hasOverlay (overlayPass)
    {
    }

    std::unique_ptr<Layer> createInstance() const override
    {
        return std::make_unique<StandInLayer> (className, typeName, tint, isEffect, hasOverlay);
    }

    juce::String getClassName() const override { return className; }
    juce::String getTypeName() const override { return typeName; }
    bool isBackgroundEffect() const override { return isEffect; }
    bool hasOverlayPass() const override { return hasOverlay; }

    void randomize() override { amount = sharedRandomFloat(); }

    void saveToPropertySet (SxPropertySet& set, const LayerSaveOptions* options) override
    {
        Layer::saveToPropertySet (set, options);
        setIntProperty (set, "standInTint", (int) tint);
        setFloatProperty (set, "standInAmount", amount);
    }

    void loadFromPropertySet (SxPropertySet& set, const LayerSaveOptions* options) override
    {
        Layer::loadFromPropertySet (set, options);
        tint = (juce::uint32) set.getIntValue ("standInTint", (int) tint);
        amount = (float) set.getDoubleValue ("standInAmount", 0.5);
    }

    void render (RenderContext& context) override
    {
        Layer::render (context);
        ++fullRenders;
    }

    SxImageRgbaBytes* renderCached (RenderContext& context) override
    {
        const auto* below = context.previous;

        if (below == nullptr)
            return nullptr;

        if (needsRenderFlag || image == nullptr || image->width != below->width || image->height != below->height)
            render (context);

        needsRenderFlag = false;

        if (image == nullptr || ! image->hasPixels())
            return nullptr;

        auto box = context.box;
        box.clipTo (SxRectF::wholeImage (below->width, below->height));
        const int x0 = (int) box.left, x1 = (int) box.right, y0 = (int) box.top, y1 = (int) box.bottom;
        const int weight = (int) (juce::jlimit (0.0f, 1.0f, amount * opacity) * 256.0f);
        const auto* tintBytes = reinterpret_cast<const juce::uint8*> (&tint);

        for (int y = y0; y <= y1; ++y)
        {
            const auto* source = below->getLine (y);
            auto* target = image->getLine (y);

            for (int i = 4 * x0; i < 4 * (x1 + 1); ++i)
                target[i] = (juce::uint8) ((source[i] * (256 - weight) + tintBytes[i & 3] * weight) >> 8);
        }

        ++regionRenders;
        return image.get();
    }

    SxImageRgbaBytes* renderOverlay (RenderContext& context) override
    {
        ++overlayRenders;
        prepareWorkImage (context);

        if (workImage == nullptr || context.previous == nullptr)
            return nullptr;

        workImage->pixels[0] = context.previous->pixels[0];
        return workImage.get();
    }

    juce::String className, typeName;
    juce::uint32 tint;
    float amount = 0.5f;
    bool isEffect, hasOverlay;
    int fullRenders = 0, regionRenders = 0, overlayRenders = 0;
};

/** The stand-ins under the product's class names, in the application's
    order: the layer types of every test stack (made on first use, kept for
    the run; the prototypes are never changed). */
inline const LayerTypeRegistry& standInLayerTypes()
{
    // Filled inside the constructor: the object is finished after JUCE's leak
    // counters for the layers it makes, so it goes before they check at exit.
    static const struct Filled
    {
        Filled()
        {
            registry.add (std::make_unique<StandInLayer> ("CorvellaBaseEffect", "Background Effect", 0xff406080u, true));
            registry.add (std::make_unique<StandInLayer> ("CorvellaPaintLayer", "Paint", 0xff2040c0u));
            registry.add (std::make_unique<StandInLayer> ("CorvellaColorizeLayer", "Colorize", 0xffc04020u));
            registry.add (std::make_unique<StandInLayer> ("CorvellaAutoLayer", "Auto Paint", 0xff20c040u));
        }
        LayerTypeRegistry registry;
    } filled;
    return filled.registry;
}

/** Names the stand-in prototypes (the registry above owns them). */
struct StandInPrototypes
{
    const LayerTypeRegistry& registry = standInLayerTypes();
    StandInLayer& effect = prototype ("CorvellaBaseEffect");
    StandInLayer& paint = prototype ("CorvellaPaintLayer");
    StandInLayer& colorize = prototype ("CorvellaColorizeLayer");
    StandInLayer& autoPaint = prototype ("CorvellaAutoLayer");

private:
    StandInLayer& prototype (const juce::String& className) const
    {
        return *dynamic_cast<StandInLayer*> (registry.findPrototype (className));
    }
};

/** A new stand-in of that class, through the registry. */
inline std::unique_ptr<StandInLayer> makeStandIn (const juce::String& className)
{
    auto layer = standInLayerTypes().createLayer (className);
    return std::unique_ptr<StandInLayer> (dynamic_cast<StandInLayer*> (layer.release()));
}
} // namespace layertest
