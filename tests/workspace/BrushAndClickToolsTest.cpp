/*
 * Drives the plain brush tool and the click tool through a view with hand-made mouse events and
 * checks what reaches their owners. The brush fixture makes its tool current through the recording
 * host; presses and drags then go through the view to the tool, which paints into the owner's mask
 * and asks the host for renders. Expected masks are built with the same dab functions on a copy
 * taken before the stroke, so the tests judge where, how often and how strongly the tool stamps,
 * not the shape of a dab. The click tool is checked through the points it reports.
 */
#include "CanvasTestHelpers.h"
#include "imaging/SxBrushStamps.h"
#include "workspace/tools/SxBrushTool.h"
#include "workspace/tools/SxEyeDropperTool.h"

#include <gtest/gtest.h>

using namespace canvastest;

namespace
{
/** The owner of a plain brush tool: a mask of the image's size, shifted by a fixed offset. */
struct MaskOwner final : SxBrushToolCallback
{
    SxImageAlphaByte* getTargetMask() override { return &mask; }
    juce::Point<float> mapPoint (juce::Point<float> p) override { return p + shift; }
    void strokeFinished (SxTool*) override { ++finished; }

    SxImageAlphaByte mask { 400, 300 };
    juce::Point<float> shift;
    int finished = 0;
};

// A null image for the three picture arguments of the tool constructors; the tests look at
// behaviour, not at buttons.
const juce::Image noImage;

// Joins a tool to an owner whose mask has the size of the view's image, so with no shift an image
// point is also a mask index. Mode 0 paints and mode 1 erases.
struct BrushFixture : ViewFixture
{
    explicit BrushFixture (int mode = 0) : ViewFixture (400, 300), tool ("brushOnTool", noImage, noImage, noImage, mode)
    {
        tool.brushCallback = &owner;
        activate (tool);
    }
    SxBrushTool tool;
    MaskOwner owner;
};

/** The mask a dab of value v at each point gives on a copy of start. */
SxImageAlphaByte stampedCopy (const SxImageAlphaByte& start, SxBrush& brush, juce::uint8 value,
                              std::initializer_list<juce::Point<float>> points)
{
    // Work on a copy, because a test may build several expectations from one start mask.
    SxImageAlphaByte copy (start);
    for (auto p : points)
        stampBrushDab (copy, nullptr, p, value, brush);
    return copy;
}

// Gives the pixels as a vector so that whole masks compare with one EXPECT_EQ. It reads width x
// height bytes in one run, which relies on rows that follow each other without padding.
std::vector<juce::uint8> bytesOf (const SxImageAlphaByte& image)
{
    return { image.pixels, image.pixels + (size_t) image.width * (size_t) image.height };
}
} // namespace

// The expected point comes from the view's own conversion plus the owner's shift, so the test
// holds whatever zoom and offset the view starts with. The shift differs in x and y, which would
// show a swapped or missing mapping.
TEST (PlainBrushTool, AClickStampsTheMappedPointTwiceAtHalfStrengthAndRendersEachDab)
{
    BrushFixture f;
    f.owner.shift = { -50.0f, 10.0f };
    const SxImageAlphaByte empty (f.owner.mask);
    const auto at = f.view.viewToImage ({ 150, 90 }) + f.owner.shift;

    f.press ({ 150, 90 });
    f.release ({ 150, 90 }, 1, false);

    // Strength 0.5 paints the byte 127; press and release each stamp once.
    const auto expected = stampedCopy (empty, f.tool.getBrush(), 127, { at, at });
    EXPECT_EQ (bytesOf (f.owner.mask), bytesOf (expected));
    const auto once = stampedCopy (empty, f.tool.getBrush(), 127, { at });
    // Compares with a mask stamped once; without this, a dab that cannot build up would make one
    // and two stamps look alike.
    EXPECT_GT (f.owner.mask.getLine ((int) at.y)[(int) at.x], once.getLine ((int) at.y)[(int) at.x]); // the second dab adds
    EXPECT_EQ (f.owner.finished, 1);

    // Each dab renders its box: half the 40-pixel dab plus 1 around the mapped point.
    ASSERT_EQ (f.host.renders.size(), 2u);
    for (const auto& r : f.host.renders)
    {
        EXPECT_FLOAT_EQ (r.left, at.x - 21.0f);
        EXPECT_FLOAT_EQ (r.bottom, at.y + 21.0f);
    }
}

