#include "core/SxPropertyValues.h"
#include "ImageFormatTestSupport.h"
#include "HostilePng.h"
#include "MeasuredChild.h"
#include "TestSupport.h"

#include "core/ImageFileLoading.h"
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
/** A real JPEG written by libjpeg: RGB or CMYK, baseline or progressive. */
Bytes realJpeg (int width, int height, bool cmyk, bool progressive)
{
    jpeg_compress_struct c {};
    jpeg_error_mgr err {};
    c.err = jpeg_std_error (&err);
    jpeg_create_compress (&c);
    unsigned char* data = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest (&c, &data, &size);
    c.image_width = (JDIMENSION) width;
    c.image_height = (JDIMENSION) height;
    c.input_components = cmyk ? 4 : 3;
    c.in_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults (&c);
    if (progressive)
        jpeg_simple_progression (&c);
    jpeg_start_compress (&c, TRUE);
    Bytes row ((size_t) width * (size_t) c.input_components);
    while (c.next_scanline < c.image_height)
    {
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = (uint8_t) (i * 5 + c.next_scanline * 3);
        JSAMPROW rows[] = { row.data() };
        jpeg_write_scanlines (&c, rows, 1);
    }
    jpeg_finish_compress (&c);
    jpeg_destroy_compress (&c);
    Bytes out (data, data + size);
    std::free (data);
    return out;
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
/** A little-endian strip TIFF of 8-bit RGB that declares width x height in
    `strips` strips, every strip pointing at the same `stripData`. */
Bytes tiffWithSharedStrips (uint32_t width, uint32_t height, uint32_t strips, int compression, const Bytes& stripData)
{
    struct Entry { uint16_t tag, type; uint32_t count, value; };
    constexpr uint16_t shortType = 3, longType = 4;
    constexpr int entries = 10;
    constexpr uint32_t ifdOffset = 8, ifdBytes = 2 + entries * 12 + 4;
    const uint32_t bitsOffset = ifdOffset + ifdBytes;
    const uint32_t offsetsOffset = bitsOffset + 6;
    const uint32_t countsOffset = offsetsOffset + 4 * strips;
    const uint32_t dataOffset = countsOffset + 4 * strips;
    const auto dataBytes = (uint32_t) stripData.size();
    const Entry table[entries] = {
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
    Bytes out { 'I', 'I', 42, 0 };
    putLittleEndian (out, ifdOffset, 4);
    putLittleEndian (out, entries, 2);
    for (const auto& e : table)
    {
        putLittleEndian (out, e.tag, 2);
        putLittleEndian (out, e.type, 2);
        putLittleEndian (out, e.count, 4);
        putLittleEndian (out, e.value, 4);
    }
    putLittleEndian (out, 0, 4);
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
/** A zlib stream of the record header for width x height RGBA followed by
    `megabytes` of zero pixels, made in moments: one fully flushed megabyte of
    zeros compresses the same each time, so its bytes are repeated. */
Bytes zeroRecordStream (int width, int height, int megabytes)
{
    z_stream z {};
    deflateInit (&z, Z_BEST_COMPRESSION);
    Bytes out (1 << 20), head, zeros (1 << 20, 0);
    auto flush = [&] (Bytes input, Bytes& into)
    {
        z.next_in = input.data();
        z.avail_in = (uInt) input.size();
        do
        {
            z.next_out = out.data();
            z.avail_out = (uInt) out.size();
            deflate (&z, Z_FULL_FLUSH);
            into.insert (into.end(), out.data(), out.data() + (out.size() - z.avail_out));
        } while (z.avail_out == 0);
    };
    Bytes record { 0 };
    putLittleEndian (record, (uint32_t) width, 2);
    putLittleEndian (record, (uint32_t) height, 2);
    flush (record, head);
    Bytes block;
    flush (zeros, block);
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
