/*
 * Checks lightness tints, colour jitter and tone operations on single pixels and on whole images.
 * Pixels are four bytes with alpha first, and many of the functions change them in place, so the
 * tests keep copies or word lists to compare with. Image routines are held against slower
 * reference steps written out here: plain interpolation for the shadow tint, whole-image blurs and
 * compositing for the highlight glow, and the single-pixel call for jitter. Other tests cover NaN
 * settings, tiny sizes, seeded dither and equal results on any CPU count.
 */
#include "FilterTestHelpers.h"
#include "FilterTestImages.h"
#include "core/SxPixelHelpers.h"
#include "filters/tint/SxColourJitter.h"
#include "filters/tint/SxGlowTone.h"
#include "filters/tint/SxLightnessTints.h"
#include "imaging/SxBlurs.h"
#include "imaging/SxCompositing.h"
#include "imaging/SxRandom.h"
#include "imaging/SxToneBlend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace
{
using filterstest::fillPhotoLike;
using filterstest::sameAtEveryWidthAndCpuCount;
using filterstest::sameOnAnyCpuCount;
using filterstest::tinySizes;
using imagingtest::wordsOf;

juce::uint32 wordOf (const juce::uint8* p) { return makeSxColour (p[0], p[1], p[2], p[3]); }

struct TintCase
{
    juce::uint8 grey;
    juce::uint8 expected;
};

TEST (LightnessTints, BlackStaysBlackAndWhiteStaysWhite)
{
    const auto orange = makeSxColour (255, 240, 120, 10);
    for (auto c : { TintCase { 0, 0 }, TintCase { 255, 255 } })
    {
        juce::uint8 p[4] = { 7, c.grey, c.grey, c.grey };
        tintPixelByLightness (p, orange);
        // Alpha goes in as 7 and comes out as 255: this tint makes the pixel opaque, unlike the
        // float and shadow forms tested below.
        EXPECT_EQ (wordOf (p), makeSxColour (255, c.expected, c.expected, c.expected)) << (int) c.grey;
    }
}

TEST (LightnessTints, SumOf382UsesTheDarkRamp)
{
    // w = trunc (382 / 765 * 2 * 255) = 254: almost the colour itself, from black.
    initBlendTablesFloat();
    // Both tables are indexed by weight * 256 + value and must be initialised first. The multiply
    // table holds a value's share at that weight, the inverse table the share left to the other
    // colour.
    const auto* mul = getBlendMultiplyTable();
    const auto* inv = getBlendInverseTable();
    const auto colour = makeSxColour (255, 200, 100, 50);
    juce::uint8 p[4] = { 0, 127, 127, 128 };
    tintPixelByLightness (p, colour);
    // The inner sum mixes black with 200 at weight 254 and gives 199; the outer one, at weight
    // 255, drops the old 127 completely, so 199 remains.
    const int expectedRed = (juce::uint8) (inv[255 * 256 + 127] + mul[255 * 256 + ((inv[254 * 256 + 0] + mul[254 * 256 + 200]) & 255)]);
    EXPECT_EQ (p[1], expectedRed);
    EXPECT_EQ (p[1], (int) (200 * (254 / 255.0f)));
}

TEST (LightnessTints, ScaledTintWithTransparentColourLeavesThePixel)
{
    juce::uint8 p[4] = { 33, 10, 200, 90 };
    tintPixelByLightnessScaled (p, makeSxColour (0, 255, 0, 0), 1.0f);
    EXPECT_EQ (wordOf (p), makeSxColour (33, 10, 200, 90));
    tintPixelByLightnessScaled (p, makeSxColour (255, 255, 0, 0), std::nanf (""));
    EXPECT_EQ (wordOf (p), makeSxColour (33, 10, 200, 90)) << "NaN amount counts as 0";
}

TEST (LightnessTints, FloatTintAndShadowTintKeepAlphaAndEnds)
{
    const auto colour = makeSxColour (255, 0, 0, 255);
    juce::uint8 black[4] = { 90, 0, 0, 0 }, white[4] = { 90, 255, 255, 255 };
    // This tint pins both ends, so blue shows in neither pixel. The shadow tint below differs: it
    // takes black to the colour and leaves white alone.
    Pixel::tintByLightness (black, colour, 1.0f);
    Pixel::tintByLightness (white, colour, 1.0f);
    EXPECT_EQ (wordOf (black), makeSxColour (90, 0, 0, 0));
    EXPECT_EQ (wordOf (white), makeSxColour (90, 255, 255, 255));

    SxImageRgbaBytes image (2, 1);
    image.setPixel (makeSxColour (40, 0, 0, 0), 0, 0);
    image.setPixel (makeSxColour (41, 255, 255, 255), 1, 0);
    tintShadows (image, colour, 1.0f);
    EXPECT_EQ (image.getPixel (0, 0), makeSxColour (40, 0, 0, 255)) << "shadows take the colour";
    EXPECT_EQ (image.getPixel (1, 0), makeSxColour (41, 255, 255, 255)) << "lights go white";
}

TEST (LightnessTints, ShadowTintTablesEqualThePlainLerps)
{
    SxImageRgbaBytes image (53, 31);
    fillPhotoLike (image, 6);
    for (float amount : { 0.0f, 0.37f, 1.0f })
    {
        auto fast = image.clone();
        tintShadows (*fast, makeSxColour (200, 90, 160, 30), amount);
        for (int i = 0; i < image.width * image.height; ++i)
        {
            juce::uint8 p[4];
            std::memcpy (p, image.pixels + i, 4);
            juce::uint8 tinted[4] = { 255, 255, 255, 255 };
            // The channel sum is divided as an integer first: 10, 20 and 31 give 20, not 20.33.
            // Keeping the fraction could move the blend by a level.
            const float g = (float) ((p[1] + p[2] + p[3]) / 3) * 0.00392156886f;
            lerpPixel (tinted, makeSxColour (200, 90, 160, 30), 1.0f - g);
            // The first lerp moved alpha from 255 toward the colour's 200. Putting the pixel's own
            // alpha back makes the second lerp run between equal alphas.
            tinted[0] = p[0];
            lerpPixel (p, wordOf (tinted), amount);
            ASSERT_EQ (fast->pixels[i], wordOf (p)) << amount << " " << i;
        }
    }
}

TEST (LightnessTints, TableBlendWeightsByColourAlpha)
{
    const juce::uint8 colour[4] = { 255, 200, 100, 0 };
    juce::uint8 p[4] = { 5, 0, 0, 200 };
    blendPixelWithTablesScaled (p, colour, 0);
    EXPECT_EQ (wordOf (p), makeSxColour (5, 0, 0, 200));
    blendPixelWithTablesScaled (p, colour, 255);
    // w = (255 * 255) >> 8 = 254
    EXPECT_EQ (p[1], (int) (200 * (254 / 255.0f)));
    EXPECT_EQ (p[0], 5);
}

TEST (LightnessTints, LightnessHelpers)
{
    const auto grey = [] (int v) { return makeSxColour (255, (juce::uint8) v, (juce::uint8) v, (juce::uint8) v); };
    // The mean is cut to an integer: (255 + 0 + 1) / 3 = 85, and alpha 0 has no effect.
    EXPECT_FLOAT_EQ (averageLightness (makeSxColour (0, 255, 0, 1)), 85.0f / 255.0f);
    for (int v : { 0, 60, 128, 255 })
        EXPECT_EQ (lightnessBand (grey (v), 0.4f, 0.4f), 0.0f) << "low = high selects nothing";
    // The band peaks in its middle, 0.5, and falls away from it along the curve t * t * (3 - 2 *
    // t). Grey 128 is 0.00196 above the middle, so t is 0.0039 and the result is just under 1.
    EXPECT_FLOAT_EQ (lightnessBand (grey (128), 0.0f, 1.0f), 1.0f - (3.0f - 2.0f * ((128.0f / 255.0f - 0.5f) / 0.5f)) * std::pow ((128.0f / 255.0f - 0.5f) / 0.5f, 2.0f));
    EXPECT_EQ (lightnessStep (grey (255), 0.5f, 0.2f), 1.0f);
    EXPECT_EQ (lightnessStep (grey (0), 0.5f, 0.2f), 0.0f);
    EXPECT_EQ (lightnessStep (grey (100), 0.5f, 0.0f), 0.0f);
}

//==============================================================================
TEST (ColourJitter, AmountZeroAndTheEnds)
{
    std::vector<juce::uint8> r, g, b;
    buildJitterCurves (5, 0.0f, 0.0f, 0.0f, r, g, b);
    ASSERT_EQ (r.size(), 256u);
    for (int v = 0; v < 256; ++v)
        EXPECT_TRUE (r[(size_t) v] == v && g[(size_t) v] == v && b[(size_t) v] == v) << v;

    // 255 keeps a weight of about 2e-15: a positive offset leaves it, a clearly negative
    // one (beyond the double's spacing at 255) takes it to 254.
    bool sawUp = false, sawDown = false;
    for (int seed = 0; seed < 64; ++seed)
    {
        buildJitterCurves (seed, 1.0f, 1.0f, 1.0f, r, g, b);
        EXPECT_EQ (r[0], 0);
        // Recomputes the red offset from the same seeded random value, so the expected direction
        // is known: 0.5 gives 0, and 0.25 gives (0.175 - 0.35) * 128 = -22.4.
        const float offset = (randomForCoordinate (0, (juce::uint32) seed) * 0.7f - 0.35f) * 128.0f;
        if (offset > 0.0f)
        {
            sawUp = true;
            EXPECT_EQ (r[255], 255) << seed;
        }
        else if (offset < -10.0f)
        {
            // Offsets from -10 to 0 go unchecked, since rounding may swallow them: -5 times 2e-15
            // is 1e-14 in size, less than half the step of 2.8e-14 between doubles near 255. A
            // larger drop lands just under 255 and is cut to 254.
            sawDown = true;
            EXPECT_EQ (r[255], 254) << seed;
        }
    }
    // Without both flags the loop could pass with one of the branches never entered.
    EXPECT_TRUE (sawUp && sawDown);
}

TEST (ColourJitter, SameSeedSameResultAndImageMatchesPixels)
{
    SxImageRgbaBytes source (37, 23), a (37, 23), b (37, 23);
    fillPhotoLike (source, 4);
    jitterImageColours (a, source, 99, 0.8f, 0.3f, 1.0f);
    jitterImageColours (b, source, 99, 0.8f, 0.3f, 1.0f);
    EXPECT_EQ (wordsOf (a), wordsOf (b));
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < source.width; ++x)
        {
            juce::uint8 p[4];
            std::memcpy (p, source.getLine (y) + 4 * x, 4);
            // The pixel call gets no position, so a match at every x and y shows that the result
            // depends on the colour, the seed and the amounts alone.
            jitterPixelColour (p, 99, 0.8f, 0.3f, 1.0f);
            ASSERT_EQ (a.getPixel (x, y), wordOf (p)) << x << "," << y;
        }

    SxImageRgbaBytes wider (40, 25);
    jitterImageColours (wider, source, 99, 0.8f, 0.3f, 1.0f);
    EXPECT_EQ (wider.getPixel (39, 24), 0u) << "outside the source reads 0";
}