// The last point follows the pointer, not the last dab, so the distance left over is lost. If the
// spacing were 8, a drag from 100 to 120 would stamp at 108 and 116 and set the last point to 120;
// the next dab would not get credit for the 4 pixels left.
TEST (PlainBrushTool, ADragStampsEverySpacingAndDropsTheRestOfTheDistance)
{
    BrushFixture f;
    const SxImageAlphaByte empty (f.owner.mask);
    // Asks the owner's inherited spacing rule with the unscaled dab width, so the test follows
    // that rule instead of fixing a number.
    const float spacing = f.owner.getDabSpacing ((float) f.tool.getBrush().getScaledDab (1.0f).width);
    // The first drag below moves 3 pixels and must stay under one spacing, or the checks after it
    // would mean nothing.
    ASSERT_GT (spacing, 3.0f);

    f.press ({ 100, 100 });
    f.drag ({ 103, 100 }); // closer than one spacing: nothing, and the last point stays
    EXPECT_EQ (f.tool.getLastPoint(), juce::Point<float> (100, 100));
    EXPECT_EQ (f.host.renders.size(), 1u);

    f.drag ({ 100 + 2.5f * spacing, 100 });
    EXPECT_EQ (f.tool.getLastPoint(), juce::Point<float> (100 + 2.5f * spacing, 100));
    const auto expected = stampedCopy (empty, f.tool.getBrush(), 127,
                                       { { 100, 100 }, { 100 + spacing, 100 }, { 100 + 2 * spacing, 100 } });
    EXPECT_EQ (bytesOf (f.owner.mask), bytesOf (expected));
    // The press made one render and the long drag one more, shared by its two dabs. Its box
    // therefore starts 21 pixels left of the first of them, at 100 + spacing.
    ASSERT_EQ (f.host.renders.size(), 2u);
    EXPECT_FLOAT_EQ (f.host.renders[1].left, 100 + spacing - 21.0f);

    f.release ({ 100 + 2.5f * spacing, 100 });
    EXPECT_EQ (bytesOf (f.owner.mask), bytesOf (expected)); // a stroke that moved stamps nothing more
    EXPECT_EQ (f.owner.finished, 1);
}

TEST (PlainBrushTool, EraseTakesAThirdOfTheStrengthAndAFaintStrengthPaintsItsLowByte)
{
    {
        BrushFixture f (1);
        // Start from a full mask: erasing an empty one would change nothing and prove nothing.
        std::fill (f.owner.mask.pixels, f.owner.mask.pixels + 400 * 300, (juce::uint8) 255);
        SxImageAlphaByte expected (f.owner.mask);
        f.press ({ 60, 60 });
        f.release ({ 60, 60 }, 1, false);
        // One erasing dab for the press and one for the release, each at 0.5 x 0.35 = 0.175.
        for (int i = 0; i < 2; ++i)
            eraseBrushDab (expected, nullptr, { 60, 60 }, f.tool.getBrush(), 0.5f * 0.35f);
        EXPECT_EQ (bytesOf (f.owner.mask), bytesOf (expected));
        EXPECT_LT (f.owner.mask.getLine (60)[60], 255);
        // Pixel (5, 5) lies well outside the 40-pixel dab around (60, 60), so it must keep its
        // value.
        EXPECT_EQ (f.owner.mask.getLine (5)[5], 255);
    }
    {
        // 0.002 x 255 is below 1: the value is 0.51 x 255 = 130.
        BrushFixture f;
        f.tool.setBrushOpacity (0.002f);
        const SxImageAlphaByte empty (f.owner.mask);
        f.press ({ 60, 60 });
        // Compared before the release, so exactly one dab is expected.
        EXPECT_EQ (bytesOf (f.owner.mask), bytesOf (stampedCopy (empty, f.tool.getBrush(), 130, { { 60, 60 } })));
        f.release ({ 60, 60 });
    }
}

