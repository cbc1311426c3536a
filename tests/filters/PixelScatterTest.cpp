/*
 * Checks the random scatter of colour images and masks, and the column copies from the same
 * header. The main test replays the scatter with a small model that draws from the same shared
 * generator, then compares every pixel. Model and filter each start from the same seed, so one has
 * to finish before the other begins. The remaining tests cover amounts that move nothing,
 * repeatability and columns outside the image.
 */
#include "FilterTestHelpers.h"

#include "filters/tone/SxPixelScatter.h"
#include "imaging/SxRandom.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace filtertest;

TEST (PixelScatter, AmountZeroChangesNothing)
{
    auto image = noiseImage (13, 9);
    auto copy = image->clone();
    scatterPixels (*image, 0.0f, 4);
    EXPECT_EQ (wordsOf (*image), wordsOf (*copy));
    // NaN fails every ordered comparison, so a guard written as amount <= 0 would let it through
    // to the offsets.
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
    // Without this check a scatter that did nothing would pass as well. It relies on noiseImage
    // giving the same pixels on each call.
    EXPECT_NE (wordsOf (*a), wordsOf (*noiseImage (20, 20)));

    auto m1 = noiseMask (20, 20), m2 = noiseMask (20, 20);
    scatterPixels (*m1, 3.0f, 11);
    scatterPixels (*m2, 3.0f, 11);
    EXPECT_EQ (bytesOf (*m1), bytesOf (*m2));
}

TEST (PixelScatter, HugeAmountsOnlyDropCopies)
{
    // Every offset lands far outside (or, where a factor is exactly 0, on the pixel
    // itself), so each copy is dropped and the image keeps its bytes.
    auto sizes = awkwardSizes();
    sizes.push_back ({ 13, 9 });
    for (auto [w, h] : sizes)
    {
        auto image = noiseImage (w, h);
        const auto before = wordsOf (*image);
        scatterPixels (*image, 1e30f, 1);
        EXPECT_EQ (wordsOf (*image), before) << w << "x" << h;

        auto mask = noiseMask (w, h);
        const SxImageAlphaByte maskBefore (*mask);
        scatterPixels (*mask, -1e30f, 1);
        EXPECT_EQ (bytesOf (*mask), bytesOf (maskBefore)) << w << "x" << h;
    }
}

namespace
{
/** Where each pixel's copy goes, drawn in the documented order: three numbers per
    pixel, row by row; the colour form turns over half the circle, the mask form
    over all of it. Copies read the image as earlier steps left it. */
template <typename Read, typename Write>
void scatterByTheRule (int w, int h, float amount, int seed, float turn, Read&& read, Write&& write)
{
    const float pi = 3.14159265358979f;
    seedSharedRandom (seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // Three separate statements fix the order of the draws, which C++ leaves open between
            // the operands of one expression. They also come before the bounds test: a dropped
            // copy still uses up its three numbers, or each later pixel would get other offsets.
            const float r1 = sharedRandomFloat();
            const float r2 = sharedRandomFloat();
            const float r3 = sharedRandomFloat();
            const float angle = r1 * turn - pi;
            // The bracket runs from -amount to amount. With amount 3, r2 = 0.25 gives -1.5; at r1
            // = 0.5 and a turn of pi the sine is -1, so dx = floor (1.5) = 1. The floor matters
            // below zero, where -0.5 becomes -1 and a bare cast would give 0.
            const int dx = (int) std::floor (std::sin (angle) * (2.0f * r2 * amount - amount));
            const int dy = (int) std::floor (std::cos (angle) * (2.0f * r3 * amount - amount));
            if (x + dx >= 0 && y + dy >= 0 && x + dx < w && y + dy < h)
                write (x + dx, y + dy, read (x, y));
        }
}
} // namespace

TEST (PixelScatter, OffsetsFollowTheDrawOrderAndTheTurnOfEachForm)
{
    // Every pixel distinct, so a copy from the wrong place shows.
    constexpr int w = 17, h = 11;
    constexpr float amount = 3.0f, pi = 3.14159265358979f;
    auto image = noiseImage (w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->setPixel (0xff000000u | (juce::uint32) (y * w + x), x, y);
    const auto original = wordsOf (*image);
    auto expected = image->clone();
    scatterByTheRule (w, h, amount, 5, pi, [&] (int x, int y) { return expected->getPixel (x, y); },
                      [&] (int x, int y, juce::uint32 v) { expected->setPixel (v, x, y); });
    scatterPixels (*image, amount, 5);
    EXPECT_EQ (wordsOf (*image), wordsOf (*expected));
    EXPECT_NE (wordsOf (*image), original); // copies did move

    SxImageAlphaByte mask (w, h);
    // 17 x 11 pixels give the values 0 to 186, which fit a byte without wrapping, so the mask's
    // pixels are distinct too.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            mask.getLine (y)[x] = (juce::uint8) (y * w + x);
    SxImageAlphaByte expectedMask (mask);
    scatterByTheRule (w, h, amount, 5, 2.0f * pi, [&] (int x, int y) { return expectedMask.getLine (y)[x]; },
                      [&] (int x, int y, juce::uint8 v) { expectedMask.getLine (y)[x] = v; });
    scatterPixels (mask, amount, 5);
    EXPECT_EQ (bytesOf (mask), bytesOf (expectedMask));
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
    // In row 1 or 2, a plain write at x = -1 would hit the last pixel of the row above, which the
    // compare would show.
    setColumnUnchecked (*image, written, -1);
    EXPECT_EQ (wordsOf (*image), wordsOf (*before));
}
