#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

/* Sobel edge images: min (|gx| + |gy|, 255) of the 3 x 3 Sobel kernels in integer
   arithmetic, 0 on the one-pixel border. Source and destination may be the same
   image; images of different sizes are filtered over the area both share. */

void sobelEdgesAlpha (const SxImageAlphaByte& source, SxImageAlphaByte& destination) noexcept;

/** Per colour channel; the destination's alpha bytes are left as they were. */
void sobelEdgesRgba (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination) noexcept;
