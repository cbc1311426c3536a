/*
 * Checks an image with one byte per pixel: building it from colour images, sampling at fractional
 * positions, and copying regions with or without scaling. Several cases fill a source with ramp(),
 * run one operation and compare target pixels with the source pixels they must come from.
 * Rectangles give left, top, right and bottom, and the right and bottom edges belong to the copied
 * region.
 */
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxPixelHelpers.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// The value is 7x + 31y modulo 256. In the sizes used here no two pixels share one, so a wrong row
// or column shows up; (2, 1) holds 45.
SxRef<SxImageAlphaByte> ramp (int w, int h)
{
    auto image = makeSxRef<SxImageAlphaByte> (w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->getLine (y)[x] = (juce::uint8) ((x * 7 + y * 31) & 0xff);
    return image;
}

// sample() answers twice, through the reference and as its return value, and this helper checks
// that both agree.
juce::uint8 sampled (const SxImageAlphaByte& image, float x, float y, int mode)
{
    juce::uint8 out = 0;
    const auto result = image.sample (out, x, y, mode);
    EXPECT_EQ (out, result);
    return result;
}
} // namespace

TEST (SxImageAlphaByte, BuildsFromColourImagesByTheMeanOfTheColours)
{
    SxImageRgbaBytes colour (2, 1);
    colour.setPixel (makeSxColour (0, 10, 20, 31), 0, 0);
    colour.setPixel (makeSxColour (255, 255, 255, 255), 1, 0);
    const SxImageAlphaByte grey (colour);
    EXPECT_EQ (grey.getLine (0)[0], 20); // 61 / 3, alpha ignored
    EXPECT_EQ (grey.getLine (0)[1], 255);

    juce::Image framework (juce::Image::ARGB, 2, 1, true);
    framework.setPixelAt (0, 0, juce::Colour::fromRGBA (30, 60, 90, 255));
    const SxImageAlphaByte fromFramework (framework);
    EXPECT_EQ (fromFramework.getLine (0)[0], 60);
    EXPECT_EQ (fromFramework.getLine (0)[1], 0);
}

TEST (SxImageAlphaByte, SampleModesAtExactAndHalfPositions)
{
    SxImageAlphaByte row (2, 1);
    row.getLine (0)[1] = 255;
    EXPECT_EQ (sampled (row, 0.5f, 0, 1), 127); // both roundings add 127 before the shift
    EXPECT_EQ (sampled (row, 1.0f, 0, 1), 255);

    const auto image = ramp (5, 4);
    for (int mode : { 0, 1, 2, 3, 9 })
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ (sampled (*image, (float) x, (float) y, mode), image->getLine (y)[x]) << "mode " << mode;
}

TEST (SxImageAlphaByte, SamplesNeverReadOutsideTheImage)
{
    const auto image = ramp (3, 3);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Position 2.9 lies past the last pixel, where interpolation would want column 3. 1e20 does
    // not fit an int, and NaN fails every ordered comparison.
    const float positions[][2] = { { 2.0f, 2.0f }, { 2.9f, 2.9f }, { 3.5f, 0.0f }, { -4.0f, -1.0f }, { 1e20f, -1e20f }, { nan, nan } };
    for (int mode : { 0, 1, 2, 3 })
        for (const auto& p : positions)
            sampled (*image, p[0], p[1], mode); // ASan checks every read

    // Outside positions take the nearest edge pixel: (7, -3) becomes (2, 0), which holds 14.
    EXPECT_EQ (sampled (*image, 7.0f, -3.0f, 3), image->getLine (0)[2]);
    EXPECT_EQ (sampled (*image, 2.5f, 2.5f, 1), image->getLine (2)[2]);
    EXPECT_EQ (sampled (SxImageAlphaByte(), 0, 0, 1), 0);
}

