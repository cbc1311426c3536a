// The paint and colourise layers in a stack: stored strokes, blend-mode
// choice, the colour selection across save and load, and damaged values.
#include "PaintTestSupport.h"
#include "TestSupport.h"

#include "kit/selectors/SxComboBox.h"
#include "layers/paint/CorvellaColorizeBrushPointListAddon.h"
#include "layers/paint/PaintBlend.h"
#include "workspace/layerlist/LayerItem.h"
#include "workspace/tools/SxBrushLineTool.h"

#include <gtest/gtest.h>

using namespace layertest;
using namespace painttest;

namespace
{
SxCorvellaStroke strokeAt (std::initializer_list<juce::Point<float>> points, float diameter)
{
    SxCorvellaStroke stroke;
    for (auto p : points)
    {
        stroke.mLine.add (p);
        stroke.brushDiameterList.add (diameter);
    }
    stroke.mDiameter = diameter;
    stroke.mColor = makeSxColour (255, 220, 30, 30);
    return stroke;
}

int alphaAt (const SxImageRgbaBytes& image, int x, int y) { return sxAlpha (image.getPixel (x, y)); }

using testsupport::samePixels;
} // namespace

TEST (PaintLayer, WithoutStrokesNoCountIsStoredAndNoneLoad)
{
    PaintPrototypes prototypes;
    PaintStack stack (makePhotograph (40, 30), prototypes.registry);
    auto* layer = stack.add();
    SxPropertySet set;
    layer->saveToPropertySet (set, nullptr);
    EXPECT_FALSE (set.containsKey ("strokeCount"));
    EXPECT_EQ (set.getIntValue ("brushStyle"), 1);
    EXPECT_EQ (set.getDoubleValue ("docSize.x"), 40.0);

    layer->getAddon()->strokes.push_back (strokeAt ({ { 1, 1 } }, 10));
    layer->loadFromPropertySet (set, nullptr);
    EXPECT_TRUE (layer->getAddon()->strokes.empty());
}

TEST (PaintLayer, LoadingOnADoubledImageDoublesPointsAndDiametersOnce)
{
    PaintPrototypes prototypes;
    SxPropertySet document;
    {
        PaintStack small (makePhotograph (1000, 800), prototypes.registry);
        auto* layer = small.add();
        layer->getAddon()->strokes.push_back (strokeAt ({ { 100, 200 }, { 300, 400 } }, 60));
        layer->getAddon()->strokes.back().brushDiameterList.set (1, 90);
        small.save (document);
    }

    PaintStack large (makePhotograph (2000, 1600), prototypes.registry);
    large.restore (document);
    ASSERT_EQ (large.stack.manager.getNumLayers(), 2);
    auto* loaded = dynamic_cast<CorvellaPaintLayer*> (large.stack.manager.getLayers()[1]);
    ASSERT_NE (loaded, nullptr);
    ASSERT_EQ (loaded->getAddon()->strokes.size(), 1u);
    const auto& stroke = loaded->getAddon()->strokes[0];
    EXPECT_EQ (stroke.mLine.points[0], juce::Point<float> (200, 400));
    EXPECT_EQ (stroke.mLine.points[1], juce::Point<float> (600, 800));
    EXPECT_EQ (stroke.mDiameter, 120.0f);
    EXPECT_EQ (stroke.brushDiameterList[0], 120.0f);
    EXPECT_EQ (stroke.brushDiameterList[1], 180.0f);

    // A stored size of 0 leaves the strokes as recorded.
    SxPropertySet layerSet;
    loaded->saveToPropertySet (layerSet, nullptr);
    layerSet.setValue ("docSize.x", 0);
    layerSet.setValue ("docSize.y", 0);
    loaded->loadFromPropertySet (layerSet, nullptr);
    EXPECT_EQ (loaded->getAddon()->strokes[0].mLine.points[1], juce::Point<float> (600, 800));
}

