#include "core/SxPropertyValues.h"
#include "ImageFormatTestSupport.h"
#include "HostilePng.h"
#include "MeasuredChild.h"
#include "TestSupport.h"

#include "core/ImageFileLoading.h"
#include "core/ImageFileWriting.h"
#include "core/SxImageRecords.h"
#include "core/imageformats/ImageFormats.h"
#include "core/imageformats/PngImageFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <jpeglib.h>
#include <png.h>

// Every reader meets files whose headers declare far more than they hold. Each
// shape is made here, small, and opened in a child process through each door a
// user's file comes in by, which must refuse it (or open it, where it is a real
// picture within the cap) quickly and without the memory the header asks for.

namespace
{
using Bytes = std::vector<uint8_t>;
using testsupport::pngClaiming;
using testsupport::zlibOf;

void putLittleEndian (Bytes& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back ((uint8_t) (value >> (8 * i)));
}

void appendToBytes (png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<Bytes*> (png_get_io_ptr (png));
    out->insert (out->end(), data, data + length);
}

/** A real PNG written by libpng: 8- or 16-bit RGBA, plain or interlaced. */
Bytes realPng (int width, int height, int bitDepth, bool interlaced)
{
    Bytes out;
    auto* png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    auto* info = png_create_info_struct (png);
    png_set_write_fn (png, &out, appendToBytes, nullptr);
    png_set_IHDR (png, info, (png_uint_32) width, (png_uint_32) height, bitDepth, PNG_COLOR_TYPE_RGB_ALPHA,
                  interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    const size_t rowBytes = (size_t) width * 4 * (size_t) (bitDepth / 8);
    std::vector<Bytes> rows ((size_t) height, Bytes (rowBytes));
    std::vector<png_bytep> pointers;
    for (size_t y = 0; y < rows.size(); ++y)
    {
        for (size_t i = 0; i < rowBytes; ++i)
            rows[y][i] = (uint8_t) (y * 7 + i * 13);
        pointers.push_back (rows[y].data());
    }
    png_write_info (png, info);
    png_write_image (png, pointers.data());
    png_write_end (png, info);
    png_destroy_write_struct (&png, &info);
    return out;
}

//==============================================================================
/** A JPEG written by libjpeg to a recipe. */
struct JpegRecipe
{
    int width = 16, height = 16;
    bool progressive = false, arithmetic = false, fullChroma = false;
    bool flat = false;   // one grey: every AC coefficient zero, so scans are runs of empty blocks
    bool cmyk = false;
};

Bytes makeJpeg (const JpegRecipe& r)
{
    jpeg_compress_struct c {};
    jpeg_error_mgr err {};
    c.err = jpeg_std_error (&err);
    jpeg_create_compress (&c);
    unsigned char* data = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest (&c, &data, &size);
    c.image_width = (JDIMENSION) r.width;
    c.image_height = (JDIMENSION) r.height;
    c.input_components = r.cmyk ? 4 : 3;
    c.in_color_space = r.cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults (&c);
    if (r.fullChroma)
        c.comp_info[0].h_samp_factor = c.comp_info[0].v_samp_factor = 1;
    c.arith_code = r.arithmetic ? TRUE : FALSE;
    if (r.progressive)
        jpeg_simple_progression (&c);
    jpeg_start_compress (&c, TRUE);
    Bytes row ((size_t) r.width * (size_t) c.input_components);
    while (c.next_scanline < c.image_height)
    {
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = r.flat ? 128 : (uint8_t) (i * 5 + c.next_scanline * 3);
        JSAMPROW rows[] = { row.data() };
        jpeg_write_scanlines (&c, rows, 1);
    }
    jpeg_finish_compress (&c);
    jpeg_destroy_compress (&c);
    Bytes out (data, data + size);
    std::free (data);
    return out;
}

/** A real JPEG written by libjpeg: RGB or CMYK, baseline or progressive. */
Bytes realJpeg (int width, int height, bool cmyk, bool progressive)
{
    JpegRecipe r;
    r.width = width;
    r.height = height;
    r.cmyk = cmyk;
    r.progressive = progressive;
    return makeJpeg (r);
}

/** The JPEG with its frame header claiming width x height, cut a few bytes into its first scan. */
Bytes jpegClaimingAndCut (Bytes jpeg, uint16_t width, uint16_t height, size_t scanBytesKept = 8)
{
    for (size_t i = 2; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xff && (jpeg[i + 1] == 0xc0 || jpeg[i + 1] == 0xc2))
        {
            jpeg[i + 5] = (uint8_t) (height >> 8);
            jpeg[i + 6] = (uint8_t) height;
            jpeg[i + 7] = (uint8_t) (width >> 8);
            jpeg[i + 8] = (uint8_t) width;
            break;
        }
    for (size_t i = 2; i + 4 < jpeg.size(); ++i)
        if (jpeg[i] == 0xff && jpeg[i + 1] == 0xda)
        {
            const size_t scanStart = i + 2 + (size_t) (jpeg[i + 2] << 8 | jpeg[i + 3]);
            jpeg.resize (std::min (jpeg.size(), scanStart + scanBytesKept));
            break;
        }
    return jpeg;
}

//==============================================================================
/** One entry of a TIFF directory, its value in place (or the offset of its values). */
struct TiffEntry { uint16_t tag, type; uint32_t count, value; };

/** A little-endian TIFF header and its one directory, which starts at byte 8. */
Bytes tiffHeaderAndDirectory (const std::vector<TiffEntry>& table)
{
    Bytes out { 'I', 'I', 42, 0 };
    putLittleEndian (out, 8, 4);
    putLittleEndian (out, (uint32_t) table.size(), 2);
    for (const auto& e : table)
    {
        putLittleEndian (out, e.tag, 2);
        putLittleEndian (out, e.type, 2);
        putLittleEndian (out, e.count, 4);
        putLittleEndian (out, e.value, 4);
    }
    putLittleEndian (out, 0, 4);
    return out;
}

//==============================================================================
/** A little-endian strip TIFF of 8-bit RGB that declares width x height in
    `strips` strips, every strip pointing at the same `stripData`. */
Bytes tiffWithSharedStrips (uint32_t width, uint32_t height, uint32_t strips, int compression, const Bytes& stripData)
{
    constexpr uint16_t shortType = 3, longType = 4;
    constexpr int entries = 10;
    constexpr uint32_t ifdOffset = 8, ifdBytes = 2 + entries * 12 + 4;
    const uint32_t bitsOffset = ifdOffset + ifdBytes;
    const uint32_t offsetsOffset = bitsOffset + 6;
    const uint32_t countsOffset = offsetsOffset + 4 * strips;
    const uint32_t dataOffset = countsOffset + 4 * strips;
    const auto dataBytes = (uint32_t) stripData.size();
    const std::vector<TiffEntry> table = {
        { 256, longType, 1, width },
        { 257, longType, 1, height },
        { 258, shortType, 3, bitsOffset },
        { 259, shortType, 1, (uint32_t) compression },
        { 262, shortType, 1, 2 },
        { 273, longType, strips, strips == 1 ? dataOffset : offsetsOffset },
        { 277, shortType, 1, 3 },
        { 278, longType, 1, (height + strips - 1) / strips },
        { 279, longType, strips, strips == 1 ? dataBytes : countsOffset },
        { 284, shortType, 1, 1 },
    };
    auto out = tiffHeaderAndDirectory (table);
    for (int i = 0; i < 3; ++i)
        putLittleEndian (out, 8, 2);
    if (strips > 1)
    {
        for (uint32_t i = 0; i < strips; ++i)
            putLittleEndian (out, dataOffset, 4);
        for (uint32_t i = 0; i < strips; ++i)
            putLittleEndian (out, dataBytes, 4);
    }
    out.insert (out.end(), stripData.begin(), stripData.end());
    return out;
}

Bytes realTiff (int width, int height, int compression)
{
    testsupport::TempFolder folder;
    const auto file = folder.file ("real.tif");
    Bytes pixels;
    for (int i = 0; i < width * height * 3; ++i)
        pixels.push_back ((uint8_t) (i * 11));
    juce::MemoryBlock block;
    if (! formattest::writeTiff (file, width, height, 3, pixels, compression) || ! file.loadFileAsData (block))
        return {};
    const auto* d = static_cast<const uint8_t*> (block.getData());
    return Bytes (d, d + block.getSize());
}

//==============================================================================
Bytes gifClaiming (uint16_t width, uint16_t height)
{
    Bytes out { 'G', 'I', 'F', '8', '9', 'a' };
    putLittleEndian (out, width, 2);
    putLittleEndian (out, height, 2);
    out.insert (out.end(), { 0x80, 0, 0, 0, 0, 0, 255, 255, 255, ',' , 0, 0, 0, 0 });
    putLittleEndian (out, width, 2);
    putLittleEndian (out, height, 2);
    out.insert (out.end(), { 0, 2, 2, 0x44, 0x01, 0, ';' });
    return out;
}

Bytes jraClaiming (int32_t width, int32_t height)
{
    Bytes out { 'J', 'R', 'A' };
    putLittleEndian (out, (uint32_t) width, 4);
    putLittleEndian (out, (uint32_t) height, 4);
    putLittleEndian (out, 1, 4);
    return out;
}

//==============================================================================
enum class Door { openPhoto, imageFormats, thumbnail };

const char* doorName (Door door)
{
    switch (door)
    {
        case Door::openPhoto:    return "opened as a photograph";
        case Door::imageFormats: return "decoded by the image formats";
        case Door::thumbnail:    return "decoded as a thumbnail";
    }
    return "";
}

/** 1 when the door gives a picture, 0 when it refuses. */
int openThrough (Door door, const juce::File& file, const Bytes& bytes)
{
    switch (door)
    {
        case Door::openPhoto:
        {
            LoadedImageFile loaded;
            return loadImageFileWithMetadata (file.getFullPathName(), loaded).wasOk() && loaded.image->hasPixels() ? 1 : 0;
        }
        case Door::imageFormats:
            return imageformats::loadFrom (file).isValid() ? 1 : 0;
        case Door::thumbnail:
            return decodeThumbnailData (bytes.data(), bytes.size(), 128) != nullptr ? 1 : 0;
    }
    return -1;
}

struct Shape
{
    const char* name;
    const char* fileName;
    std::function<Bytes()> make;
    bool opens;          // a real picture within the cap
    bool onlyAsPhoto;    // TIFF: the photograph door alone reads it
};

void expectEveryDoorKeepsTheBudget (const std::vector<Shape>& shapes)
{
    testsupport::TempFolder folder;
    for (const auto& shape : shapes)
    {
        const auto bytes = shape.make();
        const auto file = folder.file (shape.fileName);
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size())) << shape.name;
        for (auto door : { Door::openPhoto, Door::imageFormats, Door::thumbnail })
        {
            SCOPED_TRACE (std::string (shape.name) + ", " + doorName (door) + ", " + std::to_string (bytes.size()) + " bytes");
            const bool opens = shape.opens && (door == Door::openPhoto || ! shape.onlyAsPhoto);
            const auto outcome = measuredchild::run ([&] { return openThrough (door, file, bytes); });
            ASSERT_TRUE (outcome.finished) << "the child did not finish (killed, or out of memory)";
            EXPECT_EQ (outcome.result, opens ? 1 : 0);
            EXPECT_LT (outcome.seconds, measuredchild::maxSeconds);
            EXPECT_LT (outcome.peakBytesAboveStart, measuredchild::maxPeakBytes)
                << outcome.peakBytesAboveStart / (1024 * 1024) << " MB";
        }
    }
}

