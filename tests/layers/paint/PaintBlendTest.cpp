// The paint blend modes against their formulas written out plainly, the fast
// loops against per-pixel kernels, and the alpha subtraction of erase strokes.
#include "layers/paint/PaintBlend.h"
#include "layers/paint/PaintBlendKernels.h"

#include "core/SxPixelHelpers.h"
#include "imaging/SxCompositing.h"
#include "imaging/SxToneBlend.h"
#include "imaging/SxVectorPaths.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

namespace
{
using Pixel = std::array<juce::uint8, 4>; // alpha, red, green, blue

// ---- Reference formulas, written from the definitions rather than from the kernels.

int blendRounding (int x) { return (x + 128 + ((x + 128) >> 8)) >> 8; }

// Blends multiply and screen by the base itself, with each product divided by 255 and rounded. For
// b = 128, s = 200: m = 100, n = 27, and the result is 50 + 114 = 164. The order of the roundings
// is part of the expected value, so merging steps could shift a result by one.
int referenceSoftLight (int b, int s)
{
    const int m = blendRounding (b * s);
    const int n = blendRounding ((255 - b) * (255 - s));
    return blendRounding (m * (255 - b)) + blendRounding ((255 - n) * b);
}

/** mix (A, B, k): lerpPixel with A as its colour and 1 - k as its factor. */
Pixel mix (Pixel a, Pixel b, float k)
{
    // k is the weight of B, so the factor handed to lerpPixel is the remainder. b is a copy, which
    // lets lerpPixel write its result into it.
    lerpPixel (b.data(), makeSxColour (a[0], a[1], a[2], a[3]), 1.0f - k);
    return b;
}

// Starts from the base so that its alpha is carried over; the stroke's alpha plays no part here
// and comes in later through the mix weight.
Pixel softLightOf (Pixel base, Pixel stroke)
{
    Pixel out = base;
    for (int c = 1; c < 4; ++c)
        out[c] = (juce::uint8) referenceSoftLight (base[c], stroke[c]);
    return out;
}

// Leans on tintByLuminance rather than a formula spelled out here, so a separate test with a
// literal result anchors this mode.
Pixel referenceColor (Pixel d, Pixel s, float o)
{
    tintByLuminance (d.data(), s.data(), o);
    return d;
}

// Stroke alpha and opacity form one weight: alpha 128 at opacity 0.6 gives 76.8 / 255, about 0.30.
Pixel referenceTint (Pixel d, Pixel s, float o) { return mix (d, softLightOf (d, s), (float) s[0] * o / 255.0f); }

// Applies soft light twice, the second time on the first result, but w2 is mixed from the original
// d and not from w1. w3 then takes a quarter of d back. Opacity enters only in the last mix, while
// k1 holds the stroke alpha alone.
Pixel referenceTone (Pixel d, Pixel s, float o)
{
    const float k1 = (float) s[0] / 255.0f;
    const auto w1 = mix (d, softLightOf (d, s), k1);
    const auto w2 = mix (d, softLightOf (w1, s), k1);
    const auto w3 = mix (w2, d, 0.25f);
    return mix (d, w3, o);
}

// Darkens the soft-light result by a quarter of its product with the stroke. The weight k is used
// twice, once to reach w1 and again in the final mix, so at k = 0.5 only about a quarter of the
// soft light arrives.
Pixel referenceMultiply (Pixel d, Pixel s, float o)
{
    const float k = (float) s[0] * o / 255.0f;
    const auto w1 = mix (d, softLightOf (d, s), k);
    Pixel w2 = w1;
    for (int c = 1; c < 4; ++c)
        w2[c] = (juce::uint8) blendRounding (w1[c] * s[c]);
    return mix (d, mix (w1, w2, 0.25f), k);
}

// The compositor works on images, so the pair is wrapped in images of one pixel and the blended
// destination is read back.
Pixel referenceOver (Pixel d, Pixel s, float o)
{
    SxImageRgbaBytes di (1, 1), si (1, 1);
    std::copy (d.begin(), d.end(), di.getLine (0));
    std::copy (s.begin(), s.end(), si.getLine (0));
    compositeOverWithOpacity (di, si, o);
    Pixel out;
    std::copy (di.getLine (0), di.getLine (0) + 4, out.begin());
    return out;
}

// Runs the public entry point on a single pixel with no box. A single pixel cannot fill a vector
// block, which is why the wide loops have tests of their own.
Pixel blendOne (Pixel d, Pixel s, int mode, float o)
{
    SxImageRgbaBytes di (1, 1), si (1, 1);
    std::copy (d.begin(), d.end(), di.getLine (0));
    std::copy (s.begin(), s.end(), si.getLine (0));
    blendStrokes (di, si, mode, o);
    Pixel out;
    std::copy (di.getLine (0), di.getLine (0) + 4, out.begin());
    return out;
}

void fillRandom (SxImageRgbaBytes& image, std::mt19937& random, bool sparseAlpha)
{
    std::uniform_int_distribution<int> byte (0, 255);
    for (int y = 0; y < image.height; ++y)
    {
        auto* p = image.getLine (y);
        for (int x = 0; x < image.width * 4; ++x)
            p[x] = (juce::uint8) byte (random);
        // Clears the alpha of columns 0, 3, 6 and so on, after all bytes are drawn, so each group
        // of eight or sixteen neighbours mixes pixels to skip with pixels to blend.
        if (sparseAlpha)
            for (int x = 0; x < image.width; x += 3)
                p[4 * x] = 0;
    }
}
} // namespace

