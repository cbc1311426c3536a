// The brush add-on: touched boxes, the size keys, stroke recording, inverting,
// the shared brush values and the stored keys.
#include "PaintTestSupport.h"

#include "RecordingKitShell.h"
#include "layers/paint/CorvellaColorizeBrushPointListAddon.h"
#include "workspace/tools/SxBrushLineTool.h"

#include <gtest/gtest.h>

using namespace layertest;
using namespace painttest;

namespace
{
// Member order matters: held is built from shell, and layer and addon are references into what
// held owns. Members are destroyed in reverse, so the layer goes before the host its layerCallback
// points to and before the shell.
struct AddonFixture
{
    AddonFixture()
    {
        // These 400 x 300 pixels are the bounds the touched boxes are clipped to.
        host.working = makeSxRef<SxImageRgbaBytes> (400, 300);
        layer.layerCallback = &host;
    }
    FakeLayerShell shell;
    WorkingImageCallback host;
    layertest::ShellHeld<CorvellaPaintLayer> held { shell };
    CorvellaPaintLayer& layer = *held.layer;
    CorvellaBrushPointListAddon& addon = *layer.getAddon();
};
} // namespace

// The reach is half the default size of 120 plus one pixel: 200 - 61 = 139 and 200 + 61 = 261.
// Near a border the box stops at the first or last pixel, so the third case ends at 399, 299 and
// not at 400, 300.
TEST (PaintAddon, TouchedBoxReachesSixtyOnePixelsAtSize120AndIsClipped)
{
    AddonFixture f;
    struct Case { juce::Point<float> point; SxRectF expected; };
    const Case cases[] = {
        { { 200, 150 }, { 139, 89, 261, 211 } },
        { { 10, 5 }, { 0, 0, 71, 66 } },
        { { 395, 298 }, { 334, 237, 399, 299 } },
    };
    for (const auto& c : cases)
    {
        // Regions pile up in the shell, so they are cleared for the count below to cover this move
        // alone.
        f.shell.regions.clear();
        f.addon.brushMoved (nullptr, c.point, c.point, nullptr, 0);
        ASSERT_EQ (f.shell.regions.size(), 1u);
        EXPECT_EQ (*f.shell.regions[0], c.expected) << c.point.toString();
    }
}

// The cases fix a step of 6 below 50 and of 12 from 50 up, judged by the size before the key: 43
// goes to 37, but 50 goes to 62. Results are held to 5 and 250. The ends differ: '[' at 5 is still
// consumed though nothing changes, while ']' at 250 is not.
TEST (PaintAddon, BracketKeysStepTheSharedSize)
{
    AddonFixture f;
    struct Case { float before; char key; float after; bool consumed; };
    const Case cases[] = {
        { 55, '[', 43, true }, { 43, '[', 37, true }, { 8, '[', 5, true }, { 5, '[', 5, true },
        { 45, ']', 51, true }, { 50, ']', 62, true }, { 248, ']', 250, true }, { 250, ']', 250, false },
        { 120, 'Q', 120, false },
    };
    for (const auto& c : cases)
    {
        f.addon.paintBrush().size = c.before;
        EXPECT_EQ (f.addon.keyPressed (juce::KeyPress (c.key), false), c.consumed) << c.before << c.key;
        EXPECT_EQ (f.addon.paintBrush().size, c.after) << c.before << c.key;
    }
}

