/*
 * Checks the conversion of colour channels into black and white dots by comparing them with
 * thresholds, which come either from a screen cell or from a pattern image. The tests build flat
 * or photo-like sources, screen them into a separate target and judge single pixels, whole word
 * lists or the mean coverage. The threshold matrix is also tested by itself, since an even spread
 * of its levels is what makes coverage follow the grey.
 */
#include "FilterTestHelpers.h"
#include "FilterTestImages.h"
#include "core/SxPixelHelpers.h"
#include "filters/halftone/SxHalftoneScreen.h"
#include "imaging/SxToneBlend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
using filterstest::fillPhotoLike;
using filterstest::tinySizes;
using imagingtest::uniformImage;
using imagingtest::wordsOf;

// Averages byte 1 of each four-byte pixel, as byte 0 is alpha. The image must hold pixels, because
// an empty one would divide 0 by 0.
double meanRed (const SxImageRgbaBytes& image)
{
    double sum = 0.0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            sum += image.getLine (y)[4 * x + 1];
    return sum / ((double) image.width * image.height);
}

TEST (HalftoneScreen, OversampleOneGivesBinaryOutputAndKeepsAlpha)
{
    auto source = makeSxRef<SxImageRgbaBytes> (64, 48);
    fillPhotoLike (*source, 4);
    auto target = makeSxRef<SxImageRgbaBytes> (64, 48);
    for (int mode : { 0, 3, 1 })
    {
        halftoneScreen (*source, *target, 6.0f, 1, mode, 0);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
            {
                const auto* p = target->getLine (y) + 4 * x;
                ASSERT_EQ (p[0], source->getLine (y)[4 * x]);
                for (int c = 1; c < 4; ++c)
                    ASSERT_TRUE (p[c] == 0 || p[c] == 255) << (int) p[c];
            }
    }
}

TEST (HalftoneScreen, CoverageFollowsTheGreyForEverySpotShape)
{
    for (int spot = 0; spot < 5; ++spot)
        for (int grey = 32; grey <= 224; grey += 32)
        {
            auto source = uniformImage (256, 256, makeSxColour (255, (juce::uint8) grey, (juce::uint8) grey, (juce::uint8) grey));
            auto target = makeSxRef<SxImageRgbaBytes> (256, 256);
            halftoneScreen (*source, *target, 12.0f, 3, 0, spot);
            // "Diamond" is used by its values, sampled on a grid that holds both cell edges,
            // which shifts its coverage by up to five per cent; the ranked shapes are even.
            const double tolerance = getSpotFunctions()[(size_t) spot].flag != 0 ? 0.05 : 0.02;
            // Grey 64 should light about 64 / 255 = 0.25 of the area. Red can stand for all three
            // channels because the source is grey.
            EXPECT_NEAR (meanRed (*target) / 255.0, grey / 255.0, tolerance) << "spot " << spot << " grey " << grey;
        }
}

TEST (HalftoneScreen, ExtremeSourcesAndCellSizes)
{
    struct Case
    {
        juce::uint8 grey;
        float cell;
        int oversample;
        juce::uint8 expected;
    };
    // A one-unit cell has the single threshold 0; NaN and tiny cells act as 1; huge
    // cells and oversamples are kept to their limits.
    for (auto c : { Case { 0, 8.0f, 3, 0 }, Case { 255, 8.0f, 3, 255 }, Case { 1, 1.0f, 1, 255 },
                    Case { 1, std::nanf (""), 1, 255 }, Case { 1, -0.2f, 1, 255 }, Case { 0, 1.0e30f, 40, 0 },
                    Case { 255, 5.0f, -3, 255 } })
    {
        // Grey 1 turns white against the threshold 0 while grey 0 stays black, which fits a strict
        // comparison. Alpha 10 must come through unchanged in each case.
        auto source = uniformImage (9, 7, makeSxColour (10, c.grey, c.grey, c.grey));
        auto target = makeSxRef<SxImageRgbaBytes> (9, 7);
        halftoneScreen (*source, *target, c.cell, c.oversample, 2, 1);
        for (auto w : wordsOf (*target))
            ASSERT_EQ (w, makeSxColour (10, c.expected, c.expected, c.expected)) << c.cell;
    }
}

