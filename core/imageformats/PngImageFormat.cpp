#include "core/imageformats/PngImageFormat.h"
#include "core/imageformats/ImageMetadata.h"
#include "core/imageformats/ImageRows.h"
#include "core/imageformats/ReadLimits.h"

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <vector>

#include <png.h>

// libpng reports errors by longjmp to png_jmpbuf; the functions that arm it hold
// only trivially destructible locals, so the jump skips no destructor.

namespace
{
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

thread_local PngImageFormat::LibpngWork libpngWork;

// Every block libpng asks for while it decodes (its row buffers, zlib's state and
// window, any chunk it reads), so the tests can tell a chunk passed over from one
// read and inflated.
png_voidp countingMalloc (png_structp, png_alloc_size_t size)
{
    libpngWork.bytesAllocated += size;
    ++libpngWork.allocations;
    return std::malloc (size);
}

void countingFree (png_structp, png_voidp block)
{
    std::free (block);
}

struct Header
{
    png_uint_32 width = 0, height = 0;
    int passes = 1;
    bool hasAlpha = false;
    bool hasPhys = false;
    png_uint_32 physX = 0, physY = 0;
    int physUnit = 0;
};

/** Decoded rows: JUCE's b, g, r (a) or our own a, r, g, b with 255 filled in when opaque. */
enum class RowLayout { juce, argb };

// zlib expands data by at most about 1032:1, so the rows a file declares can't
// outgrow what is left of it by more than that (plus a little for tiny files).
constexpr int64_t maxInflationRatio = 1040;
constexpr int64_t inflationSlack = 1024;

/** Whether the declared picture is one we may decode: within the read's limits,
    and its stored rows no larger than the remaining bytes could
    inflate to (unknown when remainingBytes is negative). Checked before libpng
    sizes its row buffers from the width, and before we allocate the image. */
bool isDecodableSize (const ReadLimits& limits, png_uint_32 width, png_uint_32 height, int bitDepth, int channels,
                      int64_t remainingBytes)
{
    if (! limits.allowsPicture (width, height))
        return false;
    const int64_t rowBytes = ((int64_t) width * bitDepth * channels + 7) / 8;
    return remainingBytes < 0 || rowBytes * (int64_t) height <= remainingBytes * maxInflationRatio + inflationSlack;
}

bool readHeader (png_structp png, png_infop info, const ReadLimits& limits, Header& h, RowLayout layout,
                 int64_t remainingBytes)
{
    if (setjmp (png_jmpbuf (png)))
        return false;

    png_read_info (png, info);
    int bitDepth = 0, colourType = 0;
    png_get_IHDR (png, info, &h.width, &h.height, &bitDepth, &colourType, nullptr, nullptr, nullptr);
    if (! isDecodableSize (limits, h.width, h.height, bitDepth, png_get_channels (png, info), remainingBytes))
        return false;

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
    if (layout == RowLayout::juce)
    {
        if (! h.hasAlpha)
            png_set_strip_alpha (png);
        png_set_bgr (png);
    }
    else if (h.hasAlpha)
        png_set_swap_alpha (png);
    else
        png_set_filler (png, 0xff, PNG_FILLER_BEFORE);
    h.passes = png_set_interlace_handling (png);
    png_read_update_info (png, info);

    if (png_get_pHYs (png, info, &h.physX, &h.physY, &h.physUnit) != 0)
        h.hasPhys = true;
    return true;
}

/** Where decoded rows go: row y starts at base + y * stride; a null base refuses the picture. */
struct RowTarget
{
    uint8_t* base = nullptr;
    size_t stride = 0;
};

// Row by row rather than png_read_image, which wants a pointer per row (8 bytes
// for each of up to 2^28 rows) before the first one is read; a file that ends
// early stops at its first missing row.
bool readRows (png_structp png, const Header& h, RowTarget target)
{
    if (setjmp (png_jmpbuf (png)))
        return false;
    for (int pass = 0; pass < h.passes; ++pass)
        for (png_uint_32 y = 0; y < h.height; ++y)
            png_read_row (png, target.base + (size_t) y * target.stride, nullptr);
    png_read_end (png, nullptr);
    return true;
}

void storeProperties (const Header& h, juce::NamedValueSet& props)
{
    if (h.hasPhys && h.physUnit == PNG_RESOLUTION_METER)
    {
        // Whole dots per inch by the rule every format shares: 2835 and 2834 px/m are both 72.
        const double x = imagemetadata::dpiFromDensity (h.physX, imagemetadata::DensityUnit::perMetre);
        const double y = imagemetadata::dpiFromDensity (h.physY, imagemetadata::DensityUnit::perMetre);
        if (x > 0.0 && y > 0.0)
        {
            props.set (imagemetadata::resX, x);
            props.set (imagemetadata::resY, y);
        }
    }
    props.set (imagemetadata::originalImageHadAlpha, h.hasAlpha);
}

// What libpng may hold of a chunk: with every chunk we don't read skipped
// unread (below), only the palette and transparency are left, a few hundred bytes.
constexpr png_uint_32 maxCachedChunks = 1000;
constexpr png_alloc_size_t maxChunkBytes = 1024 * 1024;

/** libpng's own limits at ours, so that its checks in png_read_info refuse a
    side no image of ours may have before anything is sized from it; and every
    ancillary chunk but pHYs (the one we read) passed over without being kept or
    inflated: a file of a few megabytes can carry hundreds of compressed text
    chunks that inflate to megabytes each, or an ICC profile we don't use. */
void limitToBudget (png_structp png, const ReadLimits& limits)
{
    const auto side = (png_uint_32) std::min (ReadLimits::longestSide, limits.maxPixels);
    png_set_user_limits (png, side, side);
    png_set_chunk_cache_max (png, maxCachedChunks);
    png_set_chunk_malloc_max (png, maxChunkBytes);
    png_set_keep_unknown_chunks (png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    static const png_byte read[] = { 'p', 'H', 'Y', 's', '\0' };
    png_set_keep_unknown_chunks (png, PNG_HANDLE_CHUNK_AS_DEFAULT, read, 1);
}

/** Reads the header, lets `allocate (header)` say where the rows go (a null base
    refuses the picture), reads the rows and hands the header to `finish`. */
template <typename Allocate, typename Finish>
bool decodePng (juce::InputStream& input, const ReadLimits& limits, RowLayout layout, Allocate&& allocate, Finish&& finish)
{
    auto* png = png_create_read_struct_2 (PNG_LIBPNG_VER_STRING, nullptr, quietError, ignoreWarning, nullptr, countingMalloc,
                                          countingFree);
    if (png == nullptr)
        return false;
    auto* info = png_create_info_struct (png);
    if (info == nullptr)
    {
        png_destroy_read_struct (&png, nullptr, nullptr);
        return false;
    }

    png_set_read_fn (png, &input, readFromStream);
    limitToBudget (png, limits);
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    // Fuzzed headers would otherwise almost never get past their checksum.
    png_set_crc_action (png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#endif

    bool ok = false;
    Header h;
    if (readHeader (png, info, limits, h, layout, input.getNumBytesRemaining()))
    {
        const RowTarget target = allocate (h);
        ok = target.base != nullptr && readRows (png, h, target);
        if (ok)
            finish (h);
    }

    png_destroy_read_struct (&png, &info, nullptr);
    return ok;
}

struct WriteInput
{
    png_uint_32 width, height;
    bool withAlpha;
    png_uint_32 physX, physY;
    const uint8_t* pixels;
    int lineStride;
    bool rowsAreReady;   // rows go out as they are; otherwise JUCE's ARGB rows are un-premultiplied first
    bool alphaFirst;     // ready rows are a, r, g, b (ours) rather than b, g, r (a) (JUCE's)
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
    if (in.alphaFirst && in.withAlpha)
        png_set_swap_alpha (png);
    else if (in.alphaFirst)
        png_set_filler (png, 0, PNG_FILLER_BEFORE); // drops the (opaque) alpha byte in front
    else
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

} // namespace

bool PngImageFormat::canUnderstand (juce::InputStream& input)
{
    constexpr int bytesToCheck = 4;
    char header[bytesToCheck];
    return input.read (header, bytesToCheck) == bytesToCheck
        && header[1] == 'P' && header[2] == 'N' && header[3] == 'G';
}

PngImageFormat::LibpngWork PngImageFormat::libpngWorkOnThisThread() noexcept
{
    return libpngWork;
}

juce::Image PngImageFormat::decodeImage (juce::InputStream& input)
{
    return decodeImage (input, ReadLimits::forFile (FileKind::photograph));
}

juce::Image PngImageFormat::decodeImage (juce::InputStream& input, const ReadLimits& limits)
{
    juce::Image image;
    std::unique_ptr<juce::Image::BitmapData> bits;
    auto allocate = [&] (const Header& h)
    {
        RowTarget target;
        image = imagerows::createImage (h.hasAlpha ? juce::Image::ARGB : juce::Image::RGB, h.width, h.height, h.hasAlpha);
        if (image.isValid())
        {
            bits = std::make_unique<juce::Image::BitmapData> (image, juce::Image::BitmapData::readWrite);
            target = { bits->data, (size_t) bits->lineStride };
        }
        return target;
    };
    auto finish = [&] (const Header& h)
    {
        if (h.hasAlpha)
            for (int y = 0; y < bits->height; ++y)
                imagerows::premultiplyBgraRow (bits->getLinePointer (y), bits->width);
        storeProperties (h, *image.getProperties());
    };
    const bool ok = decodePng (input, limits, RowLayout::juce, allocate, finish);
    bits.reset();
    return ok ? image : juce::Image();
}

SxRef<SxImageRgbaBytes> PngImageFormat::decodeToRgbaBytes (juce::InputStream& input, const ReadLimits& limits,
                                                           juce::NamedValueSet* properties)
{
    SxRef<SxImageRgbaBytes> image;
    auto allocate = [&] (const Header& h)
    {
        // The header was held to the read's limits before this is asked.
        RowTarget target;
        image = makeSxRef<SxImageRgbaBytes> ((int) h.width, (int) h.height);
        if (image->hasPixels())
            target = { image->getLine (0), (size_t) image->getLineStride() };
        return target;
    };
    juce::NamedValueSet found;
    const bool ok = decodePng (input, limits, RowLayout::argb, allocate, [&] (const Header& h) { storeProperties (h, found); });
    if (! ok)
        return {};
    if (properties != nullptr)
        *properties = std::move (found);
    return image;
}

bool PngImageFormat::writeRows (const WriteRequest& request, juce::OutputStream& output) const
{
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

    std::vector<uint8_t> rowBuffer (request.rowsAreReady ? 0 : (size_t) request.width * 4);

    WriteInput in {};
    in.width = (png_uint_32) request.width;
    in.height = (png_uint_32) request.height;
    in.withAlpha = request.withAlpha;
    in.physX = imagemetadata::pngPixelsPerMetre (request.dpiX);
    in.physY = imagemetadata::pngPixelsPerMetre (request.dpiY);
    in.pixels = request.pixels;
    in.lineStride = request.lineStride;
    in.rowsAreReady = request.rowsAreReady;
    in.alphaFirst = request.alphaFirst;
    in.rowBuffer = rowBuffer.data();
    in.level = juce::jlimit (0, 9, compression.level);
    in.filters = filterFlags (compression.filter);

    const bool ok = writePng (png, info, in);
    png_destroy_write_struct (&png, &info);
    return ok;
}

bool PngImageFormat::writeImageToStream (const juce::Image& sourceImage, juce::OutputStream& output)
{
    auto image = imagerows::colourImageToWrite (sourceImage);
    if (! image.isValid())
        return false;
    const bool withAlpha = image.getFormat() != juce::Image::RGB;
    juce::Image::BitmapData bits (image, juce::Image::BitmapData::readOnly);

    WriteRequest request;
    request.width = image.getWidth();
    request.height = image.getHeight();
    request.withAlpha = withAlpha;
    request.dpiX = imagemetadata::getResolutionX (sourceImage);
    request.dpiY = imagemetadata::getResolutionY (sourceImage);
    request.pixels = bits.data;
    request.lineStride = bits.lineStride;
    request.rowsAreReady = ! withAlpha && bits.pixelStride == 3;
    return writeRows (request, output);
}

bool PngImageFormat::writeRgbaBytes (const SxImageRgbaBytes& image, double dpiX, double dpiY, juce::OutputStream& output) const
{
    if (! image.hasPixels() || image.width <= 0 || image.height <= 0)
        return false;
    // An opaque picture loses nothing as RGB, and a quarter less data is quicker to compress.
    bool opaque = true;
    for (int y = 0; y < image.height && opaque; ++y)
    {
        const auto* row = image.getLineWords (y);
        for (int x = 0; x < image.width; ++x)
            opaque &= (row[x] & 0xffu) == 0xffu;
    }

    WriteRequest request;
    request.width = image.width;
    request.height = image.height;
    request.withAlpha = ! opaque;
    request.dpiX = dpiX;
    request.dpiY = dpiY;
    request.pixels = image.getLine (0);
    request.lineStride = image.getLineStride();
    request.rowsAreReady = true;
    request.alphaFirst = true;
    return writeRows (request, output);
}