// A click without movement counts as a stroke of one point. A longer drag stores one diameter for
// each point, and the stroke takes the size and colour set before it began.
TEST (PaintAddon, EachReleaseAppendsExactlyOneStroke)
{
    AddonFixture f;
    f.addon.createTools();
    auto* paint = f.addon.getPaintTool();

    drag (f.addon, paint, { { 50, 50 } });
    ASSERT_EQ (f.addon.strokes.size(), 1u);
    EXPECT_EQ (f.addon.strokes[0].mLine.size(), 1);

    f.addon.paintBrush().size = 40.0f;
    f.addon.brushColour = makeSxColour (255, 1, 2, 3);
    drag (f.addon, paint, { { 10, 10 }, { 20, 10 }, { 30, 10 } });
    ASSERT_EQ (f.addon.strokes.size(), 2u);
    const auto& stroke = f.addon.strokes[1];
    EXPECT_EQ (stroke.mLine.size(), 3);
    EXPECT_EQ (stroke.brushDiameterList.size(), 3);
    EXPECT_EQ (stroke.brushDiameterList[2], 40.0f);
    EXPECT_EQ (stroke.mColor, makeSxColour (255, 1, 2, 3));
    EXPECT_EQ (stroke.strokeStyle, 0);
    // After the release the finished stroke lives only in strokes; the running one must be empty
    // so that the next drag starts from nothing.
    EXPECT_TRUE (f.addon.currentStroke.mLine.isEmpty());
    EXPECT_FALSE (f.addon.isStrokeActive());

    drag (f.addon, f.addon.getEraseTool(), { { 5, 5 } });
    EXPECT_EQ (f.addon.strokes.back().strokeStyle, 1);
}

// Inverting swaps the layer's paint style with the erase style 1. It runs on both kinds of layer
// because their paint styles differ: 0 on the paint layer, 2 on the colourise layer.
TEST (PaintAddon, InvertingTwiceRestoresEveryStyleAndTheMaskMode)
{
    AddonFixture f;
    CorvellaColorizeLayer colorize;
    for (auto* addon : { &f.addon, colorize.getAddon() })
    {
        addon->createTools();
        drag (*addon, addon->getPaintTool(), { { 1, 1 } });
        drag (*addon, addon->getEraseTool(), { { 2, 2 } });
        // Style and mode are read before the first inversion, so the checks compare with the
        // starting state.
        const int paintStyle = addon->getPaintStrokeStyle();
        const bool mode = addon->maskMode;

        addon->invertMask();
        EXPECT_EQ (addon->strokes[0].strokeStyle, 1);
        EXPECT_EQ (addon->strokes[1].strokeStyle, paintStyle);
        addon->invertMask();
        EXPECT_EQ (addon->strokes[0].strokeStyle, paintStyle);
        EXPECT_EQ (addon->strokes[1].strokeStyle, 1);
        EXPECT_EQ (addon->maskMode, mode);
    }
    // The loop accepts whatever style the add-on reports; this pins the colourise value itself,
    // back in place after two inversions.
    EXPECT_EQ (colorize.getAddon()->strokes[0].strokeStyle, 2);
}

// The key goes to the colourise layer and raises the default 120 by one step of 12; the 132 must
// then show in the stack's settings and in the paint layer's tools.
TEST (PaintAddon, SizeIsSharedByThePaintAndColouriseLayersOfOneStackOnly)
{
    AddonFixture f;
    PaintStack stack (makeSxRef<SxImageRgbaBytes> (400, 300));
    auto* paint = stack.add();
    auto* colorize = stack.add<CorvellaColorizeLayer>();
    colorize->getAddon()->keyPressed (juce::KeyPress (']'), false);
    EXPECT_EQ (stack.stack.manager.getBrushSettings().paint.size, 132.0f);

    auto& addon = *paint->getAddon();
    addon.createControls (paint);
    // Gives -1 for a null tool or one that is not a BrushCanvasTool, a value no brush size can
    // equal, so a wrong tool fails the comparison rather than crashing.
    const auto sizeOf = [] (SxTool* tool)
    {
        auto* brush = dynamic_cast<BrushCanvasTool*> (tool);
        return brush != nullptr ? brush->getBrushSize() : -1.0f;
    };
    EXPECT_EQ (sizeOf (addon.getPaintTool()), 132.0f);
    EXPECT_EQ (sizeOf (addon.getEraseTool()), 132.0f);

    // Loading either kind sets the brush of both.
    SxPropertySet set;
    set.setValue ("CorvellaBrushBrushSize", 77.0);
    colorize->getAddon()->loadFromPropertySet (set, nullptr);
    EXPECT_EQ (addon.paintBrush().size, 77.0f);

    // Another stack (a style preview's) and a layer in none keep brushes of their own.
    PaintStack other (makeSxRef<SxImageRgbaBytes> (40, 30));
    EXPECT_EQ (other.add()->getAddon()->paintBrush().size, 120.0f);
    EXPECT_EQ (f.addon.paintBrush().size, 120.0f);
    addon.removeControls();
}

