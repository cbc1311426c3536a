#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

/* Pencil-sketch builders, the quotient of an image by its own blur, adaptive
   thresholds and the photocopy preset. Images that must share a size and do not
   are left alone; working sizes are at least one pixel; NaN radii and sizes
   count as 0. */

/** Soft edge drawing: the source scaled to fit size x size, its Sobel edges boosted by
    strength x 5, blurred, and scaled back into the destination. The same image works. */
void sketchFromEdges (const SxImageAlphaByte& source, SxImageAlphaByte& destination, float strength, float size) noexcept;

/** Edge-stroke mask, bright along the edges of the image: the image is median
    filtered (radius (detail x 9 + 3) x scale, also left in the image, inverted
    unless keepPolarity), its Sobel edges boosted by strength x 5, given a contrast
    curve and blurred by scale x 1.75 into output. With darkSpread > 0 the image's
    dark parts (below darkSpread x 27, Gaussian-blurred) are laid over it by a max
    union. Callers that want dark lines on white invert the output. */
void sketchEdgeMask (SxImageAlphaByte& image, SxImageAlphaByte& output, float strength, float detail, float darkSpread,
                     bool keepPolarity, float scale) noexcept;

/** The image replaced by its sketchEdgeMask computed at about size x size pixels. */
void sketchAlphaAtSize (SxImageAlphaByte& image, float strength, float smoothness, float size) noexcept;

/** photocopyAlpha with mask radius radius, sharpness 1 and white fraction 0.25. */
void photocopyAlphaPreset (const SxImageAlphaByte& source, SxImageAlphaByte& destination, float radius) noexcept;

/** output = clamp (image / blurAlpha (image, radius), 0, 1) x 255 (a zero blur gives 255
    under a non-zero pixel, else 0), then levels (120, 255, strength x 0.5 - 0.1, 1). */
void divideByBlur (const SxImageAlphaByte& image, SxImageAlphaByte& output, float radius, float strength) noexcept;

/** divideByBlur under the name the drawing code calls; the two middle values are unused. */
inline void sketchLines (const SxImageAlphaByte& image, SxImageAlphaByte& output, float radius, float, float, float strength) noexcept
{
    divideByBlur (image, output, radius, strength);
}

/** 0 where the source is darker than its blurAlpha mean by more than
    (1 - clamp (bias, 0, 1)) x 12.75, else 255. */
void adaptiveThresholdAlpha (const SxImageAlphaByte& source, SxImageAlphaByte& destination, float radius, float bias) noexcept;

/** The same on the luminance 0.218 R + 0.718 G + 0.064 B against blurRgba; red = green
    = blue of the result, alpha from the source. */
void adaptiveThresholdRgba (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float radius, float bias) noexcept;
