/*
 * Prepares the integers of an emboss and the heights it works on: setupBumpMap fills the light
 * vector, the normal's products and an identity table, and bumpMapHeightRow packs a row into one
 * height byte per pixel through such a table.
 */
#include "filters/colour/SxBumpMap.h"

#include <cmath>
#include <numeric>

void setupBumpMap (BumpMapParams& params, float azimuth, float elevation, float depth) noexcept
{
    constexpr double degrees = 3.14159265358979323846 / 180.0;
    const double a = std::isfinite (azimuth) ? (double) azimuth * degrees : 0.0;
    const double e = std::isfinite (elevation) ? (double) elevation * degrees : 0.0;
    constexpr double sixLevels = 1530.0; // 6 * 255: the normal's z for a depth of 1
    const double d = depth >= 1.0f ? (double) depth : 1.0;

    params.lx = (int) (std::cos (a) * std::cos (e) * 255.0);
    params.ly = (int) (std::sin (a) * std::cos (e) * 255.0);
    params.lz = (int) (std::sin (e) * 255.0);
    params.lzReal = std::sin (e);
    // A greater depth gives a smaller z: depth 3 gives 1530 / 3 = 510, so nz2 is 260100.
    const int nz = (int) (sixLevels / d);
    params.nz2 = nz * nz;
    params.nzlz = nz * params.lz;
    std::iota (std::begin (params.lut), std::end (params.lut), 0);
}

void bumpMapHeightRow (juce::uint8* row, int width, int bytesPerColour, bool hasAlpha, const juce::uint8* lut) noexcept
{
    const juce::uint8* in = row;
    for (int i = 0; i < width; ++i)
    {
        int index;
        if (bytesPerColour >= 3)
        {
            const double v = 0.2126 * in[0] + 0.7152 * in[1] + 0.0722 * in[2] + 0.5;
            index = hasAlpha ? (int) ((int) v * in[3] / 255.0) : (int) v;
            in += hasAlpha ? 4 : 3;
        }
        else
        {
            index = hasAlpha ? in[0] * in[1] / 255 : in[0];
            in += hasAlpha ? 2 : 1;
        }
        // Byte i is written after pixel i was read, and reading advances at least one byte per
        // pixel, so no unread pixel is overwritten.
        row[i] = lut[index];
    }
}