//==============================================================================
TEST (PaintBlendTest, SoftLightTableHoldsTheFormulaForEveryPair)
{
    // The base picks the row of 256 entries and the stroke the column. The formula adds two
    // separately rounded terms, so the second assertion proves that the sum still fits a byte and
    // that the cast in softLightOf loses nothing.
    const auto* table = paintblend::softLightTable();
    for (int b = 0; b < 256; ++b)
        for (int s = 0; s < 256; ++s)
        {
            ASSERT_EQ (table[b * 256 + s], referenceSoftLight (b, s)) << b << "," << s;
            ASSERT_LE (referenceSoftLight (b, s), 255);
        }
}

TEST (PaintBlendTest, EachModeMatchesItsFormula)
{
    // Besides plain colours the cases hold the extremes: a stroke alpha of 1, black on white, a
    // fully transparent destination and an opacity of 0.
    struct Case { Pixel d, s; float o; };
    const Case cases[] = {
        { { 255, 128, 128, 128 }, { 255, 200, 40, 40 }, 1.0f },
        { { 255, 20, 30, 40 }, { 255, 250, 100, 0 }, 1.0f },
        { { 255, 230, 220, 210 }, { 128, 10, 200, 90 }, 0.6f },
        { { 180, 0, 255, 77 }, { 1, 255, 255, 255 }, 1.0f },
        { { 255, 255, 255, 255 }, { 255, 0, 0, 0 }, 0.35f },
        { { 0, 0, 0, 0 }, { 200, 90, 90, 220 }, 0.9f },
        { { 255, 128, 127, 129 }, { 64, 128, 128, 128 }, 0.0f },
    };
    // Modes 3 and 4 share one reference and differ only in opacityFactor, which scales the opacity
    // before the reference sees it.
    struct Mode { int index; Pixel (*reference) (Pixel, Pixel, float); float opacityFactor; };
    const Mode modes[] = {
        { 0, referenceColor, 1.0f },
        { 1, referenceTint, 1.0f },
        { 2, referenceTone, 1.0f },
        { 3, referenceOver, 0.5f },
        { 4, referenceOver, 1.0f },
        { 5, referenceMultiply, 1.0f },
    };

    for (const auto& mode : modes)
        for (const auto& c : cases)
            EXPECT_EQ (blendOne (c.d, c.s, mode.index, c.o), mode.reference (c.d, c.s, c.o * mode.opacityFactor))
                << "mode " << mode.index << " opacity " << c.o;
}

TEST (PaintBlendTest, ColorOnMidGreyTakesTheStrokeColour)
{
    // L = 384 / 765 lies above one half: the base is white with t = 0.99608, the
    // tinted colour is the stroke's own, and q = 255 replaces the destination's.
    EXPECT_EQ (blendOne ({ 255, 128, 128, 128 }, { 255, 200, 40, 40 }, 0, 1.0f), (Pixel { 255, 200, 40, 40 }));
}

