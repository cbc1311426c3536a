#pragma once

#include "core/SxPixelHelpers.h"

#include <algorithm>

/* Channel formulas of the image blends, kept apart from the loops that apply
   them. Channels are 0..255; "/ 255" truncates unless sxDivide255Rounded is used. */

/** Overlay of a by b, the test on a: a >= 128 gives 255 - trunc (2 (255 - a) (255 - b) / 255), else trunc (2ab / 255). */
constexpr int overlayChannel (int a, int b) noexcept
{
    return a >= 128 ? std::max (0, 255 - 2 * (255 - a) * (255 - b) / 255) : std::min (255, 2 * a * b / 255);
}

/** Half-scale overlay: a / 255 < 0.5 gives (a b) >> 7, else max (0, 255 - (255 - a) (255 - b) / 128). */
constexpr int halfScaleOverlayChannel (int a, int b) noexcept
{
    return a < 128 ? std::min (255, (a * b) >> 7) : std::max (0, 255 - (255 - a) * (255 - b) / 128);
}

/** Soft light of base a by blend b: m = R (a b), s = 255 - R ((255 - a) (255 - b)), R (m (255 - a)) + R (s a). */
constexpr int softLightChannel (int a, int b) noexcept
{
    const int m = sxDivide255Rounded (a * b);
    const int s = 255 - sxDivide255Rounded ((255 - a) * (255 - b));
    return std::min (255, sxDivide255Rounded (m * (255 - a)) + sxDivide255Rounded (s * a));
}

/** min (255, a * 256 / (256 - b)), in 64 bits. */
constexpr int colourDodgeChannel (int a, int b) noexcept
{
    return (int) std::min<long long> (255, (long long) a * 256 / (256 - b));
}

/** HSL lightness of a packed colour: (max + min) / 2 of red, green, blue. */
constexpr int pixelLightness (juce::uint32 colour) noexcept
{
    const int r = sxRed (colour), g = sxGreen (colour), b = sxBlue (colour);
    return (std::max ({ r, g, b }) + std::min ({ r, g, b })) / 2;
}

/** A pixel's four bytes as a packed colour word. */
inline juce::uint32 pixelWord (const juce::uint8* p) noexcept { return makeSxColour (p[0], p[1], p[2], p[3]); }