TEST (PaintLayer, ChoosingToneInTheRowSetsTheStyleAndRendersAtOnce)
{
    FakeLayerShell shell;
    PaintPrototypes prototypes;
    PaintStack stack (makePhotograph (60, 40), prototypes.registry, &shell);
    auto* layer = stack.add();
    layer->getAddon()->strokes.push_back (strokeAt ({ { 30, 20 } }, 30));
    layer->markNeedsRender();
    const auto tint = stack.render();

    std::unique_ptr<LayerItem> row (layer->createLayerItem());
    auto* item = dynamic_cast<CorvellaLayerItem*> (row.get());
    ASSERT_NE (item, nullptr);
    EXPECT_EQ (item->blendNames, juce::StringArray ({ "Color", "Tint", "Tone", "Multiply", "Soft Paint" }));
    EXPECT_EQ (item->blendIds, juce::Array<int> ({ 1, 2, 3, 6, 4 }));

    juce::ComboBox combo ("paintComboBox");
    for (int i = 0; i < item->blendNames.size(); ++i)
        combo.addItem (item->blendNames[i], item->blendIds[i]);
    combo.setSelectedId (3, juce::dontSendNotification);

    // A list that only shares the row list's name is any other control: it chooses no mode.
    layer->controlChanged (&combo);
    EXPECT_EQ (layer->settings.brushStyle, 1);
    EXPECT_EQ (stack.host.undoPoints, 1);
    stack.host.undoPoints = 0;

    shell.regions.clear();
    layer->listBlendStyleChosen (combo.getSelectedId(), combo);
    EXPECT_EQ (layer->settings.brushStyle, 2);
    ASSERT_EQ (shell.regions.size(), 1u);
    EXPECT_EQ (*shell.regions[0], SxRectF (0, 0, 59, 39));
    EXPECT_EQ (stack.host.undoPoints, 1);

    const auto tone = stack.render();
    EXPECT_FALSE (samePixels (*tint, *tone));

    // Choosing the current mode again only adds an undo point and asks for a render.
    shell.regions.clear();
    stack.stack.callback.requests.clear();
    layer->listBlendStyleChosen (combo.getSelectedId(), combo);
    EXPECT_TRUE (shell.regions.empty());
    EXPECT_EQ (stack.host.undoPoints, 2);
    EXPECT_FALSE (stack.stack.callback.requests.empty());
}

TEST (PaintLayer, ColouriseRoundTripsAsAColouriseLayerWithPaintMode)
{
    PaintPrototypes prototypes;
    SxPropertySet document;
    {
        PaintStack stack (makePhotograph (50, 50), prototypes.registry);
        auto* layer = stack.add<CorvellaColorizeLayer>();
        layer->settings.brushStyle = 4;
        layer->getAddon()->strokes.push_back (strokeAt ({ { 25, 25 } }, 20));
        layer->getAddon()->strokes.back().strokeStyle = 2;
        stack.add()->getAddon()->strokes.push_back (strokeAt ({ { 5, 5 }, { 40, 9 } }, 12));
        stack.save (document);
        const auto bytes = document.writeToMemory();
        ASSERT_TRUE (testsupport::fuzzSeedFolder ("LayerDocumentFuzz").getChildFile ("paint-strokes.set")
                         .replaceWithData (bytes.getData(), bytes.getSize()));

        std::unique_ptr<LayerItem> row (layer->createLayerItem());
        auto* item = dynamic_cast<CorvellaLayerItem*> (row.get());
        ASSERT_NE (item, nullptr);
        EXPECT_EQ (item->blendNames.strings.getLast(), "Paint");
        EXPECT_EQ (item->blendIds.getLast(), 5);
        EXPECT_EQ (layer->createInstance()->getName(), "Colorize");
    }

    PaintStack again (makePhotograph (50, 50), prototypes.registry);
    again.restore (document);
    ASSERT_EQ (again.stack.manager.getNumLayers(), 3);
    EXPECT_EQ (again.stack.manager.getLayers()[2]->getClassName(), "CorvellaPaintLayer");
    auto* loaded = dynamic_cast<CorvellaColorizeLayer*> (again.stack.manager.getLayers()[1]);
    ASSERT_NE (loaded, nullptr);
    EXPECT_EQ (loaded->getClassName(), "CorvellaColorizeLayer");
    EXPECT_EQ (loaded->settings.brushStyle, 4);
    ASSERT_EQ (loaded->getAddon()->strokes.size(), 1u);
    EXPECT_EQ (loaded->getAddon()->strokes[0].strokeStyle, 2);

    // Paint mode lays the photograph's own colours over it at full opacity.
    const auto result = again.render();
    ASSERT_NE (result, nullptr);
    EXPECT_EQ (result->getPixel (25, 25) & 0xffffff00u, again.host.working->getPixel (25, 25) & 0xffffff00u);
}

