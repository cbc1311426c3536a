/*
 * Drives the brush add-on of an auto layer the way a user would, with moves, releases, keys and
 * stored settings, and checks the strokes, masks and repaint regions that result. Moves collect
 * points for a stroke in progress, which can be rendered live; the release turns them into a
 * recorded stroke and leads to an undo point through the layer. Recorded strokes are then rendered
 * into an alpha mask whose starting fill must agree with the add-on's mask mode. The fake shell
 * records the regions asked for, and the callback supplies the working image's size and counts
 * undo points.
 */
#include "AutoPaintTestSupport.h"

#include "imaging/SxStrokeRendering.h"
#include "layers/autopaint/BrushPointListAddonEffectUI.h"

#include <gtest/gtest.h>

using namespace autopainttest;

namespace
{
/** An auto layer's brush add-on with a working image of a chosen size and the shell recording renders. */
struct AddonSetup
{
    // The layer keeps a plain pointer to the callback, so the callback must outlive it. The member
    // order below sees to that, since members are destroyed in reverse.
    AddonSetup (int width, int height) : callback (width, height) { layer.layerCallback = &callback; }

    BrushPointListAddonEffectUI& addon() { return layer.getBrushAddon(); }

    /** One drag through the points, released. */
    void drag (std::initializer_list<juce::Point<float>> points)
    {
        std::vector<juce::Point<float>> all;
        for (auto p : points)
        {
            // The third argument is the previous point. The first move has none, so it passes its
            // own position twice.
            addon().brushMoved (nullptr, p, all.empty() ? p : all.back(), nullptr, 0);
            all.push_back (p);
        }
        // The release receives the whole path again, not just the last point.
        addon().brushReleased (nullptr, all);
    }

    // Order matters here: the shell must exist before held is built with it, and the layer
    // reference can be bound only once held exists.
    layertest::FakeLayerShell shell;
    WorkingImageCallback callback;
    layertest::ShellHeld<CorvellaAutoLayer> held { shell };
    CorvellaAutoLayer& layer = *held.layer;
};


SxRef<SxImageAlphaByte> renderMask (BrushPointListAddon& addon, int width, int height)
{
    auto mask = makeSxRef<SxImageAlphaByte> (width, height);
    // Strokes are drawn over a background that depends on the mode: full coverage in mask mode,
    // for erasing strokes to cut into, and empty otherwise, for painting strokes to add to. A fill
    // that did not match the mode would leave those strokes without visible effect.
    std::memset (mask->pixels, addon.maskMode ? 255 : 0, (size_t) width * (size_t) height);
    addon.renderStrokes (*mask, 0);
    return mask;
}
} // namespace

TEST (EffectMaskAddon, TouchedBoxIsHalfTheSizePlusOneAroundEachPointClippedToTheWorkingImage)
{
    struct Case
    {
        float size;
        juce::Point<float> point;
        SxRectF expected;
    };

    // The half-width is size / 2 + 1, so size 120 gives 61 and x runs from 200 - 61 = 139 to 200 +
    // 61 = 261. Clipping stops at the last pixel's index, so the bottom edge in a 400 high image
    // is 399, not 400.
    const Case cases[] = {
        { 120.0f, { 200.0f, 150.0f }, { 139.0f, 89.0f, 261.0f, 211.0f } },   // h = 61
        { 45.0f, { 200.0f, 150.0f }, { 176.5f, 126.5f, 223.5f, 173.5f } },   // h = 23.5, not rounded
        { 120.0f, { 10.0f, 395.0f }, { 0.0f, 334.0f, 71.0f, 399.0f } },      // clipped at the left and bottom edges
    };

    for (const auto& c : cases)
    {
        // The layer's own image is gone after a new source image: the working image gives the size.
        AddonSetup setup (500, 400);
        setup.layer.setSourceImage (nullptr, false);
        ASSERT_EQ (setup.layer.image, nullptr);
        setup.addon().maskBrush().size = c.size;

        setup.addon().brushMoved (nullptr, c.point, c.point, nullptr, 0);

        ASSERT_EQ (setup.shell.regions.size(), 1u) << c.size;
        // The region is optional, so it has to be checked before it is dereferenced.
        ASSERT_TRUE (setup.shell.regions[0].has_value());
        EXPECT_EQ (*setup.shell.regions[0], c.expected) << c.size;
        EXPECT_TRUE (setup.addon().isStrokeActive());
    }
}

