/*
 * Checks palette and hue mappings on small images whose pixels come from fixed seeds or short
 * tables. Where a plainer way to the same result exists, it is the yardstick: a linear scan per
 * pixel for the image mapping, one thread for two. The rest pins down ties, empty input and alpha,
 * which the calls treat differently. Mappings write into the image they get, so tests that need
 * the old pixels copy them first.
 */
#include "FilterTestHelpers.h"
#include "FilterTestImages.h"
#include "core/SxPixelHelpers.h"
#include "filters/palette/SxPaletteMapping.h"
#include "imaging/SxRandom.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using filterstest::fillPhotoLike;
using filterstest::sameOnAnyCpuCount;
using filterstest::tinySizes;
using imagingtest::wordsOf;

SxPalette randomPalette (int n, int seed)
{
    juce::Random random (seed);
    SxPalette palette;
    for (int i = 0; i < n; ++i)
        palette.push_back ((juce::uint32) random.nextInt());
    return palette;
}

// The distance leaves alpha out: entries with alpha 10 and 200 are both 0 away from the grey, and
// reds of 90 and 110 are both 10 away, so index 0 wins. An empty palette also gives 0, so a caller
// must test for empty before it reads that entry.
TEST (PaletteMapping, NearestIndexTiesGoToTheFirstEntry)
{
    const auto grey = makeSxColour (255, 100, 100, 100);
    struct Case { SxPalette palette; juce::uint32 pixel; int expected; };
    const Case cases[] = {
        { { makeSxColour (10, 100, 100, 100), makeSxColour (200, 100, 100, 100) }, grey, 0 },   // same colour, other alpha
        { { makeSxColour (255, 90, 100, 100), makeSxColour (255, 110, 100, 100) }, grey, 0 },   // equal distances
        { { makeSxColour (255, 0, 0, 0), grey }, grey, 1 },                                    // exact match
        { {}, grey, 0 },                                                                        // empty palette
    };
    for (const auto& c : cases)
        EXPECT_EQ (findNearestPaletteIndex (c.palette, c.pixel), c.expected);

    SxImageRgbaBytes image (3, 2);
    std::fill_n (image.pixels, 6, grey);
    SxPalette sameRgb { makeSxColour (10, 100, 100, 100), makeSxColour (200, 100, 100, 100) };
    replaceColorsWithPalette (image, sameRgb, false);
    EXPECT_EQ (image.getPixel (2, 1), makeSxColour (10, 100, 100, 100)) << "the first entry's alpha";
}

TEST (PaletteMapping, FastSearchEqualsTheLinearScan)
{
    SxImageRgbaBytes image (97, 61);
    fillPhotoLike (image, 12);
    for (int n : { 1, 2, 7, 64, 256 })
    {
        auto palette = randomPalette (n, n);
        // The twin comes last and ties with the front entry, so a search that lets a later equal
        // win picks the wrong alpha and fails below.
        palette.push_back (palette.front() ^ 0xffu); // a twin that differs only in alpha
        auto mapped = image.clone();
        replaceColorsWithPalette (*mapped, palette, false);
        for (int i = 0; i < image.width * image.height; ++i)
            ASSERT_EQ (mapped->pixels[i], palette[(size_t) findNearestPaletteIndex (palette, image.pixels[i])]) << n << " " << i;
    }
}

TEST (PaletteMapping, EveryPixelBecomesAnEntryAndTwoThreadsEqualOne)
{
    for (int height : { 1, 2, 3, 40 })
    {
        SxImageRgbaBytes image (31, height);
        fillPhotoLike (image, height);
        auto palette = randomPalette (20, 3);
        auto sortedA = palette, sortedB = palette;
        auto one = image.clone(), two = image.clone();
        replaceColorsWithPalette (*one, sortedA, true);
        replaceColorsWithPaletteThreaded (*two, sortedB, true);
        EXPECT_EQ (sortedA, sortedB);
        EXPECT_EQ (wordsOf (*one), wordsOf (*two)) << "height " << height;
        for (auto w : wordsOf (*two))
            ASSERT_NE (std::find (palette.begin(), palette.end(), w), palette.end());
    }
}

