/*
 * Checks brightness, contrast, unsharp masks, gamma and hue shift on small generated pictures,
 * comparing the output bytes with a formula, a table or a second call worked out beside them.
 * Pictures hold alpha in byte 0 and colour in the three bytes after it, so the pixel loops treat
 * that byte apart. Where a call is repeated in place, the separate destination has to be filled
 * first, because the in-place call overwrites its own input. The last test compares no values and
 * only has to run to its end.
 */
#include "FilterTestHelpers.h"

#include "imaging/SxBrightnessContrast.h"
#include "filters/tone/SxToneAdjustments.h"
#include "imaging/SxBlurs.h"
#include "imaging/SxCompositing.h"
#include "imaging/SxFractionalBlurs.h"
#include "imaging/SxColourSpaces.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace filtertest;

TEST (ToneAdjustments, ContrastIsClampedNotWrapped)
{
    auto image = noiseImage (16, 16);
    SxImageRgbaBytes a (16, 16), b (16, 16);
    struct Case { float given, acting; };
    // NaN needs a case of its own: comparisons with it are false, so an ordinary range clamp can
    // let it through. Here it has to act as contrast 0.
    for (auto c : { Case { 1.5f, 0.99f }, Case { 1.0f, 0.99f }, Case { -4.0f, -0.99f }, Case { std::nanf (""), 0.0f } })
    {
        brightnessContrastInto (a, *image, 0.0f, c.given);
        brightnessContrastInto (b, *image, 0.0f, c.acting);
        EXPECT_EQ (wordsOf (a), wordsOf (b)) << c.given;
    }
}

TEST (ToneAdjustments, BrightnessOffsetsByHundredLevelsPerUnit)
{
    // -0.5: fifty levels darker, clamped at 0, before the contrast lookup; alpha kept.
    auto image = imageOf (4, 1, { makeSxColour (7, 200, 50, 20), makeSxColour (255, 255, 49, 0),
                                  makeSxColour (0, 100, 150, 51), makeSxColour (128, 1, 2, 3) });
    SxImageRgbaBytes out (4, 1);
    brightnessContrastInto (out, *image, -0.5f, 0.0f);
    EXPECT_EQ (out.getPixel (0, 0), makeSxColour (7, 150, 0, 0));
    EXPECT_EQ (out.getPixel (1, 0), makeSxColour (255, 205, 0, 0));
    // 51 - 50 leaves 1, which shows that the offset is exactly fifty levels, where the zeros above
    // could also come from a larger one.
    EXPECT_EQ (out.getPixel (2, 0), makeSxColour (0, 50, 100, 1));

    // Brightness 0 and contrast 0 copy, in both forms.
    brightnessContrastInto (out, *image, 0.0f, 0.0f);
    EXPECT_EQ (wordsOf (out), wordsOf (*image));
    auto mask = photoMask (9, 5);
    SxImageAlphaByte maskOut (9, 5);
    applyContrastCurve (maskOut, *mask, 0.0f, 0.0f);
    EXPECT_EQ (bytesOf (maskOut), bytesOf (*mask));
}

TEST (ToneAdjustments, ContrastCurveFollowsThePowerTables)
{
    // Each half of the range bends towards its own end. 64 gives (64 / 127.5)^2 * 127.5 = 32.1,
    // cut to 32; its mirror 191 gives 255 - 32.1 = 222.9, cut to 222. The pair adds up to 254, not
    // 255, because both are cut down.
    const auto curve = makeContrastCurve (0.5f); // exponent 2
    struct Case { int in, out; };
    for (auto c : { Case { 0, 0 }, Case { 64, 32 }, Case { 127, 126 }, Case { 128, 128 }, Case { 191, 222 }, Case { 255, 255 } })
        EXPECT_EQ (curve ((juce::uint8) c.in), c.out) << c.in;

    SxImageAlphaByte mask (6, 1), out (6, 1);
    const juce::uint8 values[] = { 0, 64, 127, 128, 191, 255 };
    std::copy (values, values + 6, mask.pixels);
    applyContrastCurve (out, mask, 0.0f, 0.5f);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (out.pixels[i], curve (values[i]));

    // Scaling brightness: 0.5 lifts v to (1 - v / 255) * 127.5 + v.
    applyContrastCurve (out, mask, 0.5f, 0.0f);
    // For 64 this is 95.5 + 64 = 159.5, cut to 159. The mask form scales towards white, unlike the
    // fixed offset of brightnessContrastInto.
    EXPECT_EQ (out.pixels[1], (int) ((1.0f - 64.0f / 255.0f) * 0.5f * 255.0f + 64.0f));
    applyContrastCurve (mask, mask, -1.0f, 0.0f);
    EXPECT_EQ (bytesOf (mask), std::vector<juce::uint8> (6, 0));
}

