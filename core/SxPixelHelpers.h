#pragma once

#include "core/SxNumeric.h"

#include <juce_core/juce_core.h>

/* Single-pixel arithmetic on which the colour and blend routines are built.
   A pixel is four bytes in memory: alpha, red, green, blue (straight colour).
   A colour word is such a pixel read as a little-endian 32-bit word: alpha in
   bits 0-7, red 8-15, green 16-23, blue 24-31. Their rounding and truncation
   are part of what every picture looks like, so they are exact, not "close". */

/** Packs a colour word from its four channels. */
constexpr juce::uint32 makeSxColour (juce::uint8 alpha, juce::uint8 red, juce::uint8 green, juce::uint8 blue) noexcept
{
    return (juce::uint32) alpha | ((juce::uint32) red << 8) | ((juce::uint32) green << 16) | ((juce::uint32) blue << 24);
}

constexpr juce::uint8 sxAlpha (juce::uint32 colour) noexcept { return (juce::uint8) colour; }
constexpr juce::uint8 sxRed (juce::uint32 colour) noexcept   { return (juce::uint8) (colour >> 8); }
constexpr juce::uint8 sxGreen (juce::uint32 colour) noexcept { return (juce::uint8) (colour >> 16); }
constexpr juce::uint8 sxBlue (juce::uint32 colour) noexcept  { return (juce::uint8) (colour >> 24); }

/** x / 255 rounded, the blends' division: (x + ((x + 128) >> 8) + 128) >> 8. */
constexpr int sxDivide255Rounded (int x) noexcept
{
    return (x + ((x + 128) >> 8) + 128) >> 8;
}

/** The alpha of a mix of two pixels, target * f + alpha * keep truncated, with
    one exception: between two equal alphas it is that alpha. In single
    precision f + keep can fall just short of 1, so 255 mixed with 255 would
    truncate to 254 and an opaque photograph would come out with a trace of
    transparency in every mixed pixel. */
inline juce::uint8 sxLerpAlpha (juce::uint8 target, juce::uint8 alpha, float f, float keep) noexcept
{
    return target == alpha ? alpha : sxTruncateToByte ((float) target * f + (float) alpha * keep);
}

/** Moves the pixel toward the colour by f (0 keeps it, 1 makes it the colour),
    each channel truncated and clamped to 0..255 in single precision (alpha by
    sxLerpAlpha). Returns the new alpha. */
inline juce::uint8 lerpPixel (juce::uint8* pixel, juce::uint32 colour, float f) noexcept
{
    const float keep = 1.0f - f;
    pixel[1] = sxTruncateToByte ((float) sxRed (colour) * f + (float) pixel[1] * keep);
    pixel[2] = sxTruncateToByte ((float) sxGreen (colour) * f + (float) pixel[2] * keep);
    pixel[3] = sxTruncateToByte ((float) sxBlue (colour) * f + (float) pixel[3] * keep);
    pixel[0] = sxLerpAlpha (sxAlpha (colour), pixel[0], f, keep);
    return pixel[0];
}

/** Blends the colour over the pixel with the colour's alpha as coverage. */
inline void blendPixel (juce::uint8* pixel, juce::uint32 colour) noexcept
{
    const int a = sxAlpha (colour);
    if (a == 0)
        return;

    if (a == 255)
    {
        pixel[0] = (juce::uint8) a;
        pixel[1] = sxRed (colour);
        pixel[2] = sxGreen (colour);
        pixel[3] = sxBlue (colour);
        return;
    }

    const int remaining = sxDivide255Rounded ((255 - a) * pixel[0]);
    const int newAlpha = a + remaining;
    const float inverse = (float) (1.0 / (double) newAlpha);

    pixel[1] = (juce::uint8) (int) ((float) (sxRed (colour) * a + pixel[1] * remaining) * inverse);
    pixel[2] = (juce::uint8) (int) ((float) (sxGreen (colour) * a + pixel[2] * remaining) * inverse);
    pixel[3] = (juce::uint8) (int) ((float) (sxBlue (colour) * a + pixel[3] * remaining) * inverse);
    pixel[0] = (juce::uint8) newAlpha;
}

/** The cubic convolution kernel with a = -0.5 (Keys), not cut off at 2. */
inline float cubicKernel (float t) noexcept
{
    const float x = std::abs (t);
    if (x < 1.0f)
        return 1.5f * x * x * x - 2.5f * x * x + 1.0f;
    return -0.5f * x * x * x + 2.5f * x * x - 4.0f * x + 2.0f;
}