TEST (PaletteMapping, SortIsTheExchangeSortByLuminance)
{
    // The alphas 1 to 4 serve as tags. Swapping whenever a later entry is strictly darker gives 2
    // 1 3 4, 2 3 1 4, 2 4 1 3 and at last 2 4 3 1, the order expected below.
    SxPalette palette { makeSxColour (1, 200, 200, 200), makeSxColour (2, 0, 0, 0), makeSxColour (3, 100, 100, 100), makeSxColour (4, 0, 0, 0) };
    sortPaletteByLuminance (palette);
    // The exchange sort moves the later black in front of the earlier one.
    EXPECT_EQ (palette, (SxPalette { makeSxColour (2, 0, 0, 0), makeSxColour (4, 0, 0, 0), makeSxColour (3, 100, 100, 100), makeSxColour (1, 200, 200, 200) }));
}

TEST (PaletteMapping, EmptyPaletteChangesNothing)
{
    SxImageRgbaBytes image (9, 5);
    fillPhotoLike (image, 1);
    const auto before = wordsOf (image);
    SxPalette empty;
    // The calls share one image, so a single compare at the end covers them together. None may
    // look up a nearest entry, because the index for an empty palette is 0 and there is no entry
    // 0.
    replaceColorsWithPalette (image, empty, true);
    replaceColorsWithPaletteThreaded (image, empty, true);
    mapToColourRampDithered (image, empty);
    mapHuesToPalette (empty, image);
    mapHuesToList ({}, image);
    EXPECT_EQ (wordsOf (image), before);
}

TEST (PaletteMapping, IndexOfColourTellsAlphaApart)
{
    const SxPalette palette { makeSxColour (10, 1, 2, 3), makeSxColour (20, 1, 2, 3) };
    const juce::uint8 second[4] = { 20, 1, 2, 3 }, missing[4] = { 30, 1, 2, 3 };
    EXPECT_EQ (indexOfColour (palette, second), 1);
    EXPECT_EQ (indexOfColour (palette, missing), -1);
    EXPECT_EQ (indexOfColour ({}, missing), -1);
}

TEST (PaletteMapping, NearestOnColourRamp)
{
    const SxPalette blackToWhite { makeSxColour (255, 0, 0, 0), makeSxColour (255, 255, 255, 255) };
    struct Case { SxPalette ramp; juce::uint32 in, out; int result; };
    // The colour is projected on the line between the entries: (200, 100, 0) gives (200 + 100 + 0)
    // / 3 = 100 in each channel. Two equal colours make a line of length zero, so the point itself
    // comes back. One entry makes no line: the result is 0 and the colour stays as it was.
    const Case cases[] = {
        { blackToWhite, makeSxColour (9, 200, 100, 0), makeSxColour (255, 100, 100, 100), 1 },
        { blackToWhite, makeSxColour (9, 50, 50, 50), makeSxColour (255, 50, 50, 50), 1 },     // on the ramp: only alpha changes
        { { makeSxColour (255, 10, 20, 30), makeSxColour (0, 10, 20, 30) }, makeSxColour (7, 0, 0, 0), makeSxColour (255, 10, 20, 30), 1 }, // a point
        { { makeSxColour (255, 10, 20, 30) }, makeSxColour (7, 1, 2, 3), makeSxColour (7, 1, 2, 3), 0 },
    };
    for (const auto& c : cases)
    {
        auto colour = c.in;
        EXPECT_EQ (nearestOnColourRamp (c.ramp, colour), c.result);
        EXPECT_EQ (colour, c.out);
    }
}