// Runs three loads in a row on one add-on: a full set, an empty one and a damaged one. Alpha is
// not part of the set, so each load must keep the alpha that brushColour had before it.
TEST (PaintAddon, StoredKeysRoundTripAndDamagedValuesAreKeptInRange)
{
    AddonFixture f;
    f.addon.brushColour = makeSxColour (200, 10, 20, 30);
    f.addon.paintBrush().size = 64.0f;
    f.addon.paintBrush().opacity = 0.25f;
    f.addon.paintBrush().tool = 2;
    f.addon.paletteCaption = "Color Palette : Autumn";
    SxPropertySet saved;
    f.addon.saveToPropertySet (saved, nullptr);

    // Wipes the live values first, so that what is checked after the load can only have come from
    // the saved set.
    f.addon.paintBrush() = {};
    f.addon.brushColour = 0;
    f.addon.loadFromPropertySet (saved, nullptr);
    EXPECT_EQ (f.addon.paintBrush().size, 64.0f);
    EXPECT_EQ (f.addon.paintBrush().opacity, 0.25f);
    EXPECT_EQ (f.addon.paintBrush().tool, 2);
    EXPECT_EQ (f.addon.brushColour, makeSxColour (0, 10, 20, 30)); // alpha is neither saved nor loaded
    EXPECT_EQ (f.addon.paletteCaption, "Color Palette : Autumn");

    SxPropertySet empty;
    // With no keys stored each colour channel falls back to 120, while the alpha of 77 set here
    // survives.
    f.addon.brushColour = makeSxColour (77, 1, 1, 1);
    f.addon.loadFromPropertySet (empty, nullptr);
    EXPECT_EQ (f.addon.brushColour, makeSxColour (77, 120, 120, 120));
    EXPECT_EQ (f.addon.paletteCaption, "Color Palette : ");

    // Values that are not numbers take the default (size 120, blue 120), while numbers out of
    // range are held to the nearest limit: opacity 1, red 255, green 0.
    SxPropertySet damaged;
    damaged.setValue ("CorvellaBrushBrushSize", "nan");
    damaged.setValue ("CorvellaBrushBrushOpacity", 1.0e30);
    damaged.setValue ("CorvellaBrushSelectedTool", 99);
    damaged.setValue ("brushColor.red", 1.0e9);
    damaged.setValue ("brushColor.green", -5.0);
    damaged.setValue ("brushColor.blue", "nan");
    f.addon.loadFromPropertySet (damaged, nullptr);
    EXPECT_EQ (f.addon.paintBrush().size, 120.0f);
    EXPECT_EQ (f.addon.paintBrush().opacity, 1.0f);
    EXPECT_EQ (f.addon.paintBrush().tool, 2);
    EXPECT_EQ (f.addon.brushColour, makeSxColour (77, 255, 0, 120));

    // The same key with a huge but real number ends at the upper limit of 250, not at the default
    // that "nan" gives.
    damaged.setValue ("CorvellaBrushBrushSize", 1.0e30);
    f.addon.loadFromPropertySet (damaged, nullptr);
    EXPECT_EQ (f.addon.paintBrush().size, 250.0f);
}

