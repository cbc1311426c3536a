/*
 * Checks an image with four floats per pixel: bounds-checked access, independent clones, and
 * copies limited to the area that source and target share. Marker pixels in an otherwise zero
 * image show where a copy landed.
 */
#include "core/SxImageRgbaFloat.h"

#include <gtest/gtest.h>

TEST (SxImageRgbaFloat, PixelsAreFourFloatsAndReadsOutsideGiveZeros)
{
    SxImageRgbaFloat image (3, 2);
    const SxImageRgbaFloat::Pixel lab { 255.0f, 53.2f, -12.5f, 80.0f };
    image.setPixel (lab, 2, 1);
    EXPECT_EQ (image.getPixel (2, 1), lab);
    // Two pixels of four floats come first, then channel 1 of pixel 2.
    EXPECT_EQ (image.getLine (1)[8 + 1], 53.2f);
    EXPECT_EQ (image.getPixel (3, 1), (SxImageRgbaFloat::Pixel {}));

    SxImageRgbaFloat::Pixel out { 1, 2, 3, 4 };
    image.getPixelIfInside (out, -1, 0);
    EXPECT_EQ (out, (SxImageRgbaFloat::Pixel { 1, 2, 3, 4 }));

    const auto copy = image.clone();
    EXPECT_EQ (copy->getPixel (2, 1), lab);
    image.clear();
    EXPECT_EQ (image.getPixel (2, 1), (SxImageRgbaFloat::Pixel {}));
    EXPECT_EQ (copy->getPixel (2, 1), lab);
}

TEST (SxImageRgbaFloat, CopiesAreLimitedToTheSharedArea)
{
    SxImageRgbaFloat big (4, 4), small (2, 3);
    big.setPixel ({ 1, 1, 1, 1 }, 1, 2);
    big.setPixel ({ 2, 2, 2, 2 }, 3, 3);
    small.copyFrom (big); // a larger source stays within the smaller image
    EXPECT_EQ (small.getPixel (1, 2), (SxImageRgbaFloat::Pixel { 1, 1, 1, 1 }));

    SxImageRgbaFloat target (4, 4);
    // Source (1, 2) goes to (2, 1), so the marker at (3, 3) would land on column 4, just past the
    // target.
    target.copyRect (big, { 1, 2, 10, 10 }, 2, 1); // region and destination overflow: clipped
    EXPECT_EQ (target.getPixel (2, 1), (SxImageRgbaFloat::Pixel { 1, 1, 1, 1 }));
    EXPECT_EQ (target.getPixel (3, 2), (SxImageRgbaFloat::Pixel {}));
    target.copyRect (big, { 3, 3, 3, 3 }, -1, 0);  // lands outside: nothing
    EXPECT_EQ (SxImageRgbaFloat (-3, 2).pixels, nullptr);
}
