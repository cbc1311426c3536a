/*
 * Exercises relief shading of a picture by a grey texture, and shadows cast by masks or by the
 * image's own opaque area. Inputs are small synthetic images, so the expected pixels can be worked
 * out by hand or compared with an untouched copy. The drawing calls change their image in place,
 * which is why the tests keep a separate original or build a fresh image for each case. The shadow
 * cases use blur 0 where exact positions matter and a real blur only for soft edges.
 */
#include "ReliefTestImages.h"

#include "drawing/shading/SxEmbossLighting.h"

#include <gtest/gtest.h>

#include <limits>

using namespace relieftest;

namespace
{
// Height grows by 12 per column and is held at 255 from column 22 on (21 x 12 = 252, 22 x 12 =
// 264), so a slope exists only left of that; samples for slope tests must lie there.
SxImageAlphaByte makeRamp (int w, int h)
{
    SxImageAlphaByte t (w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            t.getLine (y)[x] = (juce::uint8) std::min (255, x * 12);
    return t;
}

SxImageRgbaBytes makeGrey (int w, int h, juce::uint8 v)
{
    SxImageRgbaBytes image (w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel (makeSxColour (255, v, v, v), x, y);
    return image;
}
} // namespace

// The same image goes through all three calls, so each comparison also depends on the earlier
// calls having left it unchanged.
TEST (EmbossLighting, AFlatTextureWithoutBrightnessAndAFullMaskLeaveThePicture)
{
    const auto picture = makePicture (20, 15);
    SxImageAlphaByte flat (20, 15);
    std::memset (flat.pixels, 90, 20 * 15);
    SxImageRgbaBytes image (picture);
    applyEmbossLighting (image, flat, nullptr, 1.0f, 135.0f, 45.0f, 1.0f, 0.0f, 0.5f, nullptr);
    EXPECT_TRUE (samePixels (image, picture));

    // A tiled texture of another size, flat too.
    SxImageAlphaByte small (4, 4);
    std::memset (small.pixels, 200, 16);
    embossWithLight (image, small, nullptr, 0.7f, 10.0f, 30.0f, 2.0f, 0.0f, 0.0f, nullptr);
    EXPECT_TRUE (samePixels (image, picture));

    const auto ramp = makeRamp (20, 15);
    SxImageAlphaByte full (20, 15);
    std::memset (full.pixels, 255, 20 * 15);
    // The ramp would shade the picture on its own; a mask value of 255 is what keeps a pixel as it
    // was.
    embossWithLight (image, ramp, &full, 1.0f, 0.0f, 30.0f, 1.0f, 0.0f, 1.0f, nullptr);
    EXPECT_TRUE (samePixels (image, picture));
}

TEST (EmbossLighting, SlopesFacingTheLightBrightenAndTheOthersDarken)
{
    // The ramp rises to the right: its normal leans left (-x).
    const auto ramp = makeRamp (30, 10);
    for (float azimuth : { 270.0f, 90.0f })
    {
        // Mid grey leaves room to move both ways, so neither direction can be hidden by clamping
        // at 0 or 255.
        auto image = makeGrey (30, 10, 128);
        embossWithLight (image, ramp, nullptr, 1.0f, azimuth, 30.0f, 1.0f, 0.0f, 0.0f, nullptr);
        // Column 5 is on the rising part of the ramp, well before it levels off at column 22.
        const int v = sxRed (image.getPixel (5, 5));
        // Azimuth 270 degrees is the fraction 0.5 of a turn: the light on the left.
        if (azimuth == 270.0f)
            EXPECT_GT (v, 128);
        else
            EXPECT_LT (v, 128);
        EXPECT_EQ (sxAlpha (image.getPixel (5, 5)), 255);
    }
    // Brightness lifts every channel by brightness x 255 on a flat texture.
    SxImageAlphaByte flat (30, 10);
    auto image = makeGrey (30, 10, 100);
    embossWithLight (image, flat, nullptr, 1.0f, 0.0f, 45.0f, 1.0f, 0.1f, 0.0f, nullptr);
    // 0.1 x 255 = 25.5, and 100 + 25.5 = 125.5 is cut to 125, not rounded up.
    EXPECT_EQ (sxRed (image.getPixel (3, 3)), 125);
}

TEST (EmbossLighting, SunAngleLeavesTheBorderRowsAndColumnsAndSurvivesElevationZero)
{
    const auto picture = makePicture (16, 12);
    SxImageAlphaByte texture (16, 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x)
            texture.getLine (y)[x] = (juce::uint8) ((x * 40 + y * 25) & 255);
    // Elevations at and below the horizon must still shade the picture and keep the same border.
    for (float elevation : { 45.0f, 0.0f, -10.0f })
    {
        SxImageRgbaBytes image (picture);
        embossWithSunAngle (image, texture, 1.0f, 30.0f, elevation, 1.0f, 60.0f);
        // Row 0, the last two rows and, below, the last two columns must keep the picture's pixels
        // exactly.
        for (int x = 0; x < 16; ++x)
        {
            EXPECT_EQ (image.getPixel (x, 0), picture.getPixel (x, 0));
            EXPECT_EQ (image.getPixel (x, 10), picture.getPixel (x, 10));
            EXPECT_EQ (image.getPixel (x, 11), picture.getPixel (x, 11));
        }
        for (int y = 0; y < 12; ++y)
        {
            EXPECT_EQ (image.getPixel (14, y), picture.getPixel (14, y));
            EXPECT_EQ (image.getPixel (15, y), picture.getPixel (15, y));
        }
        // Without this check the border comparisons would also pass for a call that did nothing.
        EXPECT_FALSE (samePixels (image, picture)) << elevation;
    }
    // Flat ground is shaded as the flat surface itself: unchanged up to rounding.
    SxImageAlphaByte flat (16, 12);
    auto grey = makeGrey (16, 12, 200);
    embossWithSunAngle (grey, flat, 1.0f, 30.0f, 60.0f, 1.0f, 60.0f);
    EXPECT_NEAR (sxRed (grey.getPixel (5, 5)), 200, 1);
}

TEST (SoftShadows, TheLeadingEdgesOfAMaskShadowAreDrawn)
{
    // An object in the top-left corner, its shadow moved by (6, 6): the
    // shadow's whole square lands at 6..15, also rows and columns 6..9 that
    // only the object's first rows and columns throw.
    const int w = 40, h = 40;
    // The loops set only the object; the test relies on a new mask holding 0 everywhere else.
    SxImageAlphaByte mask (w, h);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            mask.getLine (y)[x] = 255;
    const juce::uint32 black = makeSxColour (255, 0, 0, 0);
    for (bool withRect : { false, true })
    {
        auto image = makeGrey (w, h, 200);
        // The rect contains the whole shadow at 6..15, so drawing with or without it must give the
        // same pixels.
        const SxRectF rect (4.0f, 4.0f, 30.0f, 30.0f);
        drawMaskShadow (image, mask, black, 0.0f, 6.0f, 6.0f, withRect ? &rect : nullptr);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const bool shadowed = x >= 6 && x < 16 && y >= 6 && y < 16;
                EXPECT_EQ (sxRed (image.getPixel (x, y)), shadowed ? 0 : 200) << x << ", " << y << (withRect ? " in rect" : "");
            }
    }
    // A rect turned inside out does nothing; shadows moved off the image are skipped.
    auto image = makeGrey (w, h, 200);
    // The left edge, 30, lies to the right of the right edge, 4.
    const SxRectF inverted (30.0f, 4.0f, 4.0f, 30.0f);
    drawMaskShadow (image, mask, black, 3.0f, 6.0f, 6.0f, &inverted);
    drawMaskShadow (image, mask, black, 3.0f, 1.0e9f, -1.0e9f, nullptr);
    // Both calls drew on the same image, so this one comparison covers the inverted rect and the
    // far offsets.
    EXPECT_TRUE (samePixels (image, makeGrey (w, h, 200)));
}

TEST (SoftShadows, DropShadowLiesUnderTheImageAndBlurSoftensIt)
{
    SxImageRgbaBytes image (30, 30);
    for (int y = 5; y < 15; ++y)
        for (int x = 5; x < 15; ++x)
            image.setPixel (makeSxColour (255, 250, 10, 10), x, y);
    const SxImageRgbaBytes before (image);
    const juce::uint32 shadow = makeSxColour (128, 0, 0, 255);
    // The object fills 5..14 and its shadow, moved by 4, fills 9..18: (10, 10) is in both, (17,
    // 17) in the shadow only and (25, 25) in neither.
    drawDropShadow (image, shadow, 0.0f, 4.0f, 4.0f);
    EXPECT_EQ (image.getPixel (10, 10), before.getPixel (10, 10));  // the object stays on top
    EXPECT_EQ (image.getPixel (17, 17), makeSxColour (128, 0, 0, 255)); // the hard shadow beside it
    EXPECT_EQ (image.getPixel (25, 25), 0u);

    SxImageRgbaBytes soft (before);
    drawDropShadow (soft, shadow, 6.0f, 4.0f, 4.0f);
    // Column 19 is one past the hard shadow's last column, 18, so any alpha here comes from the
    // blur, and it must stay below the shadow's full 128.
    const int edge = sxAlpha (soft.getPixel (19, 12));
    EXPECT_GT (edge, 0);
    EXPECT_LT (edge, 128);
}

TEST (SoftShadows, ShadowThroughAPointPlacesTheMask)
{
    SxImageAlphaByte mask (5, 5);
    // A single set pixel, with different shifts for x and y, makes an error of one pixel or a swap
    // of the axes visible.
    mask.getLine (2)[2] = 255;
    auto image = makeGrey (20, 20, 200);
    // Mask position (x + 1 - 10, y + 2 - 10): the mask's (2, 2) falls on (11, 10).
    drawMaskShadowAt (image, mask, makeSxColour (255, 0, 0, 0), 0.0f, 10.0f, 10.0f, { 1.0f, 2.0f });
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            EXPECT_EQ (sxRed (image.getPixel (x, y)), x == 11 && y == 10 ? 0 : 200);
}

// Elevations outside 1 to 90 must give the same bytes as the nearer end, and NaN must give those
// of 90.
TEST (EmbossLighting, SunAngleHoldsItsElevationBetweenOneAndNinetyDegrees)
{
    const auto picture = makePicture (16, 12);
    SxImageAlphaByte texture (16, 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x)
            texture.getLine (y)[x] = (juce::uint8) ((x * 40 + y * 25) & 255);
    // Each call starts from a fresh copy of the picture, so results for different elevations can
    // be compared directly.
    const auto embossed = [&] (float elevation)
    {
        SxImageRgbaBytes image (picture);
        embossWithSunAngle (image, texture, 1.0f, 30.0f, elevation, 1.0f, 60.0f);
        return image;
    };
    const auto atOne = embossed (1.0f), atNinety = embossed (90.0f);
    // If the two ends gave the same image, the table below could not tell which end a value was
    // held to, so the test stops here.
    ASSERT_FALSE (samePixels (atOne, atNinety)) << "the two ends shade differently";

    // Holds a reference, not a copy, so atOne and atNinety must outlive the table.
    struct Case { float elevation; const SxImageRgbaBytes& sameAs; };
    const Case cases[] = {
        { 0.0f, atOne },
        { -10.0f, atOne },
        { -std::numeric_limits<float>::infinity(), atOne },
        { 90.5f, atNinety },
        { 135.0f, atNinety },
        { std::numeric_limits<float>::infinity(), atNinety },
        { std::numeric_limits<float>::quiet_NaN(), atNinety },
    };
    for (const auto& c : cases)
        EXPECT_TRUE (samePixels (embossed (c.elevation), c.sameAs)) << c.elevation;
}