// The range takes in the unknown modes -1 and 6 on purpose. The strokes carry red, black and white
// under an alpha of 0, so colour leaking through from a transparent pixel would show.
TEST (PaintBlendTest, TransparentStrokePixelChangesNothingInAnyMode)
{
    const Pixel d { 200, 33, 144, 250 };
    for (int mode = -1; mode <= 6; ++mode)
        for (const Pixel s : { Pixel { 0, 255, 0, 0 }, Pixel { 0, 0, 0, 0 }, Pixel { 0, 255, 255, 255 } })
            EXPECT_EQ (blendOne (d, s, mode, 1.0f), d) << "mode " << mode;
}

// Converting a NaN to an integer is undefined in C++, so such an opacity has to be turned away
// before the pixel arithmetic. The stroke is opaque and far from d in colour, so any blending
// would be visible.
TEST (PaintBlendTest, UnknownModeAndNonNumberOpacityLeaveThePicture)
{
    const Pixel d { 255, 90, 100, 110 }, s { 255, 250, 10, 10 };
    EXPECT_EQ (blendOne (d, s, 6, 1.0f), d);
    EXPECT_EQ (blendOne (d, s, -1, 1.0f), d);
    for (int mode = 0; mode <= 5; ++mode)
        EXPECT_EQ (blendOne (d, s, mode, std::numeric_limits<float>::quiet_NaN()), d) << "mode " << mode;
}

// Mode 3 at full opacity equals the plain over at 0.5, while mode 4 with an opaque stroke replaces
// the pixel outright.
TEST (PaintBlendTest, SoftPaintHalvesTheLayerOpacity)
{
    const Pixel d { 255, 0, 0, 0 }, s { 255, 200, 200, 200 };
    EXPECT_EQ (blendOne (d, s, 3, 1.0f), referenceOver (d, s, 0.5f));
    EXPECT_EQ (blendOne (d, s, 4, 1.0f), s);
}

// Rebuilds each expected pixel with the single-pixel kernels and compares it with the result of
// blendStrokes. Modes 3 and 4 are left out because they composite and have no kernel here.
TEST (PaintBlendTest, FastLoopsEqualThePlainKernelsPixelForPixel)
{
    std::mt19937 random (19);
    // Tall enough to be split over threads; the box cuts into every edge.
    SxImageRgbaBytes below (97, 260), strokes (97, 260);
    fillRandom (below, random, false);
    fillRandom (strokes, random, true);
    // The fractions are cut off and both ends belong to the box: columns 3 to 90 and rows 2 to
    // 255. That is 88 columns, five blocks of sixteen and one of eight, starting off any block
    // boundary.
    const SxRectF box (3.7f, 2.2f, 90.9f, 255.5f);

    // The sixteen- and eight-pixel loops (a width held to AVX2) and the plain ones
    // (a width held to baseline), each where the processor has them.
    for (auto width : { SxVectorWidth::avx512, SxVectorWidth::avx2, SxVectorWidth::baseline })
    for (int mode : { 0, 1, 2, 5 })
        for (float o : { 1.0f, 0.42f })
        {
            // The limit is global, so it is set for this one call and lifted before any assertion
            // can leave the test.
            setVectorWidthLimitForTesting (width);
            auto fast = below.clone();
            blendStrokes (*fast, strokes, mode, o, &box);
            resetVectorWidthLimitForTesting();

            // The tables that colorPixel receives below must be filled before they are read.
            initBlendTables();
            for (int y = 0; y < below.height; ++y)
                for (int x = 0; x < below.width; ++x)
                {
                    // Begins as the untouched destination, so pixels outside the box or under a
                    // transparent stroke are checked for staying as they were.
                    Pixel expected;
                    std::copy (below.getLine (y) + 4 * x, below.getLine (y) + 4 * x + 4, expected.begin());
                    const auto* s = strokes.getLine (y) + 4 * x;
                    const bool inside = x >= 3 && x <= 90 && y >= 2 && y <= 255;
                    if (inside && s[0] != 0)
                    {
                        const paintblend::SoftLightFormula sl;
                        switch (mode)
                        {
                            case 0: paintblend::colorPixel (expected.data(), s, o, getBlendInverseTable(), getBlendMultiplyTable()); break;
                            case 1: paintblend::tintPixel (expected.data(), s, o, sl); break;
                            case 2: paintblend::tonePixel (expected.data(), s, o, sl); break;
                            default: paintblend::multiplyPixel (expected.data(), s, o, sl); break;
                        }
                    }
                    const auto* got = fast->getLine (y) + 4 * x;
                    ASSERT_EQ (Pixel ({ got[0], got[1], got[2], got[3] }), expected)
                        << "mode " << mode << " at " << x << "," << y << " width " << (int) width;
                }
        }
}

