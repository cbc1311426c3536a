/*
 * Checks the screen, multiply, tint, grey and brightness blends, first on single colours with
 * results worked out by hand, then on noise against plain per-pixel loops. Those loops define the
 * expected bytes, so the order of their float operations and each cut to a byte matter. The band
 * tests repeat the comparison for three vector widths and for 1, 2 and 4 processors, since neither
 * may change a byte. Pixels are bytes in the order alpha, red, green, blue, with alpha in the low
 * byte of a word.
 */
#include "ImagingTestHelpers.h"

#include "core/PlatformQueries.h"
#include "core/SxPixelHelpers.h"
#include "imaging/SxBrightnessContrast.h"
#include "imaging/SxPixelArea.h"
#include "imaging/SxToneBlend.h"

#include <gtest/gtest.h>

using namespace imagingtest;

TEST (SxToneBlend, ScreenAndMultiply)
{
    const auto base = uniformImage (2, 2, makeSxColour (255, 128, 128, 128));
    const auto overlay = uniformImage (2, 2, makeSxColour (255, 128, 128, 128));
    auto screened = base->clone();
    screenBlend (*screened, *base, *overlay);
    EXPECT_EQ (screened->getPixel (1, 1), makeSxColour (255, 191, 191, 191)); // 255 - 127 * 127 / 255 = 191.75

    const auto black = uniformImage (2, 2, makeSxColour (255, 0, 0, 0));
    auto onBase = base->clone();
    // Opaque black changes nothing: 255 - 255 * (255 - b) / 255 is b.
    screenBlend (*onBase, *base, *black);
    EXPECT_EQ (wordsOf (*onBase), wordsOf (*base));
    auto untouched = black->clone();
    // An overlay with alpha 0 leaves the target's own pixels, here black, and not those of the
    // base: the blend starts from the target.
    screenBlend (*untouched, *base, *uniformImage (2, 2, makeSxColour (0, 255, 255, 255)));
    EXPECT_EQ (wordsOf (*untouched), wordsOf (*black));

    const auto white = uniformImage (2, 2, 0xffffffffu);
    auto multiplied = white->clone();
    multiplyBlend (*multiplied, *white, *white);
    EXPECT_EQ (multiplied->getPixel (0, 0), makeSxColour (255, 254, 254, 254));
}

TEST (SxToneBlend, BrightnessAndContrast)
{
    const auto source = noiseImage (9, 9);
    auto copy = makeSxRef<SxImageRgbaBytes> (9, 9);
    brightnessContrast (*copy, *source, 0.0f, 0.0f);
    EXPECT_EQ (wordsOf (*copy), wordsOf (*source));

    auto two = makeSxRef<SxImageRgbaBytes> (9, 9), almostOne = makeSxRef<SxImageRgbaBytes> (9, 9);
    // Contrast is held at 0.99, so 2.0 must give the same bytes.
    brightnessContrast (*two, *source, 0.0f, 2.0f);
    brightnessContrast (*almostOne, *source, 0.0f, 0.99f);
    EXPECT_EQ (wordsOf (*two), wordsOf (*almostOne));

    // Brightness from a file can be anything: clamped, so the table is never left.
    auto bright = makeSxRef<SxImageRgbaBytes> (9, 9), brightest = makeSxRef<SxImageRgbaBytes> (9, 9);
    brightnessContrast (*bright, *source, 1.0f, 0.3f);
    brightnessContrast (*brightest, *source, 1e9f, 0.3f);
    EXPECT_EQ (wordsOf (*bright), wordsOf (*brightest));
    // Brightness far below the range and a NaN contrast still give a usable table: the colours
    // become 0. The check leaves out the low byte, alpha.
    brightnessContrast (*brightest, *source, -1e9f, std::numeric_limits<float>::quiet_NaN());
    for (auto word : wordsOf (*brightest))
        EXPECT_EQ (word & 0xffffff00u, 0u);

    // Nothing is compared in this loop; the calls just have to run to the end with each form of a
    // whole-image region.
    for (const auto* region : wholeImageRegions())
    {
        auto target = makeSxRef<SxImageRgbaBytes> (9, 9);
        brightnessContrast (*target, *source, 0.2f, -0.4f, region);
        desaturate (*target, *source, 0.3f, 0.59f, 0.11f, 0.5f, region);
        tintDuotone (*target, 0x2040a0ffu, 0.5f, region);
        multiplyBlend (*target, *source, *source, region);
        auto mask = noiseMask (9, 9);
        screenUnion (*mask, *noiseMask (9, 9, 3), region);
    }
}

