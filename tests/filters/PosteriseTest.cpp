/*
 * Checks posterise, threshold and the two gradient maps, first with values worked out by hand and
 * then by comparing vector widths. The one-at-a-time loop at baseline width supplies the expected
 * pixels for the wide loops, so it has to run first in each comparison. The filters change their
 * image in place, and therefore each run gets a fresh copy. Width limits are scoped objects that
 * hold for one pass of a loop or one lambda.
 */
#include "FilterTestImages.h"
#include "core/SxPixelHelpers.h"
#include "filters/tone/SxPosterise.h"

#include <gtest/gtest.h>

namespace
{
int posteriseValue (int levels, int value)
{
    SxImageAlphaByte image (1, 1);
    image.pixels[0] = (juce::uint8) value;
    posterise (image, levels);
    return image.pixels[0];
}

TEST (Posterise, LevelTable)
{
    // The byte range is cut into equal bands and the band number is multiplied by 255 / (levels -
    // 1) in whole numbers. With 3 levels a band is 85 wide and the step is 127: 84 is in band 0,
    // 85 in band 1 and gives 127, 170 in band 2 and gives 254. White therefore ends at 254, not
    // 255.
    const struct { int levels, value, expected; } cases[] = {
        { 2, 0, 0 }, { 2, 127, 0 }, { 2, 128, 255 }, { 2, 255, 255 },
        { 3, 84, 0 }, { 3, 85, 127 }, { 3, 170, 254 }, { 3, 255, 254 },
        { 256, 0, 0 }, { 256, 77, 77 }, { 256, 255, 255 },
        // Out-of-range level counts are clamped to 2..256.
        { 1, 200, 255 }, { -4, 100, 0 }, { 1000, 201, 201 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (posteriseValue (c.levels, c.value), c.expected) << c.levels << " levels, value " << c.value;
}

TEST (Posterise, IdentityAt256AndColourKeepsAlpha)
{
    SxImageRgbaBytes image (37, 11);
    filterstest::fillPhotoLike (image, 2);
    const auto before = filterstest::wordsOf (image);
    posterise (image, 256);
    EXPECT_EQ (filterstest::wordsOf (image), before);

    posterise (image, 2);
    for (size_t i = 0; i < before.size(); ++i)
    {
        EXPECT_EQ (sxAlpha (image.pixels[i]), sxAlpha (before[i]));
        EXPECT_EQ (sxRed (image.pixels[i]), sxRed (before[i]) >= 128 ? 255 : 0);
    }

    SxImageAlphaByte mask (5, 1);
    mask.pixels[2] = 130;
    posterizeAlpha (mask, 2);
    EXPECT_EQ (mask.pixels[2], 255);
}

TEST (Threshold, InsideAndOutsideTheBand)
{
    SxImageAlphaByte image (4, 1);
    const juce::uint8 values[] = { 9, 10, 19, 20 };
    std::copy (values, values + 4, image.pixels);
    // The lower limit belongs to the band and the upper does not: 10 and 19 become 200, while 9
    // and 20 become 255 - 200 = 55.
    threshold (image, 10, 20, 200);
    EXPECT_EQ (filterstest::bytesOf (image), (std::vector<juce::uint8> { 55, 200, 200, 55 }));

    std::copy (values, values + 4, image.pixels);
    threshold (image, 10, 10, 30); // an empty band: every value becomes 255 - value
    EXPECT_EQ (filterstest::bytesOf (image), (std::vector<juce::uint8> { 225, 225, 225, 225 }));
}

TEST (GradientMap, TwoColours)
{
    const auto dark = makeSxColour (255, 10, 20, 30), light = makeSxColour (255, 250, 240, 230);
    SxImageRgbaBytes image (3, 1);
    image.setPixel (makeSxColour (40, 0, 0, 0), 0, 0);
    image.setPixel (makeSxColour (50, 255, 255, 255), 1, 0);
    image.setPixel (makeSxColour (60, 128, 129, 129), 2, 0); // sum 386: x = 128 / 255
    gradientMapTwoColours (image, dark, light);
    EXPECT_EQ (image.getPixel (0, 0), makeSxColour (40, 10, 20, 30));
    EXPECT_EQ (image.getPixel (1, 0), makeSxColour (50, 250, 240, 230));
    // The product with 1 / 255 repeats the float steps, because the result is cut to a whole
    // number and a tiny difference could shift it by one. Here red is 10 * 127 / 255 + 250 * 128 /
    // 255 = 130.47, so 130.
    const float x = 128.0f * (1.0f / 255.0f);
    EXPECT_EQ (sxRed (image.getPixel (2, 0)), (int) (10.0f * (1.0f - x) + 250.0f * x));
    EXPECT_EQ (sxAlpha (image.getPixel (2, 0)), 60);
}

std::vector<juce::uint32> fiveColours()
{
    // The alphas differ on purpose: this ramp carries alpha along, and the mapped pixels take it
    // over in place of their own.
    return { makeSxColour (255, 0, 0, 0), makeSxColour (200, 255, 0, 0), makeSxColour (150, 0, 255, 0),
             makeSxColour (100, 0, 0, 255), makeSxColour (50, 255, 255, 255) };
}

TEST (GradientMap, FiveColourRampOf205Entries)
{
    const auto colours = fiveColours();
    // Each of the four gaps takes 255 / 5 = 51 steps, which makes 204 entries, and the last colour
    // closes the ramp at index 204.
    const auto ramp = buildColourRamp (colours, 255 / 5, true);
    ASSERT_EQ (ramp.size(), 205u);
    EXPECT_EQ (ramp[0], colours[0]);
    EXPECT_EQ (ramp[51], colours[1]);
    EXPECT_EQ (ramp[204], colours[4]);

    SxImageRgbaBytes image (3, 1);
    // White scales to 255 * 205 / 255 = 205, one past the end of the ramp, so it has to be held to
    // the last entry.
    image.setPixel (makeSxColour (9, 255, 255, 255), 0, 0);
    image.setPixel (makeSxColour (9, 0, 0, 0), 1, 0);
    image.setPixel (makeSxColour (9, 100, 100, 100), 2, 0);
    gradientMapFiveColours (image, colours);
    EXPECT_EQ (image.getPixel (0, 0), colours[4]); // white: index 204, the last entry
    EXPECT_EQ (image.getPixel (1, 0), colours[0]);
    // The sum keeps the order of the float operations for the same reason as above. Grey 100 gives
    // 100 * 205 / 255 = 80.39, so index 80, which is 29 steps past the second colour.
    const int index = (int) ((100.0f * 0.32f + 100.0f * 0.39f + 100.0f * 0.29f) * (205.0f / 255.0f));
    EXPECT_EQ (image.getPixel (2, 0), ramp[(size_t) index]);

    // Too few colours leave the image unchanged.
    const auto before = filterstest::wordsOf (image);
    gradientMapFiveColours (image, { colours[0], colours[1] });
    EXPECT_EQ (filterstest::wordsOf (image), before);
}

/** Every colour once, as a 4096 x 4096 image with random alpha. */
SxImageRgbaBytes everyColour()
{
    // 4096 x 4096 is exactly 2^24, one pixel for each value of the three colour bytes; alpha sits
    // in the low byte, below them.
    SxImageRgbaBytes image (4096, 4096);
    juce::Random random (5);
    for (juce::uint32 c = 0; c < (1u << 24); ++c)
        image.pixels[c] = (c << 8) | (juce::uint32) random.nextInt (256);
    return image;
}

TEST (GradientMap, EveryColourAtEveryVectorWidthOnAnyCpuCount)
{
    // The one-at-a-time loop (baseline width) is the reference for the wide ones.
    const auto source = everyColour();
    std::vector<juce::uint32> reference;
    // Baseline must stay first: the pass that finds the reference empty fills it, and the later
    // ones compare with it.
    for (const auto width : { SxVectorWidth::baseline, SxVectorWidth::avx2, SxVectorWidth::avx512 })
    {
        imagingtest::ScopedVectorWidth limit (width);
        SxImageRgbaBytes image (source);
        gradientMapFiveColours (image, fiveColours());
        if (reference.empty())
            reference = filterstest::wordsOf (image);
        else
            EXPECT_EQ (filterstest::wordsOf (image), reference) << "width " << (int) width;
    }

    // Odd widths and thin images: the wide part and the one-at-a-time rest meet.
    juce::Random random (17);
    for (int round = 0; round < 12; ++round)
    {
        // The first rounds use widths 1, 17 and 33, each one past a multiple of 16, the number of
        // pixels in a 512-bit vector, so a single pixel is left over. Round 3 is one row high.
        const int w = round < 3 ? 1 + round * 16 : 1 + random.nextInt (70), h = round == 3 ? 1 : 1 + random.nextInt (9);
        SxImageRgbaBytes image (w, h);
        filterstest::fillPhotoLike (image, round);
        const auto run = [&]
        {
            SxImageRgbaBytes work (image);
            gradientMapFiveColours (work, fiveColours());
            return filterstest::wordsOf (work);
        };
        // The lambda is called on the spot, so the baseline limit ends with it and the runs below
        // use the wide loops again.
        const auto plain = [&]
        {
            imagingtest::ScopedVectorWidth limit (SxVectorWidth::baseline);
            return run();
        }();
        EXPECT_TRUE (filterstest::sameOnAnyCpuCount (run)) << w << " x " << h;
        EXPECT_EQ (run(), plain) << w << " x " << h;
    }
}

TEST (GradientMap, MoreColoursThanRampStepsLeaveTheImageUnchanged)
{
    // 256 colours leave 255 / 256 = 0 steps between neighbours: an empty ramp.
    SxImageRgbaBytes image (21, 3);
    filterstest::fillPhotoLike (image, 8);
    const auto before = filterstest::wordsOf (image);
    // Any lookup in the empty ramp would read outside it, so the map has to stop before the first
    // pixel.
    gradientMapFiveColours (image, std::vector<juce::uint32> (256, makeSxColour (255, 1, 2, 3)));
    EXPECT_EQ (filterstest::wordsOf (image), before);
}

TEST (Posterise, WideTablesEqualTheOneAtATimeLoop)
{
    juce::Random random (23);
    // 64 x 4 holds just the 256 values with no rest at a width of 64, and 67 leaves three pixels
    // over. The 1 x 9 image is too small for the full range and tries rows shorter than a vector.
    for (int levels : { 2, 3, 4, 7, 64, 200, 256 })
        for (auto [w, h] : { std::pair { 64, 4 }, std::pair { 67, 5 }, std::pair { 1, 9 }, std::pair { 300, 1 } })
        {
            SxImageRgbaBytes colour (w, h);
            filterstest::fillPhotoLike (colour, levels);
            // Every byte value in every channel somewhere in the image.
            for (int i = 0; i < std::min (256, w * h); ++i)
                colour.pixels[i] = makeSxColour ((juce::uint8) random.nextInt (256), (juce::uint8) i, (juce::uint8) (255 - i), (juce::uint8) (i * 7));
            SxImageAlphaByte mask (w, h);
            filterstest::fillPhotoLike (mask, levels + 1);
            for (int i = 0; i < std::min (256, w * h); ++i)
                mask.pixels[i] = (juce::uint8) i;

            std::vector<juce::uint32> plainColour;
            std::vector<juce::uint8> plainMask, plainThreshold;
            for (const auto width : { SxVectorWidth::baseline, SxVectorWidth::avx2, SxVectorWidth::avx512 })
            {
                imagingtest::ScopedVectorWidth limit (width);
                SxImageRgbaBytes c (colour);
                SxImageAlphaByte m (mask), t (mask);
                posterise (c, levels);
                posterise (m, levels);
                // The band moves with the level count: 3 levels give 1 to 2, and 256 give 85 to
                // 255 with an upper limit of 256, which no longer fits a byte.
                threshold (t, levels / 3, levels, 99);
                if (width == SxVectorWidth::baseline)
                {
                    plainColour = filterstest::wordsOf (c);
                    plainMask = filterstest::bytesOf (m);
                    plainThreshold = filterstest::bytesOf (t);
                    continue;
                }
                EXPECT_EQ (filterstest::wordsOf (c), plainColour) << levels << " levels, " << w << " x " << h;
                EXPECT_EQ (filterstest::bytesOf (m), plainMask) << levels << " levels, " << w << " x " << h;
                EXPECT_EQ (filterstest::bytesOf (t), plainThreshold) << levels << " levels, " << w << " x " << h;
            }
        }
}

TEST (GradientMap, TinyImages)
{
    // No result is compared; the sizes try the row and vector loops where there is little or
    // nothing to do.
    for (auto [w, h] : filterstest::tinySizes())
    {
        SxImageRgbaBytes image (w, h);
        SxImageAlphaByte mask (w, h);
        posterise (image, 3);
        posterise (mask, 3);
        threshold (mask, 0, 100, 255);
        gradientMapTwoColours (image, 0, ~0u);
        gradientMapFiveColours (image, fiveColours());
    }
}
} // namespace