TEST (PaintBlendTest, EightPixelLoopsGiveTheKernelsBytesForEveryChannelValue)
{
    // Every destination byte meets every stroke byte in some channel, every stroke
    // alpha comes up (0 too, which must leave the pixel), and rows of 259 pixels
    // leave a tail of three; the sixteen-pixel loops and the eight-pixel ones both.
    constexpr int width = 259, height = 256;
    // Red pairs u with y, and green pairs y with 255 - u, so each of them meets all 65536
    // combinations. The alpha factors 7 and 3 are odd, so every row runs through all 256 alpha
    // values. At x = 1, y = 0 the destination is 252, 1, 0, 1 and the stroke 7, 0, 254, 0.
    SxImageRgbaBytes below (width, height), strokes (width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            auto* d = below.getLine (y) + 4 * x;
            auto* s = strokes.getLine (y) + 4 * x;
            // Columns 256 to 258 repeat the values of 0 to 2, so the tail is fed with pixels that
            // the blocks also see.
            const int u = x & 255;
            d[0] = (juce::uint8) (255 - ((u * 3 + y) & 255)); d[1] = (juce::uint8) u; d[2] = (juce::uint8) y; d[3] = (juce::uint8) (u ^ y);
            s[0] = (juce::uint8) ((u * 7 + y * 3) & 255); s[1] = (juce::uint8) y; s[2] = (juce::uint8) (255 - u); s[3] = (juce::uint8) (u * y);
        }

    initBlendTables();
    // The opacity of 0.0001 makes weights close to zero, where a loop that rounds differently from
    // the kernels would give itself away.
    for (auto vectors : { SxVectorWidth::avx512, SxVectorWidth::avx2 })
    for (int mode : { 0, 1, 2, 5 })
        for (float o : { 1.0f, 0.42f, 0.0001f })
        {
            setVectorWidthLimitForTesting (vectors);
            auto fast = below.clone();
            blendStrokes (*fast, strokes, mode, o);
            resetVectorWidthLimitForTesting();
            // The expected pixels go through the lookup here, while the test before uses the
            // formula, so the fast loops are held against both.
            const paintblend::SoftLightLookup sl;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                {
                    Pixel expected;
                    std::copy (below.getLine (y) + 4 * x, below.getLine (y) + 4 * x + 4, expected.begin());
                    const auto* s = strokes.getLine (y) + 4 * x;
                    // The kernels are not called for a transparent stroke pixel; the expected
                    // value stays the destination, as blendStrokes must leave it.
                    if (s[0] != 0)
                    {
                        if (mode == 0)
                            paintblend::colorPixel (expected.data(), s, o, getBlendInverseTable(), getBlendMultiplyTable());
                        else if (mode == 1)
                            paintblend::tintPixel (expected.data(), s, o, sl);
                        else if (mode == 2)
                            paintblend::tonePixel (expected.data(), s, o, sl);
                        else
                            paintblend::multiplyPixel (expected.data(), s, o, sl);
                    }
                    const auto* got = fast->getLine (y) + 4 * x;
                    ASSERT_EQ (Pixel ({ got[0], got[1], got[2], got[3] }), expected)
                        << "mode " << mode << " opacity " << o << " at " << x << "," << y << " width " << (int) vectors;
                }
        }
}

// Compares the table version with the direct call on 20000 random pixels. Opacity is a byte over
// 255, so the exact ends 0 and 1 can come up too.
TEST (PaintBlendTest, ColorKernelIsTintByLuminanceThroughTheTables)
{
    std::mt19937 random (7);
    std::uniform_int_distribution<int> byte (0, 255);
    initBlendTables();
    for (int i = 0; i < 20000; ++i)
    {
        Pixel d, s;
        for (auto& v : d) v = (juce::uint8) byte (random);
        for (auto& v : s) v = (juce::uint8) byte (random);
        const float o = (float) byte (random) / 255.0f;
        auto fast = d;
        paintblend::colorPixel (fast.data(), s.data(), o, getBlendInverseTable(), getBlendMultiplyTable());
        ASSERT_EQ (fast, referenceColor (d, s, o));
    }
}

