/*
 * Checks blend arithmetic at two levels: kernels that work on one channel or pixel, and blends
 * that run over whole images. Many expected numbers are worked out by hand on images of one pixel,
 * and some image tests state what they expect through the kernels checked here. Two tests call the
 * blends with mismatched, tiny or empty images and have no expectations, so for them reaching the
 * end is the check. In colours, alpha comes first, followed by red, green and blue.
 */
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
        // The half-scale form parts from the overlay near the middle: for (127, 255), 2 * 127 *
        // 255 / 255 is 254, while 127 * 255 / 128 cuts to 253. For (128, 0) the two give 1 and 2.
        EXPECT_EQ (halfScaleOverlayChannel (c.a, c.b), c.halfScale) << c.a << " " << c.b;
        EXPECT_EQ (softLightChannel (c.a, c.b), c.softLight) << c.a << " " << c.b;
    }
    EXPECT_EQ (colourDodgeChannel (100, 0), 100);
    // 1 * 256 / (256 - 255) is 256, held at 255; a channel of 0 stays 0 even at full dodge.
    EXPECT_EQ (colourDodgeChannel (1, 255), 255);
    EXPECT_EQ (colourDodgeChannel (0, 255), 0);
    // Lightness is the mean of the largest and smallest channel, (200 + 10) / 2 = 105; the middle
    // one and the alpha play no part.
    EXPECT_EQ (pixelLightness (makeSxColour (9, 10, 200, 51)), 105);
}