// Doubling the document from 400 x 300 to 800 x 600 doubles points and diameters alike: 100, 50
// becomes 200, 100 and the size 120 becomes 240. The revert takes the images in the same order as
// the resize, not swapped.
TEST (PaintAddon, ResizeRescalesStrokesAndRevertPutsThemBack)
{
    AddonFixture f;
    drag (f.addon, nullptr, { { 100, 50 } });
    SxImageRgbaBytes before (400, 300), after (800, 600);
    // Set by hand to the width of the image before the resize, so the recorded points belong to
    // that size.
    f.addon.strokes[0].mLine.documentWidth = 400;
    f.addon.documentResized (&before, &after);
    EXPECT_EQ (f.addon.strokes[0].mLine.points[0], juce::Point<float> (200, 100));
    EXPECT_EQ (f.addon.strokes[0].brushDiameterList[0], 240.0f);
    f.addon.revertDocumentResize (&before, &after);
    EXPECT_EQ (f.addon.strokes[0].mLine.points[0], juce::Point<float> (100, 50));
}

// The settings are filled before the layers are built because the colour is checked straight after
// construction. The colourise layer must ignore those same keys.
TEST (PaintAddon, ColourAddonColourComesFromSettingsButColouriseStartsPink)
{
    testsupport::RecordingKitShell kitShell;
    kitShell.settings->setValue ("BrushAddonColor.red", 10);
    kitShell.settings->setValue ("BrushAddonColor.green", 20);
    kitShell.settings->setValue ("BrushAddonColor.blue", 30);
    kitShell.settings->setValue ("BrushAddonColor.alpha", 255);
    CorvellaPaintLayer paint;
    CorvellaColorizeLayer colorize;
    EXPECT_EQ (paint.getAddon()->brushColour, makeSxColour (255, 10, 20, 30));
    EXPECT_EQ (colorize.getAddon()->brushColour, makeSxColour (255, 255, 128, 128));

    // Every control change writes the colour back.
    paint.getAddon()->brushColour = makeSxColour (255, 40, 50, 60);
    // A bare component that belongs to no add-on control, so the colour has to be written
    // whichever control reports the change.
    juce::Component control;
    paint.getAddon()->controlChanged (&control);
    EXPECT_EQ (kitShell.settings->getIntValue ("BrushAddonColor.green"), 50);
}

// Selector 0 replays the finished strokes in order, so a later erase removes what an earlier
// stroke painted. Column 30 lies between the two recorded points and shows that the gap between
// them is filled.
TEST (PaintAddon, RenderStrokesStampsTheChosenStrokesIntoAMask)
{
    AddonFixture f;
    f.addon.paintBrush().size = 20.0f;
    f.addon.createTools();
    drag (f.addon, f.addon.getPaintTool(), { { 20, 20 }, { 60, 20 } });
    drag (f.addon, f.addon.getEraseTool(), { { 60, 20 } });

    SxImageAlphaByte all (100, 50);
    f.addon.renderStrokes (all, 0);
    EXPECT_GT (all.getLine (20)[30], 0);
    EXPECT_EQ (all.getLine (20)[60], 0); // erased again by the later stroke
    EXPECT_EQ (all.getLine (45)[90], 0);

    // While a drag runs, 1 draws only the points not drawn yet, and takes them.
    f.addon.brushMoved (f.addon.getPaintTool(), { 80, 40 }, { 80, 40 }, nullptr, 0);
    SxImageAlphaByte increment (100, 50);
    f.addon.renderStrokes (increment, 1);
    EXPECT_GT (increment.getLine (40)[80], 0);
    // The finished stroke through this pixel must stay out of the increment.
    EXPECT_EQ (increment.getLine (20)[30], 0);
    EXPECT_TRUE (f.addon.takeNewPoints().isEmpty());

    SxImageAlphaByte nothing (100, 50);
    // A selector other than 0 and 1 must leave the mask empty.
    f.addon.renderStrokes (nothing, 7);
    EXPECT_EQ (nothing.getLine (40)[80], 0);
}
