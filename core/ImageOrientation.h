#pragma once

#include "core/SxImageRgbaBytes.h"

/** The image turned upright for an EXIF orientation (1 to 8): 3, 6 and 8 are
    quarter or half turns, 2, 4, 5 and 7 their mirrored forms. For 0, 1 and any
    other value the image itself comes back. */
SxRef<SxImageRgbaBytes> turnUpright (SxRef<SxImageRgbaBytes> image, int orientation);
