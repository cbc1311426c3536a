/*
 * Tests tone code from single pixels up to whole pictures: the per-pixel steps, blends through a
 * mask, the toning effects and sharpening. Neutral settings, such as a weight, amount or mask of
 * 0, have to give the input back, and strong settings have to change it, so a function that merely
 * copies does not pass. The mask blends take destination, base, overlay and mask in that order.
 * With an empty mask the burn, dodge and hard light blends write the base, while the two
 * multiplies leave the destination as it was.
 */
#include "FilterTestHelpers.h"
#include "FilterTestImages.h"
#include "core/SxPixelHelpers.h"
#include "ToneTestImages.h"
#include "imaging/SxUnsharpSharpen.h"
#include "filters/tone/SxBlendKernels.h"
#include "filters/tone/SxMaskBlends.h"
#include "filters/tone/SxToneEffects.h"
#include "filters/tone/SxToneSteps.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using filterstest::wordsOf;
using tonetest::filled;

SxImageAlphaByte mask (int w, int h, juce::uint8 value) { return tonetest::filledMask (w, h, value); }

const juce::uint32 samples[] = { makeSxColour (255, 200, 120, 40), makeSxColour (180, 10, 20, 30), makeSxColour (255, 128, 128, 128),
                                 makeSxColour (0, 255, 0, 90), makeSxColour (90, 250, 250, 250) };

// Gives the four steps one signature so that tests can loop over them. Step 2 ignores k, and step
// 3 ignores both r and k.
juce::uint32 run (int step, juce::uint32 input, int q, int r, float amount, float k = 1.3f)
{
    // The output starts with values that match no sample, so a step that returns without writing
    // is caught.
    juce::uint8 out[4] = { 1, 2, 3, 4 };
    switch (step)
    {
        case 0: shadowOverlayStep (out, input, (juce::uint8) q, (juce::uint8) r, amount, k); break;
        case 1: highlightCurveStep (out, input, (juce::uint8) q, (juce::uint8) r, amount, k); break;
        case 2: shadowGreyOverlayStep (out, input, (juce::uint8) q, (juce::uint8) r, amount); break;
        default: midtoneContrastStep (out, input, (juce::uint8) q, amount); break;
    }
    return pixelWord (out);
}

TEST (ToneSteps, WeightZeroOrAmountZeroReturnsTheInput)
{
    for (auto input : samples)
    {
        // Weight 0: shadow guide from 153 (0.6), blurred lightness below half, mid-grey tone guide.
        EXPECT_EQ (run (0, input, 90, 153, 1.0f), input);
        EXPECT_EQ (run (0, input, 200, 255, 1.0f), input);
        EXPECT_EQ (run (1, input, 250, 100, 1.0f), input);
        EXPECT_EQ (run (2, input, 40, 153, 1.0f), input);
        // The contrast weight only nears 0 at mid-grey (exactly 0 would need q = 127.5).
        for (int shift : { 0, 8, 16, 24 })
            EXPECT_NEAR ((int) ((run (3, input, 128, 0, 1.0f) >> shift) & 0xff), (int) ((input >> shift) & 0xff), 1);
        // With q = 30 and r = 10 the two shadow steps and the contrast step have a weight above 0,
        // so there it is the amount alone that must bring the input back.
        for (int step = 0; step < 4; ++step)
            EXPECT_EQ (run (step, input, 30, 10, 0.0f), input) << step;
    }
}

TEST (ToneSteps, FullWeightChangesTheColour)
{
    const auto input = makeSxColour (255, 90, 70, 60);
    // The guide r sits at the end where the step is strongest: 0 for the shadow steps, 255 for the
    // highlight curve below. The contrast step gets q = 0, as far from mid-grey as q goes
    // downwards.
    EXPECT_NE (run (0, input, 40, 0, 1.0f), input);     // darkening overlay in the shadows
    EXPECT_NE (run (1, makeSxColour (255, 220, 210, 200), 200, 255, 1.0f), makeSxColour (255, 220, 210, 200));
    EXPECT_NE (run (2, input, 40, 0, 1.0f), input);
    EXPECT_NE (run (3, input, 0, 0, 1.0f), input);
}

