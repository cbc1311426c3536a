#pragma once

#include "core/SxImageRgbaBytes.h"

/* The square-window median of the colour channels of an RGBA image: each of red,
   green and blue becomes the smallest value v for which at least
   ceil ((2r + 1)^2 x 0.5) window pixels are <= v, the window clamped to the
   image's edge pixels, r the radius rounded half away from zero. Radius 0 (or NaN
   or negative), or three times the radius beyond the image's width or height,
   copies the source. Source and destination have one size (another size does
   nothing) and may be one image. */

/** Alpha is the source pixel's alpha. */
void slidingMedianFilterRgba (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float radius) noexcept;

/** Each destination pixel keeps its own alpha. */
void medianFilterSliding (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float radius) noexcept;

/** The first index at which the running sum of the 256 counters reaches count; 0 when
    the total stays below it (and for a count of 0 or less). */
int findCumulativeBin (const int* counters, int count) noexcept;