constexpr uint32_t widest = 0x7fffffff;     // the largest width a PNG header may state
constexpr uint32_t capSide = 16384;         // 16384 x 16384 is the pixel cap
constexpr int rgb = testsupport::pngRgb, rgba = testsupport::pngRgba;
} // namespace

TEST (HostileImageFiles, PngHeadersAreRefusedBeforeTheirSizeIsAllocated)
{
    expectEveryDoorKeepsTheBudget ({
        { "8-bit RGB, width 2^31-1", "wide.png", [] { return pngClaiming (widest, 1, 8, rgb); }, false, false },
        { "16-bit RGBA, width 2^31-1", "wide16.png", [] { return pngClaiming (widest, 1, 16, rgba); }, false, false },
        { "16-bit RGBA, width 2^28, one row", "wide28.png", [] { return pngClaiming (1u << 28, 1, 16, rgba); }, false, false },
        { "one pixel wide, 2^28 rows", "tall.png", [] { return pngClaiming (1, 1u << 28, 8, rgb); }, false, false },
        { "16384 x 16384 with a few bytes of rows", "cap.png", [] { return pngClaiming (capSide, capSide, 8, rgba); }, false, false },
        { "real 16-bit RGBA", "real16.png", [] { return realPng (61, 37, 16, false); }, true, false },
        { "real interlaced", "adam7.png", [] { return realPng (61, 37, 8, true); }, true, false },
        { "real, cut in its rows", "cut.png", [] { auto b = realPng (300, 200, 8, false); b.resize (b.size() / 2); return b; }, false, false },
    });
}