TEST (PaintBlendTest, MixIsLerpPixelWithTheWeightsSwapped)
{
    std::mt19937 random (11);
    std::uniform_int_distribution<int> byte (0, 255);
    for (int i = 0; i < 50000; ++i)
    {
        Pixel a, b;
        for (auto& v : a) v = (juce::uint8) byte (random);
        for (auto& v : b) v = (juce::uint8) byte (random);
        // Each seventh round takes an exact 0, 0.5 or 1 (i = 7 gives 0.5, i = 14 gives 1, i = 21
        // gives 0). The others multiply two fractions, as the kernels do with stroke alpha and
        // opacity.
        const float k = i % 7 == 0 ? (float) (i % 3) * 0.5f : (float) byte (random) / 255.0f * (float) byte (random) / 255.0f;
        Pixel fast;
        paintblend::mixPixel (fast.data(), a.data(), b.data(), k);
        ASSERT_EQ (fast, mix (a, b, k)) << k;
        // The output overwrites the first input, so this call has to come after the separate one,
        // whose result is the only thing left to compare with.
        paintblend::mixPixel (a.data(), a.data(), b.data(), k); // in place, as the kernels use it
        ASSERT_EQ (a, fast);
    }
}

// The strength scales the stroke alpha before it is taken off: 200 - 100 * 0.5 = 150. A remainder
// below zero ends at 0, and 255 - 1.5 comes out as 253. Red, green and blue must keep their values
// even where alpha reaches 0.
TEST (PaintBlendTest, SubtractAlphaLowersAlphaOnlyAndClamps)
{
    struct Case { int destinationAlpha, strokeAlpha; float strength; int expected; };
    const Case cases[] = {
        { 200, 100, 1.0f, 100 }, { 200, 100, 0.5f, 150 }, { 50, 100, 1.0f, 0 },
        { 255, 255, 1.0f, 0 }, { 255, 3, 0.5f, 253 }, { 120, 0, 1.0f, 120 },
    };
    for (const auto& c : cases)
    {
        SxImageRgbaBytes d (2, 1), s (2, 1);
        d.setPixel (makeSxColour ((juce::uint8) c.destinationAlpha, 11, 22, 33), 0, 0);
        s.setPixel (makeSxColour ((juce::uint8) c.strokeAlpha, 255, 255, 255), 0, 0);
        // The stroke's second pixel is never set, so this neighbour must come through with its
        // alpha of 77.
        d.setPixel (makeSxColour (77, 1, 2, 3), 1, 0);
        subtractAlpha (d, s, c.strength);
        EXPECT_EQ (d.getPixel (0, 0), makeSxColour ((juce::uint8) c.expected, 11, 22, 33));
        EXPECT_EQ (d.getPixel (1, 0), makeSxColour (77, 1, 2, 3));
    }
}

// Has two parts: first a stroke image one column wider than the destination, then one of equal
// size with a box beyond the picture. Both must return without writing.
TEST (PaintBlendTest, MismatchedSizesAndOutsideBoxesChangeNothing)
{
    SxImageRgbaBytes d (4, 4), s (5, 4);
    fill (d, makeSxColour (255, 10, 20, 30));
    fill (s, makeSxColour (255, 200, 200, 200));
    const auto before = d.clone();
    for (int mode = 0; mode <= 5; ++mode)
        blendStrokes (d, s, mode, 1.0f);
    subtractAlpha (d, s, 1.0f);
    // 64 bytes are the whole picture, 4 rows of 4 pixels of 4 bytes, compared as one block.
    EXPECT_EQ (0, std::memcmp (d.pixels, before->pixels, 64));

    // The sizes match this time and the stroke is opaque, so only the box can keep the pixels
    // unchanged.
    SxImageRgbaBytes s4 (4, 4);
    fill (s4, makeSxColour (255, 200, 200, 200));
    const SxRectF outside (10.0f, 10.0f, 20.0f, 20.0f);
    for (int mode = 0; mode <= 5; ++mode)
        blendStrokes (d, s4, mode, 1.0f, &outside);
    EXPECT_EQ (0, std::memcmp (d.pixels, before->pixels, 64));
}
