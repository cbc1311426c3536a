#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

/* Adjustments of one image at a time: grey from weighted channels, brightness and
   contrast through power-curve tables, unsharp masks with a fractional radius,
   hue rotation and gamma. The destination comes first. Regions are inclusive
   and clipped; null, the empty box and all-zero mean the whole image. Loops
   cover the area destination and source share. Brightness is kept to -1..1,
   contrast to -0.99..0.99, and NaN counts as 0. */

/** Each value of the region = clamp (trunc (red * wr + green * wg + blue * wb)). */
void fromWeightedChannels (SxImageAlphaByte& destination, const SxImageRgbaBytes& source, float redWeight, float greenWeight,
                           float blueWeight, const SxRectF* region = nullptr) noexcept;

/** Red, green and blue through the offset brightness (brightness * 100 levels, when not 0),
    then the contrast curve; alpha copied. */
void brightnessContrastInto (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float brightness, float contrast,
                             const SxRectF* region = nullptr) noexcept;

/** Every value through the scaling brightness (when not 0), then the contrast curve.
    The source may be the destination. */
void applyContrastCurve (SxImageAlphaByte& destination, const SxImageAlphaByte& source, float brightness, float contrast) noexcept;

/** Sharpens over a blur of fractional radius (the box blurs of the radius and of
    max (ceil (radius), 1) mixed): colour = clamp (trunc ((s - d) * amount + s)), alpha
    the source's. Source and destination of one size; the same image works from a copy. */
void unsharpMaskRgba (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float amount, float radius) noexcept;
/** The same on masks (blends with blendTowards). */
void unsharpMask (SxImageAlphaByte& destination, const SxImageAlphaByte& source, float amount, float radius) noexcept;

/** The hue byte of every pixel moves by trunc (amount * 100), wrapping through the byte. */
void shiftHue (SxImageRgbaBytes& image, float amount) noexcept;

/** Colours (alpha stays) or values become clamp (trunc (powf (v / 255, exponent) * 255)). */
void gamma (SxImageRgbaBytes& image, float exponent) noexcept;
void gamma (SxImageAlphaByte& image, float exponent) noexcept;