TEST (BlendModes, OverlayLaysTheOverlayOverTheDestination)
{
    auto a = imageOf (1, 1, { makeSxColour (255, 100, 200, 128) });
    auto b = imageOf (1, 1, { makeSxColour (255, 200, 100, 0) });
    auto d = imageOf (1, 1, { makeSxColour (255, 0, 0, 0) });
    // A is the side tested against 128: red 100 gives 2 * 100 * 200 / 255 = 156, while green 200
    // takes the other branch to 189.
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
            // Each pixel of B covers a 2 x 2 block of the destination and is taken as it is,
            // without mixing. One channel is enough to look up, as B is grey.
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
    // The region starts before 0 and ends past the images, so the loops have to cut it to the
    // sizes that exist.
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
    // B is opaque here, so the full soft light shows: red is the hand-computed 134. The alpha 200
    // comes from A, not from B.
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

TEST (BlendKernels, PixelKernelEdgeCases)
{
    juce::uint8 out[4] = {};
    const juce::uint8 p[4] = { 77, 0, 100, 255 };
    // Alpha 77 passes through. A channel of 0 stays 0 under a dodge of 255, 100 is unchanged by 0,
    // and 255 stays full.
    colourDodgePixel (out, p, makeSxColour (0, 255, 0, 255));
    EXPECT_EQ (std::vector<int> (out, out + 4), (std::vector<int> { 77, 0, 100, 255 }));
    colourDodgePixelByGrey (out, p, 0xffffff00u); // only the low byte counts: grey 0
    EXPECT_EQ (std::vector<int> (out, out + 4), (std::vector<int> { 77, 0, 100, 255 }));

    // Burn by 255 keeps A; by 0 gives A - (255 - A), at least 0. Into a cleared pixel the
    // result is scaled by B's alpha.
    juce::uint8 burn[4] = {};
    colourBurnScaled (burn, makeSxColour (200, 200, 100, 128), makeSxColour (255, 255, 255, 255));
    EXPECT_EQ (pixelWord (burn), makeSxColour (200, 200, 100, 128));
    // The buffer still holds the previous result, and the expected values count on an empty pixel,
    // so it is cleared before each case.
    std::fill (burn, burn + 4, 0);
    // By 0 the red 200 gives 200 - 55 = 145, the green 100 would go below zero and stops at 0, and
    // the blue 128 gives 1.
    colourBurnScaled (burn, makeSxColour (200, 200, 100, 128), makeSxColour (255, 0, 0, 0));
    EXPECT_EQ (pixelWord (burn), makeSxColour (200, 145, 0, 1));
    std::fill (burn, burn + 4, 0);
    // Dodging by black keeps A, so only the scaling by 128 / 255 shows: 200 becomes 100 and 100
    // becomes 50.
    colourDodgeScaled (burn, makeSxColour (200, 100, 100, 100), makeSxColour (128, 0, 0, 0));
    EXPECT_EQ (pixelWord (burn), makeSxColour (100, 50, 50, 50));

    // An overlay colour of alpha 0 leaves Q.
    juce::uint8 q[4] = { 10, 20, 30, 40 };
    overlayColourOnto (q, makeSxColour (0, 200, 200, 200), makeSxColour (255, 9, 9, 9));
    EXPECT_EQ (pixelWord (q), makeSxColour (10, 20, 30, 40));
    overlayGreyOnto (q, makeSxColour (255, 100, 200, 128), 0x80u);
    EXPECT_EQ (pixelWord (q), makeSxColour (255, (juce::uint8) overlayChannel (100, 128), (juce::uint8) overlayChannel (200, 128),
                                            (juce::uint8) overlayChannel (128, 128)));
}

TEST (BlendModes, HandComputedTriples)
{
    const auto a = imageOf (1, 1, { makeSxColour (255, 100, 200, 50) });
    const auto b = imageOf (1, 1, { makeSxColour (255, 200, 100, 0) });
    auto run = [&] (auto&& blend)
    {
        // The destination starts with values of its own, so a blend that mixes them in or fails to
        // write the pixel shows up in the result.
        auto d = imageOf (1, 1, { makeSxColour (255, 1, 2, 3) });
        blend (*d);
        return d->getPixel (0, 0);
    };
    // darken: min per channel; linear burn: max (0, a + b - 255); dodge: min (255, a * 256 / (256 - b)).
    EXPECT_EQ (run ([&] (auto& d) { darkenInto (d, *a, *b); }), makeSxColour (255, 100, 100, 0));
    EXPECT_EQ (run ([&] (auto& d) { darkenBlend (d, *a, *b, 1.0f); }), makeSxColour (255, 100, 100, 0));
    EXPECT_EQ (run ([&] (auto& d) { darkenBlend (d, *a, *b, 0.0f); }), a->getPixel (0, 0));
    EXPECT_EQ (run ([&] (auto& d) { linearBurnInto (d, *a, *b); }), makeSxColour (255, 45, 45, 0));
    EXPECT_EQ (run ([&] (auto& d) { colourDodgeInto (d, *a, *b); }), makeSxColour (255, 255, 255, 50));
    // burn: 255 * max (0, 1 - (1 - a / 255) / (b / 255)), 0 where b is 0.
    EXPECT_EQ (run ([&] (auto& d) { colourBurnInto (d, *a, *b, 1.0f); }), makeSxColour (255, 57, 114, 0));
    // soft burn (a, b): a + b >= 256 gives 255 + (a - 255) * 128 / b; else b * 128 / (255 - a).
    EXPECT_EQ (run ([&] (auto& d) { softBurnInto (d, *a, *b); }), makeSxColour (255, 156, 185, 0));
    // screen by the colour: 255 - (255 - k) (255 - a) / 255.
    EXPECT_EQ (run ([&] (auto& d) { screenColourOnto (d, *a, makeSxColour (255, 0, 255, 100)); }), makeSxColour (255, 100, 255, 130));
    // hard light: overlay with the test on B.
    EXPECT_EQ (run ([&] (auto& d) { hardLightBlend (d, *a, *b, 1.0f); }),
               makeSxColour (255, (juce::uint8) overlayChannel (200, 100), (juce::uint8) overlayChannel (100, 200), 0));
    // multiply by a full mask: R (255 * c) = c.
    SxImageAlphaByte full (1, 1);
    full.pixels[0] = 255;
    EXPECT_EQ (run ([&] (auto& d) { multiplyByMaskInto (d, *a, full, 1.0f); }), a->getPixel (0, 0));
    // The colour scales the channels by 255, 128 and 0: green 200 * 128 / 255 gives 100, and blue
    // vanishes.
    EXPECT_EQ (run ([&] (auto& d) { multiplyColourThroughMask (d, *a, full, makeSxColour (255, 255, 128, 0)); }),
               makeSxColour (255, 100, 100, 0));
}

TEST (BlendModes, MergesAndSelectionsLeaveWhatTheyShould)
{
    // Both alphas 0: D unchanged (no division by zero).
    auto clear = imageOf (1, 1, { makeSxColour (0, 10, 20, 30) });
    auto d = imageOf (1, 1, { makeSxColour (99, 1, 2, 3) });
    normalMergeInto (*d, *clear, *clear);
    EXPECT_EQ (d->getPixel (0, 0), makeSxColour (99, 1, 2, 3));

    // An opaque B over anything gives B.
    auto opaque = imageOf (1, 1, { makeSxColour (255, 40, 50, 60) });
    normalMergeInto (*d, *clear, *opaque);
    EXPECT_EQ (d->getPixel (0, 0), makeSxColour (255, 40, 50, 60));

    // A selection of 0 skips the pixel; the mask 0 of the in-place multiply too.
    SxImageAlphaByte zero (1, 1), full (1, 1);
    zero.pixels[0] = 0;
    full.pixels[0] = 255;
    // d now equals the opaque pixel and is carried through the next calls. The last expectation
    // multiplies it by itself, 40 * 40 / 255 = 6 for red, so it holds only if both skipped calls
    // changed nothing.
    auto before = d->getPixel (0, 0);
    multiplyByMaskSelective (*d, *opaque, full, &zero, 1.0f);
    EXPECT_EQ (d->getPixel (0, 0), before);
    multiplyThroughMaskInPlace (*d, *opaque, zero, 1.0f);
    EXPECT_EQ (d->getPixel (0, 0), before);
    multiplyThroughMaskInPlace (*d, *opaque, full, 1.0f);
    EXPECT_EQ (d->getPixel (0, 0), makeSxColour (255, (juce::uint8) sxDivide255Rounded (40 * 40), (juce::uint8) sxDivide255Rounded (50 * 50),
                                                 (juce::uint8) sxDivide255Rounded (60 * 60)));
}

TEST (BlendModes, EveryModeIsSafeOnAwkwardSizes)
{
    for (auto [w, h] : awkwardSizes())
    {
        auto a = noiseImage (w, h), b = noiseImage (w, h, 4);
        auto mask = noiseMask (w, h);
        SxImageRgbaBytes d (w, h);
        // A second image fixed at 3 x 2 makes the blends cope with a B whose size differs from
        // that of A.
        SxImageRgbaBytes other (3, 2);
        for (auto* second : { b.get(), &other })
        {
            overlayBlendOpacity (d, *a, *second, 0.5f);
            overlayBlendThroughMask (d, *a, *second, *mask);
            overlayByDistance (d, *a, *second, 0.7f, 100);
            hardLightBlend (d, *a, *second, 0.4f);
            colorBlend (d, *a, *second);
            luminosityBlend (d, *a, *second);
            firstHueBlend (d, *a, *second);
            lightenScaledBlend (d, *a, *second, 1.5f);
            darkenInto (d, *a, *second);
            normalMergeInto (d, *a, *second);
            colourBurnInto (d, *a, *second, 0.3f);
            burnDodgeBlendInto (d, *a, *second);
            greyBurnDodgeOverlayInto (d, *a, *second, 0.6f);
            softBurnInto (d, *a, *second);
        }
        overlayColourThroughMask (d, *a, *mask, 0x80ff00ffu);
        colourBurnByMaskInto (d, *a, *mask, 0.5f);
        multiplyByMaskSelective (d, *a, *mask, nullptr, 0.5f);
        multiplyThroughMaskInPlace (d, *a, *mask, 0.5f);
        screenColourOnto (d, *a, 0x12345678u);
    }
}
