#include "FilterTestHelpers.h"

#include "filters/tone/SxPixelScatter.h"

#include <gtest/gtest.h>

using namespace filtertest;

TEST (PixelScatter, AmountZeroChangesNothing)
{
    auto image = noiseImage (13, 9);
    auto copy = image->clone();
    scatterPixels (*image, 0.0f, 4);
    EXPECT_EQ (wordsOf (*image), wordsOf (*copy));
    scatterPixels (*image, std::nanf (""), 4);
    EXPECT_EQ (wordsOf (*image), wordsOf (*copy));

    auto mask = noiseMask (13, 9);
    SxImageAlphaByte maskCopy (*mask);
    scatterPixels (*mask, 0.0f, 4);
    EXPECT_EQ (bytesOf (*mask), bytesOf (maskCopy));
}

TEST (PixelScatter, EqualSeedsGiveEqualResults)
{
    auto a = noiseImage (20, 20), b = noiseImage (20, 20);
    scatterPixels (*a, 3.0f, 11);
    scatterPixels (*b, 3.0f, 11);
    EXPECT_EQ (wordsOf (*a), wordsOf (*b));
    EXPECT_NE (wordsOf (*a), wordsOf (*noiseImage (20, 20)));

    auto m1 = noiseMask (20, 20), m2 = noiseMask (20, 20);
    scatterPixels (*m1, 3.0f, 11);
    scatterPixels (*m2, 3.0f, 11);
    EXPECT_EQ (bytesOf (*m1), bytesOf (*m2));
}

TEST (PixelScatter, HugeAmountsOnlyDropCopies)
{
    for (auto [w, h] : awkwardSizes())
    {
        auto image = noiseImage (w, h);
        scatterPixels (*image, 1e30f, 1);
        auto mask = noiseMask (w, h);
        scatterPixels (*mask, -1e30f, 1);
    }
}

TEST (ColumnAccess, OutsideColumnsReadZeroAndAreNotWritten)
{
    auto image = noiseImage (4, 3);
    juce::uint32 column[3] = { 1, 2, 3 };
    copyColumnSafe (*image, column, 7);
    EXPECT_EQ (column[0] + column[1] + column[2], 0u);
    copyColumnSafe (*image, column, 2);
    EXPECT_EQ (column[1], image->getPixel (2, 1));

    const juce::uint32 written[3] = { 9, 8, 7 };
    setColumnUnchecked (*image, written, 0);
    EXPECT_EQ (image->getPixel (0, 2), 7u);
    auto before = image->clone();
    setColumnUnchecked (*image, written, -1);
    EXPECT_EQ (wordsOf (*image), wordsOf (*before));
}