TEST (PaintLayer, DamagedStoredValuesLoadClamped)
{
    PaintPrototypes prototypes;
    PaintStack stack (makePhotograph (100, 100), prototypes.registry);
    auto* layer = stack.add();
    auto stroke = strokeAt ({ { 10, 10 } }, 30);
    stroke.brushDiameterList.set (0, 1.0e30f);
    stroke.hueVariance = 1.0e30f;
    stroke.mOpacity = 200.0f;
    layer->getAddon()->strokes.push_back (stroke);

    SxPropertySet set;
    layer->saveToPropertySet (set, nullptr);
    set.setValue ("strokeCount", 1000000000);
    set.setValue ("layerOpacity", "nan");
    set.setValue ("CorvellaBrushBrushSize", 1.0e30);
    layer->loadFromPropertySet (set, nullptr);

    ASSERT_EQ (layer->getAddon()->strokes.size(), 1u); // the count is bounded by the keys present
    const auto& loaded = layer->getAddon()->strokes[0];
    EXPECT_EQ (loaded.brushDiameterList[0], SxStroke::maximumDiameter);
    EXPECT_EQ (loaded.hueVariance, 1.0f);
    EXPECT_EQ (loaded.mOpacity, 1.0f);
    EXPECT_EQ (layer->opacity, 1.0f);
    EXPECT_EQ (layer->getAddon()->paintBrush().size, 250.0f);
}

TEST (PaintLayer, StrokesReappearAfterTheSourceImageChanges)
{
    PaintPrototypes prototypes;
    PaintStack stack (makePhotograph (80, 60), prototypes.registry);
    auto* layer = stack.add();
    layer->settings.brushStyle = 4;
    layer->getAddon()->strokes.push_back (strokeAt ({ { 40, 30 } }, 30));
    layer->strokesDirty = true;
    const auto before = stack.render();
    ASSERT_GT (alphaAt (*before, 40, 30), 0);
    EXPECT_NE (before->getPixel (40, 30), stack.host.working->getPixel (40, 30));

    layer->setSourceImage (stack.host.working.get(), false);
    layer->markNeedsRender();
    const auto after = stack.render();
    EXPECT_TRUE (samePixels (*before, *after));
}

TEST (PaintLayer, SelectionHoldsForStrokesPaintedBeforeAndAfterALoad)
{
    PaintPrototypes prototypes;
    const auto green = makeSxColour (255, 0, 200, 0);
    SxPropertySet document;
    {
        PaintStack stack (makeTwoColourPhoto (200, 100), prototypes.registry);
        auto* layer = stack.add();
        layer->settings.brushStyle = 4;
        auto& addon = *layer->getAddon();
        addon.createTools();
        stack.render();
        layer->colourPicked (nullptr, { 20, 20 }, false);
        ASSERT_EQ (layer->selectionColours, std::vector<juce::uint32> { green });
        addon.paintBrush().size = 40.0f;
        drag (addon, addon.getPaintTool(), { { 60, 30 }, { 80, 30 }, { 100, 30 }, { 120, 30 }, { 140, 30 } });
        ASSERT_EQ (addon.strokes.back().colorMaskColors.size(), 1);
        stack.save (document);
    }

    PaintStack stack (makeTwoColourPhoto (200, 100), prototypes.registry);
    stack.restore (document);
    auto* layer = dynamic_cast<CorvellaPaintLayer*> (stack.stack.manager.getLayers()[1]);
    ASSERT_NE (layer, nullptr);
    auto& addon = *layer->getAddon();
    addon.createTools();
    stack.render(); // the stored stroke is replayed through its own mask
    layer->colourPicked (nullptr, { 20, 20 }, false);
    layer->markNeedsRender();
    layer->strokesDirty = true;
    stack.render(); // a replay after the pick must not take the live selection away
    ASSERT_NE (layer->getSelectionMask(), nullptr);

    addon.paintBrush().size = 40.0f;
    drag (addon, addon.getPaintTool(), { { 60, 70 }, { 80, 70 }, { 100, 70 }, { 120, 70 }, { 140, 70 } });
    const auto live = stack.render();
    layer->markNeedsRender();
    layer->strokesDirty = true;
    const auto replayed = stack.render();
    ASSERT_NE (live, nullptr);

    for (const auto* image : { live.get(), replayed.get() })
        for (int y : { 30, 70 })
        {
            EXPECT_NE (image->getPixel (70, y), stack.host.working->getPixel (70, y)) << y;
            EXPECT_EQ (image->getPixel (135, y), stack.host.working->getPixel (135, y)) << y;
        }
    EXPECT_TRUE (samePixels (*live, *replayed));
}