TEST (ToneSteps, BrightnessContrastTablesPerPairAndThread)
{
    juce::uint8 pixel[4] = { 77, 10, 128, 240 };
    Pixel::brightnessContrast (pixel, 0.0f, 0.0f);
    EXPECT_EQ (pixelWord (pixel), makeSxColour (77, 10, 128, 240));
    // Brightness scales here instead of subtracting fixed levels: -0.5 halves 10, 128 and 240 to
    // 5, 64 and 120.
    Pixel::brightnessContrast (pixel, -0.5f, 0.0f);
    EXPECT_EQ (pixelWord (pixel), makeSxColour (77, 5, 64, 120));

    // Out-of-range brightness is clamped rather than wrapping the byte table.
    juce::uint8 v = 100;
    brightnessContrastByte (v, 3.0f, 0.0f);
    EXPECT_EQ (v, 255);
    v = 100;
    brightnessContrastByte (v, -7.0f, 0.0f);
    EXPECT_EQ (v, 0);

    // A steep contrast on another thread does not disturb this thread's cached pair.
    juce::uint8 before = 60, after = 60;
    brightnessContrastByte (before, 0.0f, 0.5f);
    std::thread other ([] { for (int i = 0; i < 100; ++i) { juce::uint8 w = 60; brightnessContrastByte (w, 0.3f, -0.8f); } });
    // Joining first makes sure the other thread has finished with its own pair before this thread
    // asks for its pair again.
    other.join();
    brightnessContrastByte (after, 0.0f, 0.5f);
    EXPECT_EQ (before, after);
    // Equality alone would also hold if contrast did nothing, so this checks that 60 really was
    // darkened.
    EXPECT_LT (before, 60);
}

TEST (MaskBlends, EmptyMaskLeavesTheBase)
{
    SxImageRgbaBytes a (9, 7), o (9, 7);
    filterstest::fillPhotoLike (a, 1);
    filterstest::fillPhotoLike (o, 2);
    const auto empty = mask (9, 7, 0);
    using Blend = void (*) (SxImageRgbaBytes&, const SxImageRgbaBytes&, const SxImageRgbaBytes&, const SxImageAlphaByte&);
    // The array holds plain function pointers, so a blend with a further argument is wrapped in a
    // lambda; having no captures, it converts to the same pointer type.
    const Blend blends[] = { burnDodgeBlendThroughMask, greyBurnDodgeLightnessBlend, greyBurnThroughMask, greyDodgeThroughMask,
                             [] (SxImageRgbaBytes& d, const SxImageRgbaBytes& b, const SxImageRgbaBytes& ov, const SxImageAlphaByte& m) {
                                 greyBurnDodgeBlend (d, b, ov, m, 0.45f);
                             },
                             [] (SxImageRgbaBytes& d, const SxImageRgbaBytes& b, const SxImageRgbaBytes& ov, const SxImageAlphaByte& m) {
                                 hardLightGreyThroughMask (d, b, ov, m);
                             } };
    for (auto blend : blends)
    {
        // The destination starts with a colour of its own, so a blend that skips pixels where the
        // mask is 0 fails instead of passing unnoticed.
        auto d = filled (9, 7, makeSxColour (255, 1, 2, 3));
        blend (d, a, o, empty);
        EXPECT_EQ (wordsOf (d), wordsOf (a));
    }

    // The multiplies leave D where the mask is 0.
    auto d = filled (9, 7, makeSxColour (200, 1, 2, 3));
    multiplySquaredThroughMask (d, a, o, empty, 1.0f);
    multiplyThroughMaskStrength (d, a, o, empty, 1.0f);
    EXPECT_EQ (wordsOf (d), wordsOf (filled (9, 7, makeSxColour (200, 1, 2, 3))));
}

