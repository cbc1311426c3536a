/*
 * Pins the brightness and contrast curve at hand-computed points, then the 256-entry byte table
 * built from the settings, through one hash over many combinations and through the identity at
 * zero.
 */
#include "imaging/SxBrightnessContrast.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (BrightnessContrast, CurveValues)
{
    EXPECT_FLOAT_EQ (brightnessContrastValue (0.4f, 0.0f, 0.0f), 0.4f);
    // Negative brightness scales towards 0, 0.4 * 0.5 = 0.2, and positive brightness closes part
    // of the gap to 1, 0.4 + 0.6 * 0.5 = 0.7.
    EXPECT_FLOAT_EQ (brightnessContrastValue (0.4f, -0.5f, 0.0f), 0.2f);
    EXPECT_FLOAT_EQ (brightnessContrastValue (0.4f, 0.5f, 0.0f), 0.7f);
    EXPECT_FLOAT_EQ (brightnessContrastValue (0.25f, 0.0f, 0.5f), 0.125f);    // (0.5)^2 * 0.5
    EXPECT_FLOAT_EQ (brightnessContrastValue (0.75f, 0.0f, 0.5f), 0.875f);
    EXPECT_FLOAT_EQ (brightnessContrastValue (0.25f, 0.0f, -0.5f), std::sqrt (0.5f) * 0.5f);
    EXPECT_NEAR (brightnessContrastValue (0.4f, 0.0f, 1.0f), 0.0f, 1.0e-6f) << "full contrast is a step";
    EXPECT_NEAR (brightnessContrastValue (0.6f, 0.0f, 1.0f), 1.0f, 1.0e-6f);
}

TEST (BrightnessContrast, WholeImageTableKeepsItsBytes)
{
    // The hash of the tables the whole-image adjustment built before its table
    // builder was shared, over clamped, infinite and NaN settings.
    const float brightnesses[] = { -1.5f, -1.0f, -0.4f, 0.0f, 0.3f, 1.0f, INFINITY, NAN };
    const float contrasts[] = { -2.0f, -0.99f, -0.5f, 0.0f, 0.25f, 0.7f, 0.99f, 5.0f, -INFINITY, NAN };
    // The hash depends on the order of the 8 * 10 * 256 = 20,480 bytes, so adding or reordering a
    // setting changes the expected number.
    juce::uint32 hash = 2166136261u;
    for (float b : brightnesses)
        for (float c : contrasts)
        {
            juce::uint8 table[256];
            buildBrightnessContrastTable (table, b, c);
            for (auto v : table)
                hash = (hash ^ v) * 16777619u;
        }
    EXPECT_EQ (hash, 2062697085u);

    juce::uint8 identity[256];
    buildBrightnessContrastTable (identity, 0.0f, 0.0f);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ (identity[i], i);
}
