#include "core/imageformats/TiffFileWriter.h"
#include "core/imageformats/ImageMetadata.h"
#include "core/imageformats/TiffSupport.h"
#include "platform/WriteFailure.h"

#include <cerrno>
#include <vector>

namespace
{
constexpr size_t stripBytes = 1 << 20;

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

// Our a, r, g, b bytes become the file's r, g, b; alpha is 255 throughout.
void toRgbRow (const juce::uint8* argb, juce::uint8* rgb, int width) noexcept
{
    for (int x = 0; x < width; ++x, argb += 4, rgb += 3)
    {
        rgb[0] = argb[1];
        rgb[1] = argb[2];
        rgb[2] = argb[3];
    }
}

bool isOpaque (const SxImageRgbaBytes& image) noexcept
{
    for (int y = 0; y < image.height; ++y)
    {
        const auto* row = image.getLine (y);
        for (int x = 0; x < image.width; ++x)
            if (row[x * 4] != 0xff)
                return false;
    }
    return true;
}
} // namespace

juce::Result writeTiffFile (const juce::File& file, const SxImageRgbaBytes& image, float dpiX, float dpiY)
{
    if (! image.hasPixels() || image.width <= 0 || image.height <= 0)
        return juce::Result::fail ("There is no picture to write.");

    // libtiff reports a failed write without its reason; the system's is in
    // errno from the write(2) that failed, cleared first so an older one is not taken.
    errno = 0;
    auto tiff = tiffsupport::open (file, "w");
    if (tiff == nullptr)
        return platform::cannotWrite (file, errno);

    auto* t = tiff.get();
    // A picture without transparency has no alpha to write; where there is
    // some, ExtraSamples says it is straight (unassociated), as the rows hold it.
    const bool opaque = isOpaque (image);
    constexpr int bitsPerSample = 8;
    const int samplesPerPixel = opaque ? 3 : 4;
    const uint16_t extraSampleTypes[] = { EXTRASAMPLE_UNASSALPHA };
    // libtiff takes rationals as double through its variable arguments.
    const bool tagsSet = TIFFSetField (t, TIFFTAG_IMAGEWIDTH, (uint32_t) image.width) != 0
                      && TIFFSetField (t, TIFFTAG_IMAGELENGTH, (uint32_t) image.height) != 0
                      && TIFFSetField (t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) != 0
                      && TIFFSetField (t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) != 0
                      && TIFFSetField (t, TIFFTAG_BITSPERSAMPLE, bitsPerSample) != 0
                      && TIFFSetField (t, TIFFTAG_COMPRESSION, COMPRESSION_NONE) != 0
                      && TIFFSetField (t, TIFFTAG_SAMPLESPERPIXEL, samplesPerPixel) != 0
                      && (opaque || TIFFSetField (t, TIFFTAG_EXTRASAMPLES, 1, extraSampleTypes) != 0)
                      && TIFFSetField (t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH) != 0
                      && TIFFSetField (t, TIFFTAG_XRESOLUTION, (double) imagemetadata::wholeDpi (dpiX)) != 0
                      && TIFFSetField (t, TIFFTAG_YRESOLUTION, (double) imagemetadata::wholeDpi (dpiY)) != 0;
    if (! tagsSet)
        return juce::Result::fail ("Could not describe the picture in " + file.getFullPathName());

    // libtiff writes a RowsPerStrip tag in any case; left to itself it makes the
    // whole picture one strip, collected in memory before it is written (about
    // ten times slower at 24 MP than strips of a megabyte).
    const auto rowBytes = (size_t) image.width * (size_t) samplesPerPixel;
    const auto rowsPerStrip = (uint32_t) juce::jlimit<size_t> (1, (size_t) image.height, stripBytes / rowBytes);
    if (TIFFSetField (t, TIFFTAG_ROWSPERSTRIP, rowsPerStrip) == 0)
        return juce::Result::fail ("Could not describe the picture in " + file.getFullPathName());

    std::vector<juce::uint8> row (rowBytes);
    for (int y = 0; y < image.height; ++y)
    {
        if (opaque)
            toRgbRow (image.getLine (y), row.data(), image.width);
        else
            toRgbaRow (image.getLine (y), row.data(), image.width);
        errno = 0;
        if (TIFFWriteScanline (t, row.data(), (uint32_t) y, 0) < 0)
            return platform::cannotWrite (file, errno);
    }

    // Flushing writes the last strip and the directory; its failure is the file's failure too.
    errno = 0;
    if (TIFFFlush (t) == 0)
        return platform::cannotWrite (file, errno);
    return juce::Result::ok();
}