TEST (MaskBlends, FullMaskFormulas)
{
    const auto full = mask (1, 1, 255);
    auto a = filled (1, 1, makeSxColour (255, 200, 100, 16));
    auto white = filled (1, 1, makeSxColour (255, 255, 255, 255));
    auto d = filled (1, 1, 0);
    multiplySquaredThroughMask (d, a, white, full, 1.0f);
    // Both steps cut down: 200 gives 199, then 199 * 199 >> 8 = 154; 100 gives 99, then 38; 16
    // gives 15, then 0.
    auto sq = [] (int c) { return (juce::uint8) ((((c * 255) >> 8) * ((c * 255) >> 8)) >> 8); };
    // A full mask and opaque B move D by 255 * 255 / 65535, just short of all the way.
    auto expected = [] (juce::uint32 colour) {
        juce::uint8 p[4] = {};
        lerpPixel (p, colour, 65025.0f / 65535.0f);
        return pixelWord (p);
    };
    EXPECT_EQ (d.pixels[0], expected (makeSxColour (255, sq (200), sq (100), sq (16))));
    // The multiplies move D from its present value, so it has to be 0 again or the first result
    // would leak into the second.
    d.pixels[0] = 0;
    multiplyThroughMaskStrength (d, a, white, full, 1.0f);
    EXPECT_EQ (d.pixels[0], expected (makeSxColour (255, 199, 99, 15)));

    // Hard light of A by a white B: light channels go to 255, dark ones double.
    auto hard = filled (1, 1, 0);
    hardLightGreyThroughMask (hard, a, white, full);
    // The dark channels match 2 * 100 * 255 >> 8 = 199 and 2 * 16 * 255 >> 8 = 31; 200 would
    // exceed a byte and ends at 255.
    EXPECT_EQ (hard.pixels[0], makeSxColour (255, 255, 199, 31));

    // Contrast light with mid-grey B leaves A's channels; alpha comes from B.
    auto grey = filled (1, 1, makeSxColour (77, 127, 127, 127));
    auto light = filled (1, 1, 0);
    contrastLightBlend (light, a, grey, 0.0f);
    EXPECT_EQ (sxAlpha (light.pixels[0]), 77);
    EXPECT_NEAR (sxRed (light.pixels[0]), 200, 1);
}

TEST (ToneEffects, AmountZeroCopiesAndAwkwardSizes)
{
    SxImageRgbaBytes source (40, 30), out (40, 30);
    filterstest::fillPhotoLike (source, 5);
    lightnessToning (out, source, 0.0f, 0.0f, 1.3f);
    EXPECT_EQ (wordsOf (out), wordsOf (source));
    shadowToning (out, source, 0.0f);
    EXPECT_EQ (wordsOf (out), wordsOf (source));

    // The same function with real amounts has to alter the picture, otherwise the two checks above
    // would pass for a plain copy.
    lightnessToning (out, source, 0.8f, 0.7f, 1.2f);
    EXPECT_NE (wordsOf (out), wordsOf (source));

    for (auto [w, h] : filtertest::awkwardSizes())
    {
        auto src = filled (w, h, makeSxColour (255, 90, 90, 90));
        SxImageRgbaBytes dst (w, h);
        lightnessToning (dst, src, 1, 1, 1);
        highlightToning (dst, src, 1.2f);
        shadowToning (dst, src, 1);
        levelledLightnessToning (dst, src, 1, 1, 1);
        toningWithBandBlends (dst, src, 1, 1, 1);
        toningWithSharpen (dst, src, 1, 1, 1, 0.5f);
        invertedBlurSoftLight (dst, src);
    }
    // A destination of another size is left alone.
    auto other = filled (3, 3, 7u);
    // A 3 x 3 destination against a 40 x 30 source must come back with its nine marker words
    // intact, not with a partial result.
    toningWithBandBlends (other, source, 1, 1, 1);
    EXPECT_EQ (wordsOf (other), std::vector<juce::uint32> (9, 7u));
}

