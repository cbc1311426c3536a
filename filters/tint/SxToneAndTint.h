#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

/* Whole-image tone effects made from the shared tone tables, blurs and tints.
   Colour words hold alpha in the low byte, then red, green, blue. */

/** Brightens and sharpens the contrast by strength (x 0.25 and x 0.45), then lays a
    box blur of blurRadius over the sharp copy as a glow (1 - glowAmount of the sharp
    copy kept) with a lightness tint of the colour at tintOpacity. A radius below 1
    uses the unblurred copy. */
void applyGlow (SxImageRgbaBytes& image, juce::uint32 colour, float tintOpacity, float blurRadius, float glowAmount,
                float strength);

/** Brightness (-1..1), contrast (kept to -0.99..0.99), a hue shift (x 100 hue steps of
    256) and a lightness tint of tintColour with alpha x tintAmount, from source into
    target over the area both share; target may be source. A tinted pixel becomes
    opaque; otherwise alpha passes. */
void toneAndTint (SxImageRgbaBytes& target, const SxImageRgbaBytes& source, float brightness, float contrast,
                  juce::uint32 tintColour, float tintAmount, float hueShift) noexcept;

/** Each colour channel multiplied by the colour's ((c x k) >> 8), weighted per pixel by
    (mask x colour alpha) >> 8 over the area image and mask share; alpha stays. */
void multiplyColourMasked (SxImageRgbaBytes& image, const SxImageAlphaByte& mask, juce::uint32 colour) noexcept;