TEST (SxToneBlend, DuotoneKeepsBlackAndWhite)
{
    const juce::uint32 tint = makeSxColour (255, 200, 40, 90);
    auto image = imageOf (3, 1, { makeSxColour (255, 0, 0, 0), makeSxColour (128, 255, 255, 255), makeSxColour (77, 127, 127, 128) });
    tintDuotone (*image, tint, 1.0f);
    EXPECT_EQ (image->getPixel (0, 0), makeSxColour (255, 0, 0, 0));
    EXPECT_EQ (image->getPixel (1, 0), makeSxColour (128, 255, 255, 255));
    // R + G + B = 382: 764 / 765 of the way from black to the tint, alpha kept.
    EXPECT_EQ (image->getPixel (2, 0), makeSxColour (77, 199, 39, 89));
}

TEST (SxToneBlend, DesaturateAndUnion)
{
    auto image = makeSxRef<SxImageRgbaBytes> (1, 1);
    // Half of 100 plus half of 200 is 150, and alpha 9 comes from the source, as the target starts
    // at 0.
    desaturate (*image, *imageOf (1, 1, { makeSxColour (9, 100, 200, 0) }), 0.5f, 0.5f, 0.0f, 1.0f);
    EXPECT_EQ (image->getPixel (0, 0), makeSxColour (9, 150, 150, 150));

    SxImageAlphaByte a (1, 1), b (1, 1);
    a.pixels[0] = 128;
    b.pixels[0] = 128;
    screenUnion (a, b);
    EXPECT_EQ (a.pixels[0], 191);
}

TEST (SxToneBlend, MixingTablesAndTint)
{
    // The tables have to be filled before they are read. A row is an alpha and a column a colour:
    // mul holds colour * alpha / 255, inv holds colour * (255 - alpha) / 255.
    initBlendTables();
    const auto* mul = getBlendMultiplyTable();
    const auto* inv = getBlendInverseTable();
    EXPECT_EQ (mul[255 * 256 + 200], 200);
    EXPECT_EQ (inv[0 * 256 + 200], 200);
    EXPECT_EQ (mul[128 * 256 + 255], 128);
    EXPECT_EQ (inv[128 * 256 + 255], 126); // (1 - 128 / 255) * 255 in single precision

    juce::uint8 pixel[4] = { 50, 10, 20, 30 };
    const juce::uint8 colour[4] = { 255, 200, 100, 0 };
    blendPixelWithTables (pixel, colour);
    // An opaque colour replaces red, green and blue; the pixel keeps its own alpha, 50.
    EXPECT_EQ (pixel[0], 50);
    EXPECT_EQ (pixel[1], 200);
    EXPECT_EQ (pixel[3], 0);

    juce::uint8 black[4] = { 255, 0, 0, 0 };
    tintByLuminance (black, colour, 1.0f);
    EXPECT_EQ (black[1], 0); // black stays black

    juce::uint8 transparentTint[4] = { 255, 40, 50, 60 };
    // Amount 0 leaves the pixel as it was, whatever the colour.
    tintByLuminance (transparentTint, colour, 0.0f);
    EXPECT_EQ (transparentTint[1], 40);
}

TEST (SxToneBlend, GreyGridsAndSwatches)
{
    SxImageAlphaByte mask (2, 1);
    mask.pixels[0] = 0;
    mask.pixels[1] = 255;
    const SxImage16 grid (mask);
    // The byte becomes the high half and the low half is 255: 0 gives 0x00ff, 255 gives 0xffff.
    EXPECT_EQ (grid.getLine (0)[0], 255);
    EXPECT_EQ (grid.getLine (0)[1], 65535);

    SxImageAlphaByte grey;
    setFromRgbaGrey (grey, *imageOf (2, 1, { makeSxColour (0, 10, 20, 31), 0xffffffffu }));
    ASSERT_EQ (grey.width, 2);
    // (10 + 20 + 31) / 3 = 20.3, cut to 20; the alpha of 0 plays no part.
    EXPECT_EQ (grey.pixels[0], 20);

    auto swatches = makeSxRef<SxImageRgbaBytes> (20, 30);
    drawColourSwatches (*swatches, { 0x1u, 0x2u, 0x3u, 0x4u, 0x5u });
    // 5 colours: 3 rows of 2 columns, 10 x 10 cells; the sixth cell stays white.
    EXPECT_EQ (swatches->getPixel (0, 0), 0x1u);
    EXPECT_EQ (swatches->getPixel (19, 9), 0x2u);
    EXPECT_EQ (swatches->getPixel (5, 25), 0x5u);
    EXPECT_EQ (swatches->getPixel (15, 25), 0xffffffffu);

    // One-pixel cells: the first one, (0, 0)-(0, 0), must not stand for the whole image.
    auto tiny = makeSxRef<SxImageRgbaBytes> (4, 1);
    drawColourSwatches (*tiny, { 0x7u, 0x8u, 0x9u });
    EXPECT_EQ (wordsOf (*tiny), (std::vector<juce::uint32> { 0x7u, 0x8u, 0x9u, 0xffffffffu }));
}