TEST (ToneEffects, SharpenKeepsColourOnlyWithFullKeep)
{
    SxImageRgbaBytes source (32, 24), kept (32, 24), grey (32, 24);
    filterstest::fillPhotoLike (source, 8);
    // The toning amounts are 0, so the two calls differ only in the last argument, which decides
    // how much colour is kept: all of it at 1, grey to within two levels at 0.
    toningWithSharpen (kept, source, 0, 0, 0, 1.0f);
    toningWithSharpen (grey, source, 0, 0, 0, 0.0f);
    bool anyColour = false;
    for (auto p : wordsOf (kept))
        anyColour = anyColour || sxRed (p) != sxBlue (p);
    EXPECT_TRUE (anyColour);
    for (auto p : wordsOf (grey))
        EXPECT_NEAR (sxRed (p), sxBlue (p), 2);
}
} // namespace

namespace
{
TEST (UnsharpSharpen, AmountZeroTinyRadiusAndBadRadiiGiveTheSource)
{
    SxImageRgbaBytes source (23, 17), out (23, 17);
    filterstest::fillPhotoLike (source, 12);
    SxImageAlphaByte mask (23, 17), maskOut (23, 17);
    filterstest::fillPhotoLike (mask, 13);

    // Only the first case relies on amount 0; the others have amounts that would show if the
    // sharpening ran. The third radius, about 0.561, lies just below 1 / 1.75, so multiplied by
    // 1.75 it stays under 1. Negative and NaN radii must also end as a copy.
    const struct { double radius, amount; } cases[] = {
        { 3.0, 0.0 }, { 0.5, 2.0 }, { 1.0 / 1.75 - 0.01, 5.0 }, { -2.0, 1.0 }, { std::nan (""), 1.0 },
    };
    for (const auto& c : cases)
    {
        sharpenRgba (out, source, c.radius, c.amount);
        EXPECT_EQ (wordsOf (out), wordsOf (source)) << c.radius << " " << c.amount;
        sharpenAlpha (maskOut, mask, c.radius, c.amount);
        EXPECT_EQ (filterstest::bytesOf (maskOut), filterstest::bytesOf (mask)) << c.radius << " " << c.amount;
    }

    // The in-place call needs its own copy of the pixels, because the source must stay unchanged
    // for the call that fills the other destination.
    SxImageRgbaBytes inPlace (source);
    sharpenRgba (out, source, 2.0, 1.5);
    sharpenRgba (inPlace, inPlace, 2.0, 1.5);
    EXPECT_EQ (wordsOf (inPlace), wordsOf (out));
}

TEST (MaskBlends, AwkwardAndMismatchedSizes)
{
    for (auto [w, h] : filtertest::awkwardSizes())
    {
        auto a = filled (w, h, makeSxColour (200, 90, 80, 70));
        auto big = filled (w + 3, h + 2, makeSxColour (255, 200, 10, 128));
        auto m = mask (w, h + 1, 200);
        // The width is held at 0 or more, so a picture one pixel wide gives an empty destination
        // and not a negative size.
        auto small = filled (std::max (0, w - 1), h, 5u);
        burnDodgeBlendThroughMask (small, a, big, m);
        greyBurnDodgeBlend (big, a, small, m, 0.5f);
        // From here some calls pass one image in two roles, such as destination and base or base
        // and overlay, while the sizes differ as well. Later calls read what earlier ones left, so
        // no pixel values are checked.
        greyBurnDodgeLightnessBlend (a, a, big, m);
        greyBurnThroughMask (a, big, a, m);
        greyDodgeThroughMask (small, big, big, m);
        contrastLightBlend (small, big, a, 0.5f);
        hardLightGreyThroughMask (a, big, big, m);
        multiplySquaredThroughMask (small, big, a, m, 1.0f);
        multiplyThroughMaskStrength (a, a, big, m, 2.0f);
    }
}
} // namespace
