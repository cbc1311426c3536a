#pragma once

#include <juce_core/juce_core.h>

/** The integer light and normal parameters of an emboss, on a 255 scale. */
struct BumpMapParams
{
    int lx = 0;          // trunc (cos (azimuth) cos (elevation) * 255)
    int ly = 0;          // trunc (sin (azimuth) cos (elevation) * 255)
    int nz2 = 0;         // nz * nz
    int nzlz = 0;        // nz * lz
    int lz = 0;          // trunc (sin (elevation) * 255): the shade of a flat area
    double lzReal = 0.0; // sin (elevation)
    juce::uint8 lut[256] {};
};

/** Angles in degrees (NaN counts as 0); depth below 1 (or NaN) counts as 1, so
    nz = trunc (1530 / depth) stays within 1..1530. The height table becomes the identity. */
void setupBumpMap (BumpMapParams& params, float azimuth, float elevation, float depth) noexcept;

/** Turns a row of width pixels (bytesPerColour 3 or more: red, green, blue [, alpha];
    otherwise grey [, alpha]) into width height bytes at the row's start through lut,
    in place: luminance 0.2126 r + 0.7152 g + 0.0722 b, scaled by alpha when there is one. */
void bumpMapHeightRow (juce::uint8* row, int width, int bytesPerColour, bool hasAlpha, const juce::uint8* lut) noexcept;
