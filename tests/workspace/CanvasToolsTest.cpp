/*
 * Checks the canvas tools one by one in a view without a window: the line brush, activation,
 * ellipses, panning and the eye dropper. Most tests send events through the view fixture and then
 * read the tool's state, the view's offset or zoom, or the calls recorded by a small owner. A few
 * call a tool or a static helper directly, where the rule needs no mouse. Positions are view
 * points; tests that depend on exact image points set the offset themselves or use an image as
 * large as the view.
 */
#include "CanvasTestHelpers.h"
#include "SteppedKitClock.h"
#include "TestSupport.h"
#include "workspace/tools/SxBrushLineTool.h"
#include "workspace/tools/SxEllipseTool.h"
#include "workspace/tools/SxEyeDropperTool.h"
#include "workspace/tools/SxPanTool.h"

#include <gtest/gtest.h>

using namespace canvastest;

namespace
{
// Keeps each step with the point before it, and the whole point list of each release, so tests can
// check the spacing and the end of a stroke.
struct LineOwner final : SxBrushLineToolCallback
{
    void brushMoved (SxTool*, juce::Point<float> p, juce::Point<float> previous, SxBrush*, int mode) override
    {
        moves.push_back ({ p, previous });
        lastMode = mode;
    }
    void brushReleased (SxTool*, const std::vector<juce::Point<float>>& points) override { releases.push_back (points); }

    std::vector<std::pair<juce::Point<float>, juce::Point<float>>> moves;
    std::vector<std::vector<juce::Point<float>>> releases;
    int lastMode = -1;
};

// Owns the shapes: the tool gets a reference to this vector and edits it in place, so tests may
// also set or resize the list between calls.
struct EllipseOwner final : SxEllipseToolCallback
{
    void ellipsesChanged() override { ++changes; }
    std::vector<FalloffShape>& getEllipses() override { return shapes; }
    std::vector<FalloffShape> shapes;
    int changes = 0;
};

FalloffShape ellipseAt (float x, float y, float rx, float ry)
{
    FalloffShape s;
    s.centre = { x, y };
    s.radius = { rx, ry };
    s.updateTrig();
    return s;
}

const juce::Image noImage;

// The image is as large as the view, so the tests can read their view points as image points.
struct LineFixture : ViewFixture
{
    LineFixture() : ViewFixture (400, 300)
    {
        tool.lineCallback = &owner;
        activate (tool);
    }
    SxBrushLineTool tool { "brushOnTool", noImage, noImage, noImage, 0 };
    LineOwner owner;
};
} // namespace

// Steps are 8 pixels apart, a fifth of the 40-pixel dab. 100 pixels hold 12 of them, which is 96,
// so the last step lies at 10 + 96 = 106 and the last 4 pixels wait for the next drag.
TEST (LineTool, HundredPixelDragOfAFortyPixelBrushGivesTwelveSteps)
{
    LineFixture f;
    ASSERT_EQ (f.tool.getBrush().getScaledDab (1.0f).width, 40);
    f.press ({ 10, 50 });
    f.drag ({ 110, 50 });

    ASSERT_EQ (f.owner.moves.size(), 13u); // the press, then 12 steps of 8
    // The press has no earlier point, so it reports its own position as the previous one.
    EXPECT_EQ (f.owner.moves[0].first, f.owner.moves[0].second);
    EXPECT_EQ (f.owner.moves[12].first, juce::Point<float> (106, 50));
    EXPECT_EQ (f.owner.moves[12].second, juce::Point<float> (98, 50));
    EXPECT_EQ (f.tool.getLastPoint().x, 110.0f - 4.0f);
    EXPECT_EQ (f.owner.lastMode, 0);
}