TEST (SxToneBlend, SpotFunctions)
{
    const auto& spots = getSpotFunctions();
    EXPECT_STREQ (spots[3].name, "PS Square (Euclidean Dot)");
    EXPECT_EQ (spots[2].flag, 1);
    EXPECT_DOUBLE_EQ (spots[0].function (0.0, 0.0), 1.0);
    // The diamond goes from 0 at the centre to 1 at the corner, while function 0 is 1 at the
    // centre.
    EXPECT_DOUBLE_EQ (spotDiamond (1.0, 1.0), 1.0);
    EXPECT_DOUBLE_EQ (spotDiamond (0.0, 0.0), 0.0);
    EXPECT_DOUBLE_EQ (spotLine (0.3, -0.5), 0.5);
    EXPECT_DOUBLE_EQ (spotEuclideanDiamond (0.5, 0.5), 1.0 - (0.76 * 0.5 + 0.5));
}

namespace
{
/** The tint and grey of one pixel as the plain per-pixel loops compute them. */
void plainTint (juce::uint8* p, juce::uint32 colour, float amount)
{
    // Brightness e runs from 0 to 1. The dark half goes from black to the tint at 2e, the light
    // half from white to the tint: e = 0.75 gives 0.5, midway.
    const float e = (float) (p[1] + p[2] + p[3]) / 765.0f;
    auto base = e <= 0.5f ? 0x000000ffu : 0xffffffffu;
    lerpPixel (reinterpret_cast<juce::uint8*> (&base), colour, e <= 0.5f ? 2.0f * e : 1.0f - (e - 0.5f) * 2.0f);
    const auto alpha = p[0];
    // The target word carries the pixel's own alpha, and the byte is put back afterwards, so the
    // mix cannot alter it.
    lerpPixel (p, (base & 0xffffff00u) | alpha, amount);
    p[0] = alpha;
}

void plainGrey (juce::uint8* p, const juce::uint8* s, float wr, float wg, float wb, float strength)
{
    // Green is added first: float sums depend on their order, and the bytes must match exactly.
    // The grey is cut to a byte before the mix as well as after it.
    const float grey = (float) sxTruncateToByte ((float) s[2] * wg + (float) s[1] * wr + (float) s[3] * wb);
    p[0] = s[0];
    for (int c = 1; c < 4; ++c)
        p[c] = sxTruncateToByte ((float) s[c] * (1.0f - strength) + grey * strength);
}
} // namespace

TEST (SxToneBlend, TintAndDesaturateBandsMatchThePlainPixelLoops)
{
    SxImageRgbaBytes source (203, 131);
    juce::Random random (9);
    for (int y = 0; y < source.height; ++y)
        for (int i = 0; i < 4 * source.width; ++i)
            source.getLine (y)[i] = (juce::uint8) random.nextInt (256);

    // Columns 7 to 180 are 174 pixels, and a full row has 203; neither divides by 8, so rows end
    // in a few pixels short of a full vector.
    const SxRectF region (7.5f, 3.0f, 180.9f, 120.2f);
    for (const auto limit : { SxVectorWidth::avx512, SxVectorWidth::avx2, SxVectorWidth::baseline })
    for (int cpus : { 1, 2, 4 })
    {
        ScopedVectorWidth width (limit);
        setCpuCountSourceForTesting ([cpus] { return cpus; });
        for (const SxRectF* box : { (const SxRectF*) nullptr, &region })
        {
            const auto area = SxPixelArea::ofRegion (box, source.width, source.height);
            // All four start as the source, so whole rows can be compared and a write outside the
            // region shows up.
            SxImageRgbaBytes tinted (source), expected (source), grey (source), expectedGrey (source);
            tintDuotone (tinted, 0xff3c8ad1u, 0.37f, box);
            desaturate (grey, source, 0.31f, 0.52f, 0.17f, 0.8f, box);

            for (int y = area.top; y <= area.bottom; ++y)
                for (int x = area.left; x <= area.right; ++x)
                {
                    plainTint (expected.getLine (y) + 4 * x, 0xff3c8ad1u, 0.37f);
                    plainGrey (expectedGrey.getLine (y) + 4 * x, source.getLine (y) + 4 * x, 0.31f, 0.52f, 0.17f, 0.8f);
                }

            for (int y = 0; y < source.height; ++y)
            {
                ASSERT_EQ (std::memcmp (tinted.getLine (y), expected.getLine (y), 4 * (size_t) source.width), 0)
                    << "row " << y << " width " << (int) limit << " on " << cpus;
                ASSERT_EQ (std::memcmp (grey.getLine (y), expectedGrey.getLine (y), 4 * (size_t) source.width), 0)
                    << "row " << y << " on " << cpus;
            }
        }
    }
    // Takes the fixed count away so that it does not reach later tests.
    setCpuCountSourceForTesting (nullptr);
}

