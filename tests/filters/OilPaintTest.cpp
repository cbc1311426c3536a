/*
 * Compares the oil paint filter with a slow reference that builds a full histogram around every
 * pixel, and checks its histogram weighting on hand-made bins. Pixels are grouped by brightness,
 * the mean colours of the groups are weighted by group size, and alpha passes through unchanged.
 * The last test repeats the masked form under several processor counts and expects identical
 * bytes. The filters paint in place, so tests work on copies of the picture.
 */
#include "core/PlatformQueries.h"
#include "core/SxPixelHelpers.h"
#include "filters/oilpaint/SxOilPaint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
struct ScopedCpuCount
{
    // The destructor clears the override even when a failed ASSERT leaves the scope early. Objects
    // of this type must not be nested, because the inner one would remove the outer one's count as
    // well.
    explicit ScopedCpuCount (int n) { setCpuCountSourceForTesting ([n] { return n; }); }
    ~ScopedCpuCount() { setCpuCountSourceForTesting (nullptr); }
};

SxImageRgbaBytes makePicture (int w, int h, juce::uint32 seed = 3)
{
    SxImageRgbaBytes image (w, h);
    // Unsigned arithmetic wraps by definition, so a seed gives the same picture on any platform.
    juce::uint32 state = seed * 747796405u + 1u;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            state = state * 1664525u + 1013904223u;
            // Takes the top 6 bits, 0 to 63, because the low bits of such a generator repeat after
            // a short period.
            const int noise = (int) (state >> 26);
            const bool patch = (x / 6 + y / 4) % 3 == 0;
            // Every fifth column has alpha 0 and the others 200 to 254, which shows whether alpha
            // wrongly influences the colours. Patches of 6 x 4 pixels alternate between dark and
            // bright red to give the histogram distinct groups; green and blue may wrap in larger
            // pictures.
            image.setPixel (makeSxColour ((juce::uint8) (x % 5 == 0 ? 0 : 200 + noise % 55),
                                          (juce::uint8) ((patch ? 200 : 60) + noise % 40), (juce::uint8) (x * 9 + noise),
                                          (juce::uint8) (y * 13)),
                            x, y);
        }
    return image;
}

bool samePixels (const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
{
    // Comparing the sizes first keeps memcmp from reading past the smaller picture.
    return a.width == b.width && a.height == b.height && std::memcmp (a.pixels, b.pixels, (size_t) a.width * (size_t) a.height * 4) == 0;
}

/** A round brush dab of side n. */
SxImageAlphaByte makeDab (int n)
{
    SxImageAlphaByte dab (n, n);
    // For n = 15 the centre and the radius are both 7, so the dab touches the sides and leaves the
    // corners at 0.
    const float c = (float) (n - 1) * 0.5f;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            dab.getLine (y)[x] = std::hypot ((float) x - c, (float) y - c) <= c ? 255 : 0;
    return dab;
}

/** The plain filter: a full 256-bin histogram per pixel through weightedHistogramColour. */
SxImageRgbaBytes plainRound (const SxImageRgbaBytes& picture, int r)
{
    // Starting from a copy supplies the alpha, which the histogram function leaves alone.
    // Neighbours are read from the untouched picture, not from out, or painted pixels would feed
    // into later ones.
    SxImageRgbaBytes out (picture);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
        {
            std::vector<int> count (256), red (256), green (256), blue (256);
            // The window is cut off at the borders, so pixels there have fewer neighbours; none
            // are repeated or mirrored.
            for (int ny = std::max (y - r, 0); ny <= std::min (y + r, picture.height - 1); ++ny)
                for (int nx = std::max (x - r, 0); nx <= std::min (x + r, picture.width - 1); ++nx)
                {
                    if ((nx - x) * (nx - x) + (ny - y) * (ny - y) > r * r)
                        continue;
                    const auto c = picture.getPixel (nx, ny);
                    // The bin is the weighted brightness rounded down: colour 100, 150, 200 gives
                    // 142.98 and falls into bin 142. The weights add up to 1, so the bins stay
                    // within 0 to 255.
                    const int key = (int) std::floor (0.2126 * sxRed (c) + 0.7152 * sxGreen (c) + 0.0722 * sxBlue (c));
                    ++count[(size_t) key];
                    red[(size_t) key] += sxRed (c);
                    green[(size_t) key] += sxGreen (c);
                    blue[(size_t) key] += sxBlue (c);
                }
            const int* sums[3] = { red.data(), green.data(), blue.data() };
            weightedHistogramColour (count.data(), sums, 8.0f, out.getLine (y) + 4 * x, 4);
        }
    return out;
}
} // namespace

