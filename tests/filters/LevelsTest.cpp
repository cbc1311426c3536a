/*
 * Checks levels, which map bytes through a 256-entry table built from a black point, a white
 * point, a gamma setting and an amount. The table is tested first, then its use on colour images,
 * masks and clipped regions, and then the automatic path, where a luma histogram yields the two
 * points that feed the same mapping. Masks that select a lightness band are covered as well.
 */
#include "FilterTestHelpers.h"

#include "filters/tone/SxLevels.h"

#include <gtest/gtest.h>

using namespace filtertest;

TEST (Levels, TableCases)
{
    // A gamma setting of 0.5 is the linear middle. The last argument is the amount: 1 uses the
    // curve fully, and 0, as below, gives back the input whatever the points.
    const auto identity = makeLevelsTable (0, 255, 0.5f, 1.0f);
    for (int i = 0; i < 256; ++i)
        EXPECT_NEAR (identity[(size_t) i], i, 1) << i; // linear; only the division truncates

    const auto none = makeLevelsTable (40, 90, 0.9f, 0.0f);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ (none[(size_t) i], i);

    const auto stretch = makeLevelsTable (50, 150, 0.5f, 1.0f);
    EXPECT_EQ (stretch[50], 0);
    EXPECT_EQ (stretch[150], 255);
    // Linear between the points: (100 - 50) / 100 * 255 = 127.5, cut to 127.
    EXPECT_NEAR (stretch[100], 127, 1);

    // Black at or above white: a hard step.
    const auto step = makeLevelsTable (200, 100, 0.5f, 1.0f);
    EXPECT_EQ (step[99], 0);
    EXPECT_EQ (step[100], 255);

    // Unusable gamma settings stay finite.
    for (float g : { -5.0f, std::nanf (""), 1e30f })
        makeLevelsTable (10, 240, g, 0.5f);
}

TEST (Levels, TransparentPixelsAndZeroBytesStay)
{
    auto image = imageOf (3, 1, { makeSxColour (0, 100, 100, 100), makeSxColour (255, 100, 20, 250), makeSxColour (1, 0, 0, 0) });
    levels (*image, 50, 150, 0.5f, 1.0f);
    EXPECT_EQ (image->getPixel (0, 0), makeSxColour (0, 100, 100, 100));
    EXPECT_EQ (sxAlpha (image->getPixel (1, 0)), 255);
    EXPECT_EQ (sxGreen (image->getPixel (1, 0)), 0);
    EXPECT_EQ (sxBlue (image->getPixel (1, 0)), 255);

    SxImageAlphaByte mask (3, 1);
    const juce::uint8 values[] = { 0, 10, 200 };
    std::copy (values, values + 3, mask.pixels);
    applyLevels (mask, 0, 100, 0.5f, 1.0f); // 0 would map to 0 anyway; a raised black must not lift it
    EXPECT_EQ (mask.pixels[0], 0);
    applyLevels (mask, 0, 100, 0.5f, 0.5f);
    EXPECT_EQ (mask.pixels[0], 0);
    EXPECT_EQ (mask.pixels[2], 255);
}

TEST (Levels, RegionsAreClipped)
{
    auto image = uniformImage (4, 4, makeSxColour (255, 100, 100, 100));
    const SxRectF region (2.0f, 2.0f, 50.0f, 60.0f);
    // Points 100 and 101 send 100 to 0, so touched and untouched pixels are easy to tell apart.
    levels (*image, 100, 101, 0.5f, 1.0f, &region);
    EXPECT_EQ (sxRed (image->getPixel (1, 1)), 100);
    EXPECT_EQ (sxRed (image->getPixel (3, 3)), 0);
    SxImageAlphaByte mask (4, 4);
    std::fill (mask.pixels, mask.pixels + 16, (juce::uint8) 100);
    const SxRectF outside (-40.0f, -40.0f, -10.0f, -10.0f);
    levels (mask, 0, 50, 0.5f, 1.0f, &outside);
    EXPECT_EQ (bytesOf (mask), std::vector<juce::uint8> (16, 100));
}