TEST (PaletteMapping, RampDitherFollowsTheInjectedSource)
{
    SxImageRgbaBytes image (4, 3);
    std::fill_n (image.pixels, 12, makeSxColour (77, 200, 100, 0));
    // A constant 0.5 makes the dither repeatable and yields the plain projection, 100 in each
    // channel. Alpha keeps the pixel's 77, whereas nearestOnColourRamp gives 255.
    setDitherRandomSource ([] { return 0.5f; });
    mapToColourRampDithered (image, { makeSxColour (255, 0, 0, 0), makeSxColour (255, 255, 255, 255) });
    // The source outlives the call that sets it; left in place, it would reach later tests in the
    // same process.
    setDitherRandomSource (nullptr);
    for (auto w : wordsOf (image))
        EXPECT_EQ (w, makeSxColour (77, 100, 100, 100));
}

TEST (PaletteMapping, NearestHue)
{
    struct Case { std::vector<int> hues; int hue, expected; };
    // Distance goes round the circle: 350 and 20 are both 15 away from 5, so the first listed
    // wins, and 359 is 1 away from 0. With no hues the input comes back.
    const Case cases[] = {
        { { 350, 20 }, 5, 350 },
        { { 20, 350 }, 5, 20 },
        { { 0, 120, 240 }, 359, 0 },
        { { 90 }, 300, 90 },
        { {}, 42, 42 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (nearestHue (c.hues, c.hue), c.expected) << c.hue;
}

TEST (PaletteMapping, HueMappingKeepsAlphaAndPureHuesStay)
{
    SxImageRgbaBytes image (2, 1);
    image.setPixel (makeSxColour (40, 255, 0, 0), 0, 0);
    image.setPixel (makeSxColour (41, 0, 0, 255), 1, 0);
    mapHuesToPalette ({ makeSxColour (255, 255, 0, 0), makeSxColour (255, 0, 255, 0) }, image);
    EXPECT_EQ (image.getPixel (0, 0), makeSxColour (40, 255, 0, 0));
    EXPECT_EQ (image.getPixel (1, 0), makeSxColour (41, 255, 0, 0)) << "blue (240) is as far from 120 as from 0: red comes first";
}

TEST (PaletteMapping, DistinctColoursInFirstAppearanceOrder)
{
    SxImageRgbaBytes image (3, 2);
    // Whole words are compared: 5, 7 and 9 differ in the alpha byte alone, while 5 | 0x100 shares
    // its alpha with 5 but not its colour.
    const juce::uint32 words[] = { 5, 7, 5, 9, 7, 5 | 0x100 };
    std::copy (std::begin (words), std::end (words), image.pixels);
    EXPECT_EQ (collectDistinctColours (image), (SxPalette { 5, 7, 9, 5 | 0x100 }));

    SxImageRgbaBytes uniform (8, 8);
    std::fill_n (uniform.pixels, 64, 0x12345678u);
    EXPECT_EQ (collectDistinctColours (uniform), (SxPalette { 0x12345678u }));
}

TEST (PaletteMapping, SameOnAnyCpuCount)
{
    EXPECT_TRUE (sameOnAnyCpuCount ([]
    {
        SxImageRgbaBytes image (50, 300);
        fillPhotoLike (image, 9);
        auto palette = randomPalette (40, 2);
        replaceColorsWithPalette (image, palette, false);
        mapHuesToList ({ 10, 100, 200 }, image);
        return wordsOf (image);
    }));
}

TEST (PaletteMapping, TinyImages)
{
    for (auto [w, h] : tinySizes())
    {
        SxImageRgbaBytes image (w, h);
        auto palette = randomPalette (5, 1);
        replaceColorsWithPalette (image, palette, true);
        // The 1 relies on a new image being uniform, since equal pixels map to one entry; a size
        // without pixels gives 0.
        EXPECT_EQ (collectDistinctColours (image).size(), w * h > 0 ? 1u : 0u);
        replaceColorsWithPaletteThreaded (image, palette, true);
        mapToColourRampDithered (image, palette);
        mapHuesToPalette (palette, image);
    }
}
} // namespace