TEST (HalftoneScreen, RefusesUnknownSpotsAndLoopsOverTheSharedArea)
{
    auto source = uniformImage (4, 4, 0xffffffffu);
    auto target = uniformImage (6, 3, 0x12345678u);
    halftoneScreen (*source, *target, 4.0f, 2, 0, 5);
    EXPECT_EQ (wordsOf (*target), std::vector<juce::uint32> (18, 0x12345678u));
    halftoneScreen (*source, *target, 4.0f, 2, 0, 2);
    // The shared area is 4 by 3: column 3 of row 2 is its last pixel, and column 5 lies outside
    // the source.
    EXPECT_EQ (target->getPixel (3, 2), 0xffffffffu);
    EXPECT_EQ (target->getPixel (5, 2), 0x12345678u);
}

TEST (HalftoneScreen, ThresholdMatrixSpreadsRanksAndBreaksTiesByIndex)
{
    EXPECT_EQ (buildThresholdMatrix (0, 1), std::vector<juce::uint8> { 0 });
    EXPECT_TRUE (buildThresholdMatrix (9, 4).empty());
    const auto line = buildThresholdMatrix (1, 4);
    ASSERT_EQ (line.size(), 16u);
    // "Line" depends on y only: each row's four equal values keep index order.
    for (int i = 0; i < 4; ++i)
        for (int j = 1; j < 4; ++j)
            EXPECT_LT (line[(size_t) (i * 4 + j - 1)], line[(size_t) (i * 4 + j)]);
    // Sorting a copy drops the positions, so the next loop checks only that the 16 levels are
    // spread evenly: rank 1 gives 255 / 16 = 15 and rank 15 gives 3825 / 16 = 239, which leaves
    // 255 above them all.
    auto sorted = line;
    std::sort (sorted.begin(), sorted.end());
    for (size_t r = 0; r < 16; ++r)
        EXPECT_EQ (sorted[r], (r * 255) / 16);
    // The second member decides: equal values give 0 even for indices 0 and 1, so the order of
    // ties has to come from outside this comparison.
    EXPECT_EQ (compareSpotValues ({ 0, 0.25 }, { 1, 0.5 }), -1);
    EXPECT_EQ (compareSpotValues ({ 0, 0.5 }, { 1, 0.25 }), 1);
    EXPECT_EQ (compareSpotValues ({ 0, 0.5 }, { 1, 0.5 }), 0);
}

TEST (HalftoneScreen, PatternThresholdRepeatsTheLastRowAndColumn)
{
    auto source = uniformImage (4, 3, makeSxColour (40, 100, 150, 200));
    auto pattern = makeSxRef<SxImageAlphaByte> (2, 1);
    pattern->pixels[0] = 120;
    pattern->pixels[1] = 160;
    auto target = makeSxRef<SxImageRgbaBytes> (4, 3);
    patternThreshold (*source, *target, *pattern);
    // Threshold 120 lets 150 and 200 pass but not 100; at column 3 the threshold is 160, so just
    // 200 passes. Row 2 lies beyond the one-row pattern and reuses row 0.
    EXPECT_EQ (target->getPixel (0, 2), makeSxColour (40, 0, 255, 255));
    EXPECT_EQ (target->getPixel (3, 2), makeSxColour (40, 0, 0, 255));
}

TEST (HalftoneScreen, TinySizesRunClean)
{
    for (auto [w, h] : tinySizes())
    {
        auto source = makeSxRef<SxImageRgbaBytes> (w, h);
        fillPhotoLike (*source, 2);
        auto target = makeSxRef<SxImageRgbaBytes> (w, h);
        halftoneScreen (*source, *target, 3.0f, 3, 1, 4);
        patternThreshold (*source, *target, *makeSxRef<SxImageAlphaByte> (1, 1));
    }
}
} // namespace