// The distance counts from the last step, not from the last mouse position: 3 and 6 pixels give
// nothing, 9 pixels give one step at 10 + 8 = 18. Were the last point moved with each drag, slow
// strokes would never paint.
TEST (LineTool, ShortMovesAccumulateFromTheLastStep)
{
    LineFixture f;
    f.press ({ 10, 50 });
    f.drag ({ 13, 50 });
    f.drag ({ 16, 50 });
    EXPECT_EQ (f.owner.moves.size(), 1u);
    EXPECT_EQ (f.tool.getLastPoint(), juce::Point<float> (10, 50));
    f.drag ({ 19, 50 });
    ASSERT_EQ (f.owner.moves.size(), 2u);
    EXPECT_EQ (f.owner.moves[1].first, juce::Point<float> (18, 50));
    EXPECT_EQ (f.tool.getLastPoint(), juce::Point<float> (18, 50));
    // Every drag asks for a render, stepped or not.
    EXPECT_EQ (f.host.renders.size(), 4u);
}

// Unlike the plain brush, which stamps again on the release of a click, the line tool reports the
// point just once.
TEST (LineTool, AClickGivesOneMoveAndOneReleaseOfOnePoint)
{
    LineFixture f;
    f.press ({ 30, 40 });
    f.release ({ 30, 40 }, 1, false);
    EXPECT_EQ (f.owner.moves.size(), 1u);
    ASSERT_EQ (f.owner.releases.size(), 1u);
    ASSERT_EQ (f.owner.releases[0].size(), 1u);
    EXPECT_EQ (f.owner.releases[0][0], juce::Point<float> (30, 40));
}

TEST (LineTool, StepsFollowTheZoom)
{
    LineFixture f;
    f.view.setOffset ({ 0, 0 });
    f.view.setZoom (1.5f, false); // snaps to 2
    // Set again after the zoom, so that view point (0, 0) is the image's corner whatever zooming
    // did to the offset.
    f.view.setOffset ({ 0, 0 });
    f.press ({ 0, 0 });
    f.drag ({ 40, 0 }); // 20 image pixels: two steps of 8
    EXPECT_EQ (f.owner.moves.size(), 3u);
}

// Closing the old stroke also drops its mouse event, so the view counts one active pointer and not
// two; two would look like a gesture.
TEST (LineTool, AReleaseSwallowedByAnOverlayIsClosedByTheNextPress)
{
    LineFixture f;
    f.press ({ 10, 50 });
    f.drag ({ 60, 50 });
    // The release never arrives; the next press must close the old stroke first.
    f.press ({ 100, 100 });
    ASSERT_EQ (f.owner.releases.size(), 1u);
    EXPECT_EQ (f.view.getActiveMouseEvents().size(), 1);
    f.release ({ 100, 100 });
    EXPECT_EQ (f.owner.releases.size(), 2u);
    EXPECT_TRUE (f.view.getActiveMouseEvents().isEmpty());
}

// The tool collects its points without an owner, and they can still be read after the release: the
// press plus 80 / 8 = 10 steps make 11.
TEST (LineTool, WithoutACallbackNothingBreaks)
{
    ViewFixture f (100, 100);
    SxBrushLineTool tool ("brushOffTool", noImage, noImage, noImage, 1);
    f.activate (tool);
    f.press ({ 10, 10 });
    f.drag ({ 90, 10 });
    f.release ({ 90, 10 });
    EXPECT_EQ (tool.getPoints().size(), 11u);
}

// The stroke methods work without a mouse event. From 0 to 16 there are two steps of 8 after the
// starting point, hence three moves. Each endStrokeAt reports a release, even when no new stroke
// was begun.
TEST (LineTool, StrokeFromCodeReportsTheRelease)
{
    LineFixture f;
    f.tool.beginStrokeAt (0, 0);
    f.tool.continueStrokeAt (16, 0);
    f.tool.endStrokeAt (16, 0);
    EXPECT_EQ (f.owner.moves.size(), 3u);
    EXPECT_EQ (f.owner.releases.size(), 1u);
    f.tool.endStrokeAt (16, 0);
    EXPECT_EQ (f.owner.releases.size(), 2u);
}

