#pragma once

#include "core/SxImageRgbaBytes.h"

/** Reads a TIFF file's first picture through libtiff's RGBA reader, top row
    first, with straight (not premultiplied) alpha. libtiff stops at the first
    error, so a damaged file gives null rather than a half-filled image; a size
    beyond the shared pixel limit is refused before anything is allocated.
    Errors go nowhere (libtiff's default handler would print them). */
SxRef<SxImageRgbaBytes> readTiffFile (const juce::File& file);