TEST (HostileImageFiles, TruncatedJpegsStopAtTheirFirstMissingData)
{
    expectEveryDoorKeepsTheBudget ({
        { "baseline 16384 x 16384, cut", "cut.jpg", [] { return jpegClaimingAndCut (realJpeg (16, 16, false, false), 16384, 16384); }, false, false },
        { "CMYK 16384 x 16384, cut", "cmyk.jpg", [] { return jpegClaimingAndCut (realJpeg (16, 16, true, false), 16384, 16384); }, false, false },
        { "progressive 16384 x 16384, cut", "prog.jpg", [] { return jpegClaimingAndCut (realJpeg (16, 16, false, true), 16384, 16384); }, false, false },
        // Long enough for its blocks, but its scan data stops at once: fill bytes, then the end.
        { "CMYK 4096 x 4096, scan data cut short", "short.jpg",
          [] { auto b = jpegClaimingAndCut (realJpeg (16, 16, true, false), 4096, 4096, 0); b.resize (b.size() + 140000, 0xff); return b; }, false, false },
        { "65000 x 65000", "huge.jpg", [] { return jpegClaimingAndCut (realJpeg (16, 16, false, false), 65000, 65000, 1000); }, false, false },
        { "real baseline", "real.jpg", [] { return realJpeg (64, 48, false, false); }, true, false },
        { "real progressive CMYK", "realcmyk.jpg", [] { return realJpeg (64, 48, true, true); }, true, false },
    });
}

TEST (HostileImageFiles, TiffStripsMustHoldThePictureTheyDeclare)
{
    expectEveryDoorKeepsTheBudget ({
        { "16384 x 16384, every strip the same row", "shared.tif",
          [] { return tiffWithSharedStrips (capSide, capSide, capSide, 1, Bytes (capSide * 3, 0x80)); }, false, true },
        { "16384 x 16384 from a few deflated bytes", "deflated.tif",
          [] { return tiffWithSharedStrips (capSide, capSide, 1, 8, zlibOf (Bytes (1000, 0))); }, false, true },
        { "real", "real.tif", [] { return realTiff (64, 48, 1); }, true, true },
        { "real, deflated", "realzip.tif", [] { return realTiff (64, 48, 8); }, true, true },
    });
}

TEST (HostileImageFiles, GifAndJraClaimsBeyondTheirDataAreRefused)
{
    expectEveryDoorKeepsTheBudget ({
        { "GIF 16384 x 16384 from two bytes of codes", "cap.gif", [] { return gifClaiming (16384, 16384); }, false, false },
        { "GIF 65535 x 65535", "huge.gif", [] { return gifClaiming (65535, 65535); }, false, false },
        { "GIF, real 1 x 1", "real.gif", [] { return gifClaiming (1, 1); }, true, false },
        { "JRA 16384 x 16384 without rows", "cap.jra", [] { return jraClaiming (16384, 16384); }, false, false },
        { "JRA 2^31-1 wide", "wide.jra", [] { return jraClaiming ((int32_t) widest, 1); }, false, false },
    });
}

namespace
{
/** Deflates input into `into` through z, ending with the given flush. */
void deflateInto (z_stream& z, const Bytes& input, int flush, Bytes& into)
{
    Bytes out (1 << 20);
    z.next_in = const_cast<Bytef*> (input.data());
    z.avail_in = (uInt) input.size();
    do
    {
        z.next_out = out.data();
        z.avail_out = (uInt) out.size();
        deflate (&z, flush);
        into.insert (into.end(), out.data(), out.data() + (out.size() - z.avail_out));
    } while (z.avail_out == 0);
}

/** A zlib stream of the record header for width x height RGBA followed by
    `megabytes` of zero pixels, made in moments: one fully flushed megabyte of
    zeros compresses the same each time, so its bytes are repeated. */
Bytes zeroRecordStream (int width, int height, int megabytes)
{
    z_stream z {};
    deflateInit (&z, Z_BEST_COMPRESSION);
    Bytes head, zeros (1 << 20, 0);
    Bytes record { 0 };
    putLittleEndian (record, (uint32_t) width, 2);
    putLittleEndian (record, (uint32_t) height, 2);
    deflateInto (z, record, Z_FULL_FLUSH, head);
    Bytes block;
    deflateInto (z, zeros, Z_FULL_FLUSH, block);
    deflateEnd (&z);
    for (int i = 0; i < megabytes; ++i)
        head.insert (head.end(), block.begin(), block.end());
    return head;
}

int readsAsPropertySet (const Bytes& stream)
{
    SxPropertyValues set;
    set.setValue ("ORIG_IMAGE_data", sxrecords::encodeMemoryBlockText (stream.data(), stream.size()));
    auto image = SxImageRgbaBytes::loadFromPropertySet (set, "ORIG_IMAGE", false);
    return image != nullptr && image->hasPixels() ? 1 : 0;
}

int readsAsChunk (const Bytes& stream)
{
    juce::MemoryOutputStream chunk;
    chunk.write ("IMAG", 4);
    chunk.writeInt ((int) stream.size());
    chunk.write (stream.data(), stream.size());
    juce::MemoryInputStream in (chunk.getData(), chunk.getDataSize(), false);
    auto image = readImageChunk (in);
    return image != nullptr && image->hasPixels() ? 1 : 0;
}
} // namespace

