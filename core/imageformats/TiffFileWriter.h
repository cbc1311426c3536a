#pragma once

#include "core/SxImageRgbaBytes.h"

/** Writes the image as an uncompressed TIFF through libtiff: the tags
    ImageWidth, ImageLength, PlanarConfiguration (contiguous), Photometric (RGB),
    BitsPerSample (8), Compression (none), SamplesPerPixel, ResolutionUnit
    (inch), XResolution and YResolution (whole dots per inch), then one scanline
    a row. A picture whose every pixel is opaque is written as red, green and
    blue (3 samples); any other keeps straight alpha as a fourth sample, which
    ExtraSamples declares unassociated. libtiff creates or truncates the file
    itself; write to a temporary file when an old one must survive a failure. */
juce::Result writeTiffFile (const juce::File& file, const SxImageRgbaBytes& image, float dpiX, float dpiY);
