#include "core/imageformats/TiffFileReader.h"
#include "core/imageformats/ImageMetadata.h"

#include <tiffio.h>

namespace
{
int ignoreMessage (TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffCloser { void operator() (TIFF* t) const { TIFFClose (t); } };
struct RasterFree { void operator() (uint32_t* r) const { _TIFFfree (r); } };

// libtiff's RGBA words are r, g, b, a in memory with alpha premultiplied; ours
// are a, r, g, b straight.
inline juce::uint32 toSxPixel (uint32_t word) noexcept
{
    const uint32_t a = TIFFGetA (word);
    uint32_t r = TIFFGetR (word), g = TIFFGetG (word), b = TIFFGetB (word);
    if (a == 0)
        r = g = b = 0;
    else if (a < 255)
    {
        r = juce::jmin (255u, (r * 255u + a / 2) / a);
        g = juce::jmin (255u, (g * 255u + a / 2) / a);
        b = juce::jmin (255u, (b * 255u + a / 2) / a);
    }
    return a | r << 8 | g << 16 | b << 24;
}
} // namespace

SxRef<SxImageRgbaBytes> readTiffFile (const juce::File& file)
{
    auto* options = TIFFOpenOptionsAlloc();
    if (options == nullptr)
        return {};
    TIFFOpenOptionsSetErrorHandlerExtR (options, ignoreMessage, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR (options, ignoreMessage, nullptr);
    std::unique_ptr<TIFF, TiffCloser> tiff (TIFFOpenExt (file.getFullPathName().toRawUTF8(), "r", options));
    TIFFOpenOptionsFree (options);
    if (tiff == nullptr)
        return {};

    uint32_t width = 0, height = 0;
    TIFFGetField (tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField (tiff.get(), TIFFTAG_IMAGELENGTH, &height);
    if (! imagemetadata::isAcceptableSize (width, height))
        return {};

    std::unique_ptr<uint32_t, RasterFree> raster (static_cast<uint32_t*> (_TIFFmalloc ((tmsize_t) width * height * sizeof (uint32_t))));
    if (raster == nullptr)
        return {};
    constexpr int stopOnError = 1;
    if (TIFFReadRGBAImageOriented (tiff.get(), width, height, raster.get(), ORIENTATION_BOTLEFT, stopOnError) == 0)
        return {};

    auto image = makeSxRef<SxImageRgbaBytes> ((int) width, (int) height);
    if (! image->hasPixels())
        return {};

    for (uint32_t y = 0; y < height; ++y)
    {
        const auto* src = raster.get() + (size_t) (height - 1 - y) * width;
        auto* dest = image->getLineWords ((int) y);
        for (uint32_t x = 0; x < width; ++x)
            dest[x] = toSxPixel (src[x]);
    }
    return image;
}
