/*
 * Drives a colour brush through scripted presses, drags and releases and checks what it leaves in
 * a 400 by 300 target image. The fixture gives the tool its owner before activating it; the tool
 * then paints into the owner's target and reports the finished stroke back to it. What was redrawn
 * is read from the host's list of rendered rectangles. The last test leaves the owner out
 * altogether.
 */
#include "CanvasTestHelpers.h"
#include "core/SxPixelHelpers.h"
#include "workspace/tools/SxColorBrushTool.h"

#include <gtest/gtest.h>

using namespace canvastest;

namespace
{
struct ColourOwner final : SxColorBrushToolCallback
{
    SxImageRgbaBytes* getTargetImage() override { return &target; }
    void strokeFinished (SxTool*) override { ++finished; }
    SxImageRgbaBytes target { 400, 300 };
    int finished = 0;
};

const juce::Image noImage;

struct ColourFixture : ViewFixture
{
    // Mode 0 paints; mode 1 lowers alpha instead.
    explicit ColourFixture (int mode = 0) : ViewFixture (400, 300), tool ("colourBrush", noImage, noImage, noImage, mode)
    {
        tool.setColourCallback (&owner);
        activate (tool);
    }
    SxColorBrushTool tool;
    ColourOwner owner;
};

// Alpha is the top byte here, while the target's pixels carry it in the lowest one, so the two
// kinds of word are not interchangeable.
constexpr juce::uint32 opaqueBlue = 0xff0000ffu;
} // namespace

TEST (ColorBrushTool, AClickPaintsTheColourAndRendersTheDabBoxTwice)
{
    ColourFixture f;
    f.press ({ 100, 100 });
    f.release ({ 100, 100 }, 1, false);

    const auto centre = f.owner.target.getPixel (100, 100);
    EXPECT_EQ (sxRed (centre), 255);
    EXPECT_EQ (sxGreen (centre), 0);
    EXPECT_GT (sxAlpha (centre), 0);
    // The dab reaches 20 pixels from the click, to about x = 120, so the pixel at 140 stays at its
    // initial 0.
    EXPECT_EQ (f.owner.target.getPixel (140, 100), 0u);
    EXPECT_EQ (f.owner.finished, 1);

    // A 40-pixel dab: half width 20 plus 3 on every side, once on press and once on release.
    ASSERT_EQ (f.host.renders.size(), 2u);
    for (const auto& r : f.host.renders)
    {
        EXPECT_FLOAT_EQ (r.left, 77.0f);
        EXPECT_FLOAT_EQ (r.bottom, 123.0f);
    }
}

TEST (ColorBrushTool, DragStepsAtTheOwnersSpacingAndDropsTheRest)
{
    ColourFixture f;
    f.tool.setBrushColour (opaqueBlue);
    f.press ({ 100, 100 });
    f.drag ({ 103, 100 }); // below the spacing of 5: nothing
    EXPECT_EQ (f.tool.getLastPoint(), juce::Point<float> (100, 100));
    // 52 pixels hold ten steps of 5 with 2 left over. The last point still becomes 152, not 150,
    // so those 2 are not carried into a later drag.
    f.drag ({ 152, 100 });
    EXPECT_EQ (f.tool.getLastPoint(), juce::Point<float> (152, 100));
    EXPECT_EQ (sxBlue (f.owner.target.getPixel (150, 100)), 255);
    ASSERT_EQ (f.host.renders.size(), 2u);
    EXPECT_FLOAT_EQ (f.host.renders[1].right, 152.0f + 23.0f);
    f.release ({ 152, 100 });
    EXPECT_EQ (f.host.renders.size(), 2u); // a stroke that moved stamps nothing more
}

TEST (ColorBrushTool, EraseLowersAlphaAndKeepsColour)
{
    ColourFixture f (1);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            f.owner.target.setPixel (0x30201effu, x, y);

    f.press ({ 60, 60 });
    f.release ({ 60, 60 }, 1, false);

    const auto centre = f.owner.target.getPixel (60, 60);
    EXPECT_LT (sxAlpha (centre), 255);
    // Shifting out the low alpha byte leaves 0x30201e, the colour bytes of 0x30201eff.
    EXPECT_EQ (centre >> 8, 0x30201eu);
    EXPECT_EQ (f.owner.target.getPixel (5, 5), 0x30201effu);
}

TEST (ColorBrushTool, CursorIsTheDabAtTheViewsZoomWithAGreyRim)
{
    ColourFixture f;
    const auto& dab = f.tool.getBrush().getScaledDab (f.view.getZoom());
    const auto& cursor = f.tool.getDabCursorImage();
    ASSERT_TRUE (cursor.isValid());
    EXPECT_EQ (cursor.getWidth(), dab.width);

    const auto middle = cursor.getPixelAt (dab.width / 2, dab.height / 2);
    EXPECT_EQ (middle.getRed(), 255);
    EXPECT_EQ (middle.getAlpha(), dab.getLine (dab.height / 2)[dab.width / 2]);
    EXPECT_EQ (cursor.getPixelAt (0, 0).getAlpha(), 0);

    f.tool.setBrushDiameter (10.0f);
    EXPECT_EQ (f.tool.getDabCursorImage().getWidth(), f.tool.getBrush().getScaledDab (f.view.getZoom()).width);
}

TEST (ColorBrushTool, WithoutAnOwnerNothingBreaks)
{
    ViewFixture f (400, 300);
    // No callback is set, so the stroke has no target to paint into; reaching the end is the whole
    // check.
    SxColorBrushTool tool ("colourBrush", noImage, noImage, noImage, 0);
    f.activate (tool);
    f.press ({ 100, 100 });
    f.drag ({ 150, 100 });
    f.release ({ 150, 100 });
    SUCCEED();
}
