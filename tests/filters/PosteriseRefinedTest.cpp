/*
 * Checks posterising with levels that are placed by gamma-like brightness and refined from a
 * histogram. The first tests take the steps apart, from level set to lookup tables and from
 * histogram to moved levels; the others run the whole filter and look at the pixels, with and
 * without dither.
 */
#include "FilterTestHelpers.h"
#include "FilterTestImages.h"
#include "core/SxPixelHelpers.h"
#include "ToneTestImages.h"
#include "filters/tone/SxPosteriseRefined.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
using tonetest::filled;

SxLevelSet blackAndWhite()
{
    // A level v is stored as levels[v] = v and a free slot holds 0, so black needs no entry of its
    // own.
    SxLevelSet levels {};
    levels[255] = 255;
    return levels;
}

TEST (PosteriseRefined, TablesBetweenBlackAndWhite)
{
    const auto levels = blackAndWhite();
    SxLevelTable nearest, lower, upper;
    buildLevelTable (levels, nearest, false);
    buildLevelTable (levels, lower, true);
    buildLevelTableFavourUpper (levels, upper);

    // g (128) = 0.22, g (170) = 0.41, g (200) = 0.59, g (220) = 0.72.
    const struct { int v, nearest, lower, upper; } cases[] = {
        { 0, 0, 0, 0 }, { 128, 0, 0, 0 }, { 170, 0, 0, 255 }, { 200, 255, 0, 255 }, { 220, 255, 255, 255 }, { 255, 255, 255, 255 },
    };
    // The tables differ in where they leave black: the upper one between 0.22 and 0.41, the
    // nearest between 0.41 and 0.59, the lower between 0.59 and 0.72.
    for (const auto& c : cases)
    {
        EXPECT_EQ (nearest[(size_t) c.v], c.nearest) << c.v;
        EXPECT_EQ (lower[(size_t) c.v], c.lower) << c.v;
        EXPECT_EQ (upper[(size_t) c.v], c.upper) << c.v;
    }
}

TEST (PosteriseRefined, TwoLevelsAndDitherCheckerboard)
{
    auto grey = [] (int v) { return makeSxColour (255, (juce::uint8) v, (juce::uint8) v, (juce::uint8) v); };
    auto image = filled (4, 3, grey (128));
    posteriseRefined (image, 2, false);
    EXPECT_EQ (image.pixels[5], grey (0));
    auto light = filled (4, 3, grey (200));
    posteriseRefined (light, 2, false);
    EXPECT_EQ (light.pixels[7], grey (255));

    // Grey 170 is 0 in the lower table and 255 in the upper one, so the dither has two values to
    // alternate; 128 would give 0 from both.
    auto dithered = filled (5, 4, grey (170));
    posteriseRefined (dithered, 2, true);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ (dithered.getPixel (x, y), grey ((x + y) % 2 == 0 ? 255 : 0)) << x << "," << y;
}

TEST (PosteriseRefined, OutputOnlyHoldsLevelsAndTransparentStaysZero)
{
    for (int count : { 2, 3, 5, 8, 40, 256, 1, 999 })
        for (bool dither : { false, true })
        {
            SxImageRgbaBytes image (37, 23);
            filterstest::fillPhotoLike (image, count);
            for (int x = 0; x < 37; ++x)
                image.getLine (5)[x * 4] = 0; // a transparent row
            posteriseRefined (image, count, dither);

            std::set<int> values;
            // Alpha bytes enter the set as well, so alpha too has to land on a level. Counts 1 and
            // 999 are held to 2 and 256.
            for (int y = 0; y < image.height; ++y)
                for (int x = 0; x < image.width * 4; ++x)
                    values.insert (image.getLine (y)[x]);
            EXPECT_LE ((int) values.size(), std::clamp (count, 2, 256)) << count;
            for (int x = 0; x < 37; ++x)
                EXPECT_EQ (image.getPixel (x, 5), 0u);
        }
}

TEST (PosteriseRefined, RefinementMovesLevelsToCentroids)
{
    std::array<double, 256> histogram {};
    histogram[60] = 1;
    histogram[70] = 3;
    histogram[200] = 2;
    SxLevelSet levels {};
    levels[64] = 64;
    levels[255] = 255;
    refineLevels (histogram, levels);
    // 60 and 70 go to 64, 200 to 255: the level moves to floor ((60 + 210) / 4) = 67.
    EXPECT_EQ (levels[67], 67);
    EXPECT_EQ (levels[64], 0);
    // The one value assigned to 255 is 200, yet the top level does not move to that centroid.
    EXPECT_EQ (levels[255], 255);
}

TEST (PosteriseRefined, AwkwardSizes)
{
    for (auto [w, h] : filtertest::awkwardSizes())
        for (int count : { 2, 4 })
        {
            auto image = filled (w, h, makeSxColour (255, 10, 200, 90));
            posteriseRefined (image, count, true);
        }
    // With no visible pixel there is nothing to place levels by, and the zeros must still come
    // through.
    auto clear = filled (6, 6, 0);
    posteriseRefined (clear, 6, false);
    EXPECT_EQ (filterstest::wordsOf (clear), std::vector<juce::uint32> (36, 0u));
}
} // namespace
