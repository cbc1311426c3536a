#include "core/imageformats/TiffFileReader.h"
#include "core/imageformats/TiffSupport.h"
#include "core/imageformats/ImageMetadata.h"

namespace
{
// libtiff's RGBA words are r, g, b, a in memory; ours are a, r, g, b. Alpha from
// the reader is premultiplied unless the file's alpha was straight and untagged.
inline juce::uint32 toSxPixel (uint32_t word, bool premultiplied) noexcept
{
    const uint32_t a = TIFFGetA (word);
    uint32_t r = TIFFGetR (word), g = TIFFGetG (word), b = TIFFGetB (word);
    if (premultiplied)
    {
        if (a == 0)
            r = g = b = 0;
        else if (a < 255)
        {
            r = juce::jmin (255u, (r * 255u + a / 2) / a);
            g = juce::jmin (255u, (g * 255u + a / 2) / a);
            b = juce::jmin (255u, (b * 255u + a / 2) / a);
        }
    }
    return a | r << 8 | g << 16 | b << 24;
}

bool alphaIsUntaggedStraight (TIFF* tiff)
{
    uint16_t samples = 0, photometric = 0, extraCount = 0;
    uint16_t* extraTypes = nullptr;
    TIFFGetFieldDefaulted (tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    if (TIFFGetField (tiff, TIFFTAG_PHOTOMETRIC, &photometric) == 0)
        return false;
    return samples == 4 && photometric == PHOTOMETRIC_RGB
        && TIFFGetField (tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes) == 0;
}
} // namespace

SxRef<SxImageRgbaBytes> readTiffFile (const juce::File& file, TiffResolution* resolution)
{
    auto tiff = tiffsupport::open (file, "r");
    if (tiff == nullptr)
        return {};

    uint32_t width = 0, height = 0;
    TIFFGetField (tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField (tiff.get(), TIFFTAG_IMAGELENGTH, &height);
    if (! imagemetadata::isAcceptableSize (width, height))
        return {};

    auto image = makeSxRef<SxImageRgbaBytes> ((int) width, (int) height);
    if (! image->hasPixels())
        return {};

    // The reader fills the image's own memory, top row first, and each word is
    // then rearranged in place: no second raster of the picture's size.
    constexpr int stopOnError = 1;
    if (TIFFReadRGBAImageOriented (tiff.get(), width, height, image->pixels, ORIENTATION_TOPLEFT, stopOnError) == 0)
        return {};

    const bool premultiplied = ! alphaIsUntaggedStraight (tiff.get());
    for (uint32_t y = 0; y < height; ++y)
    {
        auto* row = image->getLineWords ((int) y);
        for (uint32_t x = 0; x < width; ++x)
            row[x] = toSxPixel (row[x], premultiplied);
    }

    if (resolution != nullptr)
    {
        float x = 0.0f, y = 0.0f;
        *resolution = {};
        if (TIFFGetField (tiff.get(), TIFFTAG_XRESOLUTION, &x) != 0)
            resolution->x = x;
        if (TIFFGetField (tiff.get(), TIFFTAG_YRESOLUTION, &y) != 0)
            resolution->y = y;
    }
    return image;
}
