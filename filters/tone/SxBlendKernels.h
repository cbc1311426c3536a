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

//==============================================================================
// Pixel kernels: 4-byte pixels (alpha, red, green, blue) or packed colours.

/** Each colour channel min (255, P * 256 / (256 - K)) with K's channel; alpha P's. */
inline void colourDodgePixel (juce::uint8* out, const juce::uint8* p, juce::uint32 k) noexcept
{
    const juce::uint8 ks[3] = { sxRed (k), sxGreen (k), sxBlue (k) };
    out[0] = p[0];
    for (int c = 0; c < 3; ++c)
        out[c + 1] = (juce::uint8) colourDodgeChannel (p[c + 1], ks[c]);
}

/** The same with every channel dodged by g, the low byte of grey. */
inline void colourDodgePixelByGrey (juce::uint8* out, const juce::uint8* p, juce::uint32 grey) noexcept
{
    const int g = (int) (grey & 0xff);
    out[0] = p[0];
    for (int c = 1; c < 4; ++c)
        out[c] = (juce::uint8) colourDodgeChannel (p[c], g);
}

/** out moves toward the dodge of A by B (A's alpha) by B.a / 255. */
inline void colourDodgeScaled (juce::uint8* out, juce::uint32 a, juce::uint32 b) noexcept
{
    const juce::uint32 dodged = makeSxColour (sxAlpha (a), (juce::uint8) colourDodgeChannel (sxRed (a), sxRed (b)),
                                              (juce::uint8) colourDodgeChannel (sxGreen (a), sxGreen (b)),
                                              (juce::uint8) colourDodgeChannel (sxBlue (a), sxBlue (b)));
    lerpPixel (out, dodged, (float) sxAlpha (b) / 255.0f);
}

/** clamp (trunc (a - (1 - b / 255) * (255 - a))) in single precision. */
inline int colourBurnScaledChannel (int a, int b) noexcept
{
    return sxTruncateToByte ((float) a - (1.0f - (float) b / 255.0f) * (float) (255 - a));
}

/** out moves toward the burn of A by B (A's alpha) by B.a / 255. */
inline void colourBurnScaled (juce::uint8* out, juce::uint32 a, juce::uint32 b) noexcept
{
    const juce::uint32 burnt = makeSxColour (sxAlpha (a), (juce::uint8) colourBurnScaledChannel (sxRed (a), sxRed (b)),
                                             (juce::uint8) colourBurnScaledChannel (sxGreen (a), sxGreen (b)),
                                             (juce::uint8) colourBurnScaledChannel (sxBlue (a), sxBlue (b)));
    lerpPixel (out, burnt, (float) sxAlpha (b) / 255.0f);
}

/** Q with the overlay of A by B laid over it, alpha trunc (A.a * B.a / 255). */
inline void overlayColourOnto (juce::uint8* q, juce::uint32 a, juce::uint32 b) noexcept
{
    blendPixel (q, makeSxColour ((juce::uint8) (sxAlpha (a) * sxAlpha (b) / 255),
                                 (juce::uint8) overlayChannel (sxRed (a), sxRed (b)),
                                 (juce::uint8) overlayChannel (sxGreen (a), sxGreen (b)),
                                 (juce::uint8) overlayChannel (sxBlue (a), sxBlue (b))));
}

/** Q with the overlay of A by the grey g (low byte) laid over it, alpha A's. */
inline void overlayGreyOnto (juce::uint8* q, juce::uint32 a, juce::uint32 grey) noexcept
{
    const int g = (int) (grey & 0xff);
    blendPixel (q, makeSxColour (sxAlpha (a), (juce::uint8) overlayChannel (sxRed (a), g),
                                 (juce::uint8) overlayChannel (sxGreen (a), g), (juce::uint8) overlayChannel (sxBlue (a), g)));
}