TEST (PlainBrushTool, WhilePressedTheMaskShowsInRedUnlessTheOwnerHidesIt)
{
    BrushFixture f;
    // Paints the tool's overlay on a transparent image, so any alpha found there was drawn by the
    // tool itself.
    const auto paintOver = [&f]
    {
        juce::Image shown (juce::Image::ARGB, 400, 300, true);
        juce::Graphics g (shown);
        f.tool.paintOverImage (g, { 0.0f, 0.0f, 400.0f, 300.0f });
        return shown;
    };

    f.press ({ 200, 150 });
    const auto centre = f.view.imageToView ({ 200, 150 });
    const int painted = f.owner.mask.getLine (150)[200];
    // Guards the alpha check below: with an unpainted mask, a missing overlay would pass too.
    ASSERT_GT (painted, 0);
    {
        const auto shown = paintOver();
        const auto c = shown.getPixelAt ((int) centre.x, (int) centre.y);
        // The overlay's alpha follows the mask byte under it; the tolerance of 3 leaves room for
        // rounding while drawing.
        EXPECT_NEAR (c.getAlpha(), painted, 3);
        EXPECT_EQ (c.getRed(), 255);
        EXPECT_EQ (c.getGreen(), 0);
        EXPECT_EQ (shown.getPixelAt (20, 20).getAlpha(), 0); // unpainted mask: nothing over the picture
    }

    f.tool.hideMaskPreview = true;
    EXPECT_EQ (paintOver().getPixelAt ((int) centre.x, (int) centre.y).getAlpha(), 0);
    f.tool.hideMaskPreview = false;

    f.release ({ 200, 150 });
    // The mask still holds the stroke here, so an empty overlay shows that the preview depends on
    // the press and not on the mask's content.
    EXPECT_EQ (paintOver().getPixelAt ((int) centre.x, (int) centre.y).getAlpha(), 0);
}

TEST (ClickTool, EachReleaseReportsTheImagePointAndShiftAndAPressOrDragReportsNothing)
{
    struct Owner final : SxEyeDropperToolCallback
    {
        void colourPicked (SxTool* tool, juce::Point<float> p, bool shift) override { picks.push_back ({ tool, p, shift }); }
        struct Pick { SxTool* tool; juce::Point<float> point; bool shift; };
        std::vector<Pick> picks;
    } owner;

    ViewFixture f;
    // With this offset and no zoom, view point (34, 44) is image point (24, 24). Both forms are
    // checked below, so an error shared by the tool and viewToImage would still show.
    f.view.setOffset ({ 10, 20 });
    SxClickTool tool ("clickTool", noImage, noImage, noImage, &owner);
    f.activate (tool);

    f.press ({ 30, 40 });
    f.drag ({ 34, 44 });
    EXPECT_TRUE (owner.picks.empty());
    // Sent to the view directly, because the fixture's release() passes no modifier keys.
    f.view.mouseUp (eventAt (f.view, { 34, 44 }, { 30, 40 }, 1, juce::ModifierKeys (juce::ModifierKeys::shiftModifier)));
    ASSERT_EQ (owner.picks.size(), 1u);
    EXPECT_EQ (owner.picks[0].tool, &tool);
    EXPECT_EQ (owner.picks[0].point, f.view.viewToImage ({ 34, 44 }));
    EXPECT_EQ (owner.picks[0].point, juce::Point<float> (24, 24));
    EXPECT_TRUE (owner.picks[0].shift);

    f.press ({ 50, 60 });
    f.release ({ 50, 60 });
    ASSERT_EQ (owner.picks.size(), 2u);
    EXPECT_EQ (owner.picks[1].point, juce::Point<float> (40, 40));
    EXPECT_FALSE (owner.picks[1].shift);

    // Without an owner a release reports to nobody.
    tool.clickCallback = nullptr;
    f.press ({ 50, 60 });
    f.release ({ 50, 60 });
    EXPECT_EQ (owner.picks.size(), 2u);
}
