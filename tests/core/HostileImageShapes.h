#pragma once

#include "HostilePng.h"
#include "JpegTestFiles.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

/** The shapes the readers' hostile-file tests are made of, shared with the
    benchmark that times and weighs each beside a plain file: pictures written by
    libpng and libjpeg, then claims, chunks, scans, segments, Exif directories,
    GIF codes and TIFF directories put into or around them. Each is small to
    make and stands for a file far larger than itself. */
namespace hostileshapes
{
using Bytes = std::vector<uint8_t>;
using testsupport::pngClaiming;
using testsupport::zlibOf;
using jpegtest::Colours;
using jpegtest::makeJpeg;

constexpr uint64_t eightMegabytes = 8u << 20;

inline void putLittleEndian (Bytes& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back ((uint8_t) (value >> (8 * i)));
}

inline void appendToBytes (png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<Bytes*> (png_get_io_ptr (png));
    out->insert (out->end(), data, data + length);
}

/** A real PNG written by libpng: 8- or 16-bit RGBA, plain or interlaced. */
inline Bytes realPng (int width, int height, int bitDepth, bool interlaced)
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

/** An RGBA PNG of zeros written by libpng with every row Paeth-filtered, the
    filter that costs the reader most for each byte (or, plain, unfiltered RGB). */
inline Bytes pngOfFilteredZeros (int width, int height, int bitDepth, bool interlaced, bool plain = false)
{
    Bytes out;
    auto* png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    auto* info = png_create_info_struct (png);
    png_set_write_fn (png, &out, appendToBytes, nullptr);
    png_set_IHDR (png, info, (png_uint_32) width, (png_uint_32) height, bitDepth, plain ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA,
                  interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_set_filter (png, PNG_FILTER_TYPE_BASE, plain ? PNG_FILTER_NONE : PNG_FILTER_PAETH);
    png_set_compression_level (png, Z_BEST_COMPRESSION);
    png_write_info (png, info);
    const Bytes row ((size_t) width * (plain ? 3 : 4) * (size_t) (bitDepth / 8), 0);
    for (int pass = 0; pass < png_set_interlace_handling (png); ++pass)
        for (int y = 0; y < height; ++y)
            png_write_row (png, row.data());
    png_write_end (png, info);
    png_destroy_write_struct (&png, &info);
    return out;
}

/** A real JPEG written by libjpeg: RGB or CMYK, baseline or progressive. */
inline Bytes realJpeg (int width, int height, bool cmyk, bool progressive)
{
    return makeJpeg ({ .width = width,
                       .height = height,
                       .colours = cmyk ? Colours::cmyk : Colours::ycbcr,
                       .progressive = progressive });
}

/** The JPEG with its frame header claiming width x height, cut a few bytes into its first scan. */
inline Bytes jpegClaimingAndCut (Bytes jpeg, uint16_t width, uint16_t height, size_t scanBytesKept = 8)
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

/** One entry of a TIFF directory, its value in place (or the offset of its values). */
struct TiffEntry { uint16_t tag, type; uint32_t count, value; };

/** A little-endian TIFF header and its one directory, which starts at byte 8. */
inline Bytes tiffHeaderAndDirectory (const std::vector<TiffEntry>& table)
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

/** A little-endian strip TIFF of 8-bit RGB that declares width x height in
    `strips` strips, every strip pointing at the same `stripData`. */
inline Bytes tiffWithSharedStrips (uint32_t width, uint32_t height, uint32_t strips, int compression, const Bytes& stripData)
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

inline Bytes gifClaiming (uint16_t width, uint16_t height)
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

inline Bytes jraClaiming (int32_t width, int32_t height)
{
    Bytes out { 'J', 'R', 'A' };
    putLittleEndian (out, (uint32_t) width, 4);
    putLittleEndian (out, (uint32_t) height, 4);
    putLittleEndian (out, 1, 4);
    return out;
}

/** Deflates input into `into` through z, ending with the given flush. */
inline void deflateInto (z_stream& z, const Bytes& input, int flush, Bytes& into)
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

/** A zlib stream of `head` followed by `zeroBytes` zeros, made in moments: one
    fully flushed mebibyte of zeros compresses the same each time, so it is repeated. */
inline Bytes deflatedZeros (const Bytes& head, uint64_t zeroBytes, int level = Z_BEST_COMPRESSION)
{
    z_stream z {};
    deflateInit (&z, level);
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

inline Bytes pngChunk (const char* type, const Bytes& data)
{
    Bytes out;
    testsupport::appendPngChunk (out, type, data);
    return out;
}

/** The PNG with `count` copies of the chunk put after its header (or before its end). */
inline Bytes pngWithChunks (Bytes png, const Bytes& chunk, int count, bool afterRows = false)
{
    constexpr size_t signatureAndHeader = 8 + 12 + 13, endChunk = 12;
    const auto at = afterRows ? png.size() - endChunk : signatureAndHeader;
    Bytes extra;
    for (int i = 0; i < count; ++i)
        extra.insert (extra.end(), chunk.begin(), chunk.end());
    png.insert (png.begin() + (std::ptrdiff_t) at, extra.begin(), extra.end());
    return png;
}

inline Bytes textChunkOfZeros (const char* type)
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
inline Bytes pngOfZeros (uint32_t width, uint32_t height, bool palette, size_t paddingAfterEnd = 0)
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

/** The JPEG with its frame header claiming width x height (its data unchanged),
    and `padding` zero bytes after its end. */
inline Bytes jpegClaiming (Bytes jpeg, uint16_t width, uint16_t height, size_t padding = 0)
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
inline Bytes jpegWithLastScanRepeated (Bytes jpeg, int times)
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
inline Bytes jpegWithSegments (Bytes jpeg, uint8_t marker, int count, size_t dataBytes = 0)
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

/** The JPEG with its first Huffman table segment sent `times` more times before it. */
inline Bytes jpegWithTablesRepeated (Bytes jpeg, int times)
{
    for (size_t i = 2; i + 4 < jpeg.size(); i += 2 + (size_t) (jpeg[i + 2] << 8 | jpeg[i + 3]))
        if (jpeg[i] == 0xff && jpeg[i + 1] == 0xc4)
        {
            const Bytes segment (jpeg.begin() + (std::ptrdiff_t) i, jpeg.begin() + (std::ptrdiff_t) (i + 2 + (size_t) (jpeg[i + 2] << 8 | jpeg[i + 3])));
            Bytes extra;
            for (int n = 0; n < times; ++n)
                extra.insert (extra.end(), segment.begin(), segment.end());
            jpeg.insert (jpeg.begin() + (std::ptrdiff_t) i, extra.begin(), extra.end());
            return jpeg;
        }
    return {};
}

/** A little-endian TIFF of one strip (or one tile as large as the picture): RGB
    or RGBA (straight alpha) at 8 or 16 bits. */
inline Bytes tiffOneStrip (uint32_t width, uint32_t height, int bits, int samples, int compression, const Bytes& stripData,
                    bool tile = false)
{
    constexpr uint16_t shortType = 3, longType = 4;
    const int entries = (samples == 4 ? 11 : 10) + (tile ? 1 : 0);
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
    if (tile)
    {
        // Tile sides are multiples of 16.
        const auto tileOf = [] (uint32_t side) { return (side + 15) / 16 * 16; };
        table.erase (table.begin() + 5);       // no strip offsets,
        table.erase (table.begin() + 6, table.begin() + 8);  // rows per strip or strip sizes
        table.insert (table.end(), { { 322, longType, 1, tileOf (width) }, { 323, longType, 1, tileOf (height) },
                                     { 324, longType, 1, dataOffset }, { 325, longType, 1, (uint32_t) stripData.size() } });
    }
    if (samples == 4)
        table.push_back ({ 338, shortType, 1, 2 });
    auto out = tiffHeaderAndDirectory (table);
    for (int i = 0; i < 4; ++i)
        putLittleEndian (out, (uint32_t) bits, 2);
    out.insert (out.end(), stripData.begin(), stripData.end());
    return out;
}

/** A GIF's start, up to its image descriptor, followed by the picture's code
    size, its codes in sub-blocks of 255 bytes, and the file's end. */
inline Bytes withGifCodes (Bytes out, int codeBits, const Bytes& codes)
{
    out.push_back ((uint8_t) codeBits);
    for (size_t i = 0; i < codes.size(); i += 255)
    {
        const auto n = std::min<size_t> (255, codes.size() - i);
        out.push_back ((uint8_t) n);
        out.insert (out.end(), codes.begin() + (std::ptrdiff_t) i, codes.begin() + (std::ptrdiff_t) (i + n));
    }
    out.insert (out.end(), { 0, ';' });
    return out;
}

/** A GIF of one colour whose codes are as few as LZW allows: strings of 1, 2, 3 ...
    indices until the table is full, then the longest string over and over. */
inline Bytes flatGif (uint16_t width, uint16_t height)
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

    return withGifCodes (std::move (out), codeBits, codes);
}

constexpr size_t largestSegmentData = 65533;

/** A 16 x 16 GIF of two colours after `extensions` comment blocks, whose codes
    (3 bits each) begin with `clearCodes` clear codes that make no pixel; then
    every pixel is a clear code and one literal, and the end code follows. */
inline Bytes gifOfClearCodes (int extensions, uint64_t clearCodes)
{
    constexpr uint16_t side = 16;
    Bytes out { 'G', 'I', 'F', '8', '9', 'a' };
    putLittleEndian (out, side, 2);
    putLittleEndian (out, side, 2);
    out.insert (out.end(), { 0x81, 0, 0, 0, 0, 0, 255, 255, 255, 0, 0, 0, 0, 0, 0 });
    for (int i = 0; i < extensions; ++i)
        out.insert (out.end(), { '!', 0xfe, 1, 'a', 0 });
    out.insert (out.end(), { ',', 0, 0, 0, 0 });
    putLittleEndian (out, side, 2);
    putLittleEndian (out, side, 2);
    out.push_back (0);

    constexpr int codeBits = 2, clearCode = 1 << codeBits, endCode = clearCode + 1, codeSize = codeBits + 1;
    Bytes codes;
    uint32_t bits = 0;
    int bitCount = 0;
    auto put = [&] (int code)
    {
        bits |= (uint32_t) code << bitCount;
        for (bitCount += codeSize; bitCount >= 8; bitCount -= 8, bits >>= 8)
            codes.push_back ((uint8_t) bits);
    };
    for (uint64_t i = 0; i < clearCodes; ++i)
        put (clearCode);
    for (int i = 0; i < side * side; ++i)
    {
        put (clearCode);
        put (i % 2);
    }
    put (endCode);
    if (bitCount > 0)
        codes.push_back ((uint8_t) bits);

    return withGifCodes (std::move (out), codeBits, codes);
}

inline Bytes segmentBytes (int code, const Bytes& data)
{
    Bytes out { 0xff, (uint8_t) code, (uint8_t) ((data.size() + 2) >> 8), (uint8_t) (data.size() + 2) };
    out.insert (out.end(), data.begin(), data.end());
    return out;
}

/** Little-endian EXIF data as an APP1 segment holds it: "Exif\0\0", then the TIFF
    header and what follows it. Offsets count from the TIFF header, as in a file. */
struct ExifData
{
    Bytes d { 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 0x2a, 0, 8, 0, 0, 0 };
    static constexpr size_t tiffStart = 6;
    static constexpr uint32_t firstDirectory = 8;

    void u16 (uint32_t v) { putLittleEndian (d, v, 2); }
    void u32 (uint32_t v) { putLittleEndian (d, v, 4); }
    void entry (uint32_t tag, uint32_t format, uint32_t count, uint32_t value) { u16 (tag); u16 (format); u32 (count); u32 (value); }
    void fill (size_t n, uint8_t v) { d.insert (d.end(), n, v); }
    void text (const char* t) { d.insert (d.end(), t, t + std::strlen (t) + 1); }
};

constexpr uint16_t fmtAscii = 2, fmtShort = 3, fmtLong = 4, fmtRational = 5, fmtUndefined = 7;

constexpr uint32_t directoryBytes (uint32_t entries) { return 2 + 12 * entries + 4; }

/** The picture with `count` copies of the APP1 segment holding `exif` after its start. */
inline Bytes jpegWithExif (const Bytes& exif, int count, const Bytes& picture = makeJpeg ({ .width = 64, .height = 48 }))
{
    if (exif.size() > largestSegmentData)
        return {};
    const auto segment = segmentBytes (0xe1, exif);
    Bytes out (picture.begin(), picture.begin() + 2);
    for (int i = 0; i < count; ++i)
        out.insert (out.end(), segment.begin(), segment.end());
    out.insert (out.end(), picture.begin() + 2, picture.end());
    return out;
}

/** A Canon first directory with `tags` MakerNote tags, all pointing at one maker note
    of `entries` entries of no known format. */
inline Bytes makerNotesAtOneNote (uint32_t tags, uint32_t entries)
{
    ExifData x;
    const uint32_t make = ExifData::firstDirectory + directoryBytes (1 + tags);
    const uint32_t note = make + 6;
    x.u16 (1 + tags);
    x.entry (0x010f, fmtAscii, 6, make);
    for (uint32_t i = 0; i < tags; ++i)
        x.entry (0x927c, fmtUndefined, 2 + 12 * entries, note);
    x.u32 (0);
    x.text ("Canon");
    x.u16 (entries);
    for (uint32_t i = 0; i < entries; ++i)
        x.entry (i, 0, 0, 0);
    return x.d;
}

/** A first directory of `directories` links (by `tag`) into one run of entries, each
    link 12 bytes after the one before: every entry's tag reads as a count of
    `entries`, so each linked directory runs over nearly the same entries (seen
    shifted by two bytes, each of no known format). */
inline Bytes overlappingDirectories (uint32_t directories, uint32_t entries, uint32_t tag)
{
    ExifData x;
    const uint32_t run = ExifData::firstDirectory + directoryBytes (directories);
    x.u16 (directories);
    for (uint32_t k = 0; k < directories; ++k)
        x.entry (tag, fmtLong, 1, run + 12 * k);
    x.u32 (0);
    for (uint32_t i = 0; i < entries + directories; ++i)
        x.entry (entries, 0xffff, 0xffff, 0);
    return x.d;
}

/** One GPS directory of `entries` latitudes (three rationals each, formatted as text). */
inline Bytes gpsCoordinates (uint32_t entries)
{
    ExifData x;
    const uint32_t rationals = ExifData::firstDirectory + directoryBytes (1);
    const uint32_t gps = rationals + 24;
    x.u16 (1);
    x.entry (0x8825, fmtLong, 1, gps);
    x.u32 (0);
    for (uint32_t v : { 12u, 1u, 34u, 100u, 56789u, 1000u })
        x.u32 (v);
    x.u16 (entries);
    for (uint32_t i = 0; i < entries; ++i)
        x.entry (i % 2 == 0 ? 2 : 4, fmtRational, 3, rationals);
    return x.d;
}

/** `levels` directories, each linked from the one before through its next-directory
    link, each of `entries` entries of no known format: one more than the nesting limit. */
inline Bytes nestedDirectories (uint32_t levels, uint32_t entries)
{
    ExifData x;
    for (uint32_t level = 0; level < levels; ++level)
    {
        const uint32_t next = ExifData::firstDirectory + (level + 1) * directoryBytes (entries);
        x.u16 (entries);
        for (uint32_t i = 0; i < entries; ++i)
            x.entry (0x1234, 0xffff, 0, 0);
        x.u32 (level + 1 < levels ? next : 0);
    }
    return x.d;
}

/** A first directory of `entries` copies of one tag whose value (`valueBytes` of
    `valueByte`, or a text) lies once after the directory. */
inline Bytes repeatedValue (uint32_t entries, uint32_t tag, uint16_t format, uint32_t valueBytes, uint8_t valueByte)
{
    ExifData x;
    const uint32_t value = ExifData::firstDirectory + directoryBytes (entries);
    x.u16 (entries);
    for (uint32_t i = 0; i < entries; ++i)
        x.entry (tag, format, valueBytes, value);
    x.u32 (0);
    x.fill (valueBytes, valueByte);
    return x.d;
}

/** Orientation, DateTime, ThumbnailOffset and ThumbnailLength, round and round. */
inline Bytes repeatedSingleValues (uint32_t entries)
{
    ExifData x;
    const uint32_t date = ExifData::firstDirectory + directoryBytes (entries);
    x.u16 (entries);
    for (uint32_t i = 0; i < entries; ++i)
    {
        switch (i % 4)
        {
            case 0: x.entry (0x0112, fmtShort, 1, 6); break;
            case 1: x.entry (0x0132, fmtAscii, 20, date); break;
            case 2: x.entry (0x0201, fmtLong, 1, date); break;
            default: x.entry (0x0202, fmtLong, 1, 20); break;
        }
    }
    x.u32 (0);
    x.text ("2024:01:02 03:04:05");
    return x.d;
}

/** A Canon maker note of `entries` readable entries (light source and distance). */
inline Bytes readableMakerNote (uint32_t entries)
{
    ExifData x;
    const uint32_t make = ExifData::firstDirectory + directoryBytes (2);
    const uint32_t shorts = make + 6;
    const uint32_t note = shorts + 40;
    x.u16 (2);
    x.entry (0x010f, fmtAscii, 6, make);
    x.entry (0x927c, fmtUndefined, 2 + 12 * entries, note);
    x.u32 (0);
    x.text ("Canon");
    x.fill (40, 3);
    x.u16 (entries);
    for (uint32_t i = 0; i < entries; ++i)
        x.entry (4, fmtShort, 20, shorts);
    return x.d;
}

/** The picture with `count` segments of `marker`, each of `dataBytes` bytes, after its start. */
inline Bytes jpegWithPlainSegments (int marker, int count, size_t dataBytes)
{
    const auto picture = makeJpeg ({ .width = 64, .height = 48 });
    const auto segment = segmentBytes (marker, Bytes (dataBytes, 'a'));
    Bytes out (picture.begin(), picture.begin() + 2);
    out.reserve (picture.size() + segment.size() * (size_t) count);
    for (int i = 0; i < count; ++i)
        out.insert (out.end(), segment.begin(), segment.end());
    out.insert (out.end(), picture.begin() + 2, picture.end());
    return out;
}

using Script = std::vector<jpeg_scan_info>;

inline jpeg_scan_info scanOf (int first, int last, int fromBit, int toBit)
{
    jpeg_scan_info scan {};
    scan.comps_in_scan = 1;
    scan.component_index[0] = 0;
    scan.Ss = first;
    scan.Se = last;
    scan.Ah = fromBit;
    scan.Al = toBit;
    return scan;
}

/** A grey (or with `components` 4, CMYK), arithmetic-coded JPEG of width x
    height whose every AC coefficient is `value` (DC 0), written by libjpeg with
    the scan script (an empty one: a single sequential scan). With `lastOnly`
    only each block's last coefficient is: a refinement still decides every
    position before it, and the file costs a bit a block (its sign) instead of 63. */
inline Bytes uniformCoefficientJpeg (int width, int height, const Script& script, int value = 2, int restartInterval = 0,
                              bool lastOnly = false, int components = 1)
{
    jpegtest::MemoryJpegCompressor compressor (width, height, components, components == 4 ? JCS_CMYK : JCS_GRAYSCALE);
    auto& c = compressor.c;
    c.arith_code = TRUE;
    c.restart_interval = (unsigned) restartInterval;
    if (! script.empty())
    {
        c.scan_info = script.data();
        c.num_scans = (int) script.size();
    }

    const auto wide = (JDIMENSION) ((width + 7) / 8), high = (JDIMENSION) ((height + 7) / 8);
    jvirt_barray_ptr arrays[MAX_COMPONENTS] {};
    for (int ci = 0; ci < components; ++ci)
        arrays[ci] = c.mem->request_virt_barray ((j_common_ptr) &c, JPOOL_IMAGE, TRUE, wide, high, high);
    c.mem->realize_virt_arrays ((j_common_ptr) &c);
    for (int ci = 0; ci < components; ++ci)
    {
        auto rows = c.mem->access_virt_barray ((j_common_ptr) &c, arrays[ci], 0, high, TRUE);
        for (JDIMENSION y = 0; y < high; ++y)
            for (JDIMENSION x = 0; x < wide; ++x)
                for (int k = lastOnly ? DCTSIZE2 - 1 : 1; k < DCTSIZE2; ++k)
                    rows[y][x][k] = (JCOEF) value;
    }
    jpeg_write_coefficients (&c, arrays);
    return compressor.finish();
}

/** DC, then every AC position at bit 1, then their refinement to bit 0. */
inline Script oneRefinement()
{
    return { scanOf (0, 0, 0, 0), scanOf (1, 63, 0, 1), scanOf (1, 63, 1, 0) };
}

/** Every position sent from bit `top` and refined one bit at a time: top + 1 passes over every coefficient. */
inline Script refinedFromBit (int top)
{
    Script script { scanOf (0, 0, 0, top), scanOf (1, 63, 0, top) };
    for (int bit = top; bit > 0; --bit)
    {
        script.push_back (scanOf (0, 0, bit, bit - 1));
        script.push_back (scanOf (1, 63, bit, bit - 1));
    }
    return script;
}

/** The script with each scan sent for every one of `components` components in turn. */
inline Script forEachComponent (const Script& script, int components)
{
    Script out;
    for (const auto& scan : script)
        for (int ci = 0; ci < components; ++ci)
        {
            out.push_back (scan);
            out.back().component_index[0] = ci;
        }
    return out;
}

/** The script, then positions `first` .. 63 in a scan each, sent from bit `top`
    and refined to bit 0. */
inline Script positionsAScanAfter (Script script, int first, int top)
{
    for (int k = first; k < DCTSIZE2; ++k)
        script.push_back (scanOf (k, k, 0, top));
    for (int bit = top; bit > 0; --bit)
        for (int k = first; k < DCTSIZE2; ++k)
            script.push_back (scanOf (k, k, bit, bit - 1));
    return script;
}

/** One position a scan, each sent from bit `top` and refined to bit 0: 64 * (top + 1) scans. */
inline Script onePositionAScan (int top)
{
    return positionsAScanAfter ({}, 0, top);
}

/** DC in one scan, then every AC position in a scan of its own, sent from bit
    `top` and refined to bit 0: 1 + 63 * (top + 1) scans. */
inline Script acOnePositionAScan (int top)
{
    return positionsAScanAfter ({ scanOf (0, 0, 0, 0) }, 1, top);
}

/** The JPEG's SOS headers from the n-th on, each given the band [first, last] of `band (i)`. */
inline Bytes withScanBands (Bytes jpeg, int fromScan, const std::function<std::pair<int, int> (int)>& band)
{
    int scan = 0;
    for (size_t i = 2; i + 4 < jpeg.size(); ++i)
        if (jpeg[i] == 0xff && jpeg[i + 1] == 0xda)
        {
            const size_t components = jpeg[i + 4];
            const size_t ss = i + 5 + 2 * components;
            if (scan >= fromScan)
            {
                const auto [first, last] = band (scan - fromScan);
                jpeg[ss] = (uint8_t) first;
                jpeg[ss + 1] = (uint8_t) last;
            }
            ++scan;
        }
    return jpeg;
}

/** The JPEG with every restart marker (0xff 0xd0 to 0xd7) taken out of its scans. */
inline Bytes withoutRestartMarkers (const Bytes& jpeg)
{
    Bytes out;
    out.reserve (jpeg.size());
    for (size_t i = 0; i < jpeg.size(); ++i)
    {
        if (jpeg[i] == 0xff && i + 1 < jpeg.size() && jpeg[i + 1] >= 0xd0 && jpeg[i + 1] <= 0xd7)
        {
            ++i;
            continue;
        }
        out.push_back (jpeg[i]);
    }
    return out;
}

/** A 16 x 16 grey TIFF whose directory also holds `tags` private entries of
    `bytesEach` bytes: all pointing at one block of the file, or each at its own.
    With `sameTag`, the entries are that one tag repeated, each a text. */
inline Bytes tiffWithPrivateTags (uint32_t tags, uint32_t bytesEach, bool shared, uint16_t sameTag = 0)
{
    constexpr uint16_t byteType = 1, asciiType = 2, shortType = 3, longType = 4;
    constexpr uint32_t side = 16, pixels = side * side;
    std::vector<TiffEntry> table = {
        { 256, longType, 1, side }, { 257, longType, 1, side }, { 258, shortType, 1, 8 }, { 259, shortType, 1, 1 },
        { 262, shortType, 1, 1 }, { 273, longType, 1, 0 }, { 277, shortType, 1, 1 }, { 278, longType, 1, side },
        { 279, longType, 1, pixels },
    };
    const auto ifdBytes = 2 + (uint32_t) (table.size() + tags) * 12 + 4;
    const uint32_t pixelsOffset = 8 + ifdBytes, valuesOffset = pixelsOffset + pixels;
    table[5].value = pixelsOffset;
    for (uint32_t i = 0; i < tags; ++i)
        table.push_back ({ sameTag != 0 ? sameTag : (uint16_t) (40000 + i), sameTag != 0 ? asciiType : byteType, bytesEach,
                           valuesOffset + (shared ? 0 : i * bytesEach) });
    auto out = tiffHeaderAndDirectory (table);
    for (uint32_t i = 0; i < pixels; ++i)
        out.push_back ((uint8_t) i);
    out.resize (out.size() + (size_t) bytesEach * (shared ? 1 : tags), 0x5a);
    return out;
}
} // namespace hostileshapes