TEST (PaintLayer, WithoutAPickedColourStrokesPaintEverywhere)
{
    PaintPrototypes prototypes;
    PaintStack stack (makeTwoColourPhoto (200, 100), prototypes.registry);
    auto* layer = stack.add();
    layer->settings.brushStyle = 4;
    auto& addon = *layer->getAddon();
    addon.createTools();
    stack.render();
    EXPECT_EQ (layer->getSelectionMask(), nullptr);
    drag (addon, addon.getPaintTool(), { { 60, 50 }, { 80, 50 }, { 100, 50 }, { 120, 50 }, { 140, 50 } });
    const auto result = stack.render();
    EXPECT_NE (result->getPixel (135, 50), stack.host.working->getPixel (135, 50));
}

TEST (PaintLayer, PicksOutsideThePictureSelectNothingAndLookUpsClamp)
{
    PaintPrototypes prototypes;
    PaintStack stack (makeTwoColourPhoto (200, 100), prototypes.registry);
    auto* layer = stack.add();
    layer->colourPicked (nullptr, { 250, 20 }, false);
    layer->colourPicked (nullptr, { -1, 20 }, false);
    EXPECT_TRUE (layer->selectionColours.empty());

    layer->colourPicked (nullptr, { 20, 20 }, false);
    layer->colourPicked (nullptr, { 150, 20 }, true);
    EXPECT_EQ (layer->selectionColours.size(), 2u);
    layer->colourPicked (nullptr, { 150, 20 }, false);
    EXPECT_EQ (layer->selectionColours.size(), 1u);

    juce::Point<float> corner (200, 100);
    EXPECT_EQ (layer->getColourAt (nullptr, corner), stack.host.working->getPixel (199, 99));
    EXPECT_EQ (corner, juce::Point<float> (199, 99));

    layer->clearColourSelection();
    EXPECT_TRUE (layer->selectionColours.empty());
    EXPECT_EQ (layer->getSelectionMask(), nullptr);
}

TEST (PaintLayer, AFinalRenderKeepsNothingOfTheLastOne)
{
    // A final render writes every pixel of the layer's kept image, whatever the last
    // render left in it: with the strokes gone, the layer shows the picture below.
    PaintPrototypes prototypes;
    PaintStack stack (makePhotograph (80, 60), prototypes.registry);
    auto& manager = stack.stack.manager;
    manager.freeIntermediateImages = true; // the full-size render of a save
    auto* layer = stack.add();
    layer->settings.brushStyle = 4;
    layer->getAddon()->strokes.push_back (strokeAt ({ { 40, 30 }, { 10, 50 } }, 30));
    layer->strokesDirty = true;
    const auto painted = manager.render (nullptr, false, false)->clone();
    ASSERT_TRUE (layer->renderContext.finalRender);
    ASSERT_NE (painted->getPixel (50, 30), stack.host.working->getPixel (50, 30));

    layer->getAddon()->strokes.clear();
    layer->strokesDirty = true;
    layer->markNeedsRender();
    const auto cleared = manager.render (nullptr, false, false);
    ASSERT_EQ (cleared.get(), layer->image.get()); // the same image, rendered again

    PaintStack fresh (makePhotograph (80, 60), prototypes.registry);
    fresh.stack.manager.freeIntermediateImages = true;
    fresh.add();
    EXPECT_TRUE (samePixels (*cleared, *fresh.render()));
}

