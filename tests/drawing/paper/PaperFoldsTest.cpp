/*
 * Checks how renderPaperFolds turns a crease into a fold: the strip on one side of the line is
 * cleared from the picture, and its mirror image goes to a separate flap picture together with a
 * height map. Each rendering test makes the three surfaces at one size, passes one segment with
 * one crease, and reads the results back. Expected values come from the pictures' own patterns, so
 * changing a helper's formula also changes the numbers below.
 */
#include "../../imaging/ImagingTestHelpers.h"
#include "drawing/paper/SxPaperFolds.h"

#include <gtest/gtest.h>

namespace
{
SxCreaseData foldCrease (float depth, float uneven)
{
    SxCreaseData c;
    // Type 3 is the one that folds in these tests; OtherTypesAreSkipped overrides it with 1 and
    // expects no change.
    c.mCreaseType = 3;
    c.mDepth = depth;
    c.mUneven = uneven;
    return c;
}

/** An opaque-free picture whose alpha is 20 + 2 * row, so a mirrored row can be read back. */
SxRef<SxImageRgbaBytes> rowAlphaImage (int w, int h)
{
    auto image = makeSxRef<SxImageRgbaBytes> (w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->setPixel (makeSxColour ((juce::uint8) (20 + 2 * y), 10, 200, 30), x, y);
    return image;
}

TEST (PaperFolds, ProfileValues)
{
    // The profile is exactly 0 at both ends, so a flap meets the sheet without a step.
    EXPECT_EQ (creaseFoldProfile (0.0f), 0.0f);
    EXPECT_EQ (creaseFoldProfile (1.0f), 0.0f);
    EXPECT_NEAR (creaseFoldProfile (0.5f), 0.703f, 0.001f);
}

TEST (PaperFolds, StripAboveALineFoldsDownAsItsMirror)
{
    const int w = 100, h = 100;
    auto image = rowAlphaImage (w, h);
    SxImageRgbaBytes flap (w, h);
    SxHeightMap map (w, h);
    const std::vector<SxSegment> segments { { { 0.0f, 20.0f }, { 99.0f, 20.0f } } };
    const std::vector<SxCreaseData> creases { foldCrease (0.5f, 0.0f) };
    const auto segmentsBefore = segments.front();
    renderPaperFolds (*image, flap, map, segments, creases, nullptr, 1.0f);

    // The input lists are left as they were.
    EXPECT_EQ (segments.front().mPt1, segmentsBefore.mPt1);
    EXPECT_EQ (segments.front().mPt2, segmentsBefore.mPt2);
    // foldCrease leaves length alone, so a length worked out while rendering must not be written
    // back to the caller's crease.
    EXPECT_EQ (creases.front().length, 0.0f);

    for (int x : { 5, 50, 90 })
    {
        // The line runs along row 20, so rows 0 to 19 are the folding side and end up fully
        // transparent.
        for (int y = 0; y <= 19; ++y)
            EXPECT_EQ (image->getPixel (x, y), 0u) << x << ", " << y;
        // Row 22 has alpha 20 + 2 * 22 = 64: the kept side stays as it was, even where the flap
        // lies over it.
        EXPECT_EQ (image->getPixel (x, 22), makeSxColour (64, 10, 200, 30));
        // Row 20 + j shows row 20 - j as a red flap.
        for (int j : { 2, 5, 10, 15 })
        {
            // For j = 5, flap row 25 mirrors row 15, whose alpha is 20 + 30 = 50.
            const auto f = flap.getPixel (x, 20 + j);
            EXPECT_NEAR (sxAlpha (f), 20 + 2 * (20 - j), 2) << x << ", " << j;
            EXPECT_EQ (sxRed (f), 255);
            EXPECT_EQ (sxGreen (f), 0);
            EXPECT_GT (map.getLine (20 + j)[x], 0.0f);
        }
        // Row 45 would mirror row -5, which does not exist, so flap and ridge have ended by then.
        EXPECT_EQ (flap.getPixel (x, 45), 0u);
        EXPECT_EQ (map.getLine (45)[x], 0.0f);
    }
}

TEST (PaperFolds, NoFlapWidthStillCuts)
{
    auto image = imagingtest::uniformImage (40, 40, 0xff8040ffu);
    SxImageRgbaBytes flap (40, 40);
    SxHeightMap map (40, 40);
    // A turned-down corner: the triangle above the diagonal is the folding side.
    const std::vector<SxSegment> segments { { { 0.0f, 20.0f }, { 20.0f, 0.0f } } };
    const std::vector<SxCreaseData> creases { foldCrease (0.5f, 0.3f) };
    renderPaperFolds (*image, flap, map, segments, creases, nullptr, 0.0f);
    // The diagonal is x + y = 20: (3, 3) and (12, 5) sum to 6 and 17 and are cut, while (15, 15)
    // sums to 30 and stays.
    EXPECT_EQ (image->getPixel (3, 3), 0u);
    EXPECT_EQ (image->getPixel (12, 5), 0u);
    EXPECT_EQ (image->getPixel (15, 15), 0xff8040ffu);
    EXPECT_EQ (image->getPixel (30, 30), 0xff8040ffu);
    EXPECT_EQ (imagingtest::wordsOf (flap), std::vector<juce::uint32> (40 * 40, 0u));
    for (int i = 0; i < 40 * 40; ++i)
        EXPECT_EQ (map.values[i], 0.0f);
}

TEST (PaperFolds, OtherTypesAreSkipped)
{
    auto image = imagingtest::noiseImage (30, 30);
    const auto before = imagingtest::wordsOf (*image);
    SxImageRgbaBytes flap (30, 30);
    SxHeightMap map (30, 30);
    auto crease = foldCrease (0.5f, 0.0f);
    crease.mCreaseType = 1;
    renderPaperFolds (*image, flap, map, { { { 0.0f, 5.0f }, { 29.0f, 5.0f } } }, { crease }, nullptr, 1.0f);
    EXPECT_EQ (imagingtest::wordsOf (*image), before);
}

TEST (PaperFolds, MaskCountsUnlessUnevennessCancelsIt)
{
    auto ridge = [] (float uneven, bool withMask)
    {
        auto image = imagingtest::uniformImage (60, 60, 0xffffffffu);
        SxImageRgbaBytes flap (60, 60);
        SxHeightMap map (60, 60);
        SxImageAlphaByte mask (60, 60); // 0 everywhere: |0.5 - 0| is the largest pull
        renderPaperFolds (*image, flap, map, { { { 0.0f, 15.0f }, { 59.0f, 15.0f } } }, { foldCrease (0.5f, uneven) },
                          withMask ? &mask : nullptr, 1.0f);
        // The values are copied out because the map dies with the lambda.
        return std::vector<float> (map.values, map.values + 60 * 60);
    };
    EXPECT_NE (ridge (0.0f, true), ridge (0.0f, false));
    EXPECT_EQ (ridge (-0.2f, true), ridge (-0.2f, false));
}
} // namespace
