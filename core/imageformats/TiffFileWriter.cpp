#include "core/imageformats/TiffFileWriter.h"
#include "core/imageformats/ImageMetadata.h"
#include "core/imageformats/TiffSupport.h"

#include <vector>

namespace
{
// Our a, r, g, b bytes become the file's r, g, b, a.
void toRgbaRow (const juce::uint8* argb, juce::uint8* rgba, int width) noexcept
{
    for (int x = 0; x < width; ++x, argb += 4, rgba += 4)
    {
        rgba[0] = argb[1];
        rgba[1] = argb[2];
        rgba[2] = argb[3];
        rgba[3] = argb[0];
    }
}
} // namespace

juce::Result writeTiffFile (const juce::File& file, const SxImageRgbaBytes& image, float dpiX, float dpiY)
{
    if (! image.hasPixels() || image.width <= 0 || image.height <= 0)
        return juce::Result::fail ("There is no picture to write.");

    auto tiff = tiffsupport::open (file, "w");
    if (tiff == nullptr)
        return juce::Result::fail ("Could not create " + file.getFullPathName());

    auto* t = tiff.get();
    constexpr int bitsPerSample = 8, samplesPerPixel = 4;
    // libtiff takes rationals as double through its variable arguments.
    const bool tagsSet = TIFFSetField (t, TIFFTAG_IMAGEWIDTH, (uint32_t) image.width) != 0
                      && TIFFSetField (t, TIFFTAG_IMAGELENGTH, (uint32_t) image.height) != 0
                      && TIFFSetField (t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) != 0
                      && TIFFSetField (t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) != 0
                      && TIFFSetField (t, TIFFTAG_BITSPERSAMPLE, bitsPerSample) != 0
                      && TIFFSetField (t, TIFFTAG_COMPRESSION, COMPRESSION_NONE) != 0
                      && TIFFSetField (t, TIFFTAG_SAMPLESPERPIXEL, samplesPerPixel) != 0
                      && TIFFSetField (t, TIFFTAG_XRESOLUTION, imagemetadata::clampDpi (dpiX)) != 0
                      && TIFFSetField (t, TIFFTAG_YRESOLUTION, imagemetadata::clampDpi (dpiY)) != 0;
    if (! tagsSet)
        return juce::Result::fail ("Could not describe the picture in " + file.getFullPathName());

    std::vector<juce::uint8> row ((size_t) image.width * 4);
    for (int y = 0; y < image.height; ++y)
    {
        toRgbaRow (image.getLine (y), row.data(), image.width);
        if (TIFFWriteScanline (t, row.data(), (uint32_t) y, 0) < 0)
            return juce::Result::fail ("Could not write " + file.getFullPathName());
    }

    // Closing writes the directory; its failure is the file's failure too.
    if (TIFFFlush (t) == 0)
        return juce::Result::fail ("Could not finish " + file.getFullPathName());
    return juce::Result::ok();
}