TEST (OilPaint, RadiusZeroKeepsEachPixelUpToTheDivisorAndAlpha)
{
    const auto picture = makePicture (19, 13);
    // Half of these sizes rounds down to radius 0, so the window holds just the pixel itself.
    for (float size : { 0.0f, 1.0f, 1.9f })
    {
        SxImageRgbaBytes image (picture);
        oilPaintRound (image, size);
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 19; ++x)
            {
                const auto before = picture.getPixel (x, y), after = image.getPixel (x, y);
                EXPECT_EQ (sxAlpha (after), sxAlpha (before));
                for (int shift : { 8, 16, 24 })
                {
                    const int c = (int) ((before >> shift) & 0xff), d = (int) ((after >> shift) & 0xff);
                    // The divisor is slightly above 1 because of the added 0.000001, so 200
                    // becomes 199.9998 and truncates to 199. The shifts skip the low byte, which
                    // holds alpha.
                    EXPECT_TRUE (d == c || d == c - 1) << c << " became " << d;
                }
            }
    }
}

TEST (OilPaint, TheFastHistogramMatchesTheFullOneByteForByte)
{
    const auto picture = makePicture (27, 22);
    for (int size : { 3, 5, 8 })
    {
        SxImageRgbaBytes image (picture);
        oilPaintRound (image, (float) size);
        // Integer division gives the radii 1, 2 and 4, matching how the filter derives its radius
        // from the size.
        EXPECT_TRUE (samePixels (image, plainRound (picture, size / 2))) << size;
        for (int y = 0; y < 22; ++y)
            for (int x = 0; x < 27; ++x)
                ASSERT_EQ (sxAlpha (image.getPixel (x, y)), sxAlpha (picture.getPixel (x, y)));
    }
    // A mask holding the disc of radius 4 is the round form of size 8.
    SxImageRgbaBytes masked (picture), round (picture);
    SxImageAlphaByte disc (9, 9);
    // 200 lies above the mask's threshold and 90 below it, so mask values only select pixels and
    // do not weight them. A side of 9 is twice the radius plus the centre.
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            disc.getLine (y)[x] = (x - 4) * (x - 4) + (y - 4) * (y - 4) <= 16 ? 200 : 90;
    oilPaintMasked (masked, disc, 8.0f);
    oilPaintRound (round, 8.0f);
    EXPECT_TRUE (samePixels (masked, round));
}

TEST (OilPaint, ALoneSpeckTakesTheColourAroundIt)
{
    SxImageRgbaBytes image (9, 9);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            image.setPixel (makeSxColour (255, 100, 150, 200), x, y);
    // Radius 2 covers 13 pixels, so the speck stands alone against 12. Its weight is (1 / 12) to
    // the power 8, too small to show; the tolerance of 1 covers the truncation.
    image.setPixel (makeSxColour (7, 250, 10, 10), 4, 4);
    oilPaintRound (image, 5.0f);
    const auto c = image.getPixel (4, 4);
    EXPECT_EQ (sxAlpha (c), 7);
    EXPECT_NEAR (sxRed (c), 100, 1);
    EXPECT_NEAR (sxGreen (c), 150, 1);
    EXPECT_NEAR (sxBlue (c), 200, 1);
}

