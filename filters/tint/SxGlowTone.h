#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

/* Tone operations: brightness and contrast, a two-image glow tint, a highlight
   glow, a dithered falloff curve of a mask and a hue shift of one pixel.
   NaN amounts count as 0. */

/** Each colour channel moved toward itself by (1 - amount) (single-precision
    rounding of the lerp), brightened (-1..1, scaling toward 0 or 255) and bent by the
    power contrast (kept to -0.99..0.99, so 1 acts as 0.99); alpha stays. */
void brightnessContrastImage (SxImageRgbaBytes& image, float amount, float brightness, float contrast) noexcept;

/** The image and a glow image of its size walked in step: a strong soft-light mix of
    the two moves the glow toward it by alpha / 2 (the glow keeps the result); the pixel
    takes the glow's colour, moves toward the glow's old value by mix, and then by amount
    toward the colour's lightness tint. Images of different sizes: nothing. */
void blendGlowTint (SxImageRgbaBytes& image, SxImageRgbaBytes& glow, float mix, juce::uint32 colour, float amount) noexcept;

/** The colour laid where the image is lighter than 1 - range (smoothly from 1 - 2 range),
    softened by three box blurs of radius / 2 + 1, then composited over the image with
    opacity. */
void addHighlightGlow (SxImageRgbaBytes& image, juce::uint32 colour, float range, float radius, float opacity);

/** v -> 255 (1 - (1 - x)^2) with x = clamp (1 - v / (end - start)), plus a dither of
    +-1.5 from the dither source (getDitherRandomSource) per value. start = end: nothing. */
void falloffCurveDithered (SxImageAlphaByte& image, int start, int end);

/** Hue byte of the pixel's HSL form moved by trunc (amount * 100), wrapping. */
void shiftPixelHue (juce::uint8* pixel, float amount) noexcept;