// At radius 2 the mixing fraction is 1 - (2 - 2) = 1 and both blurs have the same radius, so one
// blur is enough. A source of 100 over a blur of 90 gives 10 * 1.5 + 100 = 115; 200 over 150 gives
// 275, clamped to 255.
TEST (ToneAdjustments, UnsharpMaskWithAWholeRadiusUsesOneBlur)
{
    auto image = noiseImage (20, 14);
    SxImageRgbaBytes out (20, 14), blurred (20, 14);
    unsharpMaskRgba (out, *image, 1.5f, 2.0f);
    boxBlurRgba (*image, blurred, 2.0f);
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 20; ++x)
        {
            const auto* s = image->getLine (y) + 4 * x;
            const auto* b = blurred.getLine (y) + 4 * x;
            const auto* o = out.getLine (y) + 4 * x;
            ASSERT_EQ (o[0], s[0]);
            for (int c = 1; c < 4; ++c)
                ASSERT_EQ (o[c], std::clamp ((int) ((float) (s[c] - b[c]) * 1.5f + (float) s[c]), 0, 255));
        }

    // In place equals a separate destination, for both kinds.
    unsharpMaskRgba (*image, *image, 1.5f, 2.0f);
    EXPECT_EQ (wordsOf (*image), wordsOf (out));
    auto mask = photoMask (20, 14);
    SxImageAlphaByte maskOut (20, 14);
    unsharpMask (maskOut, *mask, 0.8f, 1.3f);
    // Radius 1.3 takes the in-place check through the two-blur mix, which the whole radius above
    // does not need.
    unsharpMask (*mask, *mask, 0.8f, 1.3f);
    EXPECT_EQ (bytesOf (*mask), bytesOf (maskOut));
}