TEST (HostileImageFiles, ProjectPhotographsKeepTheImageCap)
{
    // 32767 x 32767 is what the 16-bit sizes allow, 4 GB as RGBA; with 4.2 MB of
    // data the record is no longer implausibly short for what it claims.
    struct Case { const char* name; int width, height, megabytes; bool opens; };
    const Case cases[] = {
        { "32767 x 32767, a zlib bomb", 32767, 32767, 4200, false },
        { "16385 x 16384, just past the cap", 16385, 16384, 1100, false },
        { "real 64 x 48", 64, 48, 0, true },
    };
    for (const auto& c : cases)
    {
        auto stream = zeroRecordStream (c.width, c.height, c.megabytes);
        if (c.opens)
            stream = zlibOf ([&] { Bytes r { 0 }; putLittleEndian (r, (uint32_t) c.width, 2); putLittleEndian (r, (uint32_t) c.height, 2);
                                   r.resize (r.size() + (size_t) c.width * (size_t) c.height * 4, 0x7f); return r; }());
        for (bool chunk : { false, true })
        {
            SCOPED_TRACE (std::string (c.name) + (chunk ? ", as a project chunk" : ", as a property set"));
            const auto outcome = measuredchild::run ([&] { return chunk ? readsAsChunk (stream) : readsAsPropertySet (stream); });
            ASSERT_TRUE (outcome.finished);
            EXPECT_EQ (outcome.result, c.opens ? 1 : 0);
            EXPECT_LT (outcome.seconds, measuredchild::maxSeconds);
            EXPECT_LT (outcome.peakBytesAboveStart, measuredchild::maxPeakBytes)
                << outcome.peakBytesAboveStart / (1024 * 1024) << " MB";
        }
    }
}

