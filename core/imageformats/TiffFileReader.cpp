#include "core/imageformats/TiffFileReader.h"
#include "core/imageformats/TiffSupport.h"
#include "core/imageformats/ImageMetadata.h"

namespace
{
// libtiff's RGBA words are r, g, b, a in memory; ours are a, r, g, b. Colours
// from that reader come premultiplied by alpha.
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

/** Four 8-bit samples, red, green, blue and straight alpha, in rows from the top:
    ours (ExtraSamples "unassociated", or no ExtraSamples tag as we once wrote). */
bool holdsStraightRgbaRows (TIFF* tiff)
{
    uint16_t samples = 0, bits = 0, planar = 0, orientation = 0, photometric = 0, extraCount = 0;
    uint16_t* extraTypes = nullptr;
    TIFFGetFieldDefaulted (tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted (tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted (tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted (tiff, TIFFTAG_ORIENTATION, &orientation);
    if (TIFFGetField (tiff, TIFFTAG_PHOTOMETRIC, &photometric) == 0)
        return false;
    if (samples != 4 || bits != 8 || planar != PLANARCONFIG_CONTIG || orientation != ORIENTATION_TOPLEFT
        || photometric != PHOTOMETRIC_RGB || TIFFIsTiled (tiff))
        return false;
    if (TIFFGetField (tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes) == 0)
        return true;
    return extraCount == 1 && extraTypes != nullptr && extraTypes[0] == EXTRASAMPLE_UNASSALPHA;
}

bool readStraightRgbaRows (TIFF* tiff, SxImageRgbaBytes& image)
{
    const auto scanlineBytes = TIFFScanlineSize64 (tiff);
    if (scanlineBytes != (tmsize_t) image.width * 4)
        return false;
    for (int y = 0; y < image.height; ++y)
    {
        auto* row = image.getLine (y);
        if (TIFFReadScanline (tiff, row, (uint32_t) y, 0) < 0)
            return false;
        // The file's r, g, b, a become our a, r, g, b, in place.
        for (int x = 0; x < image.width; ++x, row += 4)
        {
            const auto a = row[3];
            row[3] = row[2];
            row[2] = row[1];
            row[1] = row[0];
            row[0] = a;
        }
    }
    return true;
}

/** How many times its stored size a strip of this compression can decode to at
    most, or 0 when the scheme sets no useful bound. */
int64_t maxExpansion (TIFF* tiff)
{
    constexpr int64_t packBits = 64;   // a 2-byte run stands for at most 128 bytes
    constexpr int64_t lzw = 4096;      // a 9- to 12-bit code stands for at most 4096 bytes
    constexpr int64_t deflate = 1040;  // zlib's limit of about 1032:1
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted (tiff, TIFFTAG_COMPRESSION, &compression);
    switch (compression)
    {
        case COMPRESSION_NONE:         return 1;
        case COMPRESSION_PACKBITS:     return packBits;
        case COMPRESSION_LZW:          return lzw;
        case COMPRESSION_ADOBE_DEFLATE:
        case COMPRESSION_DEFLATE:      return deflate;
        default:                       return 0;
    }
}

/** libtiff sizes its work from the strip (or tile) table as the file states it.
    A sound file's strips lie inside it without overlapping, so together they are
    no larger than the file, and can't decode to more than their compression
    allows: a small file that claims a huge picture by pointing every strip at
    the same few bytes is refused before the picture is allocated. */
bool stripsCanHoldPicture (TIFF* tiff, uint32_t height, int64_t fileBytes)
{
    uint16_t planar = PLANARCONFIG_CONTIG, samples = 1;
    TIFFGetFieldDefaulted (tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted (tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    const int64_t planes = planar == PLANARCONFIG_SEPARATE ? samples : 1;
    const auto pictureBytes = (int64_t) TIFFScanlineSize64 (tiff) * (int64_t) height * planes;
    const uint32_t count = TIFFIsTiled (tiff) ? TIFFNumberOfTiles (tiff) : TIFFNumberOfStrips (tiff);
    if (count == 0 || pictureBytes <= 0)
        return false;

    int64_t stored = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        int error = 0;
        const auto offset = TIFFGetStrileOffsetWithErr (tiff, i, &error);
        const auto bytes = TIFFGetStrileByteCountWithErr (tiff, i, &error);
        if (error != 0 || offset > (uint64_t) fileBytes || bytes > (uint64_t) fileBytes - offset)
            return false;
        stored += (int64_t) bytes;
        if (stored > fileBytes)
            return false;
    }
    const auto expansion = maxExpansion (tiff);
    return expansion == 0 || pictureBytes <= stored * expansion;
}

/** Whether the buffer libtiff's readers take for one strip or tile (for every
    plane of a separated picture) stays within its allocation limit. */
bool stripFitsBudget (TIFF* tiff)
{
    uint16_t planar = PLANARCONFIG_CONTIG, samples = 1;
    TIFFGetFieldDefaulted (tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted (tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    const int64_t planes = planar == PLANARCONFIG_SEPARATE ? samples : 1;
    const auto one = (int64_t) (TIFFIsTiled (tiff) ? TIFFTileSize64 (tiff) : TIFFStripSize64 (tiff));
    return one > 0 && one <= (int64_t) tiffsupport::maxReadAllocationBytes / planes;
}

double axisDpi (TIFF* tiff, uint32_t tag, imagemetadata::DensityUnit unit)
{
    float value = 0.0f;
    if (TIFFGetField (tiff, tag, &value) == 0)
        return 0.0;
    return imagemetadata::dpiFromDensity (value, unit);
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
    if (! imagemetadata::isAcceptableSize (width, height) || ! stripsCanHoldPicture (tiff.get(), height, file.getSize())
        || ! stripFitsBudget (tiff.get()))
        return {};

    auto image = makeSxRef<SxImageRgbaBytes> ((int) width, (int) height);
    if (! image->hasPixels())
        return {};

    if (holdsStraightRgbaRows (tiff.get()))
    {
        if (! readStraightRgbaRows (tiff.get(), *image))
            return {};
    }
    else
    {
        // The reader fills the image's own memory, top row first, and each word is
        // then rearranged in place: no second raster of the picture's size.
        constexpr int stopOnError = 1;
        if (TIFFReadRGBAImageOriented (tiff.get(), width, height, image->pixels, ORIENTATION_TOPLEFT, stopOnError) == 0)
            return {};
        for (uint32_t y = 0; y < height; ++y)
        {
            auto* row = image->getLineWords ((int) y);
            for (uint32_t x = 0; x < width; ++x)
                row[x] = toSxPixel (row[x], true);
        }
    }

    if (resolution != nullptr)
    {
        uint16_t unitTag = RESUNIT_INCH;
        TIFFGetFieldDefaulted (tiff.get(), TIFFTAG_RESOLUTIONUNIT, &unitTag);
        const auto unit = unitTag == RESUNIT_INCH         ? imagemetadata::DensityUnit::perInch
                        : unitTag == RESUNIT_CENTIMETER ? imagemetadata::DensityUnit::perCentimetre
                                                        : imagemetadata::DensityUnit::none;
        resolution->x = (float) axisDpi (tiff.get(), TIFFTAG_XRESOLUTION, unit);
        resolution->y = (float) axisDpi (tiff.get(), TIFFTAG_YRESOLUTION, unit);
    }
    return image;
}
