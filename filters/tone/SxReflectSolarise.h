#pragma once

#include "core/SxImageRgbaBytes.h"

/** Reflect blend of a blend image over a base: each colour channel becomes 255 where
    the blend channel is 255, else min (255, base^2 / (255 - blend)) (integer
    quotient); alpha is the base's. The loop covers the three images' common size;
    the destination may be either input. */
void reflectBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& blend, const SxImageRgbaBytes& base) noexcept;

/** Solarisation: each colour channel above 127 becomes 255 minus itself; alpha is
    kept. The loop covers the common size; the destination may be the source. */
void solariseImage (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source) noexcept;