//==============================================================================
TEST (ToolActivation, ButtonTogglesAndDeactivationClearsTheView)
{
    ViewFixture f;
    SxPanTool pan ("panTool", noImage, noImage, noImage);
    SxPanTool other ("otherTool", noImage, noImage, noImage);
    pan.shell = &f.host; // as whoever makes a tool hands it its shell
    pan.buttonClicked (&pan);
    EXPECT_TRUE (pan.isActive());
    EXPECT_EQ (f.view.currentTool, &pan);

    // Activated past the host on purpose, so the view still names the first tool when this one is
    // switched off.
    other.document = &f.view;
    other.setActive (true);
    other.setActive (false);
    EXPECT_EQ (f.view.currentTool, &pan); // not the current one: the view keeps its tool

    pan.buttonClicked (&pan);
    EXPECT_FALSE (pan.isActive());
    EXPECT_EQ (f.view.currentTool, nullptr);
    EXPECT_EQ (f.host.activations.back(), nullptr);
}

// With neither shell nor document, a click has nobody to ask, and the tool stays inactive.
TEST (ToolActivation, NoHostMeansNoCrash)
{
    SxPanTool pan ("panTool", noImage, noImage, noImage);
    pan.buttonClicked (&pan);
    EXPECT_FALSE (pan.isActive());
}

//==============================================================================
TEST (EllipseTool, AFifthIsRefusedAndRemovalKeepsTheLast)
{
    EllipseOwner owner;
    SxEllipseTool tool ("ellipseTool", noImage, noImage, noImage);
    tool.ellipseCallback = &owner;
    for (int i = 0; i < 5; ++i)
        tool.addEllipse (ellipseAt (10.0f * (float) i, 10, 5, 5));
    EXPECT_EQ (owner.shapes.size(), 4u);
    EXPECT_EQ (owner.changes, 4);
    EXPECT_TRUE (owner.shapes.back().selected);
    EXPECT_FALSE (owner.shapes.front().selected);

    owner.shapes.resize (1);
    tool.removeSelectedEllipses (false);
    EXPECT_EQ (owner.shapes.size(), 1u);

    // Removal does not stop at one here: two selected shapes go together and the list ends empty.
    owner.shapes = { ellipseAt (0, 0, 5, 5), ellipseAt (20, 0, 5, 5) };
    owner.shapes[0].selected = owner.shapes[1].selected = true;
    tool.removeSelectedEllipses (false);
    EXPECT_TRUE (owner.shapes.empty());
}

// A handle is taken within 30 pixels: from corner (150, 140), a press at y = 169 is 29 away and
// takes it, one at y = 171 is 31 away and does not.
TEST (EllipseTool, HandlesWithinThirtyPixelsAndSelectionByClick)
{
    ViewFixture f (400, 300);
    f.view.setOffset ({ 0, 0 });
    EllipseOwner owner;
    SxEllipseTool tool ("ellipseTool", noImage, noImage, noImage);
    tool.ellipseCallback = &owner;
    owner.shapes = { ellipseAt (100, 100, 50, 40), ellipseAt (300, 200, 30, 30) };
    owner.shapes[0].selected = true;
    f.activate (tool);

    // Corner 3 of the first shape is (150, 140): 29 pixels away takes it.
    f.press ({ 150, 169 });
    EXPECT_EQ (tool.getDragKind(), 3);
    f.release ({ 150, 169 });

    f.press ({ 150, 171 });
    EXPECT_EQ (tool.getDragKind(), SxEllipseTool::none);
    f.release ({ 150, 171 });

    // Inside the other ellipse: it becomes the only selected one, nothing moves.
    f.press ({ 305, 200 });
    EXPECT_EQ (tool.getDragKind(), SxEllipseTool::selectionChanged);
    EXPECT_FALSE (owner.shapes[0].selected);
    EXPECT_TRUE (owner.shapes[1].selected);
    f.drag ({ 330, 220 });
    f.release ({ 330, 220 });
    EXPECT_EQ (owner.shapes[1].centre, juce::Point<float> (300, 200));
    // A changed selection is not reported as a change of the ellipses.
    EXPECT_EQ (owner.changes, 0);

    // Moving by the centre reports once, on release.
    f.press ({ 300, 200 });
    f.drag ({ 310, 205 });
    f.release ({ 310, 205 });
    EXPECT_EQ (owner.shapes[1].centre, juce::Point<float> (310, 205));
    EXPECT_EQ (owner.changes, 1);
}

