#pragma once

#include "core/SxImageRgbaBytes.h"

/** What a TIFF file's first picture says about its size on paper: XResolution
    and YResolution in whole dots per inch by the shared density rule, the
    ResolutionUnit taken into account (inches when absent, as TIFF defines; a
    file in centimetres is converted; unit "none" states no size). Zero for a
    missing or unusable tag. */
struct TiffResolution
{
    float x = 0.0f, y = 0.0f;
};

/** Reads a TIFF file's first picture through libtiff's RGBA reader, top row
    first, with straight (not premultiplied) alpha. libtiff stops at the first
    error, so a damaged file gives null rather than a half-filled image; a size
    beyond the shared pixel limit, or a directory or strips that claim more than
    the file holds, is refused before anything is allocated. Large strips are read
    a band of rows at a time; a tile (or a strip libtiff must hold whole) comes
    out of the picture's decode budget.
    Errors go nowhere (libtiff's default handler would print them).

    A four-sample RGB file whose alpha is straight (ExtraSamples "unassociated",
    what writeTiffFile writes, or no ExtraSamples tag, what it wrote before) is
    read row by row as stored, so straight alpha comes back byte for byte;
    libtiff's RGBA reader would premultiply it. */
SxRef<SxImageRgbaBytes> readTiffFile (const juce::File& file, TiffResolution* resolution = nullptr);
