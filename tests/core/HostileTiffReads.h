#pragma once

#include "TiffTestFiles.h"

#include <functional>
#include <initializer_list>
#include <vector>

/** The hostile TIFF files of the reader's tests, each row with the price its
    picture justifies: shared with the benchmark that times and weighs the same
    files through every door, so both read exactly these shapes. */
namespace hostiletiff
{
using tifftest::Bytes;
using tifftest::PricedRead;
using tifftest::TiffLayout;
using jpegtest::JpegRecipe;
using jpegtest::makeJpeg;

inline constexpr int64_t rgbaBytes (int64_t width, int64_t height) { return width * height * 4; }

inline constexpr uint16_t grey = 1, rgb = 2, contiguous = 1, separate = 2;
inline constexpr uint16_t none = COMPRESSION_NONE, lzw = COMPRESSION_LZW, packBits = COMPRESSION_PACKBITS,
                          deflated = COMPRESSION_ADOBE_DEFLATE, group4 = COMPRESSION_CCITTFAX4, jpeg = COMPRESSION_JPEG,
                          oldJpeg = COMPRESSION_OJPEG;

/** A grey (or RGB) picture whose strips or tiles each hold `stream`. */
inline Bytes pictureOf (uint32_t width, uint32_t height, uint32_t tileSide, uint16_t compression, const Bytes& stream,
                        int copies = 1, uint16_t samples = 1, uint16_t planar = contiguous)
{
    TiffLayout t;
    t.width = width;
    t.height = height;
    t.tileWidth = t.tileLength = tileSide;
    t.compression = compression;
    t.samples = samples;
    t.photometric = samples == 1 ? grey : rgb;
    t.planar = planar;
    t.striles.assign ((size_t) copies, stream);
    return tifftest::buildTiff (t);
}

/** An 8-bit RGBA picture (straight alpha) in tiles of tileWidth x tileLength, each deflated zeros. */
inline Bytes deflatedRgbaTiles (uint32_t width, uint32_t height, uint32_t tileWidth, uint32_t tileLength, uint64_t zeroBytes)
{
    TiffLayout t;
    t.width = width;
    t.height = height;
    t.samples = 4;
    t.photometric = rgb;
    t.tileWidth = tileWidth;
    t.tileLength = tileLength;
    t.compression = deflated;
    const auto tiles = tifftest::strileCount (t);
    t.striles.assign (tiles, tifftest::deflatedZeroStrile (zeroBytes, Z_BEST_SPEED));
    return tifftest::buildTiff (t);
}

/** Progressive arithmetic-coded grey, its last refinement scan sent `more` times
    more, each scan decoded over `side` x `side` of empty blocks. */
inline Bytes refinedOver (uint16_t side, int more)
{
    auto s = tifftest::stripJpeg();
    s.progressive = s.arithmetic = true;
    return tifftest::withFrameClaiming (tifftest::withLastScanRepeated (makeJpeg (s), more), side, side);
}

inline Bytes flatJpegClaiming (uint16_t width, uint16_t height, const JpegRecipe& s = tifftest::stripJpeg())
{
    return tifftest::withFrameClaiming (makeJpeg (s), width, height);
}

/** A progressive arithmetic-coded stream of 97 more refinement scans over an
    `side` x `side` frame, with `before` right after its start marker. */
inline Bytes refinedBehind (uint16_t side, const Bytes& before)
{
    return tifftest::withAfterStart (refinedOver (side, 97), before);
}

/** A grey picture of `side` x `side` in one strip of `stream`, with `tables` as its JPEGTables field. */
inline Bytes withTables (uint32_t side, const Bytes& stream, const Bytes& tables)
{
    TiffLayout t;
    t.width = t.height = side;
    t.compression = jpeg;
    t.striles = { stream };
    t.jpegTables = tables;
    return tifftest::buildTiff (t);
}

inline constexpr uint32_t capSide = 16384;   // 16384 x 16384 is the pixel cap

/** The pixel cap's picture of 8-bit grey in strips of 256 rows of zeros, each its own copy of `strip`. */
inline Bytes zerosToTheCap (uint16_t compression, const Bytes& strip, uint16_t bits = 8, uint16_t photometric = grey)
{
    TiffLayout t;
    t.width = t.height = capSide;
    t.bits = bits;
    t.compression = compression;
    t.photometric = photometric;
    t.rowsPerStrip = 256;
    t.striles.assign (capSide / 256, strip);
    return tifftest::buildTiff (t);
}

inline int zeroPixel (uint32_t, uint32_t, int) { return 0; }

inline constexpr uint32_t denseSide = 4096, denseRows = 256;

/** A denseSide squared picture in strips of denseRows rows, every strip its own copy of `strip`. */
inline Bytes inStrips (uint16_t bits, uint16_t compression, const Bytes& strip, uint16_t photometric = grey)
{
    TiffLayout t;
    t.width = t.height = denseSide;
    t.bits = bits;
    t.compression = compression;
    t.photometric = photometric;
    t.rowsPerStrip = denseRows;
    t.striles.assign (denseSide / denseRows, strip);
    return tifftest::buildTiff (t);
}

/** A grey (or YCbCr) picture in strips of `rowsPerStrip` rows holding `strips`
    in turn (the last repeated), with `tables` as its JPEGTables field. */
inline Bytes jpegStrips (uint32_t width, uint32_t height, uint32_t rowsPerStrip, std::vector<Bytes> strips, const Bytes& tables = {},
                         uint16_t photometric = grey)
{
    TiffLayout t;
    t.width = width;
    t.height = height;
    t.rowsPerStrip = rowsPerStrip;
    t.compression = jpeg;
    t.photometric = photometric;
    t.samples = photometric == grey ? 1 : 3;
    t.striles = std::move (strips);
    t.jpegTables = tables;
    return tifftest::buildTiff (t);
}

/** A grey picture of `pictureSide` squared in tiles of `tileSide` squared, each
    holding `tiles` in turn (the last repeated), its table of tiles of
    `tableType` (LONG 4, or BYTE 1). */
inline Bytes inTiles (uint32_t pictureSide, uint32_t tileSide, uint16_t compression, std::vector<Bytes> tiles, uint16_t tableType)
{
    TiffLayout t;
    t.width = t.height = pictureSide;
    t.tileWidth = t.tileLength = tileSide;
    t.compression = compression;
    t.striles = std::move (tiles);
    t.tableType = tableType;
    return tifftest::buildTiff (t);
}

inline int64_t sizeOf (std::initializer_list<Bytes> parts)
{
    int64_t bytes = 0;
    for (const auto& part : parts)
        bytes += (int64_t) part.size();
    return bytes;
}

/** JPEG strips and tiles that are not baseline, and their baseline neighbours. */
inline std::vector<PricedRead> baselineStreamReads()
{
    // Measured before the streams were read for their markers: the first row
    // took 21 s, the 8 tiles 197 s, the one strip 24 s, the separate planes 16 s.
    const int64_t none0 = 0;
    auto baselineRgbScans = tifftest::stripJpeg();
    baselineRgbScans.colours = jpegtest::Colours::rgb;
    baselineRgbScans.scanPerComponent = true;
    auto progressiveHuffman = tifftest::stripJpeg();
    progressiveHuffman.progressive = true;
    auto arithmetic = tifftest::stripJpeg();
    arithmetic.arithmetic = true;
    const char* progressiveJpeg = "uses progressive JPEG compression";
    // "pads its 16 x 16 picture into tiles of 8192 x 8192", with the multiplication sign.
    const char* sixteenIn8192 = "pads its 16 \xc3\x97 16 picture into tiles of 8192 \xc3\x97 8192";
    return {
        { "16 x 16 in one 8192^2 tile: progressive arithmetic, 97 more refinement scans",
          [] { return pictureOf (16, 16, 8192, jpeg, refinedOver (8192, 97)); }, false, 0, none0, none0, true, sixteenIn8192 },
        { "16 x 16 in one 8192^2 tile: progressive arithmetic, one more refinement scan",
          [] { return pictureOf (16, 16, 8192, jpeg, refinedOver (8192, 1)); }, false, 0, none0, none0, true, sixteenIn8192 },
        { "16 x 16 in one 16384^2 tile: progressive arithmetic, 97 more refinement scans",
          [] { return pictureOf (16, 16, 16384, jpeg, refinedOver (16384, 97)); }, false, 0, none0, none0, true,
          "pads its 16 \xc3\x97 16 picture into tiles of 16384 \xc3\x97 16384" },
        { "65535 x 16 in 8 tiles of 8192^2: progressive arithmetic, 97 more refinement scans",
          [] { return pictureOf (65535, 16, 8192, jpeg, refinedOver (8192, 97), 8); }, false, 0, none0, none0, true,
          "pads its 65535 \xc3\x97 16 picture into tiles of 8192 \xc3\x97 8192" },
        { "8000 x 8000 in one strip: progressive arithmetic, 97 more refinement scans",
          [] { return pictureOf (8000, 8000, 0, jpeg, refinedOver (8000, 97)); }, false, 0, none0, none0, true, progressiveJpeg, 1 },
        { "8000 x 8000 in one strip: progressive arithmetic, as written",
          [] { return pictureOf (8000, 8000, 0, jpeg, refinedOver (8000, 0)); }, false, 0, none0, none0, true, progressiveJpeg, 1 },
        { "8000 x 8000 in one strip: progressive Huffman-coded",
          [=] { return pictureOf (8000, 8000, 0, jpeg, flatJpegClaiming (8000, 8000, progressiveHuffman)); }, false, 0, none0, none0,
          true, progressiveJpeg, 1 },
        { "8000 x 8000 in one strip: sequential arithmetic-coded",
          [=] { return pictureOf (8000, 8000, 0, jpeg, flatJpegClaiming (8000, 8000, arithmetic)); }, false, 0, none0, none0,
          true, "uses arithmetic-coded JPEG compression", 1 },
        { "16 x 16 RGB, separate planes, each one 8192^2 tile with 97 more refinement scans",
          [] { return pictureOf (16, 16, 8192, jpeg, refinedOver (8192, 97), 3, 3, separate); }, false, 0, none0, none0, true,
          sixteenIn8192 },
        { "16 x 16 RGB, separate planes, each one 512^2 tile with 97 more refinement scans",
          [] { return pictureOf (16, 16, 512, jpeg, refinedOver (512, 97), 3, 3, separate); }, false, 0, none0, none0, true,
          progressiveJpeg, 1 },
        { "8000 x 8000 RGB in one strip: baseline, a scan a component, the last sent 97 more times",
          [=] { return pictureOf (8000, 8000, 0, jpeg, tifftest::withFrameClaiming (tifftest::withLastScanRepeated (
                    makeJpeg (baselineRgbScans), 97), 8000, 8000), 1, 3); }, false, 0, none0, none0, true,
          "has strips whose data ends before their picture does", 1 },
        // Scanned a component at a time, a strip's every coefficient is held at once (384 MB here).
        { "8000 x 8000 RGB in one strip: baseline, a scan a component",
          [=] { return pictureOf (8000, 8000, 0, jpeg, flatJpegClaiming (8000, 8000, baselineRgbScans), 1, 3); }, false, 0,
          none0, none0, true, "has strips whose data ends before their picture does", 1 },
        { "512 x 512 RGB in one strip: baseline, a scan a component",
          [=] { auto s = baselineRgbScans; s.width = s.height = 512;
                return pictureOf (512, 512, 0, jpeg, makeJpeg (s), 1, 3); },
          true, rgbaBytes (512, 512), 512 * 512 * 3, 512 * 512 * 3, true, nullptr, 3 },
        // libjpeg follows such a stream scan by scan as it decodes; the first repeat
        // ends it: the three components' scans and the one that came back. The
        // repeat is met in the decode itself, so the strip's own buffer is held.
        { "512 x 512 RGB in one strip: baseline, a scan a component, the last sent 97 more times",
          [=] { auto s = baselineRgbScans; s.width = s.height = 512;
                return pictureOf (512, 512, 0, jpeg, tifftest::withLastScanRepeated (makeJpeg (s), 97), 1, 3); },
          false, 0, 512 * 512 * 3, none0, true, nullptr, 3 + 1 },
        { "the tables field holding a progressive frame",
          [] { TiffLayout t;
               t.compression = jpeg;
               t.striles = { makeJpeg (tifftest::stripJpeg()) };
               t.jpegTables = { 0xff, 0xd8, 0xff, 0xc2, 0, 11, 8, 0, 16, 0, 16, 1, 1, 0x11, 0, 0xff, 0xd9 };
               return tifftest::buildTiff (t); }, false, 0, none0, none0 },
        { "16 x 16 in one 512^2 tile: baseline", [] { return pictureOf (16, 16, 512, jpeg, makeJpeg (tifftest::stripJpeg (512, 512))); },
          true, rgbaBytes (16, 16), 512 * 512, 512 * 512 },
        // Its own pixels, decoded once: about what a plain file of that size costs.
        { "8000 x 8000 in one strip: baseline", [] { return pictureOf (8000, 8000, 0, jpeg, makeJpeg (tifftest::stripJpeg (8000, 8000))); },
          true, rgbaBytes (8000, 8000), 8000 * 8000, 8000 * 8000, false },
        // A 16 x 16 stream's data can't hold an 8000^2 frame's blocks: libjpeg would make the rest up.
        { "8000 x 8000 in one strip: baseline, a 16 x 16 stream's data", [] { return pictureOf (8000, 8000, 0, jpeg, flatJpegClaiming (8000, 8000)); },
          false, 0, none0, none0, true, "has strips whose data ends before their picture does", 1 },
        { "old-style JPEG", [] { return pictureOf (16, 16, 0, oldJpeg, makeJpeg (tifftest::stripJpeg())); }, false, 0, none0, none0,
          true, "uses old-style JPEG compression" },
    };
}

/** Progressive streams behind segments and fill bytes a marker reader might stop at. */
inline std::vector<PricedRead> libjpegsReadingReads()
{
    const int64_t none0 = 0;
    const char* progressiveJpeg = "uses progressive JPEG compression";
    const Bytes comment0 { 0xff, 0xfe, 0, 0 }, comment1 { 0xff, 0xfe, 0, 1 }, app0Empty { 0xff, 0xe0, 0, 0 },
                app0One { 0xff, 0xe0, 0, 1 }, app14Empty { 0xff, 0xee, 0, 0 }, app14One { 0xff, 0xee, 0, 1 };
    const auto baselineOf = [] (uint16_t side) { return flatJpegClaiming (side, side); };
    // Tables that carry a progressive frame behind a comment of length 0.
    const auto trickTables = []
    {
        Bytes tables { 0xff, 0xd8, 0xff, 0xfe, 0, 0, 0xff, 0xc2, 0, 11, 8, 0, 16, 0, 16, 1, 1, 0x11, 0 };
        tables.insert (tables.end(), { 0xff, 0xd9 });
        return tables;
    };
    return {
        { "8000^2 strip, progressive arithmetic, a comment of length 0 after the start",
          [=] { return pictureOf (8000, 8000, 0, jpeg, refinedBehind (8000, comment0)); }, false, 0, none0, none0, true, progressiveJpeg, 1 },
        { "8000^2 strip, progressive arithmetic, a comment of length 1 after the start",
          [=] { return pictureOf (8000, 8000, 0, jpeg, refinedBehind (8000, comment1)); }, false, 0, none0, none0, true, progressiveJpeg, 1 },
        { "8000^2 strip, progressive arithmetic, APP0 of length 0 after the start",
          [=] { return pictureOf (8000, 8000, 0, jpeg, refinedBehind (8000, app0Empty)); }, false, 0, none0, none0, true, progressiveJpeg, 1 },
        { "8000^2 strip, progressive arithmetic, APP0 of length 1 after the start",
          [=] { return pictureOf (8000, 8000, 0, jpeg, refinedBehind (8000, app0One)); }, false, 0, none0, none0, true, progressiveJpeg, 1 },
        { "8000^2 strip, progressive arithmetic, APP14 of length 0 after the start",
          [=] { return pictureOf (8000, 8000, 0, jpeg, refinedBehind (8000, app14Empty)); }, false, 0, none0, none0, true, progressiveJpeg, 1 },
        { "8000^2 strip, progressive arithmetic, APP14 of length 1 after the start",
          [=] { return pictureOf (8000, 8000, 0, jpeg, refinedBehind (8000, app14One)); }, false, 0, none0, none0, true, progressiveJpeg, 1 },
        { "8000^2 strip, progressive arithmetic, fill bytes before the frame",
          [=] { return pictureOf (8000, 8000, 0, jpeg, tifftest::withFillBeforeFrame (refinedOver (8000, 97), 7)); },
          false, 0, none0, none0, true, progressiveJpeg, 1 },
        { "15000^2 strip, progressive arithmetic, a comment of length 0 after the start",
          [=] { return pictureOf (15000, 15000, 0, jpeg, refinedBehind (15000, comment0)); }, false, 0, none0, none0, true, progressiveJpeg, 1 },
        // A tile may pad its picture: one that covers it whole is judged the same.
        { "8000^2 picture in one 8192^2 tile, progressive arithmetic behind a comment of length 0",
          [=] { return pictureOf (8000, 8000, 8192, jpeg, refinedBehind (8192, comment0)); }, false, 0, none0, none0, true, progressiveJpeg, 1 },
        { "16 x 16 in one 16^2 tile, progressive arithmetic behind APP0 of length 0",
          [=] { return pictureOf (16, 16, 16, jpeg, refinedBehind (16, app0Empty)); }, false, 0, none0, none0, true, progressiveJpeg, 1 },
        { "16 x 16 in one 16^2 tile, its stream's frame 8192^2",
          [=] { return pictureOf (16, 16, 16, jpeg, baselineOf (8192)); }, false, 0, none0, none0, true,
          "has a JPEG tile of 8192 \xc3\x97 8192 in a tile of 16 \xc3\x97 16", 1 },
        { "the tables hold a progressive frame behind a comment of length 0",
          [=] { return withTables (16, makeJpeg (tifftest::stripJpeg()), trickTables()); }, false, 0, none0, none0, true, nullptr, 0 },
        // libtiff lets the last strip's frame run past the picture; its scans
        // would then be followed over the whole frame.
        { "16 x 16 RGB in one strip, a scan a component, the frame 16 x 8192",
          [=] { auto s = tifftest::stripJpeg();
                s.colours = jpegtest::Colours::rgb;
                s.scanPerComponent = true;
                return pictureOf (16, 16, 0, jpeg, tifftest::withFrameClaiming (makeJpeg (s), 16, 8192), 1, 3); },
          false, 0, none0, none0, true, "has a JPEG strip of 16 \xc3\x97 8192 in a strip of 16 \xc3\x97 16", 1 },
        { "tables with a comment of length 0, the strip progressive behind another",
          [=] { return withTables (8000, refinedBehind (8000, comment0),
                                   tifftest::withAfterStart (tifftest::tablesOf (refinedOver (8000, 97)), comment0)); },
          false, 0, none0, none0, true, progressiveJpeg, 1 },
        // Neighbours that are sound: the same tricks before a baseline frame change nothing.
        { "16 x 16 strip, baseline behind a comment of length 0 and APP14 of length 1",
          [=] { return pictureOf (16, 16, 0, jpeg, tifftest::withAfterStart (makeJpeg (tifftest::stripJpeg()), { 0xff, 0xfe, 0, 0, 0xff, 0xee, 0, 1 })); },
          true, rgbaBytes (16, 16), 16 * 16, 16 * 16, true, nullptr, 1 },
        { "16 x 16 strip, baseline, fill bytes before the frame",
          [=] { return pictureOf (16, 16, 0, jpeg, tifftest::withFillBeforeFrame (makeJpeg (tifftest::stripJpeg()), 7)); },
          true, rgbaBytes (16, 16), 16 * 16, 16 * 16, true, nullptr, 1 },
        { "8000^2 picture in one 8192^2 tile, baseline",
          [=] { return pictureOf (8000, 8000, 8192, jpeg, makeJpeg (tifftest::stripJpeg (8192, 8192))); },
          true, rgbaBytes (8000, 8000), 8192 * 8192, 8192 * 8192, false, nullptr, 1 },
        { "8000^2 picture in one 8192^2 tile, baseline, a 16 x 16 stream's data",
          [=] { return pictureOf (8000, 8000, 8192, jpeg, baselineOf (8192)); },
          false, 0, none0, none0, true, "has tiles whose data ends before their picture does", 1 },
    };
}

/** Codecs no ratio of picture to stored bytes bounds, and ZSTD and LZMA at deflate's. */
inline std::vector<PricedRead> unboundedCodecReads()
{
    const int64_t none0 = 0;
    const char* jbig = "uses JBIG compression";
    const auto jbigPicture = [] (uint32_t side, const Bytes& stream)
    {
        TiffLayout t;
        t.width = t.height = side;
        t.bits = 1;
        t.compression = COMPRESSION_JBIG;
        t.striles = { stream };
        return tifftest::buildTiff (t);
    };
    // A photograph's bytes: noise, which neither codec can shrink far.
    const auto noise = [] (uint32_t x, uint32_t y, int c) { return (int) ((x * 2654435761u ^ y * 40503u ^ (uint32_t) c * 97u) >> 7) & 0xff; };
    return {
        { "16 x 16 JBIG, its header claiming 2^31 - 1 x 2^31 - 1", [=] { return jbigPicture (16, tifftest::jbigHeader (0x7fffffff, 0x7fffffff, 1)); },
          false, 0, none0, none0, true, jbig },
        { "4096^2 JBIG of 255 bit planes and no coded data", [=] { return jbigPicture (4096, tifftest::jbigHeader (4096, 4096, 255)); },
          false, 0, none0, none0, true, jbig },
        { "16 x 16 JBIG whose stream is 65536^2", [=] { return jbigPicture (16, tifftest::jbigHeader (65536, 65536, 1)); },
          false, 0, none0, none0, true, jbig },
        { "the pixel cap in CCITT Group 4 fax rows of one bit",
          [] { return zerosToTheCap (group4, tifftest::group4WhiteStrile (256), 1, PHOTOMETRIC_MINISWHITE); },
          false, 0, none0, none0, true, "uses CCITT Group 4 fax compression" },
        { "the pixel cap in ZSTD strips of zeros",
          [=] { return zerosToTheCap (COMPRESSION_ZSTD, tifftest::strileWrittenBy (COMPRESSION_ZSTD, capSide, 256, 1, zeroPixel)); },
          false, 0, none0, none0, true, "uses ZSTD compression packed tighter than 1040 to 1" },
        { "the pixel cap in LZMA strips of zeros",
          [=] { return zerosToTheCap (COMPRESSION_LZMA, tifftest::strileWrittenBy (COMPRESSION_LZMA, capSide, 256, 1, zeroPixel)); },
          false, 0, none0, none0, true, "uses LZMA compression packed tighter than 1040 to 1" },
        { "512^2 RGB noise in one ZSTD strip",
          [=] { return pictureOf (512, 512, 0, COMPRESSION_ZSTD, tifftest::strileWrittenBy (COMPRESSION_ZSTD, 512, 512, 3, noise), 1, 3); },
          true, rgbaBytes (512, 512), 512 * 512 * 3, 512 * 512 * 3 },
        { "512^2 RGB noise in one LZMA strip",
          [=] { return pictureOf (512, 512, 0, COMPRESSION_LZMA, tifftest::strileWrittenBy (COMPRESSION_LZMA, 512, 512, 3, noise), 1, 3); },
          true, rgbaBytes (512, 512), 512 * 512 * 3, 512 * 512 * 3 },
    };
}

/** Tiles far larger than their picture, and the padding allowed. */
inline std::vector<PricedRead> tiedTileReads()
{
    constexpr int64_t tile512 = 512 * 512 * 4;
    // A short stream: without the tie the whole tile would still be held (1 GiB
    // for the first row, which took 6-7 s and 1.23 GB decoding all of it).
    constexpr uint64_t someZeros = 1 << 20;
    return {
        { "16 x 16 RGBA in one 16384^2 deflated tile", [] { return deflatedRgbaTiles (16, 16, 16384, 16384, someZeros); },
          false, 0, 0, 0, true, "pads its 16 \xc3\x97 16 picture into tiles of 16384 \xc3\x97 16384" },
        { "16 x 16 RGBA in one 528^2 deflated tile", [] { return deflatedRgbaTiles (16, 16, 528, 528, 528 * 528 * 4); },
          false, 0, 0, 0, true, "pads its 16 \xc3\x97 16 picture into tiles of 528 \xc3\x97 528" },
        { "16 x 16 RGBA in one 512^2 deflated tile", [] { return deflatedRgbaTiles (16, 16, 512, 512, tile512); },
          true, rgbaBytes (16, 16), tile512, tile512 },
        { "16 x 16 RGBA in one 16384 x 16 deflated tile", [] { return deflatedRgbaTiles (16, 16, 16384, 16, 16384 * 16 * 4); },
          true, rgbaBytes (16, 16), 16384 * 16 * 4, 16384 * 16 * 4 },
        { "65535 x 16 RGBA in 8 deflated tiles of 8192^2", [] { return deflatedRgbaTiles (65535, 16, 8192, 8192, someZeros); },
          false, 0, 0, 0, true, "pads its 65535 \xc3\x97 16 picture into tiles of 8192 \xc3\x97 8192" },
        { "65535 x 16 RGBA in deflated tiles of 512^2", [] { return deflatedRgbaTiles (65535, 16, 512, 512, tile512); },
          false, 0, 0, 0, true, "pads its 65535 \xc3\x97 16 picture into tiles of 512 \xc3\x97 512" },
        { "65535 x 16 RGBA in deflated tiles of 256 x 16", [] { return deflatedRgbaTiles (65535, 16, 256, 16, 256 * 16 * 4); },
          true, rgbaBytes (65535, 16), 256 * 16 * 4, 65536 * 16 * 4 },
        { "16 x 16 RGB, separate planes, each one 16384^2 deflated tile",
          [] { return pictureOf (16, 16, 16384, deflated, tifftest::deflatedZeroStrile (someZeros), 3, 3, separate); }, false, 0, 0, 0,
          true, "pads its 16 \xc3\x97 16 picture into tiles of 16384 \xc3\x97 16384" },
        // Each plane's tile is decoded once: the planes together are the picture's bytes.
        { "4000 x 3000 RGB, separate planes, deflated tiles of 256^2",
          [] { return pictureOf (4000, 3000, 256, deflated, tifftest::deflatedZeroStrile (256 * 256), 16 * 12 * 3, 3, separate); },
          true, rgbaBytes (4000, 3000), 256 * 256 * 3, 4096 * 3072 * 3, false },
    };
}

/** JPEG strips and tiles whose streams would leave picture bytes unwritten. */
inline std::vector<PricedRead> unwrittenByteReads()
{
    constexpr int64_t none0 = 0;
    const char* strips = "has strips whose data ends before their picture does";
    const char* tiles = "has tiles whose data ends before their picture does";
    // Libjpeg's own flat strips: the shared tables, and each strip's stream behind them.
    const auto flat = makeJpeg (tifftest::stripJpeg (16384, 16));
    const auto [flatTables, flatStream] = tifftest::splitTables (flat);
    const auto empty = tifftest::withoutCodedData (flatStream);
    auto ycbcr = tifftest::stripJpeg (4096, 16);
    ycbcr.colours = jpegtest::Colours::ycbcr;
    const auto [yuvTables, yuvStream] = tifftest::splitTables (makeJpeg (ycbcr));
    const auto yuvEmpty = tifftest::withoutCodedData (yuvStream);
    auto photo = tifftest::stripJpeg (4096, 4096);
    photo.flat = false;
    const auto whole = makeJpeg (photo);
    const Bytes half (whole.begin(), whole.begin() + (std::ptrdiff_t) whole.size() / 2);
    const auto narrow = makeJpeg (tifftest::stripJpeg (16, 256)), low = makeJpeg (tifftest::stripJpeg (256, 16));
    const auto full = makeJpeg (tifftest::stripJpeg (256, 256));
    const auto tile8 = makeJpeg (tifftest::stripJpeg (8, 8));
    return {
        { "16384^2 grey in 1024 strips, each a frame and a scan with no coded data",
          [=] { return jpegStrips (16384, 16384, 16, std::vector<Bytes> (1024, empty), flatTables); }, false, 0, none0, none0, true, strips, 1,
          sizeOf ({ flatTables, empty }) },
        { "16384^2 grey in 1024 such strips, the tables in each",
          [=] { return jpegStrips (16384, 16384, 16, std::vector<Bytes> (1024, tifftest::withoutCodedData (flat))); }, false, 0, none0, none0, true,
          strips, 1, sizeOf ({ tifftest::withoutCodedData (flat) }) },
        { "4096^2 YCbCr 4:2:0 in 256 strips with no coded data",
          [=] { return jpegStrips (4096, 4096, 16, std::vector<Bytes> (256, yuvEmpty), yuvTables, PHOTOMETRIC_YCBCR); }, false, 0, none0, none0, true,
          strips, 1, sizeOf ({ yuvTables, yuvEmpty }) },
        { "4096^2 grey in one strip, its byte count cut to half",
          [=] { return jpegStrips (4096, 4096, 0, { half }); }, false, 0, 4096 * 4096, none0, true, strips, 1, sizeOf ({ half }) },
        { "256^2 grey in one strip, its frame 16 x 256", [=] { return jpegStrips (256, 256, 0, { narrow }); }, false, 0, none0, none0,
          true, "has a JPEG strip of 16 \xc3\x97 256 in a strip of 256 \xc3\x97 256", 1, sizeOf ({ narrow }) },
        { "256^2 grey in one strip, its frame 256 x 16", [=] { return jpegStrips (256, 256, 0, { low }); }, false, 0, none0, none0,
          true, "has a JPEG strip of 256 \xc3\x97 16 in a strip of 256 \xc3\x97 256", 1, sizeOf ({ low }) },
        // The first strip is decoded; the second stops the read.
        { "256 x 512 grey in strips of 256 rows, the second frame 256 x 16",
          [=] { return jpegStrips (256, 512, 256, { full, low }); }, false, 0, 256 * 256, 256 * 256, true,
          "has a JPEG strip of 256 \xc3\x97 16 in a strip of 256 \xc3\x97 256", 2, sizeOf ({ full, low }) },
        { "2048^2 grey in 1 x 1 tiles, the table of them in bytes",
          [=] { return inTiles (2048, 1, none, { Bytes { 0 } }, 1); }, false, 0, none0, none0, true,
          "has tiles of 1 \xc3\x97 1, whose sides are not multiples of 16", 0, 0 },
        { "256^2 grey in 8 x 8 JPEG tiles", [=] { return inTiles (256, 8, jpeg, std::vector<Bytes> (32 * 32, tile8), 4); }, false, 0, none0, none0, true,
          "has tiles of 8 \xc3\x97 8, whose sides are not multiples of 16", 0, 0 },
        { "64^2 grey in 16 x 16 tiles, each a frame with no coded data",
          [=] { return inTiles (64, 16, jpeg, std::vector<Bytes> (16, tifftest::withoutCodedData (makeJpeg (tifftest::stripJpeg (16, 16)))), 4); }, false, 0,
          16 * 16, none0, true, tiles, 1, sizeOf ({ tifftest::withoutCodedData (makeJpeg (tifftest::stripJpeg (16, 16))) }) },
        // Sound neighbours: a last strip shorter than the others, or stating their height as some writers do.
        { "256 x 272 grey in strips of 256 rows, the last frame 256 x 16",
          [=] { return jpegStrips (256, 272, 256, { full, low }); }, true, rgbaBytes (256, 272), 256 * 256, 256 * 272, true, nullptr, 2,
          sizeOf ({ full, low }) },
        { "256 x 272 grey in strips of 256 rows, the last frame 256 x 256",
          [=] { return jpegStrips (256, 272, 256, { full, full }); }, true, rgbaBytes (256, 272), 256 * 256, 256 * 272, true, nullptr, 2,
          sizeOf ({ full, full }) },
        { "64^2 grey in 16 x 16 tiles", [=] { return inTiles (64, 16, jpeg, std::vector<Bytes> (16, makeJpeg (tifftest::stripJpeg (16, 16))), 4); }, true,
          rgbaBytes (64, 64), 16 * 16, 64 * 64, true, nullptr, 16 },
    };
}

/** Each codec's strips that decode to the most per byte stored, beside the same picture stored plainly. */
struct DenseStrips
{
    const char* name;
    std::function<Bytes()> make;
    std::function<Bytes()> plain;   // the same picture stored uncompressed
    int64_t stripBytes;
};

inline std::vector<DenseStrips> densestStrips()
{
    constexpr int64_t greyStrip = (int64_t) denseSide * denseRows;
    const auto flatStrip = tifftest::stripJpeg ((int) denseSide, (int) denseRows);
    return {
        { "8-bit grey, PackBits runs of 128", [=] { return inStrips (8, packBits, tifftest::packBitsZeroStrile (greyStrip)); },
          [=] { return inStrips (8, none, Bytes ((size_t) greyStrip, 0)); }, greyStrip },
        { "8-bit grey, LZW codes of the longest strings", [=] { return inStrips (8, lzw, tifftest::lzwZeroStrile (greyStrip)); },
          [=] { return inStrips (8, none, Bytes ((size_t) greyStrip, 0)); }, greyStrip },
        { "8-bit grey, deflated zeros", [=] { return inStrips (8, deflated, tifftest::deflatedZeroStrile (greyStrip)); },
          [=] { return inStrips (8, none, Bytes ((size_t) greyStrip, 0)); }, greyStrip },
        { "8-bit grey, baseline JPEG of empty blocks", [=] { return inStrips (8, jpeg, makeJpeg (flatStrip)); },
          [=] { return inStrips (8, none, Bytes ((size_t) greyStrip, 0)); }, greyStrip },
    };
}

/** Every file of the tables above that the reader opens or refuses at its picture's price. */
inline std::vector<PricedRead> everyPricedRead()
{
    std::vector<PricedRead> all;
    for (auto&& table : { baselineStreamReads(), libjpegsReadingReads(), unboundedCodecReads(), tiedTileReads(), unwrittenByteReads() })
        all.insert (all.end(), table.begin(), table.end());
    return all;
}
} // namespace hostiletiff