// The cap is for hostile headers, not for real work: photographs of 24 and 100
// megapixels open through the photograph door.
TEST (HostileImageFiles, RealPhotographsOfTwentyFourAndAHundredMegapixelsStillOpen)
{
    testsupport::TempFolder folder;
    struct Case { const char* name; const char* fileName; int width, height; bool png; };
    const Case cases[] = {
        { "24 MP JPEG", "24mp.jpg", 6000, 4000, false },
        { "100 MP JPEG", "100mp.jpg", 12250, 8200, false },
        { "24 MP PNG", "24mp.png", 6000, 4000, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto bytes = c.png ? realPng (c.width, c.height, 8, false) : realJpeg (c.width, c.height, false, false);
        const auto file = folder.file (c.fileName);
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
        const auto started = juce::Time::getMillisecondCounterHiRes();
        LoadedImageFile loaded;
        ASSERT_TRUE (loadImageFileWithMetadata (file.getFullPathName(), loaded).wasOk());
        std::printf ("%s opened in %.0f ms\n", c.name, juce::Time::getMillisecondCounterHiRes() - started);
        EXPECT_EQ (loaded.image->width, c.width);
        EXPECT_EQ (loaded.image->height, c.height);
    }
}

//==============================================================================
// Files whose harm is work and working memory rather than a header's claim:
// chunks and segments by the thousand, scans by the thousand, strips and
// coefficient buffers the size of the picture again. Each is made here, small,
// and must be opened or refused within the budget; a shape that may allocate its
// own picture (a real one, or one refused only once its rows run out) is
// allowed the picture's bytes on top.
namespace
{
/** A zlib stream of `head` followed by `zeroBytes` zeros, made in moments: one
    fully flushed mebibyte of zeros compresses the same each time, so it is repeated. */
Bytes deflatedZeros (const Bytes& head, uint64_t zeroBytes)
{
    z_stream z {};
    deflateInit (&z, Z_BEST_COMPRESSION);
    Bytes result;
    deflateInto (z, head, Z_FULL_FLUSH, result);
    constexpr uint64_t mebibyte = 1 << 20;
    if (zeroBytes >= mebibyte)
    {
        Bytes block;
        deflateInto (z, Bytes (mebibyte, 0), Z_FULL_FLUSH, block);
        for (uint64_t i = 0; i < zeroBytes / mebibyte; ++i)
            result.insert (result.end(), block.begin(), block.end());
    }
    deflateInto (z, Bytes ((size_t) (zeroBytes % mebibyte), 0), Z_FINISH, result);
    deflateEnd (&z);
    // The stream's closing checksum counted each repeated mebibyte once: put the
    // checksum of everything it stands for in its place.
    const uLong zeros = ((uLong) (zeroBytes % 65521) << 16) | 1;   // Adler-32 of n zero bytes: a stays 1, b is n
    const auto sum = adler32_combine (adler32 (adler32 (0, nullptr, 0), head.data(), (uInt) head.size()), zeros, (z_off_t) zeroBytes);
    for (int i = 0; i < 4; ++i)
        result[result.size() - 4 + (size_t) i] = (uint8_t) (sum >> (24 - 8 * i));
    return result;
}

Bytes pngChunk (const char* type, const Bytes& data)
{
    Bytes out;
    testsupport::appendPngChunk (out, type, data);
    return out;
}

/** The PNG with `count` copies of the chunk put after its header (or before its end). */
Bytes pngWithChunks (Bytes png, const Bytes& chunk, int count, bool afterRows = false)
{
    constexpr size_t signatureAndHeader = 8 + 12 + 13, endChunk = 12;
    const auto at = afterRows ? png.size() - endChunk : signatureAndHeader;
    Bytes extra;
    for (int i = 0; i < count; ++i)
        extra.insert (extra.end(), chunk.begin(), chunk.end());
    png.insert (png.begin() + (std::ptrdiff_t) at, extra.begin(), extra.end());
    return png;
}

constexpr uint64_t eightMegabytes = 8u << 20;

Bytes textChunkOfZeros (const char* type)
{
    Bytes data { 'C', 'o', 'm', 'm', 'e', 'n', 't', 0 };
    if (std::string (type) == "iTXt")
        data.insert (data.end(), { 1, 0, 0, 0 }); // compressed, method 0, no language, no translation
    else
        data.push_back (0);                         // zTXt, iCCP: method 0
    const auto stream = deflatedZeros ({}, eightMegabytes);
    data.insert (data.end(), stream.begin(), stream.end());
    return pngChunk (type, data);
}

/** A PNG of its own rows of zeros: 1-bit palette (two colours) or 8-bit grey, plain. */
Bytes pngOfZeros (uint32_t width, uint32_t height, bool palette, size_t paddingAfterEnd = 0)
{
    Bytes out { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
    Bytes header;
    testsupport::appendBigEndian (header, width);
    testsupport::appendBigEndian (header, height);
    header.insert (header.end(), { (uint8_t) (palette ? 1 : 8), (uint8_t) (palette ? 3 : 0), 0, 0, 0 });
    testsupport::appendPngChunk (out, "IHDR", header);
    if (palette)
        testsupport::appendPngChunk (out, "PLTE", { 0, 0, 0, 255, 255, 255 });
    const uint64_t rowBytes = 1 + (palette ? ((uint64_t) width + 7) / 8 : (uint64_t) width);
    testsupport::appendPngChunk (out, "IDAT", deflatedZeros ({}, rowBytes * height));
    testsupport::appendPngChunk (out, "IEND", {});
    out.resize (out.size() + paddingAfterEnd, 0);
    return out;
}

//==============================================================================

/** The JPEG with its frame header claiming width x height (its data unchanged),
    and `padding` zero bytes after its end. */
Bytes jpegClaiming (Bytes jpeg, uint16_t width, uint16_t height, size_t padding = 0)
{
    for (size_t i = 2; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xff && (jpeg[i + 1] & 0xf0) == 0xc0 && jpeg[i + 1] != 0xc4 && jpeg[i + 1] != 0xcc)
        {
            jpeg[i + 5] = (uint8_t) (height >> 8);
            jpeg[i + 6] = (uint8_t) height;
            jpeg[i + 7] = (uint8_t) (width >> 8);
            jpeg[i + 8] = (uint8_t) width;
            break;
        }
    jpeg.resize (jpeg.size() + padding, 0);
    return jpeg;
}

/** The JPEG with its last scan (and the tables written just before it) repeated
    `times` more times before the end of the file. */
Bytes jpegWithLastScanRepeated (Bytes jpeg, int times)
{
    // The scans' entropy data ends at the next marker that is neither a stuffed
    // zero nor a restart; the last scan's unit starts where the one before it ends.
    std::vector<size_t> scanEnds;
    for (size_t i = 2; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xff && jpeg[i + 1] == 0xda)
        {
            size_t j = i + 2 + (size_t) (jpeg[i + 2] << 8 | jpeg[i + 3]);
            while (j + 1 < jpeg.size() && ! (jpeg[j] == 0xff && jpeg[j + 1] != 0 && (jpeg[j + 1] < 0xd0 || jpeg[j + 1] > 0xd7)))
                ++j;
            scanEnds.push_back (j);
            i = j - 1;
        }
    if (scanEnds.size() < 2)
        return {};
    const Bytes unit (jpeg.begin() + (std::ptrdiff_t) scanEnds[scanEnds.size() - 2], jpeg.begin() + (std::ptrdiff_t) scanEnds.back());
    Bytes extra;
    for (int i = 0; i < times; ++i)
        extra.insert (extra.end(), unit.begin(), unit.end());
    jpeg.insert (jpeg.begin() + (std::ptrdiff_t) scanEnds.back(), extra.begin(), extra.end());
    return jpeg;
}

/** The JPEG with `count` segments of that marker, each with `dataBytes` bytes, just after its start. */
Bytes jpegWithSegments (Bytes jpeg, uint8_t marker, int count, size_t dataBytes = 0)
{
    Bytes segment { 0xff, marker, (uint8_t) ((dataBytes + 2) >> 8), (uint8_t) (dataBytes + 2) };
    for (size_t i = 0; i < dataBytes; ++i)
        segment.push_back ((uint8_t) ('a' + i % 26));
    Bytes extra;
    for (int i = 0; i < count; ++i)
        extra.insert (extra.end(), segment.begin(), segment.end());
    jpeg.insert (jpeg.begin() + 2, extra.begin(), extra.end());
    return jpeg;
}

//==============================================================================
/** A little-endian TIFF of one strip: RGB or RGBA (straight alpha) at 8 or 16 bits. */
Bytes tiffOneStrip (uint32_t width, uint32_t height, int bits, int samples, int compression, const Bytes& stripData)
{
    constexpr uint16_t shortType = 3, longType = 4;
    const int entries = samples == 4 ? 11 : 10;
    constexpr uint32_t ifdOffset = 8;
    const uint32_t ifdBytes = 2 + (uint32_t) entries * 12 + 4;
    const uint32_t bitsOffset = ifdOffset + ifdBytes;
    const uint32_t dataOffset = bitsOffset + 8;
    std::vector<TiffEntry> table = {
        { 256, longType, 1, width },
        { 257, longType, 1, height },
        { 258, shortType, (uint32_t) samples, bitsOffset },
        { 259, shortType, 1, (uint32_t) compression },
        { 262, shortType, 1, 2 },
        { 273, longType, 1, dataOffset },
        { 277, shortType, 1, (uint32_t) samples },
        { 278, longType, 1, height },
        { 279, longType, 1, (uint32_t) stripData.size() },
        { 284, shortType, 1, 1 },
    };
    if (samples == 4)
        table.push_back ({ 338, shortType, 1, 2 });
    auto out = tiffHeaderAndDirectory (table);
    for (int i = 0; i < 4; ++i)
        putLittleEndian (out, (uint32_t) bits, 2);
    out.insert (out.end(), stripData.begin(), stripData.end());
    return out;
}

//==============================================================================
/** A GIF of one colour whose codes are as few as LZW allows: strings of 1, 2, 3 ...
    indices until the table is full, then the longest string over and over. */
Bytes flatGif (uint16_t width, uint16_t height)
{
    Bytes out { 'G', 'I', 'F', '8', '9', 'a' };
    putLittleEndian (out, width, 2);
    putLittleEndian (out, height, 2);
    out.insert (out.end(), { 0x81, 0, 0, 0, 0, 0, 255, 255, 255, 0, 0, 0, 0, 0, 0, ',', 0, 0, 0, 0 });
    putLittleEndian (out, width, 2);
    putLittleEndian (out, height, 2);
    out.push_back (0);

    constexpr int codeBits = 2, clearCode = 1 << codeBits, maxCodes = 4096;
    Bytes codes;
    uint32_t bits = 0;
    int bitCount = 0, codeSize = codeBits + 1, nextCode = clearCode + 2;
    bool first = true;
    auto put = [&] (int code)
    {
        bits |= (uint32_t) code << bitCount;
        bitCount += codeSize;
        while (bitCount >= 8)
        {
            codes.push_back ((uint8_t) bits);
            bits >>= 8;
            bitCount -= 8;
        }
        // The decoder adds a string after each code but the first, and widens its codes as the table fills.
        if (! first && nextCode < maxCodes)
        {
            ++nextCode;
            if (nextCode == (1 << codeSize) && codeSize < 12)
                ++codeSize;
        }
        first = false;
    };
    auto codeOfRun = [&] (uint64_t length) { return length == 1 ? 0 : clearCode + (int) length; };
    uint64_t left = (uint64_t) width * height, length = 1;
    while (left > 0)
    {
        // The longest run a code stands for: the one being added (the previous run and
        // one more, sent before the decoder has it), or once the table is full its last.
        const uint64_t longest = (uint64_t) (nextCode < maxCodes ? nextCode - clearCode : maxCodes - 1 - clearCode);
        length = std::min ({ length, left, longest });
        put (codeOfRun (length));
        left -= length;
        ++length;
    }
    put (clearCode + 1);
    if (bitCount > 0)
        codes.push_back ((uint8_t) bits);

    out.push_back (codeBits);
    for (size_t i = 0; i < codes.size(); i += 255)
    {
        const auto n = std::min<size_t> (255, codes.size() - i);
        out.push_back ((uint8_t) n);
        out.insert (out.end(), codes.begin() + (std::ptrdiff_t) i, codes.begin() + (std::ptrdiff_t) (i + n));
    }
    out.insert (out.end(), { 0, ';' });
    return out;
}

//==============================================================================
struct CostlyShape
{
    const char* name;
    const char* fileName;
    std::function<Bytes()> make;
    bool opens;
    bool onlyAsPhoto;
    int64_t pictureBytes;   // what the picture itself may take (its pixels, 4 bytes each)
    double maxSeconds = measuredchild::maxSeconds;
};

constexpr int64_t rgbaBytes (int64_t width, int64_t height) { return width * height * 4; }

void expectEveryDoorKeepsTheBudgetBesideThePicture (const std::vector<CostlyShape>& shapes)
{
    testsupport::TempFolder folder;
    for (const auto& shape : shapes)
    {
        const auto bytes = shape.make();
        ASSERT_FALSE (bytes.empty()) << shape.name;
        const auto file = folder.file (shape.fileName);
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size())) << shape.name;
        for (auto door : { Door::openPhoto, Door::imageFormats, Door::thumbnail })
        {
            if (shape.onlyAsPhoto && door != Door::openPhoto)
                continue;
            SCOPED_TRACE (std::string (shape.name) + ", " + doorName (door) + ", " + std::to_string (bytes.size()) + " bytes");
            // The thumbnail door keeps its own smaller picture limit.
            const bool opens = shape.opens && (door != Door::thumbnail || shape.pictureBytes <= rgbaBytes (1, thumbnailPixelBudget));
            const auto outcome = measuredchild::run ([&] { return openThrough (door, file, bytes); });
            ASSERT_TRUE (outcome.finished) << "the child did not finish (killed, or out of memory)";
            EXPECT_EQ (outcome.result, opens ? 1 : 0);
            EXPECT_LT (outcome.seconds, shape.maxSeconds);
            EXPECT_LT (outcome.peakBytesAboveStart, measuredchild::maxPeakBytes + shape.pictureBytes)
                << outcome.peakBytesAboveStart / (1024 * 1024) << " MB";
            std::printf ("  %-60s %-30s %6.3f s %6lld MB\n", shape.name, doorName (door), outcome.seconds,
                         (long long) (outcome.peakBytesAboveStart >> 20));
        }
    }
}
} // namespace

