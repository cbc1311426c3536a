#include "core/imageformats/PngImageFormat.h"
#include "core/imageformats/ImageMetadata.h"
#include "core/imageformats/ImageRows.h"

#include <csetjmp>
#include <vector>

#include <png.h>

// libpng reports errors by longjmp to png_jmpbuf; the functions that arm it hold
// only trivially destructible locals, so the jump skips no destructor.

namespace
{
constexpr double inchesPerMetre = 39.3701;

void readFromStream (png_structp png, png_bytep data, png_size_t length)
{
    auto* input = static_cast<juce::InputStream*> (png_get_io_ptr (png));
    if (input->read (data, length) != (int) length)
        png_error (png, "truncated");
}

void writeToStream (png_structp png, png_bytep data, png_size_t length)
{
    auto* output = static_cast<juce::OutputStream*> (png_get_io_ptr (png));
    if (! output->write (data, length))
        png_error (png, "write failed");
}

void flushStream (png_structp) {}
void ignoreWarning (png_structp, png_const_charp) {}

// The default handler prints to stderr before it jumps; failures are our callers' to report.
[[noreturn]] void quietError (png_structp png, png_const_charp)
{
    png_longjmp (png, 1);
}

struct Header
{
    png_uint_32 width = 0, height = 0;
    bool hasAlpha = false;
    bool hasPhys = false;
    png_uint_32 physX = 0, physY = 0;
    int physUnit = 0;
};

bool readHeader (png_structp png, png_infop info, Header& h)
{
    if (setjmp (png_jmpbuf (png)))
        return false;

    png_read_info (png, info);
    int bitDepth = 0, colourType = 0;
    png_get_IHDR (png, info, &h.width, &h.height, &bitDepth, &colourType, nullptr, nullptr, nullptr);

    const bool hasTrns = png_get_valid (png, info, PNG_INFO_tRNS) != 0;
    h.hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || hasTrns;

    if (bitDepth == 16)
        png_set_strip_16 (png);
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb (png);
    if (bitDepth < 8 && colourType == PNG_COLOR_TYPE_GRAY)
        png_set_expand_gray_1_2_4_to_8 (png);
    if (hasTrns)
        png_set_tRNS_to_alpha (png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb (png);
    if (! h.hasAlpha)
        png_set_strip_alpha (png);
    png_set_bgr (png);
    png_set_interlace_handling (png);
    png_read_update_info (png, info);

    if (png_get_pHYs (png, info, &h.physX, &h.physY, &h.physUnit) != 0)
        h.hasPhys = true;
    return true;
}

bool readRows (png_structp png, png_infop info, png_bytepp rows)
{
    if (setjmp (png_jmpbuf (png)))
        return false;
    png_read_image (png, rows);
    png_read_end (png, nullptr);
    return true;
}

struct WriteInput
{
    png_uint_32 width, height;
    bool withAlpha;
    png_uint_32 physX, physY;
    const uint8_t* pixels;
    int lineStride;
    bool rowsAreReady;   // RGB rows can go out as they are; ARGB rows are un-premultiplied first
    uint8_t* rowBuffer;
    int level;
    int filters;
};

int filterFlags (PngImageFormat::Filter filter) noexcept
{
    switch (filter)
    {
        case PngImageFormat::Filter::none:     return PNG_FILTER_NONE;
        case PngImageFormat::Filter::sub:      return PNG_FILTER_SUB;
        case PngImageFormat::Filter::up:       return PNG_FILTER_UP;
        case PngImageFormat::Filter::paeth:    return PNG_FILTER_PAETH;
        case PngImageFormat::Filter::adaptive: return PNG_ALL_FILTERS;
    }
    return PNG_ALL_FILTERS;
}

constexpr size_t zlibBufferBytes = 1 << 16; // fewer, larger writes to the stream than libpng's 8 KB

bool writePng (png_structp png, png_infop info, const WriteInput& in)
{
    if (setjmp (png_jmpbuf (png)))
        return false;

    png_set_IHDR (png, info, in.width, in.height, 8,
                  in.withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                  PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_color_8 significant {};
    significant.red = significant.green = significant.blue = 8;
    significant.alpha = in.withAlpha ? 8 : 0;
    png_set_sBIT (png, info, &significant);
    png_set_pHYs (png, info, in.physX, in.physY, PNG_RESOLUTION_METER);
    png_set_compression_level (png, in.level);
    png_set_filter (png, PNG_FILTER_TYPE_BASE, in.filters);
    png_set_compression_buffer_size (png, zlibBufferBytes);
    png_write_info (png, info);
    png_set_bgr (png);

    for (png_uint_32 y = 0; y < in.height; ++y)
    {
        auto* src = in.pixels + (size_t) y * (size_t) in.lineStride;
        if (in.rowsAreReady)
        {
            png_write_row (png, src);
        }
        else
        {
            imagerows::argbRowToBgra (src, in.rowBuffer, (int) in.width);
            png_write_row (png, in.rowBuffer);
        }
    }
    png_write_end (png, info);
    return true;
}

// The read side divides in single precision, so 3780 px/m comes back as
// 3779.99998 px/m; the small allowance keeps such values from losing one.
png_uint_32 pixelsPerMetre (double dpi)
{
    constexpr double roundingAllowance = 0.001;
    return (png_uint_32) (imagemetadata::clampDpi (dpi) * inchesPerMetre + roundingAllowance);
}
} // namespace

bool PngImageFormat::canUnderstand (juce::InputStream& input)
{
    constexpr int bytesToCheck = 4;
    char header[bytesToCheck];
    return input.read (header, bytesToCheck) == bytesToCheck
        && header[1] == 'P' && header[2] == 'N' && header[3] == 'G';
}

juce::Image PngImageFormat::decodeImage (juce::InputStream& input)
{
    auto* png = png_create_read_struct (PNG_LIBPNG_VER_STRING, nullptr, quietError, ignoreWarning);
    if (png == nullptr)
        return {};
    auto* info = png_create_info_struct (png);
    if (info == nullptr)
    {
        png_destroy_read_struct (&png, nullptr, nullptr);
        return {};
    }

    png_set_read_fn (png, &input, readFromStream);
    // Our own pixel limit decides; libpng's default cap of 1,000,000 per side is lifted.
    png_set_user_limits (png, 0x7fffffff, 0x7fffffff);

    juce::Image image;
    Header h;
    if (readHeader (png, info, h))
    {
        image = imagerows::createImage (h.hasAlpha ? juce::Image::ARGB : juce::Image::RGB,
                                        h.width, h.height, h.hasAlpha);
        if (image.isValid())
        {
            juce::Image::BitmapData bits (image, juce::Image::BitmapData::readWrite);
            std::vector<png_bytep> rows ((size_t) h.height);
            for (size_t y = 0; y < rows.size(); ++y)
                rows[y] = bits.getLinePointer ((int) y);

            if (readRows (png, info, rows.data()))
            {
                if (h.hasAlpha)
                    for (int y = 0; y < bits.height; ++y)
                        imagerows::premultiplyBgraRow (bits.getLinePointer (y), bits.width);

                auto& props = *image.getProperties();
                if (h.hasPhys && h.physUnit == PNG_RESOLUTION_METER)
                {
                    // Single precision as the files have always been read: 2835 px/m gives 72.00896.
                    props.set (imagemetadata::resX, imagemetadata::clampDpi ((float) h.physX / (float) inchesPerMetre));
                    props.set (imagemetadata::resY, imagemetadata::clampDpi ((float) h.physY / (float) inchesPerMetre));
                }
                props.set (imagemetadata::originalImageHadAlpha, h.hasAlpha);
            }
            else
            {
                image = {};
            }
        }
    }

    png_destroy_read_struct (&png, &info, nullptr);
    return image;
}

bool PngImageFormat::writeImageToStream (const juce::Image& sourceImage, juce::OutputStream& output)
{
    auto image = imagerows::colourImageToWrite (sourceImage);
    if (! image.isValid())
        return false;
    const bool withAlpha = image.getFormat() != juce::Image::RGB;

    auto* png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, quietError, ignoreWarning);
    if (png == nullptr)
        return false;
    auto* info = png_create_info_struct (png);
    if (info == nullptr)
    {
        png_destroy_write_struct (&png, nullptr);
        return false;
    }
    png_set_write_fn (png, &output, writeToStream, flushStream);

    std::vector<uint8_t> rowBuffer ((size_t) image.getWidth() * 4);
    juce::Image::BitmapData bits (image, juce::Image::BitmapData::readOnly);

    WriteInput in {};
    in.width = (png_uint_32) image.getWidth();
    in.height = (png_uint_32) image.getHeight();
    in.withAlpha = withAlpha;
    in.physX = pixelsPerMetre ((float) imagemetadata::getResolutionX (sourceImage));
    in.physY = pixelsPerMetre ((float) imagemetadata::getResolutionY (sourceImage));
    in.pixels = bits.data;
    in.lineStride = bits.lineStride;
    in.rowsAreReady = ! withAlpha && bits.pixelStride == 3;
    in.rowBuffer = rowBuffer.data();
    in.level = juce::jlimit (0, 9, compression.level);
    in.filters = filterFlags (compression.filter);

    const bool ok = writePng (png, info, in);
    png_destroy_write_struct (&png, &info);
    return ok;
}
