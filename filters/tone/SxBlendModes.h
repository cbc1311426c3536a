#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

/* Blends between RGBA images: a first image A and a second B give a colour per
   pixel, which replaces the destination D, is mixed into it or laid over it.
   D comes first and may be A. The loops cover the region (inclusive, clipped)
   within D and A and every image read at the same position; null, the empty
   box and all-zero mean the whole of A. */

/** Overlay of A by B (the test on A), alpha trunc (A.a * B.a / 255), laid over D with
    blendPixel. A B of another size is resampled (nearest) to A's size. */
void overlayBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b,
                   const SxRectF* region = nullptr) noexcept;

/** Soft light of A by B with A's alpha; D becomes that colour moved toward A by 1 - B.a / 255. */
void softLightBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b,
                     const SxRectF* region = nullptr) noexcept;