TEST (HostileImageFiles, PngChunksWeDoNotReadCostNothing)
{
    const auto picture = [] { return realPng (16, 16, 8, false); };
    // Inflated, each would cost its first megabyte (libpng's limit for one chunk)
    // and the first thousand (its cache's) about 2.7 s; passed over, the lot costs
    // about 30 ms. The bound sits ten times below the one and far above the other.
    constexpr int textChunks = 3000;
    constexpr double passOverSeconds = 0.25;
    expectEveryDoorKeepsTheBudgetBesideThePicture ({
        { "16 x 16, 3000 zTXt chunks of 8 MB each", "ztxt.png", [&] { return pngWithChunks (picture(), textChunkOfZeros ("zTXt"), textChunks); }, true, false, 0, passOverSeconds },
        { "16 x 16, 3000 iTXt chunks of 8 MB each", "itxt.png", [&] { return pngWithChunks (picture(), textChunkOfZeros ("iTXt"), textChunks); }, true, false, 0, passOverSeconds },
        { "16 x 16, 3000 zTXt chunks after the rows", "ztxt-end.png", [&] { return pngWithChunks (picture(), textChunkOfZeros ("zTXt"), textChunks, true); }, true, false, 0, passOverSeconds },
        { "16 x 16, an ICC profile of 8 MB", "iccp.png", [&] { return pngWithChunks (picture(), textChunkOfZeros ("iCCP"), 1); }, true, false, 0 },
        { "16 x 16, 20000 private chunks of 1 KB", "private.png", [&] { return pngWithChunks (picture(), pngChunk ("prVt", Bytes (1024, 7)), 20000); }, true, false, 0 },
        { "16 x 16, 100000 tEXt chunks", "text.png", [&] { return pngWithChunks (picture(), pngChunk ("tEXt", { 'a', 0, 'b' }), 100000); }, true, false, 0 },
    });
}

TEST (HostileImageFiles, PngSidesNoPhotographHasAreRefusedBeforeLibpngSizesARow)
{
    expectEveryDoorKeepsTheBudgetBesideThePicture ({
        { "grey 2^28 x 1, padded after its end", "wide-padded.png", [] { return pngOfZeros (1u << 28, 1, false, 2u << 20); }, false, false, 0 },
        { "1-bit palette 2^28 x 1, real rows", "wide-palette.png", [] { return pngOfZeros (1u << 28, 1, true); }, false, false, 0 },
        { "1-bit palette 65536 x 1, real rows", "65536.png", [] { return pngOfZeros (65536, 1, true); }, false, false, 0 },
        { "grey 1 x 2^28, real rows", "tall.png", [] { return pngOfZeros (1, 1u << 28, false); }, false, false, 0 },
        { "grey 1 x 65536, real rows", "tall65536.png", [] { return pngOfZeros (1, 65536, false); }, false, false, 0 },
        { "1-bit palette 65535 x 64, real rows", "65535.png", [] { return pngOfZeros (65535, 64, true); }, true, false, rgbaBytes (65535, 64) },
        { "RGBA 1 x 65535, real rows", "tall65535.png", [] { return realPng (1, 65535, 8, false); }, true, false, rgbaBytes (1, 65535) },
        { "RGBA 1 x 65535, interlaced", "tall65535i.png", [] { return realPng (1, 65535, 8, true); }, true, false, rgbaBytes (1, 65535) },
    });
}

