/*
 * Checks the functions that make noise, add grain and scatter pixels on byte images. Most tests
 * pin down a neutral setting that must change nothing, then a small case with known numbers, then
 * that the same seed repeats the same bytes. Pictures are filled before the call wherever an
 * untouched buffer could pass for a correct result.
 */
#include "FilterTestHelpers.h"
#include "FilterTestImages.h"
#include "core/SxPixelHelpers.h"
#include "imaging/NoiseGenerator.h"
#include "filters/noise/SxNoiseFills.h"
#include "imaging/NoiseGenerator.h"
#include "imaging/SxRandom.h"

#include <gtest/gtest.h>

namespace
{
using filterstest::fillPhotoLike;
using filterstest::sameOnAnyCpuCount;
using filterstest::tinySizes;
using imagingtest::bytesOf;
using imagingtest::wordsOf;

// Packs the bytes in the order alpha, red, green, blue, so one comparison covers the four
// channels.
juce::uint32 wordOf (const juce::uint8* p) { return makeSxColour (p[0], p[1], p[2], p[3]); }

TEST (NoiseFills, NoiseByte127AndAmountZeroLeaveThePixel)
{
    struct Case { juce::uint8 noise; float amount; };
    // Noise is centred on 127, so that byte adds nothing at full amount. An amount that is not a
    // number has to act like 0.
    for (auto c : { Case { 127, 1.0f }, Case { 255, 0.0f }, Case { 0, 0.0f }, Case { 200, std::nanf ("") } })
    {
        juce::uint8 p[4] = { 200, 10, 128, 250 }, q[4] = { 200, 10, 128, 250 };
        addNoiseToPixel (p, c.noise, c.amount);
        addNoiseToPixelRgb (q, c.noise, c.noise, c.noise, c.amount);
        EXPECT_EQ (wordOf (p), makeSxColour (200, 10, 128, 250)) << (int) c.noise;
        EXPECT_EQ (wordOf (q), makeSxColour (200, 10, 128, 250)) << (int) c.noise;
    }
    juce::uint8 p[4] = { 200, 10, 128, 250 };
    addNoiseToPixel (p, 137, 1.0f);
    // 137 is 10 above the centre: red goes from 10 to 20, green from 128 to 138, and blue stops at
    // 255 instead of wrapping at 260. Alpha keeps its 200.
    EXPECT_EQ (wordOf (p), makeSxColour (200, 20, 138, 255));
}

TEST (NoiseFills, RowNoiseWithNoOctavesIsZeroAndIsRepeatable)
{
    SxImageAlphaByte image (50, 20);
    // With the picture filled first, the zeros expected below must have been written by the call.
    fillPhotoLike (image, 1);
    fillRowNoiseAlpha (image, 30.0f, 1.0f, 0, 0.5f, 7);
    EXPECT_EQ (bytesOf (image), std::vector<juce::uint8> (50 * 20, 0));

    SxImageAlphaByte a (50, 20), b (50, 20);
    fillRowNoiseAlpha (a, 30.0f, 1.0f, 4, 0.5f, 7);
    fillRowNoiseAlpha (b, 30.0f, 1.0f, 4, 0.5f, 7);
    EXPECT_EQ (bytesOf (a), bytesOf (b));
    // Without this check two empty results would also count as repeatable.
    EXPECT_NE (bytesOf (a), std::vector<juce::uint8> (50 * 20, 0));
    for (float badSize : { 0.0f, -4.0f, std::nanf ("") })
    {
        // At the first bad size the image still holds the noise from above, so zeros show that it
        // was cleared and that no division by the size went wrong.
        fillRowNoiseAlpha (a, badSize, 1.0f, 4, 0.5f, 7);
        EXPECT_EQ (bytesOf (a), std::vector<juce::uint8> (50 * 20, 0));
    }
}

TEST (NoiseFills, FillNoiseIsTheGeneratorTimes255)
{
    SxImageAlphaByte image (33, 12);
    // The octave count 3.9 is cut to 3, which is what the generator below is set to; rounding it
    // would give 4 and other values.
    fillNoiseAlpha (image, 5, 2.0f, 8.0f, 3.9f, 1.5f);
    NoiseGenerator noise (5.0f);
    noise.setLacunarity (3.0f);
    noise.setFrequency (8.0f);
    noise.setOctaves (3);
    // The values are truncated after scaling to 255, not rounded, and the generator is sampled at
    // whole pixel coordinates.
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            ASSERT_EQ (image.getLine (y)[x], (int) (noise.getValue ((float) x, (float) y) * 255.0f));

    fillNoiseAlpha (image, 5, 2.0f, 8.0f, 0.0f, 1.5f);
    EXPECT_EQ (bytesOf (image), std::vector<juce::uint8> (33 * 12, 0)) << "0 octaves give zeros";
    fillNoiseAlpha (image, 5, 2.0f, 8.0f, 1.0e9f, 1.5f); // kept to 8 octaves
}

TEST (NoiseFills, GrainAlphaAmountEnds)
{
    SxImageAlphaByte image (20, 10), grain (20, 10), original (20, 10);
    fillPhotoLike (image, 3);
    fillPhotoLike (grain, 4);
    original.copyFrom (image);
    // Amount 0 must leave the picture as it was, and the next call depends on that, since it adds
    // grain to the same image and is compared with the original.
    addGrainAlpha (image, &grain, 1.0f, 1.0f, 1, 0.0f);
    EXPECT_EQ (bytesOf (image), bytesOf (original)) << "amount 0 keeps every value";
    addGrainAlpha (image, &grain, 1.0f, 1.0f, 1, 1.0f);
    // Grain 137 over a value of 250 makes 260 and is held at 255; grain below 127 darkens and
    // stops at 0.
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ (image.pixels[i], std::clamp (grain.pixels[i] - 127 + original.pixels[i], 0, 255));
}

TEST (NoiseFills, GrainRgbaInsideTheRegionOnly)
{
    SxImageRgbaBytes image (12, 8);
    fillPhotoLike (image, 3);
    const auto before = wordsOf (image);
    SxImageAlphaByte grain (12, 8);
    // 147 is 20 above the neutral 127, and the amount of 0.5 halves that to the 10 expected on the
    // colour channels.
    std::fill_n (grain.pixels, 96, (juce::uint8) 147);
    // The region is left, top, right, bottom with the last two included: columns 2 to 5 and rows 3
    // to 4 change. Read as a width and height it would reach column 6 and row 6.
    const SxRectF region (2, 3, 5, 4);
    addGrainRgba (image, &grain, 1.0f, 1.0f, 1, 0.5f, &region);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x)
        {
            const auto b = before[(size_t) (x + y * 12)];
            const bool inside = x >= 2 && x <= 5 && y >= 3 && y <= 4;
            const auto expected = inside ? makeSxColour (sxAlpha (b), (juce::uint8) std::min (sxRed (b) + 10, 255),
                                                         (juce::uint8) std::min (sxGreen (b) + 10, 255),
                                                         (juce::uint8) std::min (sxBlue (b) + 10, 255))
                                         : b;
            ASSERT_EQ (image.getPixel (x, y), expected) << x << "," << y;
        }
    // Generated grain repeats for a seed.
    auto a = makeSxRef<SxImageRgbaBytes> (30, 20), c = makeSxRef<SxImageRgbaBytes> (30, 20);
    // A null grain image makes the function generate its own, so both pictures must receive the
    // same grain from seed 4.
    addGrainRgba (*a, nullptr, 10.0f, 1.0f, 4, 1.0f);
    addGrainRgba (*c, nullptr, 10.0f, 1.0f, 4, 1.0f);
    EXPECT_EQ (wordsOf (*a), wordsOf (*c));
}

