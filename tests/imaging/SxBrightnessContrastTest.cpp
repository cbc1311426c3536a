#include "imaging/SxBrightnessContrast.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (BrightnessContrast, CurveValues)
{
    EXPECT_FLOAT_EQ (brightnessContrastValue (0.4f, 0.0f, 0.0f), 0.4f);
    EXPECT_FLOAT_EQ (brightnessContrastValue (0.4f, -0.5f, 0.0f), 0.2f);
    EXPECT_FLOAT_EQ (brightnessContrastValue (0.4f, 0.5f, 0.0f), 0.7f);
    EXPECT_FLOAT_EQ (brightnessContrastValue (0.25f, 0.0f, 0.5f), 0.125f);    // (0.5)^2 * 0.5
    EXPECT_FLOAT_EQ (brightnessContrastValue (0.75f, 0.0f, 0.5f), 0.875f);
    EXPECT_FLOAT_EQ (brightnessContrastValue (0.25f, 0.0f, -0.5f), std::sqrt (0.5f) * 0.5f);
    EXPECT_NEAR (brightnessContrastValue (0.4f, 0.0f, 1.0f), 0.0f, 1.0e-6f) << "full contrast is a step";
    EXPECT_NEAR (brightnessContrastValue (0.6f, 0.0f, 1.0f), 1.0f, 1.0e-6f);
}
