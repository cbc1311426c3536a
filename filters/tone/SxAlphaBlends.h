#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxRectF.h"

/* Byte-wise blends of two masks A and B into a destination D, the one-channel
   counterparts of the colour blend modes. Each loop covers the common size of the
   images it reads and writes; D may be A or B. */

/** 255 - (255 - B) (255 - A) / 255, truncated. */
void screenAlpha (SxImageAlphaByte& destination, const SxImageAlphaByte& a, const SxImageAlphaByte& b) noexcept;

/** Hard light, the test on B: overlay of B by A. */
void hardLightAlpha (SxImageAlphaByte& destination, const SxImageAlphaByte& a, const SxImageAlphaByte& b) noexcept;

/** Overlay, the test on A: (B A) >> 7 below 128, else 255 - (255 - B) (255 - A) / 128;
    only inside the inclusive region when one is given. */
void overlayAlpha (SxImageAlphaByte& destination, const SxImageAlphaByte& a, const SxImageAlphaByte& b,
                   const SxRectF* region = nullptr) noexcept;

/** (B A) >> 8, so 255 by 255 gives 254. This overloads imaging's unrelated
    multiplyAlpha (image, mask), which scales an RGBA image's alpha by a mask. */
void multiplyAlpha (SxImageAlphaByte& destination, const SxImageAlphaByte& a, const SxImageAlphaByte& b) noexcept;

/** D moves toward c = max (A, B x) by d / 256 with d = trunc (B / 255 * 256):
    ((256 - d) D + d c + 127) >> 8. B = 0 keeps D; B = 255 gives c (capped at 255). */
void lightenScaled (SxImageAlphaByte& destination, const SxImageAlphaByte& a, const SxImageAlphaByte& b, float factor) noexcept;