TEST (Levels, AutoLevelsPoints)
{
    std::array<int, 256> empty {};
    EXPECT_EQ (autoLevelsPoints (empty).black, 255);
    EXPECT_EQ (autoLevelsPoints (empty).white, 0);

    std::array<int, 256> flat {};
    flat[128] = 10000;
    // Each point lands one step outside the bin that was found, giving 127 and 129 around 128. At
    // the ends 0 and 255 there is no room, and the points stay there.
    EXPECT_EQ (autoLevelsPoints (flat).black, 127);
    EXPECT_EQ (autoLevelsPoints (flat).white, 129);

    std::array<int, 256> ends {};
    ends[0] = ends[255] = 11;
    EXPECT_EQ (autoLevelsPoints (ends).black, 0);
    EXPECT_EQ (autoLevelsPoints (ends).white, 255);

    // Exactly 10 is enough for black, not for white.
    std::array<int, 256> tens {};
    tens[20] = tens[220] = 10;
    EXPECT_EQ (autoLevelsPoints (tens).black, 19);
    // Bins are judged one at a time: a running sum from the top would reach 20 at bin 20 and give
    // 21.
    EXPECT_EQ (autoLevelsPoints (tens).white, 0);
}

TEST (Levels, AutoLevelsOnEmptyFlatAndTransparentImages)
{
    SxImageRgbaBytes empty (0, 0);
    autoLevels (empty, 1.0f);
    EXPECT_EQ (lumaHistogram (empty)[0], 0);

    // Flat grey: black 127, white 129, gamma setting 1/255.
    auto grey = uniformImage (30, 20, makeSxColour (255, 128, 128, 128));
    const auto h = lumaHistogram (*grey);
    // Counts are scaled to a total of 10000, so limits such as the 10 above do not depend on the
    // image size: here 600 pixels make 10000.
    EXPECT_EQ (h[128], 10000);
    auto expected = grey->clone();
    levels (*expected, 127, 129, 2.0f * 0.5f / 255.0f, 1.0f);
    autoLevels (*grey, 1.0f);
    EXPECT_EQ (wordsOf (*grey), wordsOf (*expected));

    // Half transparent: the opaque half still counts as 10 000 samples.
    auto half = uniformImage (40, 40, makeSxColour (255, 60, 60, 60));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 20; ++x)
            half->setPixel (0, x, y);
    EXPECT_EQ (lumaHistogram (*half)[60], 10000);
}

TEST (Levels, BandMasks)
{
    struct Case { int e, band, upper; };
    // low 100, high 150, softness 20
    for (auto c : { Case { 100, 255, 255 }, Case { 150, 255, 0 }, Case { 90, 127, 0 }, Case { 80, 0, 0 }, Case { 160, 127, 127 },
                    Case { 170, 0, 0 }, Case { 149, 255, 255 }, Case { 140, 255, 255 } })
    {
        auto image = uniformImage (1, 1, makeSxColour (255, (juce::uint8) c.e, (juce::uint8) c.e, (juce::uint8) c.e));
        SxImageAlphaByte mask (1, 1);
        // Softness ramps outside the band: 90 lies 10 below low and gives (1 - 10 / 20) * 255 =
        // 127, as does 160; at a distance of 20 the mask reaches 0.
        lumaBandMask (*image, mask, 100, 150, 20);
        EXPECT_EQ (mask.pixels[0], c.band) << c.e;
        lumaBandMaskUpper (*image, mask, 100, 150, 20);
        // The two forms differ below low and at high, so the upper values in those rows of the
        // table are not compared; the checks after the loop cover such pixels.
        if (c.e != 150 && c.e >= 100)
        {
            EXPECT_EQ (mask.pixels[0], c.upper) << c.e;
        }
    }
    // The upper form gives 1 at e = high and ramps below low by the distance to high.
    auto atHigh = uniformImage (1, 1, makeSxColour (255, 150, 150, 150));
    SxImageAlphaByte mask (1, 1);
    lumaBandMaskUpper (*atHigh, mask, 100, 150, 20);
    EXPECT_EQ (mask.pixels[0], 255);
    auto below = uniformImage (1, 1, makeSxColour (255, 50, 50, 50));
    lumaBandMaskUpper (*below, mask, 100, 150, 200);
    // The distance runs from 50 up to high, 150, so 100 / 200 leaves half, 127; measured from low
    // it would be 191.
    EXPECT_EQ (mask.pixels[0], (int) ((1.0f - 100.0f / 200.0f) * 255.0f));
    lumaBandMask (*below, mask, 100, 150, 0); // no softness: no division
    EXPECT_EQ (mask.pixels[0], 0);
}

TEST (Levels, AwkwardSizesAreSafe)
{
    for (auto [w, h] : awkwardSizes())
    {
        auto image = noiseImage (w, h);
        SxImageAlphaByte mask (w, h);
        levels (*image, 10, 200, 0.3f, 0.8f);
        levels (mask, 10, 200, 0.3f, 0.8f);
        autoLevels (*image, 1.0f);
        lumaHistogram (*image);
        lumaBandMask (*image, mask, 50, 100, 10);
        lumaBandMaskUpper (*image, mask, 50, 100, 10);
    }
}
