#pragma once

#include "core/SxImageRgbaBytes.h"

/** Writes the image as an uncompressed TIFF through libtiff: the tags
    ImageWidth, ImageLength, PlanarConfiguration (contiguous), Photometric (RGB),
    BitsPerSample (8), Compression (none), SamplesPerPixel (4), XResolution and
    YResolution in that order, then one scanline a row holding red, green, blue
    and straight alpha. No ExtraSamples and no ResolutionUnit tag (readers take
    inches). libtiff creates or truncates the file itself; write to a temporary
    file when an old one must survive a failure. */
juce::Result writeTiffFile (const juce::File& file, const SxImageRgbaBytes& image, float dpiX, float dpiY);