namespace
{
/** Lets a test hand the paint layer another brush add-on. */
class ReplacingPaintLayer final : public CorvellaPaintLayer
{
public:
    using CorvellaPaintLayer::replaceAddon;
};
} // namespace

TEST (PaintLayer, ReplacingTheAddOnLeavesTheNewOneAloneInTheLayer)
{
    ReplacingPaintLayer layer;
    ASSERT_EQ (layer.getNumAddons(), 1);
    auto* first = layer.getAddon();

    auto next = std::make_unique<CorvellaColorizeBrushPointListAddon> (&layer, 1);
    auto* second = next.get();
    layer.replaceAddon (std::move (next)); // ASan reports the first if it leaked or is used again

    EXPECT_EQ (layer.getAddon(), second);
    EXPECT_NE (layer.getAddon(), first);
    EXPECT_EQ (layer.getNumAddons(), 1);
    EXPECT_EQ (second->ownerCallback, &layer);

    // The colourise layer makes its own kind the same way.
    CorvellaColorizeLayer colourise;
    EXPECT_EQ (colourise.getNumAddons(), 1);
    EXPECT_NE (dynamic_cast<CorvellaColorizeBrushPointListAddon*> (colourise.getAddon()), nullptr);
}

namespace
{
/** A fresh stack over the same photograph whose one paint layer holds the strokes: the bytes a
    render from nothing gives. */
SxRef<SxImageRgbaBytes> freshRender (const PaintPrototypes& prototypes, int style, const std::vector<SxCorvellaStroke>& strokes)
{
    PaintStack fresh (makePhotograph (120, 80), prototypes.registry);
    auto* layer = fresh.add();
    layer->settings.brushStyle = style;
    layer->getAddon()->strokes = strokes;
    layer->strokesDirty = true;
    return fresh.render();
}

/** How many pixels of the box differ between two images of one size. */
int differingPixels (const SxImageRgbaBytes& a, const SxImageRgbaBytes& b, juce::Rectangle<int> box)
{
    int count = 0;
    for (int y = box.getY(); y < box.getBottom(); ++y)
        for (int x = box.getX(); x < box.getRight(); ++x)
            count += a.getPixel (x, y) != b.getPixel (x, y) ? 1 : 0;
    return count;
}
} // namespace

TEST (PaintLayer, AStrokeAddedAfterTheStrokeImageWasBuiltShowsInTheNextRenders)
{
    // The stroke image is kept from render to render and replayed only when the
    // strokes change; each render of the whole picture writes the layer's kept
    // image over without clearing it first. A stroke added after the stroke image
    // was built must show, and the bytes must be those of a render from nothing.
    PaintPrototypes prototypes;
    const auto first = strokeAt ({ { 30, 40 }, { 50, 40 } }, 24);
    auto second = strokeAt ({ { 90, 20 }, { 90, 60 } }, 24);
    second.mColor = makeSxColour (255, 30, 200, 90);

    PaintStack stack (makePhotograph (120, 80), prototypes.registry);
    auto& manager = stack.stack.manager;
    auto* layer = stack.add();
    layer->settings.brushStyle = (int) PaintBlendMode::tone;
    auto& addon = *layer->getAddon();
    addon.strokes.push_back (first);
    layer->strokesDirty = true;
    const auto before = manager.render (nullptr, false, false)->clone(); // builds the stroke image
    const juce::Rectangle<int> secondBox (80, 20, 21, 41);
    ASSERT_EQ (differingPixels (*before, *stack.host.working, secondBox), 0);

    // Strokes added as a fill or a load adds them: replayed into the kept stroke image.
    addon.strokes.push_back (second);
    layer->strokesDirty = true;
    layer->markNeedsRender();
    const auto added = manager.render (nullptr, false, false)->clone();
    EXPECT_GT (differingPixels (*added, *before, secondBox), 100);
    EXPECT_TRUE (samePixels (*added, *freshRender (prototypes, layer->settings.brushStyle, { first, second })));

    // A settings change of the layer itself (another blend mode) over the kept image.
    for (int style : { (int) PaintBlendMode::multiply, (int) PaintBlendMode::tint, (int) PaintBlendMode::color,
                       (int) PaintBlendMode::paint })
    {
        layer->settings.brushStyle = style;
        layer->markNeedsRender();
        const auto restyled = manager.render (nullptr, false, false);
        EXPECT_TRUE (samePixels (*restyled, *freshRender (prototypes, style, { first, second }))) << "style " << style;
    }

    // A stroke drawn with the brush is folded into the kept stroke image on release;
    // a settings change below renders the layer again without a replay, and it shows.
    addon.createTools();
    addon.paintBrush().size = 20.0f;
    const auto beforeDrag = manager.render (nullptr, false, false)->clone();
    drag (addon, addon.getPaintTool(), { { 10, 10 }, { 20, 10 }, { 30, 10 } });
    manager.invalidateFrom (stack.stack.baseLayer, false);
    const auto afterDrag = manager.render (nullptr, false, false);
    EXPECT_GT (differingPixels (*afterDrag, *beforeDrag, { 5, 0, 31, 21 }), 100);
    EXPECT_EQ (differingPixels (*afterDrag, *beforeDrag, secondBox), 0);
}

