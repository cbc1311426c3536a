#include "FilterTestHelpers.h"

#include "filters/tone/SxBlendKernels.h"
#include "filters/tone/SxBlendModes.h"

#include <gtest/gtest.h>

using namespace filtertest;

TEST (BlendKernels, HandComputedChannels)
{
    struct Case { int a, b, overlay, halfScale, softLight; };
    // overlay: a < 128: 2ab / 255; else 255 - 2 (255 - a) (255 - b) / 255.
    // soft light (100, 200): m = R (20000) = 78, s = 255 - R (155 * 55) = 222,
    //   R (78 * 155) + R (222 * 100) = 47 + 87 = 134.
    for (auto c : { Case { 100, 200, 156, 156, 134 }, Case { 200, 100, 189, 189, 191 }, Case { 128, 0, 1, 2, 64 },
                    Case { 127, 255, 254, 253, 191 }, Case { 0, 255, 0, 0, 0 }, Case { 255, 0, 255, 255, 255 } })
    {
        EXPECT_EQ (overlayChannel (c.a, c.b), c.overlay) << c.a << " " << c.b;
        EXPECT_EQ (halfScaleOverlayChannel (c.a, c.b), c.halfScale) << c.a << " " << c.b;
        EXPECT_EQ (softLightChannel (c.a, c.b), c.softLight) << c.a << " " << c.b;
    }
    EXPECT_EQ (colourDodgeChannel (100, 0), 100);
    EXPECT_EQ (colourDodgeChannel (1, 255), 255);
    EXPECT_EQ (colourDodgeChannel (0, 255), 0);
    EXPECT_EQ (pixelLightness (makeSxColour (9, 10, 200, 51)), 105);
}

TEST (BlendModes, OverlayLaysTheOverlayOverTheDestination)
{
    auto a = imageOf (1, 1, { makeSxColour (255, 100, 200, 128) });
    auto b = imageOf (1, 1, { makeSxColour (255, 200, 100, 0) });
    auto d = imageOf (1, 1, { makeSxColour (255, 0, 0, 0) });
    overlayBlend (*d, *a, *b);
    EXPECT_EQ (d->getPixel (0, 0), makeSxColour (255, 156, 189, 1));

    // Alpha trunc (A.a * B.a / 255) = 127: blendPixel over an opaque black D.
    auto half = imageOf (1, 1, { makeSxColour (254, 200, 100, 0) });
    auto d2 = imageOf (1, 1, { makeSxColour (255, 0, 0, 0) });
    auto a2 = imageOf (1, 1, { makeSxColour (128, 100, 200, 128) });
    overlayBlend (*d2, *a2, *half);
    auto expected = imageOf (1, 1, { makeSxColour (255, 0, 0, 0) });
    blendPixel (expected->getLine (0), makeSxColour (127, 156, 189, 1));
    EXPECT_EQ (d2->getPixel (0, 0), expected->getPixel (0, 0));
}

TEST (BlendModes, OverlayResamplesASmallerSecondImage)
{
    auto a = uniformImage (4, 4, makeSxColour (255, 200, 200, 200));
    auto b = imageOf (2, 2, { makeSxColour (255, 0, 0, 0), makeSxColour (255, 255, 255, 255),
                              makeSxColour (255, 100, 100, 100), makeSxColour (255, 50, 50, 50) });
    SxImageRgbaBytes d (4, 4);
    overlayBlend (d, *a, *b);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const int v = sxRed (b->getPixel (x / 2, y / 2));
            EXPECT_EQ (sxRed (d.getPixel (x, y)), overlayChannel (200, v)) << x << "," << y;
        }
}

TEST (BlendModes, LoopsStayInsideEveryImage)
{
    // A destination smaller than A, or a region beyond it, writes only what exists.
    auto a = noiseImage (6, 5);
    auto b = noiseImage (6, 5, 9);
    SxImageRgbaBytes small (3, 2);
    const SxRectF beyond (-5.0f, -5.0f, 100.0f, 100.0f);
    overlayBlend (small, *a, *b, &beyond);
    softLightBlend (small, *a, *b, &beyond);
    auto tinyB = noiseImage (2, 1);
    softLightBlend (*a, *a, *tinyB);
    SxImageRgbaBytes empty (0, 0);
    overlayBlend (*a, *a, empty);
    overlayBlend (empty, *a, *b);
}

TEST (BlendModes, SoftLightMovesTowardTheFirstImageByTheSecondsTransparency)
{
    auto a = imageOf (2, 1, { makeSxColour (200, 100, 200, 128), makeSxColour (90, 100, 200, 128) });
    auto b = imageOf (2, 1, { makeSxColour (255, 200, 100, 0), makeSxColour (0, 200, 100, 0) });
    SxImageRgbaBytes d (2, 1);
    softLightBlend (d, *a, *b);
    EXPECT_EQ (d.getPixel (0, 0), makeSxColour (200, 134, (juce::uint8) softLightChannel (200, 100),
                                                (juce::uint8) softLightChannel (128, 0)));
    EXPECT_EQ (d.getPixel (1, 0), a->getPixel (1, 0)); // B transparent: A itself

    // D may be A or B.
    auto a2 = a->clone();
    softLightBlend (*a2, *a2, *b);
    EXPECT_EQ (wordsOf (*a2), wordsOf (d));
    auto b2 = b->clone();
    softLightBlend (*b2, *a, *b2);
    EXPECT_EQ (wordsOf (*b2), wordsOf (d));
}
