#pragma once

#include "JpegTestFiles.h"
#include "MeasuredChild.h"
#include "TestSupport.h"

#include "core/ImageFileLoading.h"
#include "core/imageformats/TiffFileReader.h"
#include "core/imageformats/TiffSupport.h"
#include "TimeBound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <tiffio.h>
#include <zlib.h>

/** TIFF files made for the reader's tests: laid out by hand where a hostile
    sender would lay them out, and the JPEG streams and compressed strips that go
    inside them. */
namespace tifftest
{
using Bytes = std::vector<uint8_t>;

/** A TIFF's first picture as a hostile sender may lay it out: strips or tiles
    (of every plane, planes one after the other) pointing at `striles` in turn,
    the last repeated when the picture has more strips or tiles than given. */
struct TiffLayout
{
    uint32_t width = 16, height = 16;
    uint16_t bits = 8, samples = 1, compression = 1, photometric = 1, planar = 1;
    uint32_t tileWidth = 0, tileLength = 0;   // 0: strips
    uint32_t rowsPerStrip = 0;                // 0: the whole picture in one strip
    std::vector<Bytes> striles;
    Bytes jpegTables;                         // none when empty
    // The strip or tile table's field type: LONG, or BYTE (a byte a value: every
    // strip or tile then starts at the header's first byte, none past 255).
    uint16_t tableType = 4;
    std::vector<std::pair<uint16_t, uint16_t>> moreShorts;   // further tags of one short each (SampleFormat, ...)
};

inline uint32_t strileCount (const TiffLayout& t)
{
    const uint32_t planes = t.planar == 2 ? t.samples : 1;
    if (t.tileWidth > 0)
        return (t.width + t.tileWidth - 1) / t.tileWidth * ((t.height + t.tileLength - 1) / t.tileLength) * planes;
    const auto rows = t.rowsPerStrip > 0 ? t.rowsPerStrip : t.height;
    return (t.height + rows - 1) / rows * planes;
}

/** The layout as a little-endian file: header, directory, its values, then the
    strips or tiles. */
inline Bytes buildTiff (const TiffLayout& t)
{
    constexpr uint16_t byteType = 1, shortType = 3, longType = 4, undefinedType = 7;
    struct Entry
    {
        uint16_t tag, type;
        std::vector<uint32_t> values;   // shorts or longs; undefined bytes come from `bytes`
        Bytes bytes;
    };
    const auto count = strileCount (t);
    const bool tiled = t.tileWidth > 0;
    std::vector<Entry> entries = {
        { 256, longType, { t.width }, {} },
        { 257, longType, { t.height }, {} },
        { 258, shortType, std::vector<uint32_t> (t.samples, t.bits), {} },
        { 259, shortType, { t.compression }, {} },
        { 262, shortType, { t.photometric }, {} },
    };
    if (! tiled)
        entries.push_back ({ 273, t.tableType, std::vector<uint32_t> (count, 0), {} });
    entries.push_back ({ 277, shortType, { t.samples }, {} });
    if (! tiled)
    {
        entries.push_back ({ 278, longType, { t.rowsPerStrip > 0 ? t.rowsPerStrip : t.height }, {} });
        entries.push_back ({ 279, t.tableType, std::vector<uint32_t> (count, 0), {} });
    }
    entries.push_back ({ 284, shortType, { t.planar }, {} });
    if (tiled)
    {
        entries.push_back ({ 322, longType, { t.tileWidth }, {} });
        entries.push_back ({ 323, longType, { t.tileLength }, {} });
        entries.push_back ({ 324, t.tableType, std::vector<uint32_t> (count, 0), {} });
        entries.push_back ({ 325, t.tableType, std::vector<uint32_t> (count, 0), {} });
    }
    if (t.photometric == 2 && t.samples == 4)
        entries.push_back ({ 338, shortType, { 2 }, {} });
    if (! t.jpegTables.empty())
        entries.push_back ({ 347, undefinedType, {}, t.jpegTables });
    for (const auto& [tag, value] : t.moreShorts)
        entries.push_back ({ tag, shortType, { value }, {} });
    std::stable_sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b) { return a.tag < b.tag; });

    // Strips or tiles go after the directory and its values, in the order given.
    const auto valueBytes = [] (uint16_t type) { return type == byteType ? 1 : type == shortType ? 2 : 4; };
    const auto sizeOf = [&] (const Entry& e) { return e.type == undefinedType ? e.bytes.size() : e.values.size() * (size_t) valueBytes (e.type); };
    uint32_t valuesEnd = 8 + 2 + (uint32_t) entries.size() * 12 + 4;
    for (const auto& e : entries)
        if (sizeOf (e) > 4)
            valuesEnd += (uint32_t) (sizeOf (e) + 1) / 2 * 2;
    std::vector<uint32_t> strileOffsets;
    auto at = valuesEnd;
    for (const auto& s : t.striles)
    {
        strileOffsets.push_back (at);
        at += (uint32_t) s.size();
    }
    for (auto& e : entries)
        if (e.tag == 273 || e.tag == 324 || e.tag == 279 || e.tag == 325)
            for (uint32_t i = 0; i < count; ++i)
            {
                const auto which = std::min<size_t> (i, t.striles.size() - 1);
                e.values[i] = (e.tag == 273 || e.tag == 324) ? (t.tableType == byteType ? 0 : strileOffsets[which])
                                                             : (uint32_t) t.striles[which].size();
            }

    Bytes out { 'I', 'I', 42, 0, 8, 0, 0, 0 };
    Bytes values;
    const auto put = [] (Bytes& into, uint32_t value, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            into.push_back ((uint8_t) (value >> (8 * i)));
    };
    put (out, (uint32_t) entries.size(), 2);
    const auto directoryEnd = 8 + 2 + (uint32_t) entries.size() * 12 + 4;
    for (const auto& e : entries)
    {
        const auto bytes = sizeOf (e);
        put (out, e.tag, 2);
        put (out, e.type, 2);
        put (out, (uint32_t) (e.type == undefinedType ? e.bytes.size() : e.values.size()), 4);
        Bytes value;
        if (e.type == undefinedType)
            value = e.bytes;
        for (auto v : e.values)
            put (value, v, valueBytes (e.type));
        if (bytes <= 4)
        {
            value.resize (4, 0);
            out.insert (out.end(), value.begin(), value.end());
        }
        else
        {
            put (out, directoryEnd + (uint32_t) values.size(), 4);
            values.insert (values.end(), value.begin(), value.end());
            values.resize ((values.size() + 1) / 2 * 2, 0);
        }
    }
    put (out, 0, 4);
    out.insert (out.end(), values.begin(), values.end());
    for (const auto& s : t.striles)
        out.insert (out.end(), s.begin(), s.end());
    return out;
}