TEST (SxImageAlphaByte, CopyFromAndCopyRegionClipToBothImages)
{
    const auto big = ramp (6, 5);
    SxImageAlphaByte small (3, 2);
    small.copyFrom (*big); // a larger source fills only the shared area
    EXPECT_EQ (small.getLine (1)[2], big->getLine (1)[2]);

    SxImageAlphaByte target (4, 4);
    // Source (2, 1) goes to (1, 2), so source (4, 2) lands on (3, 3). Source column 5 and rows 3
    // and 4 would land beyond the 4 x 4 target and are dropped.
    target.copyRegion (*big, { 2, 1, 5, 4 }, { 1.0f, 2.0f });
    EXPECT_EQ (target.getLine (2)[1], big->getLine (1)[2]);
    EXPECT_EQ (target.getLine (3)[3], big->getLine (2)[4]);
    EXPECT_EQ (target.getLine (1)[1], 0);
    EXPECT_EQ (target.getLine (2)[0], 0);

    SxImageAlphaByte shifted (4, 4);
    shifted.copyRegion (*big, { 0, 0, 3, 3 }, { -2.0f, -1.0f }); // lands partly before the origin
    EXPECT_EQ (shifted.getLine (0)[0], big->getLine (1)[2]);

    SxImageAlphaByte same (6, 5);
    // Edges 5 and 4 are the last column and row, so this rectangle covers the whole 6 x 5 image,
    // all 30 bytes.
    same.copyRegion (*big, { 0, 0, 5, 4 }, { 0.0f, 0.0f });
    EXPECT_EQ (std::memcmp (same.pixels, big->pixels, 30), 0);
}

TEST (SxImageAlphaByte, CopyScaledWithEqualSizesCopiesInEveryMode)
{
    const auto source = ramp (8, 8);
    for (int mode : { 0, 1, 2, 3, 4, 5, 42 })
    {
        SxImageAlphaByte target (8, 8);
        // Truncation turns 3.7 x 2.2 into 3 x 2, the size of r, which makes this a plain copy. The
        // call changes q, so the rectangles are built again for each mode.
        SxRectF q (2, 2, 5.7f, 4.2f), r (0, 1, 3, 3);
        target.copyScaled (*source, q, r, mode);
        EXPECT_EQ (q, SxRectF (2, 2, 5, 4)) << "regions are truncated in place";
        EXPECT_EQ (target.getLine (1)[0], source->getLine (2)[2]) << mode;
        // (3, 3) lies on the right and bottom edges of r and still receives source (5, 4).
        EXPECT_EQ (target.getLine (3)[3], source->getLine (4)[5]) << mode;
    }
}

TEST (SxImageAlphaByte, CopyScaledAutomaticModeAveragesDownAndInterpolatesUp)
{
    auto source = makeSxRef<SxImageAlphaByte> (100, 2);
    for (int x = 0; x < 100; ++x)
        source->getLine (0)[x] = source->getLine (1)[x] = (juce::uint8) (x % 2 == 0 ? 10 : 20);

    SxImageAlphaByte half (50, 2);
    SxRectF q (0, 0, 100, 2), r (0, 0, 50, 2);
    half.copyScaled (*source, q, r, 4);
    for (int x = 0; x < 49; ++x)
        EXPECT_EQ (half.getLine (0)[x], 15) << x; // every box holds one 10 and one 20

    SxImageAlphaByte twice (200, 2);
    SxRectF q2 (0, 0, 100, 2), r2 (0, 0, 200, 2);
    twice.copyScaled (*source, q2, r2, 4);
    juce::uint8 out = 0;
    // Doubling puts target column 1 at source position 0.5, where automatic mode has to agree with
    // mode 1.
    EXPECT_EQ (twice.getLine (0)[1], source->sample (out, 0.5f, 0.0f, 1));
}

TEST (SxImageAlphaByte, CopyScaledStaysInsideWithZeroOrOversizedRegions)
{
    const auto source = ramp (4, 4);
    for (int mode : { 0, 1, 2, 3, 4 })
    {
        SxImageAlphaByte target (6, 6);
        SxRectF zeroWide (0, 0, 3, 3), destination (2, 0, 2, 5); // zero-width destination: nothing
        target.copyScaled (*source, zeroWide, destination, mode);
        EXPECT_EQ (target.getLine (1)[2], 0) << mode;

        SxRectF beyond (-3, -3, 40, 40), whole (-1, -1, 10, 10); // regions larger than both images
        target.copyScaled (*source, beyond, whole, mode);
    }
}

TEST (SxImageAlphaByte, SetPixelCheckedSkipsFlag255AndOutsidePositions)
{
    SxImageAlphaByte image (2, 2);
    image.setPixelChecked (9, 1, 1, 0);
    // A fourth argument of 255 blocks the write although (0, 0) is inside.
    image.setPixelChecked (7, 0, 0, 255);
    image.setPixelChecked (7, -1, 0, 0);
    image.setPixelChecked (7, 2, 0, 0);
    EXPECT_EQ (image.getLine (1)[1], 9);
    EXPECT_EQ (image.getLine (0)[0], 0);
}