TEST (EllipseTool, AClickOnEmptySpaceTogglesTheOverlay)
{
    ViewFixture f (400, 300);
    EllipseOwner owner;
    SxEllipseTool tool ("ellipseTool", noImage, noImage, noImage);
    tool.ellipseCallback = &owner;
    f.activate (tool);
    f.press ({ 5, 5 });
    f.release ({ 5, 5 }, 1, false);
    EXPECT_TRUE (tool.areHandlesHidden());
    f.press ({ 5, 5 });
    f.release ({ 5, 5 }, 1, false);
    EXPECT_FALSE (tool.areHandlesHidden());
    // Hides the handles once more, so that switching the tool off has something to reset.
    f.press ({ 5, 5 });
    f.release ({ 5, 5 }, 1, false);
    tool.setActive (false);
    EXPECT_FALSE (tool.areHandlesHidden());
}

// Near the centre a small movement would make the radius collapse, so the pointer at 10 pixels
// leaves it at 50. At 60 pixels the radius takes the pointer's distance from the centre, 60.
TEST (EllipseTool, CornerDragCloseToTheCentreOnlyRotates)
{
    ViewFixture f (400, 300);
    f.view.setOffset ({ 0, 0 });
    EllipseOwner owner;
    SxEllipseTool tool ("ellipseTool", noImage, noImage, noImage);
    tool.ellipseCallback = &owner;
    owner.shapes = { ellipseAt (100, 100, 50, 40) };
    owner.shapes[0].selected = true;
    f.activate (tool);
    f.press ({ 150, 140 }); // corner 3
    ASSERT_EQ (tool.getDragKind(), 3);
    f.drag ({ 110, 100 });
    EXPECT_EQ (owner.shapes[0].radius.x, 50.0f);
    f.drag ({ 160, 100 });
    EXPECT_FLOAT_EQ (owner.shapes[0].radius.x, 60.0f);
}

//==============================================================================
TEST (PanTool, DeadZoneOfEightPixels)
{
    ViewFixture f;
    SxPanTool pan ("panTool", noImage, noImage, noImage);
    f.activate (pan);
    const auto start = f.view.getOffset();
    f.press ({ 100, 100 });
    // 6 across and 5 down is about 7.8 pixels, just inside the zone.
    f.drag ({ 106, 105 });
    EXPECT_EQ (f.view.getOffset(), start);
    f.drag ({ 109, 100 });
    EXPECT_TRUE (pan.isPanning());
    // Once the zone is left, the whole 9 pixels count, not the 1 beyond it; later moves are
    // measured from the press as well.
    EXPECT_EQ (f.view.getOffset(), start + juce::Point<float> (9, 0));
    f.drag ({ 110, 101 });
    EXPECT_EQ (f.view.getOffset(), start + juce::Point<float> (10, 1));
}

TEST (PanTool, DoubleClickZoomRule)
{
    testsupport::SteppedKitClock clock;
    ViewFixture f;
    SxPanTool pan ("panTool", noImage, noImage, noImage);
    f.activate (pan);
    // Runs the zoom animation to its end by hand. The limit of 20 steps turns an animation that
    // never stops into a failed check instead of a hang.
    const auto settle = [&] { for (int i = 0; i < 20 && f.view.isAnimatingZoom(); ++i) clock.advance (30); };
    // The smaller ratio wins, so the whole image fits: the width gives 340 / 200 = 1.7, the height
    // 255 / 100 = 2.55.
    const float fit = juce::jmin (400.0f * 0.85f / 200.0f, 300.0f * 0.85f / 100.0f); // 1.7

    // Far from the 85 % fit: back to fit-in-window (95 %).
    f.press ({ 50, 50 });
    f.release ({ 50, 50 }, 2, false);
    settle();
    // 380 / 200 = 1.9 is more than 0.1 away from 1.7, so the second case has to zoom close to the
    // fit first.
    EXPECT_FLOAT_EQ (f.view.getZoom(), 0.95f * 400.0f / 200.0f);

    // Within 0.1 of it: twice the fit zoom around the click.
    f.view.zoomAroundPoint (fit + 0.05f, { 200, 150 }, true);
    settle();
    // At 1.75 the zoom is 0.05 from the fit, so the double click goes to 2 x 1.7 = 3.4.
    f.press ({ 50, 50 });
    f.release ({ 50, 50 }, 2, false);
    settle();
    EXPECT_FLOAT_EQ (f.view.getZoom(), 2.0f * fit);
}