/** libtiff opened to write a picture of width x height, top row first, its
    samples side by side; null when the file can't be made. The caller closes it. */
inline TIFF* startWritingTiff (const juce::File& file, uint32_t width, uint32_t height, int samples, int bits,
                               int photometric, int compression)
{
    auto* tiff = TIFFOpen (file.getFullPathName().toRawUTF8(), "w");
    if (tiff == nullptr)
        return nullptr;
    TIFFSetField (tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField (tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField (tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField (tiff, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField (tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField (tiff, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField (tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField (tiff, TIFFTAG_COMPRESSION, compression);
    return tiff;
}

/** Writes the picture a scanline at a time, each sample `pixel (x, y, sample)`
    as a `Sample`; false when libtiff refuses a row. */
template <typename Sample, typename PixelOf>
bool writeScanlines (TIFF* tiff, uint32_t width, uint32_t height, int samples, const PixelOf& pixel)
{
    std::vector<Sample> row ((size_t) width * (size_t) samples);
    for (uint32_t y = 0; y < height; ++y)
    {
        Sample* out = row.data();
        for (uint32_t x = 0; x < width; ++x)
            for (int c = 0; c < samples; ++c)
                *out++ = (Sample) pixel (x, y, c);
        if (TIFFWriteScanline (tiff, row.data(), y, 0) != 1)
            return false;
    }
    return true;
}

/** Writes a three-sample picture, each sample `pixel (x, y, sample)`, in tiles
    of `tileSide` squared (those at the edges padded with what `pixel` gives
    past the picture) or, when `tileSide` is 0, in strips of `rowsPerStrip`
    rows; false when libtiff refuses a tile or row. */
template <typename PixelOf>
bool writeTilesOrStrips (TIFF* tiff, uint32_t width, uint32_t height, uint32_t tileSide, uint32_t rowsPerStrip,
                         const PixelOf& pixel)
{
    if (tileSide == 0)
    {
        TIFFSetField (tiff, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
        return writeScanlines<uint8_t> (tiff, width, height, 3, pixel);
    }
    TIFFSetField (tiff, TIFFTAG_TILEWIDTH, tileSide);
    TIFFSetField (tiff, TIFFTAG_TILELENGTH, tileSide);
    std::vector<uint8_t> tile ((size_t) tileSide * tileSide * 3);
    for (uint32_t ty = 0; ty < height; ty += tileSide)
        for (uint32_t tx = 0; tx < width; tx += tileSide)
        {
            for (uint32_t y = 0; y < tileSide; ++y)
                for (uint32_t x = 0; x < tileSide; ++x)
                    for (int c = 0; c < 3; ++c)
                        tile[((size_t) y * tileSide + x) * 3 + (size_t) c] = (uint8_t) pixel (tx + x, ty + y, c);
            if (TIFFWriteTile (tiff, tile.data(), tx, ty, 0, 0) <= 0)
                return false;
        }
    return true;
}

//==============================================================================
/** A JPEG stream of one flat grey (every AC coefficient zero, the fewest bytes),
    as a TIFF strip or tile holds it: no JFIF header; set its colours to RGB for
    a file that isn't YCbCr (what libtiff's codec expects of one). */
inline jpegtest::JpegRecipe stripJpeg (int width = 16, int height = 16)
{
    jpegtest::JpegRecipe r;
    r.width = width;
    r.height = height;
    r.colours = jpegtest::Colours::grey;
    r.flat = true;
    r.jfif = false;
    return r;
}

/** The stream with its frame claiming width x height: each scan then runs out
    of data early and is decoded over the claimed size as empty blocks. */
inline Bytes withFrameClaiming (Bytes jpeg, uint16_t width, uint16_t height)
{
    for (size_t i = 2; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xff && jpeg[i + 1] >= 0xc0 && jpeg[i + 1] <= 0xcf && jpeg[i + 1] != 0xc4 && jpeg[i + 1] != 0xcc)
        {
            jpeg[i + 5] = (uint8_t) (height >> 8);
            jpeg[i + 6] = (uint8_t) height;
            jpeg[i + 7] = (uint8_t) (width >> 8);
            jpeg[i + 8] = (uint8_t) width;
            break;
        }
    return jpeg;
}

/** The stream with its last scan (a refinement scan when progressive) sent `times` more times. */
inline Bytes withLastScanRepeated (Bytes jpeg, int times)
{
    size_t lastScan = 0;
    for (size_t i = 2; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xff && jpeg[i + 1] == 0xda)
            lastScan = i;
    if (lastScan == 0 || jpeg.size() < 2)
        return jpeg;
    const Bytes scan (jpeg.begin() + (std::ptrdiff_t) lastScan, jpeg.end() - 2);   // up to the end-of-image marker
    for (int i = 0; i < times; ++i)
        jpeg.insert (jpeg.end() - 2, scan.begin(), scan.end());
    return jpeg;
}

/** What libtiff writes as a JPEG TIFF's shared tables, for a file that keeps
    them in the JPEGTables field: the stream's segments before its frame. */
inline Bytes tablesOf (const Bytes& jpeg)
{
    for (size_t i = 2; i + 3 < jpeg.size();)
    {
        if (jpeg[i] != 0xff)
            break;
        const auto marker = jpeg[i + 1];
        if (marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xcc)
        {
            Bytes tables (jpeg.begin(), jpeg.begin() + (std::ptrdiff_t) i);
            tables.insert (tables.end(), { 0xff, 0xd9 });
            return tables;
        }
        i += 2 + (size_t) (jpeg[i + 2] << 8 | jpeg[i + 3]);
    }
    return {};
}

/** The stream with `inserted` right after its start-of-image marker: where a
    segment of length 0 or 1 hides what follows from a reader that stops at it. */
inline Bytes withAfterStart (Bytes jpeg, const Bytes& inserted)
{
    jpeg.insert (jpeg.begin() + 2, inserted.begin(), inserted.end());
    return jpeg;
}

/** The stream with `count` fill bytes (0xff) before its frame marker; empty
    when no frame marker is found, so a row never tests a stream left without them. */
inline Bytes withFillBeforeFrame (Bytes jpeg, int count)
{
    for (size_t i = 2; i + 3 < jpeg.size();)
    {
        const auto marker = jpeg[i + 1];
        if (jpeg[i] == 0xff && marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc)
        {
            jpeg.insert (jpeg.begin() + (std::ptrdiff_t) i, (size_t) count, 0xff);
            return jpeg;
        }
        i += 2 + (size_t) (jpeg[i + 2] << 8 | jpeg[i + 3]);
    }
    return {};
}

/** The stream split as libtiff's JPEG compression writes a TIFF's: its
    quantisation and Huffman tables as a tables-only stream (for the JPEGTables
    field), and the stream without them. Empty when the stream has no scan. */
inline std::pair<Bytes, Bytes> splitTables (const Bytes& jpeg)
{
    Bytes tables { 0xff, 0xd8 }, stream { 0xff, 0xd8 };
    for (size_t i = 2; i + 3 < jpeg.size();)
    {
        if (jpeg[i] != 0xff)
            return {};
        const auto marker = jpeg[i + 1];
        const auto end = std::min (jpeg.size(), i + 2 + (size_t) (jpeg[i + 2] << 8 | jpeg[i + 3]));
        if (marker == 0xda)
        {
            stream.insert (stream.end(), jpeg.begin() + (std::ptrdiff_t) i, jpeg.end());
            tables.insert (tables.end(), { 0xff, 0xd9 });
            return { tables, stream };
        }
        auto& into = marker == 0xdb || marker == 0xc4 ? tables : stream;
        into.insert (into.end(), jpeg.begin() + (std::ptrdiff_t) i, jpeg.begin() + (std::ptrdiff_t) end);
        i = end;
    }
    return {};
}

/** The stream up to the end of its first scan's header, then its end marker:
    a frame and a scan with no coded data. */
inline Bytes withoutCodedData (const Bytes& jpeg)
{
    for (size_t i = 2; i + 3 < jpeg.size();)
    {
        if (jpeg[i] != 0xff)
            return {};
        const auto end = i + 2 + (size_t) (jpeg[i + 2] << 8 | jpeg[i + 3]);
        if (jpeg[i + 1] == 0xda)
        {
            Bytes out (jpeg.begin(), jpeg.begin() + (std::ptrdiff_t) end);
            out.insert (out.end(), { 0xff, 0xd9 });
            return out;
        }
        i = end;
    }
    return {};
}

/** A JBIG stream's 20-byte header (its BIH): the picture its decoder allocates
    for, in `planes` bit planes, with no coded data after it. */
inline Bytes jbigHeader (uint32_t width, uint32_t height, uint8_t planes, uint32_t stripeRows = 128)
{
    Bytes out { 0, 0, planes, 0 };
    for (const auto value : { width, height, stripeRows })
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back ((uint8_t) (value >> shift));
    out.insert (out.end(), { 0, 0, 0, 0 });
    return out;
}

/** The stored bytes of one strip of `rows` rows as libtiff's own codec for
    `compression` writes them: 8-bit samples, each `pixel (x, y, sample)`. */
template <typename PixelOf>
Bytes strileWrittenBy (uint16_t compression, uint32_t width, uint32_t rows, int samples, const PixelOf& pixel)
{
    const auto file = juce::File::createTempFile (".tif");
    auto* tiff = startWritingTiff (file, width, rows, samples, 8, samples == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB,
                                   compression);
    Bytes out;
    if (tiff != nullptr)
    {
        TIFFSetField (tiff, TIFFTAG_ROWSPERSTRIP, rows);
        const bool written = writeScanlines<uint8_t> (tiff, width, rows, samples, pixel);
        TIFFClose (tiff);
        tiff = written ? TIFFOpen (file.getFullPathName().toRawUTF8(), "r") : nullptr;
    }
    if (tiff != nullptr)
    {
        out.resize ((size_t) TIFFGetStrileByteCount (tiff, 0));
        if (TIFFReadRawStrip (tiff, 0, out.data(), (tmsize_t) out.size()) != (tmsize_t) out.size())
            out.clear();
        TIFFClose (tiff);
    }
    file.deleteFile();
    return out;
}

//==============================================================================
/** A zlib stream of `bytes` zeros, compressed at `level`: as tightly as deflate
    allows by default. */
inline Bytes deflatedZeroStrile (uint64_t bytes, int level = Z_BEST_COMPRESSION)
{
    z_stream z {};
    deflateInit (&z, level);
    const Bytes zeros (1 << 20, 0);
    Bytes out, chunk (1 << 16);
    uint64_t left = bytes;
    int flush = Z_NO_FLUSH;
    do
    {
        const auto now = (uInt) std::min<uint64_t> (left, zeros.size());
        left -= now;
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        z.next_in = const_cast<Bytef*> (zeros.data());
        z.avail_in = now;
        do
        {
            z.next_out = chunk.data();
            z.avail_out = (uInt) chunk.size();
            deflate (&z, flush);
            out.insert (out.end(), chunk.data(), chunk.data() + (chunk.size() - z.avail_out));
        } while (z.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd (&z);
    return out;
}

/** PackBits runs of zeros: two bytes stand for 128, the most the scheme allows. */
inline Bytes packBitsZeroStrile (uint64_t bytes)
{
    Bytes out;
    for (uint64_t left = bytes; left > 0;)
    {
        const auto run = std::min<uint64_t> (left, 128);
        out.push_back ((uint8_t) (257 - run));
        out.push_back (0);
        left -= run;
    }
    return out;
}

/** LZW codes (TIFF's, most significant bit first) of `bytes` zeros: each code
    the longest string the table holds so far, a clear code when it is full. */
inline Bytes lzwZeroStrile (uint64_t bytes)
{
    constexpr int clearCode = 256, endCode = 257, firstFree = 258, lastCode = 4093;
    Bytes out;
    uint32_t bitBuffer = 0;
    int bitCount = 0, codeBits = 9, nextCode = firstFree;
    bool afterClear = true;
    const auto put = [&] (int code)
    {
        bitBuffer = (bitBuffer << codeBits) | (uint32_t) code;
        bitCount += codeBits;
        while (bitCount >= 8)
        {
            out.push_back ((uint8_t) (bitBuffer >> (bitCount - 8)));
            bitCount -= 8;
        }
        bitBuffer &= (1u << bitCount) - 1;
    };
    // The decoder adds a string after each code but the first after a clear, and
    // widens its codes one entry early; a full table is cleared.
    const auto sent = [&]
    {
        if (afterClear)
            afterClear = false;
        else if (++nextCode + 1 >= (1 << codeBits) && codeBits < 12)
            ++codeBits;
        if (nextCode >= lastCode)
        {
            put (clearCode);
            codeBits = 9;
            nextCode = firstFree;
            afterClear = true;
        }
    };
    put (clearCode);
    uint64_t left = bytes, length = 0;
    while (left > 0)
    {
        // After a clear, zero itself; then the string the decoder is about to add
        // (the last one and one more zero), sent before it has it.
        const uint64_t run = afterClear ? 1 : length + 1;
        if (run > left)
        {
            put (0);
            left -= 1;
            length = 1;
        }
        else
        {
            put (afterClear ? 0 : nextCode);
            left -= run;
            length = run;
        }
        sent();
    }
    put (endCode);
    if (bitCount > 0)
        out.push_back ((uint8_t) (bitBuffer << (8 - bitCount)));
    return out;
}

/** Group 4 fax rows of one white run each: with a white row above, one bit (a
    vertical code of distance 0) makes each row, the fewest a scheme allows. */
inline Bytes group4WhiteStrile (uint32_t rows)
{
    Bytes out ((rows + 7) / 8, 0xff);
    if (rows % 8 != 0)
        out.back() = (uint8_t) (0xff << (8 - rows % 8));
    return out;
}
//==============================================================================
/** The line the user is told when "picture.tif" is refused for what it uses
    (refusedAs, e.g. "uses JBIG compression"). */
inline juce::String refusalLine (const char* refusedAs)
{
    return "\"picture.tif\" " + juce::String (juce::CharPointer_UTF8 (refusedAs)) + ", which Corvella Pro does not read.";
}

/** One file the TIFF reader must open or refuse at the price of its picture. */
struct PricedRead
{
    const char* name;
    std::function<Bytes()> make;
    bool opens;
    int64_t pictureBytes;      // the opened picture's own pixels, 4 bytes each, allowed beside the memory budget
    int64_t maxHeldBytes;      // what may be held beside the picture at once
    int64_t maxDecodedBytes;   // what the codecs may be asked to decode, all strips or tiles together
    // A hostile unit's second applies: the file is refused, or its picture is
    // small. A large picture's own decode is bounded by its counted work instead.
    bool timed = true;
    // A refusal by name: what the user is told the file uses ("uses JBIG
    // compression"), in UTF-8; null for a file refused as damaged or beyond the limits.
    const char* refusedAs = nullptr;
    // The most start-of-scan markers libjpeg may reach decoding JPEG strips (-1: not bounded).
    int64_t maxJpegScans = -1;
    // The most stored JPEG bytes (strips and tables) handed to libjpeg (-1: not bounded).
    int64_t maxJpegBytes = -1;
};

/** What a read in a child cost: the counts the reader kept, and its time and memory. */
struct ReadOutcome
{
    measuredchild::Outcome child;
    int64_t heldBytes() const { return child.counts.units[0]; }
    int64_t decodedBytes() const { return child.counts.units[1]; }
    int64_t jpegScans() const { return child.counts.units[2]; }
    int64_t jpegBytes() const { return child.counts.units[3]; }
    int64_t libtiffBytesRead() const { return child.counts.units[4]; }
    int64_t libtiffReads() const { return child.counts.units[5]; }
};

/** What a TIFF's own tables say of its strips or tiles: the bytes of all of
    them, each as often as the table names it, and of the distinct ones within
    the file, each once. Both 0 when libtiff can't open the file. */
struct StrileBytes
{
    int64_t named = 0;
    int64_t stored = 0;
};

inline StrileBytes strileBytesOf (const juce::File& file)
{
    StrileBytes bytes;
    auto* tiff = TIFFOpen (file.getFullPathName().toRawUTF8(), "r");
    if (tiff == nullptr)
        return bytes;
    const auto fileBytes = (uint64_t) file.getSize();
    std::vector<std::pair<uint64_t, uint64_t>> seen;
    for (uint32_t i = 0, n = TIFFIsTiled (tiff) ? TIFFNumberOfTiles (tiff) : TIFFNumberOfStrips (tiff); i < n; ++i)
    {
        const auto offset = TIFFGetStrileOffset (tiff, i), count = TIFFGetStrileByteCount (tiff, i);
        bytes.named += (int64_t) count;
        seen.emplace_back (offset, offset < fileBytes ? std::min (count, fileBytes - offset) : 0);
    }
    TIFFClose (tiff);
    std::sort (seen.begin(), seen.end());
    seen.erase (std::unique (seen.begin(), seen.end()), seen.end());
    for (const auto& [offset, count] : seen)
        bytes.stored += (int64_t) count;
    return bytes;
}

/** What libtiff read of `file` (of `fileBytes`) as the reader opened or refused
    it, counted where libtiff reads: a strip or tile at most once for each time
    the file's table names it (once in all, for a file refused), and the rest of
    the file (header, directory, values, tables) at most once by each of the
    reader's two opens. An opened file reads every strip or tile its table
    names, so a counter that stops counting fails too. */
inline void expectLibtiffReadTheFileOnce (const juce::File& file, size_t fileBytes, bool opened, int64_t bytesRead)
{
    constexpr int64_t opensOfTheReader = 2;
    const auto striles = strileBytesOf (file);
    const auto rest = (int64_t) fileBytes - striles.stored;
    if (opened)
    {
        EXPECT_GE (bytesRead, striles.named) << "bytes libtiff read, against the strips or tiles the file names";
        EXPECT_LE (bytesRead, striles.named + opensOfTheReader * rest)
            << "bytes libtiff read, against the strips or tiles the file names and the rest of its " << fileBytes << " bytes";
    }
    else
    {
        EXPECT_LE (bytesRead, striles.stored + opensOfTheReader * rest)
            << "bytes libtiff read, against the file's own " << fileBytes << " bytes";
    }
}

inline ReadOutcome readInChild (const juce::File& file)
{
    return { measuredchild::runCounting ([&] (measuredchild::Counts& counts)
    {
        TiffReadCost cost;
        const auto libtiff = tiffsupport::readOnThisThread();
        const auto image = readTiffFile (file, ReadLimits::forFile (FileKind::photograph), nullptr, &cost);
        counts.units[0] = cost.bytesHeldAtOnce;
        counts.units[1] = cost.bytesDecoded;
        counts.units[2] = cost.jpegScansRead;
        counts.units[3] = cost.jpegBytesHanded;
        counts.units[4] = (int64_t) (tiffsupport::readOnThisThread().bytes - libtiff.bytes);
        counts.units[5] = (int64_t) (tiffsupport::readOnThisThread().reads - libtiff.reads);
        return image != nullptr && image->hasPixels() ? 1 : 0;
    }) };
}

/** Each file read in a child: opened or refused as expected, within what its
    picture justifies held and decoded, and within the memory budget; a refused
    one gives the user one line through the door a photograph comes in by. */
inline void expectEachReadKeepsItsPicturesPrice (const std::vector<PricedRead>& reads)
{
    testsupport::TempFolder folder;
    for (const auto& read : reads)
    {
        const auto bytes = read.make();
        ASSERT_FALSE (bytes.empty()) << read.name;
        const auto file = folder.file ("picture.tif");
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size())) << read.name;
        SCOPED_TRACE (std::string (read.name) + ", " + std::to_string (bytes.size()) + " bytes");

        const auto outcome = readInChild (file);
        ASSERT_TRUE (outcome.child.finished) << "the child did not finish (killed, or out of memory)";
        EXPECT_EQ (outcome.child.result, read.opens ? 1 : 0);
        EXPECT_LE (outcome.heldBytes(), read.maxHeldBytes);
        EXPECT_LE (outcome.decodedBytes(), read.maxDecodedBytes);
        if (read.maxJpegScans >= 0)
        {
            EXPECT_LE (outcome.jpegScans(), read.maxJpegScans) << "scans libjpeg reached";
        }
        if (read.maxJpegBytes >= 0)
        {
            EXPECT_LE (outcome.jpegBytes(), read.maxJpegBytes) << "stored bytes handed to libjpeg";
        }
        if (read.timed)
        {
            EXPECT_SECONDS_LT (outcome.child.seconds, measuredchild::runawaySeconds);
        }
        EXPECT_LT (outcome.child.peakBytesAboveStart, measuredchild::maxPeakBytes + read.pictureBytes)
            << outcome.child.peakBytesAboveStart / (1024 * 1024) << " MB";
        expectLibtiffReadTheFileOnce (file, bytes.size(), read.opens, outcome.libtiffBytesRead());
        std::printf ("  %-78s %s %6.3f s %5lld MB, held %lld, decoded %lld, scans %lld, JPEG bytes %lld, libtiff read %lld bytes of %zu in %lld reads\n",
                     read.name, read.opens ? "opens  " : "refused", outcome.child.seconds, (long long) (outcome.child.peakBytesAboveStart >> 20),
                     (long long) outcome.heldBytes(), (long long) outcome.decodedBytes(), (long long) outcome.jpegScans(),
                     (long long) outcome.jpegBytes(), (long long) outcome.libtiffBytesRead(), bytes.size(), (long long) outcome.libtiffReads());

        if (! read.opens)
        {
            const auto door = measuredchild::run ([&]
            {
                LoadedImageFile loaded;
                const auto result = loadImageFileWithMetadata (file.getFullPathName(), loaded);
                const auto message = result.getErrorMessage();
                const auto why = read.refusedAs != nullptr
                                   ? refusalLine (read.refusedAs)
                                   : juce::String ("\"picture.tif\" could not be read as a picture.");
                return result.failed() && message == why ? 1 : 0;
            });
            ASSERT_TRUE (door.finished);
            EXPECT_EQ (door.result, 1) << "a refusal is one line that says why";
        }
    }
}
} // namespace tifftest
