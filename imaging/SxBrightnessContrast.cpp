/*
 * Applies brightness, contrast or both to pixel levels, contrast being a power curve on each half
 * of the range, mirrored about the middle. One function maps a single float, with 0 to 1 as the
 * range, and the others tabulate the 256 byte levels. The table builders clamp their settings
 * first, NaN becoming 0, which means no change; brightnessContrastValue uses its arguments as
 * given.
 */
#include "imaging/SxBrightnessContrast.h"

#include "core/SxNumeric.h"

#include <algorithm>
#include <cmath>

float brightnessContrastValue (float v, float brightness, float contrast) noexcept
{
    v = brightness < 0.0f ? v * (brightness + 1.0f) : v + (1.0f - v) * brightness;
    if (contrast == 0.0f)
        return v;

    const bool lower = v <= 0.5f;
    float base, exponent;
    if (contrast < 0.0f)
    {
        // An exponent below 1 pulls both halves toward 0.5; at contrast -1 it is 0 and every level
        // becomes 0.5.
        exponent = contrast + 1.0f;
        base = lower ? 2.0f * v : 2.0f * (1.0f - v);
    }
    else
    {
        constexpr float fullContrastExponent = 127.0f; // stands in for 1 / 0: a hard step
        base = std::max (lower ? v : 1.0f - v, 0.0f) * 2.0f;
        // Contrast 0.5 gives exponent 2, so 0.25 becomes 0.125 and 0.75 becomes 0.875.
        exponent = contrast == 1.0f ? fullContrastExponent : 1.0f / (1.0f - contrast);
    }
    const float e = std::pow (base, exponent) * 0.5f;
    return lower ? e : 1.0f - e;
}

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
    const double e = b < 0.0f ? (double) b + 1.0 : 1.0 / (1.0 - (double) b);
    for (int i = 0; i < 256; ++i)
    {
        curve.high[i] = sxTruncateToByte ((float) ((1.0 - std::pow ((1.0 - i / 255.0) * 2.0, e) * 0.5) * 255.0));
        // Divides in float where high divides in double; truncation can turn that tiny difference
        // into a whole level.
        curve.low[i] = sxTruncateToByte ((float) (std::pow (2.0 * (double) ((float) i / 255.0f), e) * 0.5 * 255.0));
    }
    return curve;
}

void buildScalingBrightnessTable (juce::uint8 (&table)[256], float brightness) noexcept
{
    const float b = clampBrightness (brightness);
    // Both branches stay within 0 to 255, so a plain cast is enough: at b = -0.5, 200 becomes 100.
    for (int j = 0; j < 256; ++j)
        table[j] = (juce::uint8) (b < 0.0f ? (int) ((b + 1.0f) * (float) j)
                                           : (int) ((1.0f - (float) j / 255.0f) * b * 255.0f + (float) j));
}

void buildOffsetBrightnessTable (juce::uint8 (&table)[256], float brightness) noexcept
{
    const float b = clampBrightness (brightness);
    // Shifts every level by about 100 * b, which can leave the byte range: 250 at b = 1 reaches
    // about 350 before conversion.
    for (int j = 0; j < 256; ++j)
        table[j] = sxTruncateToByte ((float) j + b / 2.55f * 255.0f);
}

void buildBrightnessContrastTable (juce::uint8 (&table)[256], float brightness, float contrast) noexcept
{
    // Infinite settings become 0 here, whereas clampBrightness and clampContrast take them to a
    // limit.
    const auto finiteOrZero = [] (float v) { return std::isfinite (v) ? v : 0.0f; };
    brightness = std::clamp (finiteOrZero (brightness), -1.0f, 1.0f);
    contrast = std::clamp (finiteOrZero (contrast), -largestContrast, largestContrast);
    buildScalingBrightnessTable (table, brightness);
    if (contrast == 0.0f)
        return;
    constexpr int midGrey = 127;
    const float gamma = contrast < 0.0f ? contrast + 1.0f : 1.0f / (1.0f - contrast);
    // Contrast reworks the already truncated brightness results in place; with gamma 2 an entry of
    // 64 becomes 32.
    for (auto& entry : table)
    {
        const float i = (float) entry;
        entry = entry > midGrey ? sxTruncateToByte ((1.0f - std::pow (2.0f * (1.0f - i / 255.0f), gamma) * 0.5f) * 255.0f)
                                : sxTruncateToByte (std::pow (2.0f * i / 255.0f, gamma) * 0.5f * 255.0f);
    }
}