//==============================================================================
TEST (ToneOperations, ContrastOneActsAsPoint99AndNeutralKeeps)
{
    SxImageRgbaBytes source (29, 17);
    fillPhotoLike (source, 8);
    auto one = source.clone(), point99 = source.clone(), neutral = source.clone();
    brightnessContrastImage (*one, 1.0f, 0.2f, 1.0f);
    brightnessContrastImage (*point99, 1.0f, 0.2f, 0.99f);
    EXPECT_EQ (wordsOf (*one), wordsOf (*point99));
    brightnessContrastImage (*neutral, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ (wordsOf (*neutral), wordsOf (source));
}

TEST (ToneOperations, HighlightGlowOnlyWhereLight)
{
    SxImageRgbaBytes image (40, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            image.setPixel (x < 20 ? makeSxColour (255, 0, 0, 0) : makeSxColour (255, 250, 250, 250), x, y);
    // Range 0.5 puts the step at 1 - 0.5 = 0.5; black lies under it and 250 / 255 = 0.98 above.
    // Radius 4 means blurs of radius 4 * 0.5 + 1 = 3, too short to carry the glow across 20
    // columns to column 0.
    addHighlightGlow (image, makeSxColour (255, 255, 0, 0), 0.5f, 4.0f, 1.0f);
    EXPECT_EQ (image.getPixel (0, 20), makeSxColour (255, 0, 0, 0)) << "far from the light nothing glows";
    EXPECT_EQ (image.getPixel (39, 20), makeSxColour (255, 255, 0, 0)) << "the light takes the colour";
}

/** The glow as whole-image steps: the colour with a weighted alpha, three RGBA box blurs,
    the double blur laid over the single one, then over the image with opacity. */
void plainHighlightGlow (SxImageRgbaBytes& image, juce::uint32 colour, float range, float radius, float opacity)
{
    // A value differs from itself just when it is NaN, so NaN becomes 0 and infinities pass
    // through.
    const auto finite = [] (float v) { return v == v ? v : 0.0f; };
    range = finite (range);
    SxImageRgbaBytes glow (image.width, image.height), held (image.width, image.height);
    if (! glow.hasPixels())
        return;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
        {
            const auto* p = image.getLine (y) + 4 * x;
            const float weight = lightnessStep (makeSxColour (255, (juce::uint8) ((p[1] + p[2] + p[3]) / 3), (juce::uint8) ((p[1] + p[2] + p[3]) / 3),
                                                              (juce::uint8) ((p[1] + p[2] + p[3]) / 3)),
                                                1.0f - range, range);
            // Image alpha scales the colour's alpha, and the product is cut before the weight is
            // applied: alpha 200 with colour alpha 90 gives 70.6, cut to 70, and weight 0.5 then
            // makes 35.
            const int scaled = sxTruncate ((float) p[0] / 255.0f * (float) sxAlpha (colour));
            // Alpha is the low byte of the word, so it is masked out and replaced while the colour
            // bytes stay whole.
            glow.setPixel ((colour & ~0xffu) | (juce::uint32) (sxTruncate ((float) scaled * weight) & 255), x, y);
        }
    // Radius 8 becomes 5, 0 becomes 1 and -4 becomes -1, which the blur treats as a copy.
    const float r = finite (radius) * 0.5f + 1.0f;
    // The blur takes its source first and its target second, so the two buffers swap roles: held
    // gets the single blur, glow the double one. The blend after that writes to its first
    // argument, held, and frees glow to receive the third blur.
    boxBlurRgba (glow, held, r);
    boxBlurRgba (held, glow, r);
    compositeOver (held, glow);
    boxBlurRgba (held, glow, r);
    compositeOverWithOpacity (image, glow, finite (opacity));
}

TEST (ToneOperations, HighlightGlowEqualsThePlainStepsAndKeepsItsPinnedBytes)
{
    juce::uint64 pin = 1469598103934665603ull;
    struct Case
    {
        int width, height;
        juce::uint32 colour;
        float range, radius, opacity;
    };
    // Colours whose over-blend truncates some channels a level down and ones that never
    // do; radii from the copy (below 1) to windows wider than the image; alpha in the
    // image; every vector width and CPU count.
    for (const auto& c : { Case { 61, 47, makeSxColour (255, 255, 200, 120), 0.4f, 8.0f, 0.7f },
                           Case { 61, 47, makeSxColour (200, 128, 77, 3), 0.8f, 3.0f, 1.0f },
                           Case { 33, 90, makeSxColour (255, 0, 0, 0), 0.5f, 0.0f, 0.5f },
                           Case { 90, 33, makeSxColour (90, 255, 255, 255), 0.3f, -4.0f, 0.9f },
                           Case { 40, 30, makeSxColour (255, 17, 250, 141), 1.0f, 200.0f, 0.33f },
                           Case { 40, 30, makeSxColour (255, 255, 0, 0), std::nanf (""), 5.0f, std::nanf ("") },
                           Case { 1, 1, makeSxColour (255, 10, 20, 30), 0.5f, 4.0f, 1.0f },
                           Case { 1, 17, makeSxColour (255, 200, 100, 50), 0.5f, 4.0f, 1.0f },
                           Case { 17, 1, makeSxColour (255, 200, 100, 50), 0.5f, 4.0f, 1.0f } })
    {
        SxImageRgbaBytes source (c.width, c.height);
        fillPhotoLike (source, 7);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                source.getLine (y)[4 * x] = (juce::uint8) (255 - (x * 7 + y * 3) % 90);
        SxImageRgbaBytes expected (c.width, c.height);
        std::copy_n (source.pixels, (size_t) c.width * (size_t) c.height, expected.pixels);
        plainHighlightGlow (expected, c.colour, c.range, c.radius, c.opacity);
        const auto words = sameAtEveryWidthAndCpuCount ([&]
        {
            // The lambda may run many times and the glow works in place, so each run needs a new
            // copy of the source.
            SxImageRgbaBytes image (c.width, c.height);
            std::copy_n (source.pixels, (size_t) c.width * (size_t) c.height, image.pixels);
            addHighlightGlow (image, c.colour, c.range, c.radius, c.opacity);
            return wordsOf (image);
        }, std::to_string (c.width) + "x" + std::to_string (c.height));
        ASSERT_EQ (words, wordsOf (expected)) << c.width << "x" << c.height << " radius " << c.radius;
        // Folds each word into a running hash, in order; unsigned overflow simply wraps. Adding,
        // dropping or moving a case changes the pin too.
        for (auto w : words)
            pin = (pin ^ w) * 1099511628211ull;
    }
    // A change in the blur or compositing helpers would move the plain result as well; the fixed
    // value notices it even when both routes still agree.
    EXPECT_EQ (pin, 7001977595557936843ull);
}

TEST (ToneOperations, HighlightGlowWithWindowsWiderThanABandEqualsThePlainSteps)
{
    for (auto [w, h, radius] : { std::tuple { 300, 20, 400.0f }, std::tuple { 20, 300, 300.0f }, std::tuple { 260, 140, 270.0f } })
    {
        SxImageRgbaBytes source (w, h);
        fillPhotoLike (source, 9);
        SxImageRgbaBytes expected (w, h), image (w, h);
        std::copy_n (source.pixels, (size_t) w * (size_t) h, expected.pixels);
        std::copy_n (source.pixels, (size_t) w * (size_t) h, image.pixels);
        plainHighlightGlow (expected, makeSxColour (255, 255, 200, 120), 0.6f, radius, 0.8f);
        addHighlightGlow (image, makeSxColour (255, 255, 200, 120), 0.6f, radius, 0.8f);
        EXPECT_EQ (wordsOf (image), wordsOf (expected)) << w << "x" << h;
    }
}

TEST (ToneOperations, GlowTintNeedsMatchingSizes)
{
    SxImageRgbaBytes image (4, 4), glow (5, 4);
    fillPhotoLike (image, 1);
    const auto before = wordsOf (image);
    blendGlowTint (image, glow, 0.5f, 0xff0000ffu, 1.0f);
    EXPECT_EQ (wordsOf (image), before);

    SxImageRgbaBytes same (4, 4);
    fillPhotoLike (same, 2);
    const auto glowBefore = wordsOf (same);
    // The glow image is written as well as read, so a caller that needs it later must keep a copy;
    // even amounts of 0 change it.
    blendGlowTint (image, same, 0.0f, 0xff0000ffu, 0.0f);
    EXPECT_NE (wordsOf (same), glowBefore) << "the glow image keeps the mixed value";
}

TEST (ToneOperations, FalloffIsRepeatableWithASeededDitherAndSafeAtEqualBounds)
{
    SxImageAlphaByte a (16, 8), b (16, 8);
    filterstest::fillPhotoLike (a, 3);
    b.copyFrom (a);
    const auto original = imagingtest::bytesOf (a);
    falloffCurveDithered (a, 5, 5);
    EXPECT_EQ (imagingtest::bytesOf (a), original) << "start = end changes nothing";

    seedDitherRandom (11);
    falloffCurveDithered (a, 0, 255);
    // The random sequence lives outside the images and moves on as it is used. Seeding it again
    // with 11 gives b the same draws as a; without that the dither could differ.
    seedDitherRandom (11);
    falloffCurveDithered (b, 0, 255);
    setDitherRandomSource (nullptr);
    EXPECT_EQ (imagingtest::bytesOf (a), imagingtest::bytesOf (b));

    SxImageAlphaByte zero (1, 1);
    setDitherRandomSource ([] { return 0.5f; });
    falloffCurveDithered (zero, 0, 255);
    setDitherRandomSource (nullptr);
    EXPECT_EQ (zero.pixels[0], 255) << "value 0 maps to the full curve";
}

TEST (ToneOperations, HueShiftWraps)
{
    for (auto start : { makeSxColour (9, 255, 0, 0), makeSxColour (200, 30, 160, 90) })
    {
        juce::uint32 unshifted = start, turned = start, nan = start;
        shiftPixelHue (reinterpret_cast<juce::uint8*> (&unshifted), 0.0f);
        shiftPixelHue (reinterpret_cast<juce::uint8*> (&turned), 2.56f); // a whole turn of the 0..255 hue circle
        shiftPixelHue (reinterpret_cast<juce::uint8*> (&nan), std::nanf (""));
        // Compared with a shift of 0, not with the start colour, because the trip through hue
        // bytes and back may round the channels even when nothing turns.
        EXPECT_EQ (turned, unshifted);
        EXPECT_EQ (nan, unshifted);
        EXPECT_EQ (sxAlpha (turned), sxAlpha (start));
    }
}

TEST (ToneOperations, SameOnAnyCpuCount)
{
    EXPECT_TRUE (sameOnAnyCpuCount ([]
    {
        SxImageRgbaBytes image (61, 130), glow (61, 130);
        fillPhotoLike (image, 5);
        fillPhotoLike (glow, 6);
        tintShadows (image, 0xff8040c0u, 0.7f);
        brightnessContrastImage (image, 1.0f, -0.3f, 0.4f);
        blendGlowTint (image, glow, 0.4f, 0xff00ff80u, 0.5f);
        jitterImageColours (image, image, 3, 0.5f, 0.5f, 0.5f);
        auto w = wordsOf (image);
        // The glow image goes into the result too, since blendGlowTint writes to it; a difference
        // there would otherwise pass unseen.
        auto g = wordsOf (glow);
        w.insert (w.end(), g.begin(), g.end());
        return w;
    }));
}

TEST (ToneOperations, TinyImages)
{
    // There are no expectations here: the test passes when every call returns on these sizes.
    for (auto [w, h] : tinySizes())
    {
        SxImageRgbaBytes image (w, h), glow (w, h);
        SxImageAlphaByte mask (w, h);
        tintShadows (image, 0xffffffffu, 0.5f);
        jitterImageColours (image, glow, 1, 1.0f, 1.0f, 1.0f);
        brightnessContrastImage (image, 0.5f, 0.5f, 0.5f);
        blendGlowTint (image, glow, 0.5f, 0xffffffffu, 0.5f);
        addHighlightGlow (image, 0xffffffffu, 0.3f, 5.0f, 0.5f);
        falloffCurveDithered (mask, 0, 100);
    }
}
} // namespace