TEST (NoiseFills, ScatterDistanceZeroCopiesAndSeedRepeats)
{
    SxImageRgbaBytes source (23, 17), destination (23, 17);
    fillPhotoLike (source, 2);
    scatterPixelsRgba (source, destination, 0.0f, 5);
    EXPECT_EQ (wordsOf (destination), wordsOf (source));

    SxImageAlphaByte mask (23, 17), maskOut (23, 17);
    fillPhotoLike (mask, 2);
    scatterPixelsAlpha (mask, maskOut, 0.0f, 5);
    EXPECT_EQ (bytesOf (maskOut), bytesOf (mask));

    SxImageRgbaBytes again (23, 17);
    scatterPixelsRgba (source, destination, 6.0f, 5);
    scatterPixelsRgba (source, again, 6.0f, 5);
    EXPECT_EQ (wordsOf (destination), wordsOf (again));
    // Shows that a distance of 6 really moves pixels, so the equality above is not just two plain
    // copies.
    EXPECT_NE (wordsOf (destination), wordsOf (source));

    auto inPlace = source.clone();
    scatterPixelsRgba (*inPlace, *inPlace, 6.0f, 5); // reads its own moved pixels; must stay in bounds
}

TEST (NoiseFills, JitteredGridCountAndRepeat)
{
    const auto a = jitteredPointGrid (100, 50, 10, 3), b = jitteredPointGrid (100, 50, 10, 3);
    // 100 / 10 plus 2 gives 12 columns and 50 / 10 plus 2 gives 7 rows, 84 points in all. The
    // extra ones lie on and beyond the far sides.
    ASSERT_EQ (a.size(), 84u);
    EXPECT_EQ (a, b);
    for (size_t k = 0; k < a.size(); ++k)
    {
        // Points are stored row by row, so index 25 is row 2, column 1, with its grid position at
        // (10, 20). The jitter is at most half the spacing, 5, in either direction.
        const int row = (int) k / 12, column = (int) k % 12;
        EXPECT_LE (std::abs (a[k].x - (float) (column * 10)), 5.0f);
        EXPECT_LE (std::abs (a[k].y - (float) (row * 10)), 5.0f);
    }
    EXPECT_EQ (jitteredPointGrid (10, 10, 0, 1).size(), jitteredPointGrid (10, 10, 1, 1).size()) << "spacing kept to 1";
}

