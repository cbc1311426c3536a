#pragma once

#include "core/SxImageRgbaBytes.h"

/* Whole-image clears in bands of rows on the processors' threads. A
   full-size picture's image is often freshly allocated when it is first written,
   and its pages then come in while it is written: spread over every thread, that
   costs a fraction of one thread doing it alone. The bytes are those of
   SxImageRgbaBytes::clear. (copyFrom and copyRect copy large pictures in bands
   themselves.) */

/** Every pixel 0. */
void clearInBands (SxImageRgbaBytes& image) noexcept;