TEST (OilPaint, AnEmptyMaskPaintsBlackAndKeepsAlpha)
{
    const auto picture = makePicture (12, 10);
    for (bool withPixels : { true, false })
    {
        // An empty selection can come from a mask whose pixels are too low or from one without any
        // pixels. In both cases the colours become 0 and the word equals alpha alone, which sits
        // in the low byte.
        SxImageAlphaByte empty = withPixels ? SxImageAlphaByte (7, 7) : SxImageAlphaByte();
        if (withPixels)
            std::memset (empty.pixels, 127, 49); // below the threshold everywhere
        SxImageRgbaBytes image (picture);
        applyWeightedMask (image, empty, 6.0f);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 12; ++x)
                ASSERT_EQ (image.getPixel (x, y), (juce::uint32) sxAlpha (picture.getPixel (x, y)));
    }
}

TEST (OilPaint, HistogramWeightsOfOtherExponents)
{
    std::vector<int> count (256), red (256), green (256), blue (256);
    // The sums hold count times colour, so the bins have mean reds of 100 and 200. A bin weighs
    // its count over the largest count, raised to the exponent: 1 for bin 10, and 2 / 4 to that
    // power for bin 200.
    count[10] = 4;
    red[10] = 4 * 100;
    green[10] = 4 * 50;
    blue[10] = 4 * 20;
    count[200] = 2;
    red[200] = 2 * 200;
    const int* sums[3] = { red.data(), green.data(), blue.data() };

    juce::uint8 pixel[4] = { 9, 0, 0, 0 };
    weightedHistogramColour (count.data(), sums, 0.0f, pixel, 4); // every bin weighs 1, empty ones too
    EXPECT_EQ (pixel[0], 9);
    EXPECT_EQ (pixel[1], (int) ((100.0f + 200.0f) / 256.000001f));
    EXPECT_EQ (pixel[2], 0); // 50 / 256

    weightedHistogramColour (count.data(), sums, 1.5f, pixel, 4); // powf path
    // The smaller bin weighs about 0.354, so red is 170.7 / 1.354, which truncates to 126.
    const float w = std::pow (0.5f, 1.5f);
    EXPECT_EQ (pixel[1], (int) ((100.0f + 200.0f * w) / (0.000001f + 1.0f + w)));

    pixel[2] = 99;
    // The last argument limits the bytes considered to alpha and red, so the 99 in green has to
    // survive.
    weightedHistogramColour (count.data(), sums, 8.0f, pixel, 2); // red only
    EXPECT_EQ (pixel[2], 99);
    EXPECT_EQ (pixel[1], (int) ((100.0f + 200.0f / 256.0f) / (0.000001f + 1.0f + 1.0f / 256.0f)));
}

TEST (OilPaint, TwoHalvesGiveTheOneThreadBytesAtEveryHeightAndMaskSize)
{
    const auto dab = makeDab (15);
    for (int h : { 1, 2, 3, 4, 5, 6, 7, 100, 101 })
        for (float size : { 4.0f, 9.0f, 19.0f }) // 19 is taller than half of every short image
        {
            // This skips the slowest combinations; size 19 is still checked against the short
            // heights, where the brush reaches across both halves.
            if (h == 100 && size == 19.0f)
                continue; // the tall images are checked at the smaller sizes
            const auto picture = makePicture (23, h, (juce::uint32) h);
            SxImageRgbaBytes reference (picture);
            // The reference is made outside any processor override. As painting is in place, a row
            // painted too early where the halves meet would feed changed pixels into its
            // neighbours and show up here as a differing byte.
            oilPaintMasked (reference, dab, size);
            for (int n : { 1, 2, 4 })
            {
                ScopedCpuCount cpus (n);
                SxImageRgbaBytes image (picture);
                applyWeightedMask (image, dab, size);
                EXPECT_TRUE (samePixels (image, reference)) << h << " rows, size " << size << ", " << n << " processors";
            }
        }
}
