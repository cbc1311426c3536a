#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

/* Blurs with a fractional radius built from whole-radius box blurs, and the
   8-bit blend that mixes two of them. Source and destination have one size
   (another size does nothing) and may be one image; every blur of an
   operation reads the unblurred source. A radius that is NaN or not above 0
   copies; radii wider than the image are cut to it (the box windows then span
   the image already). */

/** Each value v of the image moves toward the other's value o at the same
    position: d = trunc (amount * 256), v = ((256 - d) v + d o + 127) >> 8. The
    amount is kept to 0..1; images of other sizes are left alone. */
void blendTowards (SxImageAlphaByte& image, const SxImageAlphaByte& other, float amount) noexcept;

/** Below 3: a whole radius is one box blur; otherwise the box blur of trunc (radius)
    (a copy when 0) moved toward that of ceil (radius) by the fraction. From 3 on:
    two box passes of radius / 2. The region is accepted and not used: the whole
    image is blurred. */
void blurAlpha (const SxImageAlphaByte& source, SxImageAlphaByte& destination, float radius,
                const SxRectF* unusedRegion = nullptr) noexcept;

/** blurAlpha of trunc (radius) (a copy below 1) moved toward blurAlpha of ceil (radius)
    by the fraction; a whole radius is one blurAlpha. */
void blurAlphaSmooth (const SxImageAlphaByte& source, SxImageAlphaByte& destination, float radius) noexcept;

/** The same with blurRgba and mixWith. */
void blurRgbaSmooth (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float radius) noexcept;