TEST (NoiseFills, SameOnAnyCpuCount)
{
    // The callback builds its images afresh on every call, so the runs share no state and a
    // difference can only come from how the rows are divided among threads.
    EXPECT_TRUE (sameOnAnyCpuCount ([]
    {
        SxImageAlphaByte a (70, 140), b (70, 140);
        fillNoiseAlpha (a, 3, 1.0f, 10.0f, 4.0f, 1.0f);
        fillRowNoiseAlpha (b, 20.0f, 1.0f, 5, 0.6f, 9);
        auto bytes = bytesOf (a);
        auto more = bytesOf (b);
        bytes.insert (bytes.end(), more.begin(), more.end());
        return bytes;
    }));
}

TEST (NoiseFills, TinyImages)
{
    // These calls have no expectations beyond returning normally on very small sizes. The null
    // grain takes the generating path, and the mask carries the noise of one call into the next.
    for (auto [w, h] : tinySizes())
    {
        SxImageAlphaByte mask (w, h), other (w, h);
        SxImageRgbaBytes image (w, h), out (w, h);
        fillNoiseAlpha (mask, 1, 1.0f, 10.0f, 4.0f, 1.0f);
        fillRowNoiseAlpha (mask, 10.0f, 1.0f, 3, 0.5f, 1);
        addGrainRgba (image, nullptr, 5.0f, 1.0f, 1, 1.0f);
        addGrainAlpha (mask, nullptr, 5.0f, 1.0f, 1, 0.5f);
        scatterPixelsRgba (image, out, 3.0f, 1);
        scatterPixelsAlpha (mask, other, 3.0f, 1);
    }
}
} // namespace