TEST (EffectMaskAddon, ReleaseRecordsOneStrokeWithTheBrushValuesAndTellsTheLayer)
{
    AddonSetup setup (100, 80);
    setup.addon().maskBrush().size = 30.0f;
    setup.addon().maskBrush().opacity = 0.6f;

    setup.drag ({ { 10.0f, 10.0f }, { 14.0f, 10.0f }, { 18.0f, 11.0f } });

    auto& addon = setup.addon();
    ASSERT_EQ (addon.strokes.size(), 1);
    const auto& stroke = addon.strokes.getReference (0);
    EXPECT_EQ (stroke.mLine.size(), 3);
    EXPECT_FLOAT_EQ (stroke.mDiameter, 30.0f);
    EXPECT_FLOAT_EQ (stroke.mOpacity, 0.6f);
    // Softness and style are not set in this test; 1 and 0 are what an untouched brush gives a
    // stroke.
    EXPECT_FLOAT_EQ (stroke.mSoftness, 1.0f);
    EXPECT_EQ (stroke.strokeStyle, 0);
    EXPECT_EQ (stroke.mColor, setup.addon().maskBrush().strokeColour);
    EXPECT_FALSE (addon.isStrokeActive());
    EXPECT_TRUE (addon.getNewPoints().isEmpty());
    // The layer, as the add-on's line callback, records the stroke as one undo step.
    EXPECT_EQ (setup.callback.undoPoints, 1);
}

TEST (EffectMaskAddon, LiveRenderDrawsOnlyThePointsAddedSinceTheLastCall)
{
    AddonSetup setup (100, 80);
    setup.addon().maskBrush().size = 10.0f;
    auto& addon = setup.addon();
    addon.maskMode = false;

    addon.brushMoved (nullptr, { 20.0f, 20.0f }, { 20.0f, 20.0f }, nullptr, 0);
    addon.brushMoved (nullptr, { 60.0f, 20.0f }, { 20.0f, 20.0f }, nullptr, 0);

    SxImageAlphaByte mask (100, 80);
    // Mode 1 uses up the pending points as it draws them, which is why the list is empty
    // afterwards and a repeated call leaves a blank mask blank.
    addon.renderStrokes (mask, 1);
    EXPECT_GT (mask.getLine (20)[20], 0);
    EXPECT_GT (mask.getLine (20)[60], 0);
    EXPECT_TRUE (addon.getNewPoints().isEmpty());

    // Nothing new: nothing drawn.
    SxImageAlphaByte second (100, 80);
    addon.renderStrokes (second, 1);
    EXPECT_EQ (second.getLine (20)[20], 0);

    // which 2 draws the whole stroke in progress; 3 the recorded strokes as well; others nothing.
    addon.renderStrokes (second, 2);
    EXPECT_GT (second.getLine (20)[20], 0);
    SxImageAlphaByte other (100, 80);
    // Needs a mask of its own, because the one above already holds the stroke drawn by mode 2.
    addon.renderStrokes (other, 7);
    EXPECT_EQ (other.getLine (20)[20], 0);

    EXPECT_EQ (addon.takeNewPoints().size(), 0);
    // Taking the points hands them over and empties the list, so one further move yields exactly
    // one point and then none.
    addon.brushMoved (nullptr, { 30.0f, 30.0f }, { 60.0f, 20.0f }, nullptr, 0);
    EXPECT_EQ (addon.takeNewPoints().size(), 1);
    EXPECT_EQ (addon.takeNewPoints().size(), 0);
}

