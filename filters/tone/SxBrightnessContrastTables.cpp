/*
 * Fills 256-entry byte tables that map a channel value to its value after a contrast or brightness
 * change. Each builder clamps its setting first, and the clamps turn NaN into 0.
 */
#include "filters/tone/SxBrightnessContrastTables.h"

#include "core/SxNumeric.h"

#include <algorithm>
#include <cmath>

float clampContrast (float contrast) noexcept
{
    return contrast == contrast ? std::clamp (contrast, -largestContrast, largestContrast) : 0.0f;
}

float clampBrightness (float brightness) noexcept
{
    return brightness == brightness ? std::clamp (brightness, -1.0f, 1.0f) : 0.0f;
}

SxContrastCurve makeContrastCurve (float contrast) noexcept
{
    SxContrastCurve curve;
    const float b = clampContrast (contrast);
    curve.active = b != 0.0f;
    // Contrast 0.5 gives exponent 2, so low[64] is (128 / 255)^2 * 0.5 * 255, truncated to 32.
    const double e = b < 0.0f ? (double) b + 1.0 : 1.0 / (1.0 - (double) b);
    for (int i = 0; i < 256; ++i)
    {
        curve.high[i] = sxTruncateToByte ((float) ((1.0 - std::pow ((1.0 - i / 255.0) * 2.0, e) * 0.5) * 255.0));
        curve.low[i] = sxTruncateToByte ((float) (std::pow (2.0 * (double) ((float) i / 255.0f), e) * 0.5 * 255.0));
    }
    return curve;
}

void buildScalingBrightnessTable (juce::uint8 (&table)[256], float brightness) noexcept
{
    const float b = clampBrightness (brightness);
    // Negative settings scale toward 0; positive ones close part of the gap to 255: at 0.5, entry
    // 0 becomes 127.
    for (int j = 0; j < 256; ++j)
        table[j] = (juce::uint8) (b < 0.0f ? (int) ((b + 1.0f) * (float) j)
                                           : (int) ((1.0f - (float) j / 255.0f) * b * 255.0f + (float) j));
}

void buildOffsetBrightnessTable (juce::uint8 (&table)[256], float brightness) noexcept
{
    const float b = clampBrightness (brightness);
    // b / 2.55 * 255 is b * 100, so full brightness shifts by about 100 levels.
    for (int j = 0; j < 256; ++j)
        table[j] = sxTruncateToByte ((float) j + b / 2.55f * 255.0f);
}