// The helper bounds the float to -1..256 before the cast, because converting a value such as 1e30
// to int is undefined. The outer clamp then brings -1 and 256 into byte range.
TEST (ToneAdjustments, UnsharpMasksEqualThePlainBlurMixAndLoop)
{
    // The plain form: both box blurs, the mix by the fraction, then one pixel at a time
    // (odd widths leave a tail after the vector loop; huge amounts clamp both ways).
    const auto plain = [] (int s, int d, float amount) { return std::clamp ((int) std::clamp ((float) (s - d) * amount + (float) s, -1.0f, 256.0f), 0, 255); };
    for (int width : { 1, 5, 16, 19, 37 })
        for (float radius : { 0.0f, 1.0f, 2.4f, 3.0f, 0.5f })
            for (float amount : { 1.5f, -3.0f, 1e30f })
            {
                auto image = noiseImage (width, 9);
                auto mask = noiseMask (width, 9);
                SxImageRgbaBytes out (width, 9), blurred (width, 9), wider (width, 9);
                SxImageAlphaByte maskOut (width, 9), maskBlurred (width, 9), maskWider (width, 9);
                unsharpMaskRgba (out, *image, amount, radius);
                unsharpMask (maskOut, *mask, amount, radius);

                // Radius 2.4 gives ceiling 3 and fraction 0.4; 0.5 gives 1 and 0.5. Radius 0 is
                // raised to ceiling 1 with fraction 0, and a whole radius such as 3 gives fraction
                // 1 with two equal blurs.
                const float ceiling = std::max (std::ceil (radius), 1.0f), fraction = 1.0f - (ceiling - radius);
                boxBlurRgba (*image, wider, ceiling);
                boxBlurRgba (*image, blurred, radius);
                mixWith (blurred, wider, fraction);
                boxBlurAlpha (*mask, maskWider, ceiling);
                boxBlurAlpha (*mask, maskBlurred, radius);
                blendTowards (maskBlurred, maskWider, fraction);
                for (int y = 0; y < 9; ++y)
                    for (int x = 0; x < width; ++x)
                    {
                        const auto* s = image->getLine (y) + 4 * x;
                        const auto* b = blurred.getLine (y) + 4 * x;
                        const auto* o = out.getLine (y) + 4 * x;
                        ASSERT_EQ (o[0], s[0]);
                        // Amount -3 with source 100 and blur 90 gives 70. At 1e30 a difference of
                        // one level already saturates to 0 or 255, while equal values keep the
                        // source.
                        for (int c = 1; c < 4; ++c)
                            ASSERT_EQ (o[c], plain (s[c], b[c], amount)) << width << " " << radius << " " << amount;
                        ASSERT_EQ (maskOut.getLine (y)[x], plain (mask->getLine (y)[x], maskBlurred.getLine (y)[x], amount))
                            << width << " " << radius << " " << amount;
                    }
            }
}

TEST (ToneAdjustments, GammaAndHueShift)
{
    auto image = noiseImage (11, 7);
    auto copy = image->clone();
    gamma (*image, 1.0f);
    EXPECT_EQ (wordsOf (*image), wordsOf (*copy));

    // The picture still equals its copy here, since gamma 1 changed nothing, so the copy can serve
    // as the input. The value is the exponent itself: 128 becomes (128 / 255)^2 * 255 = 64.
    gamma (*image, 2.0f);
    EXPECT_EQ (sxAlpha (image->getPixel (3, 3)), sxAlpha (copy->getPixel (3, 3)));
    const int red = sxRed (copy->getPixel (3, 3));
    EXPECT_EQ (sxRed (image->getPixel (3, 3)), std::clamp ((int) (std::pow ((float) red / 255.0f, 2.0f) * 255.0f), 0, 255));

    // Shift by 1: the hue byte moves 100 levels, wrapping through 256.
    auto pixel = imageOf (1, 1, { makeSxColour (255, 200, 40, 90) });
    juce::uint8 hsl[4] = { 255, 200, 40, 90 };
    Pixel::toHsl (hsl);
    // A hue byte of 200 would become 300 and wrap to 44.
    hsl[1] = (juce::uint8) ((hsl[1] + 100) & 0xff);
    Pixel::fromHsl (hsl);
    shiftHue (*pixel, 1.0f);
    EXPECT_EQ (pixel->getPixel (0, 0), makeSxColour (hsl[0], hsl[1], hsl[2], hsl[3]));
}

TEST (ToneAdjustments, AwkwardSizesAreSafe)
{
    for (auto [w, h] : awkwardSizes())
    {
        auto image = noiseImage (w, h);
        auto mask = noiseMask (w, h);
        SxImageRgbaBytes out (w, h);
        SxImageAlphaByte maskOut (w, h);
        brightnessContrastInto (out, *image, 0.3f, 0.4f);
        applyContrastCurve (maskOut, *mask, -0.2f, 0.6f);
        unsharpMaskRgba (out, *image, 2.0f, 2.5f);
        // A radius of a billion pixels dwarfs the mask, so the blur has to cope with a window that
        // lies mostly outside it.
        unsharpMask (maskOut, *mask, 2.0f, 1e9f);
        fromWeightedChannels (maskOut, *image, 0.3f, 0.6f, 0.1f);
        gamma (out, 0.5f);
        gamma (maskOut, 3.0f);
        shiftHue (out, -2.0f);
    }
}
