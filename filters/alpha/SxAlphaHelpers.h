#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

/* Small operations on alpha images and pixels that the bevels, the sketch filters
   and the drawing code share. */

/** Every value inside the region (clipped; null or the empty box = whole image)
    becomes 255 - v. A region wholly outside the image changes nothing. */
void invert (SxImageAlphaByte& image, const SxRectF* region = nullptr) noexcept;

/** The mask takes the colour image's size (old values dropped) and each pixel's alpha byte. */
void setFromRgbaAlpha (SxImageAlphaByte& mask, const SxImageRgbaBytes& image) noexcept;

/** Lays the colour word over the four-byte pixel (alpha first) as blendPixel does,
    with the colour's alpha taken as trunc (alpha x opacity); NaN opacity = 0. */
void blendPixelWithOpacity (juce::uint8* pixel, juce::uint32 colour, float opacity) noexcept;

/** Every value v becomes trunc (v x (1 - amount)), clamped to 0..255. */
void fade (SxImageAlphaByte& image, float amount) noexcept;

/** Fills the destination from the texture scaled by scale, shifted by the region's
    left and top and wrapped around. Below scale 0.5 the texture is shrunk first
    (bilinear) and read by whole pixels; otherwise it is sampled bilinearly.
    An empty texture, a texture that would shrink to nothing, or a scale that is
    not positive leaves the destination alone. */
void tileTextureToAlpha (SxImageAlphaByte& destination, const SxImageAlphaByte& texture, float scale, const SxRectF& offset) noexcept;
