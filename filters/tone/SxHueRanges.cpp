#include "filters/tone/SxHueRanges.h"

#include "filters/colour/SxColourModels.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int sectorCount = 6;
constexpr int sectorBounds[] = { 21, 64, 106, 149, 192, 234, 255 };
constexpr float sectorUnits = 21.0f; // hue units a 100 % overlap spreads each way
} // namespace

void adjustPixel (const HueRangeAdjust& adjust, juce::uint8* pixel) noexcept
{
    int h = pixel[1], s = pixel[2], l = pixel[3];
    rgbToHsl255 (h, s, l);
    h = std::clamp (h, 0, 255);
    s = std::clamp (s, 0, 255);
    l = std::clamp (l, 0, 255);

    const float d = (float) (adjust.blendWidth / 100.0 * sectorUnits);
    int first = -1, second = -1;
    float f = 0.0f;
    for (int i = 0; i <= sectorCount; ++i)
        if ((float) h < (float) sectorBounds[i] + d)
        {
            first = i;
            if (d > 1.0f && (float) h > (float) sectorBounds[i] - d)
            {
                f = (float) ((double) ((float) (h - sectorBounds[i]) + d) / (2.0 * (double) d));
                second = i + 1;
            }
            break;
        }
    if (first < 0)
        first = (h + 21) / sectorCount;
    const bool blend = second >= 0 && first < sectorCount;
    if (first >= sectorCount)
        first = 0;
    if (second >= sectorCount)
        second = 0;

    int hue, light, sat;
    if (! blend)
    {
        hue = adjust.hue[first][h];
        light = adjust.lightness[first][l];
        sat = adjust.saturation[first][s];
    }
    else
    {
        const float g = 1.0f - f;
        const int t = adjust.hue[first][h], u = adjust.hue[second][h];
        hue = std::abs (t - u) > 127 ? (int) ((float) t * g + (float) (u + 255) * f) % 255 : (int) ((float) u * f + (float) t * g);
        sat = (int) ((float) adjust.saturation[second][s] * f + (float) adjust.saturation[first][s] * g);
        light = (int) ((float) adjust.lightness[second][l] * f + (float) adjust.lightness[first][l] * g);
    }

    if (sat == 0)
    {
        pixel[1] = pixel[2] = pixel[3] = (juce::uint8) light;
        return;
    }
    const double L = light, S = sat;
    const double m2 = light < 128 ? (S + 255.0) * L / 65025.0 : (L + S - L * S / 255.0) / 255.0;
    const double m1 = L / 127.5 - m2;
    pixel[1] = (juce::uint8) hslHueToByte255 (m1, m2, hue + 85.0);
    pixel[2] = (juce::uint8) hslHueToByte255 (m1, m2, hue);
    pixel[3] = (juce::uint8) hslHueToByte255 (m1, m2, hue - 85.0);
}

int clearSettings (HueRangeAdjust& adjust) noexcept
{
    adjust.hueShift = adjust.lightnessAmount = adjust.saturationAmount = adjust.blendWidth = 0.0;
    std::fill (std::begin (adjust.sectorHueShift), std::end (adjust.sectorHueShift), 0.0);
    std::fill (std::begin (adjust.sectorLightnessAmount), std::end (adjust.sectorLightnessAmount), 0.0);
    std::fill (std::begin (adjust.sectorSaturationAmount), std::end (adjust.sectorSaturationAmount), 0.0);
    return 0;
}

void adjustPixelHueRanges (juce::uint8* pixel, float strength) noexcept
{
    struct Cache
    {
        HueRangeAdjust adjust;
        float strength = 0.0f;
        bool built = false;
    };
    thread_local Cache cache;
    if (! cache.built || ! (cache.strength == strength))
    {
        clearSettings (cache.adjust);
        cache.adjust.saturationAmount = std::isfinite (strength) ? (double) strength * 100.0 : 0.0;
        cache.adjust.buildTables();
        cache.strength = strength;
        cache.built = true;
    }
    adjustPixel (cache.adjust, pixel);
}