TEST (HostileImageFiles, JpegScansAndSegmentsAreBoundedByThePicture)
{
    expectEveryDoorKeepsTheBudgetBesideThePicture ({
        { "progressive 16 x 16, 5000 more scans", "scans.jpg",
          [] { return jpegWithLastScanRepeated (makeJpeg ({ 16, 16, true }), 5000); }, false, false, 0 },
        { "progressive flat 2048 x 2048, 3000 more scans of empty blocks", "eobruns.jpg",
          [] { return jpegWithLastScanRepeated (makeJpeg ({ 2048, 2048, true, false, false, true }), 3000); }, false, false, rgbaBytes (2048, 2048) },
        { "arithmetic progressive 16 x 16, 5000 more scans", "arithscans.jpg",
          [] { return jpegWithLastScanRepeated (makeJpeg ({ 16, 16, true, true }), 5000); }, false, false, 0 },
        { "arithmetic progressive flat 2048 x 2048, 3000 more scans", "aritheob.jpg",
          [] { return jpegWithLastScanRepeated (makeJpeg ({ 2048, 2048, true, true, false, true }), 3000); }, false, false, rgbaBytes (2048, 2048) },
        { "real progressive 512 x 512", "prog.jpg", [] { return makeJpeg ({ 512, 512, true }); }, true, false, rgbaBytes (512, 512) },
        { "real arithmetic progressive 512 x 512", "arithprog.jpg", [] { return makeJpeg ({ 512, 512, true, true }); }, true, false, rgbaBytes (512, 512) },
        { "64 x 48, 40000 empty APP1 segments", "app1.jpg", [] { return jpegWithSegments (makeJpeg ({ 64, 48 }), 0xe1, 40000); }, true, false, 0 },
        { "64 x 48, 40000 empty COM segments", "com.jpg", [] { return jpegWithSegments (makeJpeg ({ 64, 48 }), 0xfe, 40000); }, true, false, 0 },
        { "64 x 48, 20000 APP2 segments of 16 bytes", "app2.jpg", [] { return jpegWithSegments (makeJpeg ({ 64, 48 }), 0xe2, 20000, 16); }, true, false, 0 },
        { "64 x 48, 100 APP13 segments of 64 KB", "app13.jpg", [] { return jpegWithSegments (makeJpeg ({ 64, 48 }), 0xed, 100, 65533); }, true, false, 0 },
    });
}

TEST (HostileImageFiles, JpegWorkingBuffersComeOutOfThePicturesBudget)
{
    expectEveryDoorKeepsTheBudgetBesideThePicture ({
        { "progressive 4:4:4 16384 x 16384, padded", "prog444.jpg",
          [] { return jpegClaiming (makeJpeg ({ 16, 16, true, false, true }), 16384, 16384, 1700000); }, false, false, 0 },
        { "progressive 4:2:0 16384 x 16384, padded", "prog420.jpg",
          [] { return jpegClaiming (makeJpeg ({ 16, 16, true }), 16384, 16384, 1000000); }, false, false, 0 },
        { "progressive 4:4:4 4096 x 4096, padded", "prog444-4k.jpg",
          [] { return jpegClaiming (makeJpeg ({ 16, 16, true, false, true }), 4096, 4096, 100000); }, false, false, rgbaBytes (4096, 4096) },
        { "arithmetic flat 16 x 16 claiming 16384 x 16384", "arith.jpg",
          [] { return jpegClaiming (makeJpeg ({ 16, 16, false, true, false, true }), 16384, 16384); }, false, false, 0 },
        { "arithmetic 4:4:4 flat 16 x 16 claiming 16384 x 16384", "arith444.jpg",
          [] { return jpegClaiming (makeJpeg ({ 16, 16, false, true, true, true }), 16384, 16384); }, false, false, 0 },
        { "arithmetic progressive flat 16 x 16 claiming 16384 x 16384", "arithprogcap.jpg",
          [] { return jpegClaiming (makeJpeg ({ 16, 16, true, true, false, true }), 16384, 16384); }, false, false, 0 },
        { "real arithmetic flat 1024 x 1024", "arith1k.jpg", [] { return makeJpeg ({ 1024, 1024, false, true, false, true }); }, true, false, rgbaBytes (1024, 1024) },
    });
}

TEST (HostileImageFiles, TiffStripsBeyondTheirBudgetAreRefused)
{
    expectEveryDoorKeepsTheBudgetBesideThePicture ({
        { "16384 x 16384 16-bit RGBA in one deflated strip", "strip16.tif",
          [] { return tiffOneStrip (capSide, capSide, 16, 4, 8, deflatedZeros ({}, (uint64_t) capSide * capSide * 8)); }, false, true, 0 },
        { "8192 x 8192 16-bit RGBA in one deflated strip", "strip16-8k.tif",
          [] { return tiffOneStrip (8192, 8192, 16, 4, 8, deflatedZeros ({}, (uint64_t) 8192 * 8192 * 8)); }, false, true, 0 },
        { "real 1024 x 1024 16-bit RGBA in one deflated strip", "strip16-1k.tif",
          [] { return tiffOneStrip (1024, 1024, 16, 4, 8, deflatedZeros ({}, (uint64_t) 1024 * 1024 * 8)); }, true, true, rgbaBytes (1024, 1024) },
        { "real 1024 x 1024 8-bit RGB in one deflated strip", "strip8-1k.tif",
          [] { return tiffOneStrip (1024, 1024, 8, 3, 8, deflatedZeros ({}, (uint64_t) 1024 * 1024 * 3)); }, true, true, rgbaBytes (1024, 1024) },
    });
}

