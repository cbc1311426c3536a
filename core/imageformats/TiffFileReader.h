#pragma once

#include "core/SxImageRgbaBytes.h"

/** What a TIFF file's first picture says about its size on paper: the
    XResolution and YResolution tags as they stand (the unit is not consulted,
    so a file in centimetres gives its numbers unchanged). Zero for a missing tag. */
struct TiffResolution
{
    float x = 0.0f, y = 0.0f;
};

/** Reads a TIFF file's first picture through libtiff's RGBA reader, top row
    first, with straight (not premultiplied) alpha. libtiff stops at the first
    error, so a damaged file gives null rather than a half-filled image; a size
    beyond the shared pixel limit is refused before anything is allocated.
    Errors go nowhere (libtiff's default handler would print them).

    A four-sample RGB file without an ExtraSamples tag (what writeTiffFile
    writes) holds straight alpha; libtiff takes it for premultiplied, so those
    pixels are passed on unchanged rather than divided again. */
SxRef<SxImageRgbaBytes> readTiffFile (const juce::File& file, TiffResolution* resolution = nullptr);