TEST (Gestures, TwoPointersNeedATouchHost)
{
    ViewFixture f;
    SxPanTool pan ("panTool", noImage, noImage, noImage);
    f.activate (pan);
    pan.document = &f.view;
    EXPECT_EQ (f.host.hostKind, 0);
    const float zoom = f.view.getZoom();
    // The qualified calls run the base class's handlers even where the pan tool overrides them.
    pan.SxCanvasTool::toolMouseDown (eventAt (f.view, { 1, 1 }));
    pan.SxCanvasTool::toolMouseDrag (eventAt (f.view, { 50, 1 }));
    EXPECT_EQ (f.view.getZoom(), zoom);
}

//==============================================================================
TEST (EyeDropper, SwatchPlacementAndEdges)
{
    // The swatch sits 10 right of and 30 above the pointer and is kept inside the view. For (390,
    // 10) that would be (400, -20); the limits 400 - 36 and 4 make it (364, 4).
    EXPECT_EQ (SxEyeDropperTool::swatchPosition ({ 100, 100 }, 400), juce::Point<float> (110, 70));
    EXPECT_EQ (SxEyeDropperTool::swatchPosition ({ 390, 10 }, 400), juce::Point<float> (364, 4));

    // The right and bottom name the last pixel of a 200 x 100 image. A point at 0 is refused and
    // 0.5 accepted; at the far side 199.5 still lies in the last pixel, while 200 is past it.
    const SxRectF bounds (0, 0, 199, 99);
    struct Case { juce::Point<float> q; bool shows; };
    const Case cases[] = { { { 0, 10 }, false }, { { 10, 0 }, false }, { { 0.5f, 0.5f }, true },
                           { { 199.5f, 99.5f }, true }, { { 200, 50 }, false }, { { 50, 100 }, false } };
    for (const auto& c : cases)
        EXPECT_EQ (SxEyeDropperTool::showsSwatchAt (c.q, bounds), c.shows) << c.q.x << "," << c.q.y;
}

TEST (EyeDropper, ReleaseReportsTheImagePointAndShift)
{
    struct Owner final : SxEyeDropperToolCallback
    {
        void colourPicked (SxTool*, juce::Point<float> p, bool shift) override { picks.push_back ({ p, shift }); }
        std::vector<std::pair<juce::Point<float>, bool>> picks;
    } owner;

    ViewFixture f;
    f.view.setOffset ({ 10, 20 });
    SxEyeDropperTool tool ("eyeDropperTool", noImage, noImage, noImage, &owner);
    f.activate (tool);
    f.press ({ 30, 40 });
    f.view.mouseUp (eventAt (f.view, { 30, 40 }, { 30, 40 }, 1, juce::ModifierKeys (juce::ModifierKeys::shiftModifier)));
    ASSERT_EQ (owner.picks.size(), 1u);
    EXPECT_EQ (owner.picks[0].first, juce::Point<float> (20, 20));
    EXPECT_TRUE (owner.picks[0].second);

    // The default colour lookup clamps into the working image.
    auto working = makeSxRef<SxImageRgbaBytes> (4, 4);
    working->setPixel (0x11223344u, 3, 3);
    f.host.workingImage = working.get();
    juce::Point<float> outside (10, 3);
    EXPECT_EQ (owner.getColourAt (&tool, outside), 0u); // clamped to x = 4: outside the pixels
    // The fractions are cut off, not rounded: (3.5, 3.9) reads pixel (3, 3), where rounding would
    // leave the image.
    juce::Point<float> corner (3.5f, 3.9f);
    EXPECT_EQ (owner.getColourAt (&tool, corner), 0x11223344u);
}