TEST (EffectMaskAddon, InvertTurnsTheRenderedMaskIntoItsComplement)
{
    // One dab: stamping adds coverage c, erasing a full mask leaves 255 - c, exactly.
    // Along a stroke overlapping dabs add up differently (stamps saturate, erases
    // subtract), so there the inverted mask is low wherever the original is high.
    struct Case
    {
        std::initializer_list<juce::Point<float>> points;
        int tolerance;
    };

    const Case cases[] = {
        { { { 30.0f, 30.0f } }, 1 },
        { { { 20.0f, 30.0f }, { 24.0f, 30.0f }, { 28.0f, 30.0f }, { 32.0f, 30.0f } }, 255 },
    };

    for (const auto& c : cases)
    {
        AddonSetup setup (80, 60);
        setup.addon().maskBrush().size = 20.0f;
        auto& addon = setup.addon();
        addon.maskMode = false;
        setup.drag (c.points);

        auto before = renderMask (addon, 80, 60);
        // Inverting changes the mode and the strokes' style together, so the next render starts
        // from 255 and erases. For a single dab, coverage 200 becomes 255 - 200 = 55.
        addon.invertMask();
        EXPECT_TRUE (addon.maskMode);
        EXPECT_EQ (addon.strokes.getReference (0).strokeStyle, BrushPointListAddon::eraseStyle);
        auto after = renderMask (addon, 80, 60);

        for (int i = 0; i < 80 * 60; ++i)
        {
            const int b = before->pixels[i], a = after->pixels[i];
            // With a tolerance of 255 this passes for any pixel, so the overlapping stroke is
            // judged by the two checks that follow: untouched pixels must be full, and strongly
            // covered ones at most 55.
            ASSERT_LE (std::abs ((255 - b) - a), c.tolerance) << i;
            if (b == 0)
            {
                ASSERT_EQ (a, 255) << i;
            }
            if (b >= 200)
            {
                ASSERT_LE (a, 55) << i;
            }
        }
        // Makes sure the brush really left a mark at a point both cases cover; an empty mask would
        // never reach the check for high coverage.
        EXPECT_GE (before->getLine (30)[30], 200);

        addon.invertMask();
        EXPECT_FALSE (addon.maskMode);
        auto twice = renderMask (addon, 80, 60);
        // The complement may be inexact along a stroke, but inverting twice must restore the same
        // bytes, because the strokes are rendered afresh and not derived from the inverted pixels.
        EXPECT_EQ (std::memcmp (twice->pixels, before->pixels, 80 * 60), 0);
    }
}

TEST (EffectMaskAddon, ResizeRescalesStrokesAndRevertPutsThemBack)
{
    AddonSetup setup (200, 100);
    setup.addon().maskBrush().size = 40.0f;
    setup.drag ({ { 100.0f, 50.0f } });
    auto& addon = setup.addon();

    auto oldImage = makeSxRef<SxImageRgbaBytes> (200, 100);
    auto newImage = makeSxRef<SxImageRgbaBytes> (400, 200);
    // Doubling both sides gives a scale of 2, so x goes from 100 to 200 and the diameter from 40
    // to 80.
    addon.documentResized (oldImage.get(), newImage.get());
    EXPECT_FLOAT_EQ (addon.strokes.getReference (0).mLine.points[0].x, 200.0f);
    EXPECT_FLOAT_EQ (addon.strokes.getReference (0).mDiameter, 80.0f);

    // Takes the images in the same order as the resize, old then new, although it scales the other
    // way.
    addon.revertDocumentResize (oldImage.get(), newImage.get());
    EXPECT_FLOAT_EQ (addon.strokes.getReference (0).mLine.points[0].x, 100.0f);
    EXPECT_FLOAT_EQ (addon.strokes.getReference (0).mDiameter, 40.0f);
}

TEST (EffectMaskAddon, SizeKeysStepBy25WithinFiveTo250)
{
    struct Case
    {
        float size;
        char key;
        float expected;
        bool consumed;
    };

    // A step that would pass a limit lands on it: 20 - 25 gives 5, and 240 + 25 gives 250. A size
    // of 0 is left alone and the key is passed on, not raised to the minimum of 5.
    const Case cases[] = {
        { 20.0f, '[', 5.0f, true },     // not -5
        { 120.0f, '[', 95.0f, true },
        { 240.0f, ']', 250.0f, true },
        { 250.0f, ']', 250.0f, false }, // already at the top: not consumed
        { 0.0f, '[', 0.0f, false },
        { 5.0f, '[', 5.0f, true },      // at the bottom the key is still consumed
    };

    for (const auto& c : cases)
    {
        AddonSetup setup (50, 50);
        setup.addon().maskBrush().size = c.size;
        // The key is sent to the layer, so this also covers its handing the key on to the add-on
        // and returning the answer.
        const bool consumed = setup.layer.keyPressed (juce::KeyPress (c.key, 0, (juce::juce_wchar) c.key));
        EXPECT_EQ (consumed, c.consumed) << c.size << c.key;
        EXPECT_FLOAT_EQ (setup.addon().maskBrush().size, c.expected) << c.size << c.key;
    }
}