TEST (PaintLayer, ARegionRenderOfAMarkedLayerStillClearsOutsideTheBox)
{
    // Only a render whose box is the whole picture skips the clear: a region render
    // of a layer marked for rendering writes the box and leaves the rest cleared, as
    // it always did, and the next whole render gives the bytes of a render from nothing.
    PaintPrototypes prototypes;
    const auto stroke = strokeAt ({ { 30, 40 }, { 90, 40 } }, 24);
    PaintStack stack (makePhotograph (120, 80), prototypes.registry);
    auto& manager = stack.stack.manager;
    auto* layer = stack.add();
    layer->settings.brushStyle = (int) PaintBlendMode::tone;
    layer->getAddon()->strokes.push_back (stroke);
    layer->strokesDirty = true;
    manager.render (nullptr, false, false);

    layer->markNeedsRender();
    const SxRectF box (20.0f, 20.0f, 59.0f, 59.0f);
    const auto region = manager.render (&box, false, false);
    const auto whole = freshRender (prototypes, layer->settings.brushStyle, { stroke });
    EXPECT_EQ (region->getPixel (40, 40), whole->getPixel (40, 40));
    EXPECT_EQ (region->getPixel (100, 70), 0u);

    manager.invalidateFrom (stack.stack.baseLayer, false);
    EXPECT_TRUE (samePixels (*manager.render (nullptr, false, false), *whole));
}

// Six strokes each painted through a colour selection: the replay builds one
// selection mask per stroke, and the document is kept as a fuzz seed (and as a
// regression input) because it was once the fuzz step's slowest input.
TEST (PaintLayer, ColourMaskedStrokesReplayTheSameAfterSaveAndLoad)
{
    PaintPrototypes prototypes;
    SxPropertySet document;
    SxRef<SxImageRgbaBytes> before;
    {
        PaintStack stack (makePhotograph (8, 6), prototypes.registry);
        auto* layer = stack.add();
        for (int i = 0; i < 6; ++i)
        {
            auto stroke = strokeAt ({ { 0, (float) i }, { 7, (float) i }, { 3, 5 }, { 1, 1 } }, 4.0f + (float) i);
            stroke.colorMaskColors.add (makePhotograph (8, 6)->getPixel (i, i % 6));
            stroke.hueVariance = 0.2f * (float) i;
            layer->getAddon()->strokes.push_back (stroke);
        }
        before = stack.render();
        stack.save (document);
    }
    const auto bytes = document.writeToMemory();
    ASSERT_TRUE (testsupport::fuzzSeedFolder ("LayerDocumentFuzz").getChildFile ("colour-masked-strokes.set")
                     .replaceWithData (bytes.getData(), bytes.getSize()));

    PaintStack again (makePhotograph (8, 6), prototypes.registry);
    again.restore (document);
    ASSERT_EQ (again.stack.manager.getNumLayers(), 2);
    EXPECT_TRUE (samePixels (*again.render(), *before));
}
