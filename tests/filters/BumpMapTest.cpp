/*
 * Checks the light vector and normal terms that the bump map setup derives from angles and depth,
 * and the conversion of pixel rows to one height byte per pixel.
 */
#include "FilterTestHelpers.h"

#include "filters/colour/SxBumpMap.h"

#include <gtest/gtest.h>

TEST (BumpMap, LightAndNormalCases)
{
    struct Case { float azimuth, elevation, depth; int lx, ly, lz, nz; };
    // The light is a unit vector times 255, truncated: elevation 30 gives 255 * cos = 220 and 255
    // * sin = 127. Depth 6 gives nz 255 and depth 1 gives 1530; 0.5 and NaN give the same as 1.
    for (auto c : { Case { 30.0f, 90.0f, 6.0f, 0, 0, 255, 255 }, Case { 0.0f, 0.0f, 0.5f, 255, 0, 0, 1530 },
                    Case { 90.0f, 0.0f, 1.0f, 0, 255, 0, 1530 }, Case { 0.0f, 30.0f, std::nanf (""), 220, 0, 127, 1530 } })
    {
        BumpMapParams p;
        setupBumpMap (p, c.azimuth, c.elevation, c.depth);
        EXPECT_EQ (p.lx, c.lx) << c.azimuth << " " << c.elevation;
        EXPECT_EQ (p.ly, c.ly);
        EXPECT_EQ (p.lz, c.lz);
        EXPECT_EQ (p.nz2, c.nz * c.nz);
        EXPECT_EQ (p.nzlz, c.nz * c.lz);
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (p.lut[i], i);
    }
}

TEST (BumpMap, HeightRowsConvertInPlace)
{
    juce::uint8 lut[256];
    for (int i = 0; i < 256; ++i)
        lut[i] = (juce::uint8) (255 - i);

    // Alpha comes last here. The third pixel has luma 19, scaled by 128 / 255 to 9, so the
    // inverted table gives 246.
    juce::uint8 rgba[] = { 255, 255, 255, 255, 255, 255, 255, 0, 10, 20, 30, 128 };
    bumpMapHeightRow (rgba, 3, 4, true, lut);
    const int third = (int) ((int) (0.2126 * 10 + 0.7152 * 20 + 0.0722 * 30 + 0.5) * 128 / 255.0);
    EXPECT_EQ (rgba[0], 0);   // white, opaque: lut[255]
    EXPECT_EQ (rgba[1], 255); // white, transparent: lut[0]
    EXPECT_EQ (rgba[2], 255 - third);

    juce::uint8 greyAlpha[] = { 200, 255, 200, 0, 100, 128 };
    bumpMapHeightRow (greyAlpha, 3, 1, true, lut);
    EXPECT_EQ (greyAlpha[0], 55);
    EXPECT_EQ (greyAlpha[1], 255);
    EXPECT_EQ (greyAlpha[2], 255 - 100 * 128 / 255);

    juce::uint8 rgb[] = { 0, 0, 0, 255, 255, 255 };
    bumpMapHeightRow (rgb, 2, 3, false, lut);
    EXPECT_EQ (rgb[0], 255);
    EXPECT_EQ (rgb[1], 0);
}