TEST (EffectMaskAddon, ResetDeletesStrokesAndKeepsTheMaskMode)
{
    AddonSetup setup (50, 50);
    setup.drag ({ { 10.0f, 10.0f } });
    setup.drag ({ { 20.0f, 10.0f } });
    auto& addon = setup.addon();
    addon.maskMode = true;

    // Only the strip's own reset button resets: a control that merely shares its name leaves the strokes.
    juce::Component standIn ("resetToolButton");
    EXPECT_FALSE (addon.controlChanged (&standIn));
    EXPECT_EQ (addon.strokes.size(), 2);

    addon.deleteAllStrokes();
    EXPECT_TRUE (addon.strokes.isEmpty());
    EXPECT_TRUE (addon.maskMode);
}

TEST (EffectMaskAddon, BrushSettingsRoundTripAndStoredValuesAreKeptInRange)
{
    AddonSetup setup (50, 50);
    auto& addon = setup.addon();

    setup.addon().maskBrush().size = 77.0f;
    setup.addon().maskBrush().opacity = 0.4f;
    SxPropertySet saved;
    addon.saveToPropertySet (saved, nullptr);
    EXPECT_EQ (saved.getAllProperties().getAllKeys(),
               juce::StringArray ({ "CorvellaBrushBrushSize", "CorvellaBrushBrushOpacity", "CorvellaBrushSelectedTool" }));

    // Moved away from the saved 77, so that the check after the load cannot pass on a leftover
    // value.
    setup.addon().maskBrush().size = 10.0f;
    addon.loadFromPropertySet (saved, nullptr);
    EXPECT_FLOAT_EQ (setup.addon().maskBrush().size, 77.0f);
    EXPECT_FLOAT_EQ (setup.addon().maskBrush().opacity, 0.4f);
    EXPECT_TRUE (setup.addon().maskBrush().paintToolWasActive);

    struct Case
    {
        const char* size;
        const char* opacity;
        const char* tool;
        float expectedSize, expectedOpacity;
        int expectedTool;
    };

    // A nan falls back to 120 for size and 1 for opacity instead of going to a limit. Other values
    // are clamped: size to 5 to 250, opacity to 0 to 1 and the tool to 0 or 1, so tool 7 reads as
    // 1 and -3 as 0.
    const Case cases[] = {
        { "nan", "nan", "1", 120.0f, 1.0f, 1 },
        { "1e30", "-4", "7", 250.0f, 0.0f, 1 },
        { "-1e30", "1e30", "-3", 5.0f, 1.0f, 0 },
    };

    for (const auto& c : cases)
    {
        // The add-on is shared by the cases, but each set stores all three keys, so no value is
        // carried over from the case before.
        SxPropertySet stored;
        stored.setValue ("CorvellaBrushBrushSize", c.size);
        stored.setValue ("CorvellaBrushBrushOpacity", c.opacity);
        stored.setValue ("CorvellaBrushSelectedTool", c.tool);
        addon.loadFromPropertySet (stored, nullptr);
        EXPECT_FLOAT_EQ (setup.addon().maskBrush().size, c.expectedSize) << c.size;
        EXPECT_FLOAT_EQ (setup.addon().maskBrush().opacity, c.expectedOpacity) << c.opacity;
        EXPECT_EQ (addon.getLastTool(), c.expectedTool) << c.tool;
        EXPECT_EQ (setup.addon().maskBrush().eraseToolWasActive, c.expectedTool == 1);
    }
}
