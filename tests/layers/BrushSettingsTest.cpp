// The brush settings as data: each stack has its own unless the document
// installs one, the layers' add-ons read and write the stack's, a render works
// from the copy taken when it was requested, and a new auto-paint layer starts
// on the effect-mask erase tool while a loaded one keeps its stored tool.
#include "LayerTestSupport.h"
#include "core/SxPixelHelpers.h"
#include "imaging/SxCompositing.h"
#include "layers/autopaint/BrushPointListAddonEffectUI.h"
#include "layers/autopaint/CorvellaAutoLayer.h"
#include "layers/paint/CorvellaPaintLayer.h"
#include "layers/stack/BrushSettings.h"
#include "layers/stack/LayerManager.h"

#include <gtest/gtest.h>

namespace
{
/** Copies the layer below and records the brush opacity of each render it was given. */
struct BrushReadingLayer final : Layer
{
    std::unique_ptr<Layer> createInstance() const override { return std::make_unique<BrushReadingLayer>(); }
    SxImageRgbaBytes* renderCached (RenderContext& context) override
    {
        needsRenderFlag = false;
        opacities.push_back (context.brush.paint.opacity);
        return context.previous;
    }
    std::vector<float> opacities;
};

SxRef<SxImageRgbaBytes> greyPhoto()
{
    auto photo = makeSxRef<SxImageRgbaBytes> (16, 12);
    fill (*photo, makeSxColour (255, 90, 90, 90));
    return photo;
}
} // namespace

TEST (BrushSettings, EachStackHasItsOwnUntilTheDocumentInstallsOne)
{
    LayerManager first, second;
    first.getBrushSettings().paint.size = 33.0f;
    EXPECT_EQ (second.getBrushSettings().paint.size, 120.0f) << "a private stack never sees another's brush";

    BrushSettings documents;
    first.useBrushSettings (documents);
    second.useBrushSettings (documents);
    first.getBrushSettings().mask.opacity = 0.25f;
    EXPECT_EQ (&first.getBrushSettings(), &documents);
    EXPECT_EQ (second.getBrushSettings().mask.opacity, 0.25f);
}

TEST (BrushSettings, AddOnsReadAndWriteTheirStacksBrush)
{
    layertest::FakeLayerShell shell;
    const auto photo = greyPhoto();
    layertest::Stack stack (photo.get(), &shell);
    auto paint = std::make_unique<CorvellaPaintLayer>();
    auto* painter = paint.get();
    stack.manager.addLayerOnTop (std::move (paint));

    stack.manager.getBrushSettings().paint.size = 64.0f;
    EXPECT_EQ (painter->getAddon()->paintBrush().size, 64.0f);
    SxPropertySet stored;
    stored.setValue ("CorvellaBrushBrushSize", 22.0);
    painter->getAddon()->loadFromPropertySet (stored, nullptr);
    EXPECT_EQ (stack.manager.getBrushSettings().paint.size, 22.0f);

    // A layer in no stack keeps a brush of its own.
    CorvellaPaintLayer alone;
    EXPECT_EQ (alone.getAddon()->paintBrush().size, 120.0f);
}

TEST (BrushSettings, ARenderWorksFromTheCopyTakenWhenItWasRequested)
{
    const auto photo = greyPhoto();
    layertest::Stack stack (photo.get());
    auto reader = std::make_unique<BrushReadingLayer>();
    auto* layer = reader.get();
    stack.manager.addLayerOnTop (std::move (reader));
    auto& brush = stack.manager.getBrushSettings();

    brush.paint.opacity = 0.5f;
    stack.manager.render (nullptr, false, false);

    // Requested for another thread: the copy holds whatever the message thread changes afterwards.
    stack.manager.setRenderBrush (brush);
    brush.paint.opacity = 0.75f;
    layer->markNeedsRender();
    stack.manager.render (nullptr, false, false);

    // The copy serves one render; the next copies the settings as it starts.
    layer->markNeedsRender();
    stack.manager.render (nullptr, false, false);
    EXPECT_EQ (layer->opacities, (std::vector<float> { 0.5f, 0.5f, 0.75f }));
}

TEST (BrushSettings, ANewAutoPaintLayerStartsOnTheEraseToolAndALoadedOneKeepsItsTool)
{
    layertest::FakeLayerShell shell;
    const auto photo = greyPhoto();
    // The stack loads its auto-paint layers as the real type.
    LayerTypeRegistry autoTypes;
    autoTypes.add (std::make_unique<CorvellaAutoLayer>());
    layertest::Stack stack (photo.get(), autoTypes, &shell);
    auto& mask = stack.manager.getBrushSettings().mask;
    ASSERT_TRUE (mask.paintToolWasActive);

    // Made without a stack (a style preview's worker makes them too), the layer changes nothing.
    auto fresh = std::make_unique<CorvellaAutoLayer>();
    EXPECT_TRUE (mask.paintToolWasActive);
    stack.manager.addLayerOnTop (std::move (fresh));
    EXPECT_FALSE (mask.paintToolWasActive);
    EXPECT_TRUE (mask.eraseToolWasActive);

    // The stored layer's tool (paint, as nothing was chosen) wins over a new layer's start.
    SxPropertySet document;
    stack.manager.saveDocument (document, nullptr);
    stack.manager.restoreDocument (document, nullptr, nullptr);
    ASSERT_EQ (stack.manager.getNumLayers(), 2);
    EXPECT_TRUE (mask.paintToolWasActive);
    EXPECT_FALSE (mask.eraseToolWasActive);
}