TEST (HostileImageFiles, FlatGifsAtThePixelCapAreRefusedAndSmallerOnesOpenWithoutACopy)
{
    expectEveryDoorKeepsTheBudgetBesideThePicture ({
        { "GIF flat 16384 x 16384", "flatcap.gif", [] { return flatGif (16384, 16384); }, false, false, 0 },
        { "GIF flat 65535 x 4096", "flatwide.gif", [] { return flatGif (65535, 4096); }, false, false, 0 },
        { "GIF flat 2048 x 2048", "flat2k.gif", [] { return flatGif (2048, 2048); }, true, false, rgbaBytes (2048, 2048) },
    });
}

namespace
{
struct Segment
{
    int code;
    Bytes data;
};

/** The APPn and COM segments of a JPEG, in file order, up to its first scan. */
std::vector<Segment> segmentsOf (const Bytes& jpeg)
{
    std::vector<Segment> found;
    for (size_t i = 2; i + 4 <= jpeg.size() && jpeg[i] == 0xff && jpeg[i + 1] != 0xda;)
    {
        const int code = jpeg[i + 1];
        const size_t length = (size_t) (jpeg[i + 2] << 8 | jpeg[i + 3]);
        if ((code >= 0xe0 && code <= 0xef) || code == 0xfe)
            found.push_back ({ code, Bytes (jpeg.begin() + (std::ptrdiff_t) i + 4, jpeg.begin() + (std::ptrdiff_t) (i + 2 + length)) });
        i += 2 + length;
    }
    return found;
}

Bytes segmentBytes (int code, const Bytes& data)
{
    Bytes out { 0xff, (uint8_t) code, (uint8_t) ((data.size() + 2) >> 8), (uint8_t) (data.size() + 2) };
    out.insert (out.end(), data.begin(), data.end());
    return out;
}
} // namespace

// A photograph with tens of thousands of segments opens, keeps the segments that
// carry data up to the limit (EXIF first, in file order) and no empty one, and a
// JPEG saved from it carries exactly the kept ones after its own JFIF header.
TEST (HostileImageFiles, AJpegKeepsItsSegmentsWithDataUpToTheLimitAndASavedCopyCarriesOnlyThose)
{
    Bytes exif { 'E', 'x', 'i', 'f', 0, 0 };
    for (int i = 0; i < 200; ++i)
        exif.push_back ((uint8_t) i);
    const Bytes comment { 'h', 'e', 'l', 'l', 'o' };
    const Bytes icc (16, 0x33);

    const auto picture = makeJpeg ({ 64, 48 });
    Bytes file (picture.begin(), picture.begin() + 2);
    auto add = [&file] (const Bytes& segment, int times) { for (int i = 0; i < times; ++i) file.insert (file.end(), segment.begin(), segment.end()); };
    add (segmentBytes (0xe1, exif), 1);
    add (segmentBytes (0xe1, {}), 40000);
    add (segmentBytes (0xfe, comment), 1);
    add (segmentBytes (0xe2, icc), 300);
    file.insert (file.end(), picture.begin() + 2, picture.end());

    testsupport::TempFolder folder;
    const auto source = folder.file ("many.jpg");
    ASSERT_TRUE (source.replaceWithData (file.data(), file.size()));
    LoadedImageFile loaded;
    ASSERT_TRUE (loadImageFileWithMetadata (source.getFullPathName(), loaded).wasOk());
    EXPECT_EQ (loaded.image->width, 64);

    constexpr int kept = 256;
    const auto& props = loaded.metadata.properties;
    ASSERT_EQ ((int) props.getWithDefault ("markerCount", 0), kept);
    auto dataOf = [&props] (int n)
    {
        juce::MemoryBlock block;
        block.fromBase64Encoding (props.getWithDefault ("MarkerData" + juce::String (n), {}).toString());
        const auto* d = static_cast<const uint8_t*> (block.getData());
        return Bytes (d, d + block.getSize());
    };
    EXPECT_EQ ((int) props.getWithDefault ("Marker0", 0), 0xe1);
    EXPECT_EQ (dataOf (0), exif);
    EXPECT_EQ ((int) props.getWithDefault ("Marker1", 0), 0xfe);
    EXPECT_EQ (dataOf (1), comment);
    for (int n = 2; n < kept; ++n)
    {
        ASSERT_EQ ((int) props.getWithDefault ("Marker" + juce::String (n), 0), 0xe2) << n;
        ASSERT_EQ (dataOf (n), icc) << n;
    }

    const auto saved = folder.file ("saved.jpg");
    ASSERT_TRUE (writeImageFile (saved, *loaded.image, loaded.metadata).wasOk());
    juce::MemoryBlock written;
    ASSERT_TRUE (saved.loadFileAsData (written));
    const auto* w = static_cast<const uint8_t*> (written.getData());
    const auto segments = segmentsOf (Bytes (w, w + written.getSize()));
    ASSERT_EQ (segments.size(), (size_t) kept + 1);
    EXPECT_EQ (segments[0].code, 0xe0);   // the writer's own JFIF header
    EXPECT_EQ (segments[1].code, 0xe1);
    EXPECT_EQ (segments[1].data, exif);
    EXPECT_EQ (segments[2].code, 0xfe);
    EXPECT_EQ (segments[2].data, comment);
    for (size_t n = 3; n < segments.size(); ++n)
    {
        ASSERT_EQ (segments[n].code, 0xe2) << n;
        ASSERT_EQ (segments[n].data, icc) << n;
    }
}

// Chunks passed over unread leave the one the reader uses: the resolution.
TEST (HostileImageFiles, APngsResolutionIsReadPastHundredsOfTextChunks)
{
    const Bytes phys { 0, 0, 0x0e, 0xc4, 0, 0, 0x0e, 0xc4, 1 }; // 3780 pixels a metre: 96 dpi
    // The text chunks go in after the header, in front of pHYs.
    const auto file = pngWithChunks (pngWithChunks (realPng (16, 16, 8, false), pngChunk ("pHYs", phys), 1), textChunkOfZeros ("zTXt"), 100);
    testsupport::TempFolder folder;
    const auto path = folder.file ("text.png");
    ASSERT_TRUE (path.replaceWithData (file.data(), file.size()));
    LoadedImageFile loaded;
    ASSERT_TRUE (loadImageFileWithMetadata (path.getFullPathName(), loaded).wasOk());
    EXPECT_FLOAT_EQ (loaded.metadata.resolutionX, 96.0f);
    EXPECT_FLOAT_EQ (loaded.metadata.resolutionY, 96.0f);
}