namespace
{
/** The screen of one pixel the plain way: each colour 255 - (255 - o)(255 - b) / 255, moved to by o's alpha. */
void plainScreen (juce::uint8* p, const juce::uint8* b, juce::uint32 o)
{
    const int oc[4] = { sxAlpha (o), sxRed (o), sxGreen (o), sxBlue (o) };
    // The overlay's alpha goes in as it is, so the mix below moves the target's alpha towards it
    // too.
    juce::uint8 screen[4] = { (juce::uint8) oc[0] };
    for (int c = 1; c < 4; ++c)
        screen[c] = (juce::uint8) (int) (255.0f - (float) ((255 - oc[c]) * (255 - b[c])) / 255.0f);
    juce::uint32 word;
    std::memcpy (&word, screen, 4);
    lerpPixel (p, word, (float) oc[0] / 255.0f);
}
} // namespace

// The screen and the tint run eight pixels at a time where the processor has AVX2.
TEST (SxToneBlend, ScreenAndCurveBandsMatchThePlainPixelLoops)
{
    const auto randomImage = [] (int w, int h, int seed)
    {
        SxImageRgbaBytes image (w, h);
        juce::Random random (seed);
        for (int y = 0; y < h; ++y)
            for (int i = 0; i < 4 * w; ++i)
                image.getLine (y)[i] = (juce::uint8) random.nextInt (256);
        return image;
    };
    const auto base = randomImage (203, 131, 3), overlay = randomImage (203, 131, 4), smaller = randomImage (150, 100, 5);
    juce::uint8 curve[256];
    buildBrightnessContrastTable (curve, 0.0f, -0.3f);

    for (const auto limit : { SxVectorWidth::avx512, SxVectorWidth::avx2, SxVectorWidth::baseline })
    for (int cpus : { 1, 2, 4 })
    {
        ScopedVectorWidth width (limit);
        setCpuCountSourceForTesting ([cpus] { return cpus; });
        for (const auto* over : { &overlay, &smaller })
        {
            SxImageRgbaBytes screened (base), expected (base), inPlace (base);
            screenBlend (screened, base, *over);
            // Target and base are one image here, so each pixel has to be read before it is
            // written.
            screenBlend (inPlace, inPlace, *over);
            // Past the 150 x 100 overlay a getPixel reading of 0 has alpha 0, which leaves the
            // base pixel as it was.
            for (int y = 0; y < base.height; ++y)
                for (int x = 0; x < base.width; ++x)
                    plainScreen (expected.getLine (y) + 4 * x, base.getLine (y) + 4 * x, over->getPixel (x, y));
            ASSERT_EQ (bytesOf (screened), bytesOf (expected)) << "overlay " << over->width << " width " << (int) limit << " on " << cpus;
            ASSERT_EQ (bytesOf (inPlace), bytesOf (expected)) << "in place, overlay " << over->width << " on " << cpus;
        }

        // The target is not a copy of the base, so alpha must be carried over from it; just the
        // three colours go through the curve.
        SxImageRgbaBytes curved (base.width, base.height), expectedCurve (base);
        brightnessContrast (curved, base, 0.0f, -0.3f);
        for (int y = 0; y < base.height; ++y)
            for (int x = 0; x < base.width; ++x)
                for (int c = 1; c < 4; ++c)
                    expectedCurve.getLine (y)[4 * x + c] = curve[base.getLine (y)[4 * x + c]];
        ASSERT_EQ (bytesOf (curved), bytesOf (expectedCurve)) << "curve on " << cpus;
    }
    setCpuCountSourceForTesting (nullptr);
}
