#pragma once

#include "core/SxImageRgbaBytes.h"

/* Whole-image clears and copies in bands of rows on the processors' threads. A
   full-size picture's image is often freshly allocated when it is first written,
   and its pages then come in while it is written: spread over every thread, that
   costs a fraction of one thread doing it alone. The bytes are those of
   SxImageRgbaBytes::clear and copyFrom. */

/** Every pixel 0. */
void clearInBands (SxImageRgbaBytes& image) noexcept;

/** copyFrom (SxImageGeometry.h): the whole source when the sizes match, else the
    overlapping top-left part. */
void copyInBands (SxImageRgbaBytes& target, const SxImageRgbaBytes& source) noexcept;
