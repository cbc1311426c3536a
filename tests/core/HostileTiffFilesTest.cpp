#include "ExifToolSupport.h"
#include "TiffTestFiles.h"
#include "TimeBound.h"

#include <cstring>

#include <tiffio.h>

// A TIFF's strips and tiles are decoded by libtiff's codecs, and its JPEG
// streams by the program's own priced JPEG decoder. Each codec's costliest file per byte, and the
// layouts that would make a small file cost a large decode, are read here in a
// child process: opened at the price of their picture, or refused before a
// byte is decoded. The reader counts what it holds and decodes, so the rows
// for large pictures are held to their pixels rather than to a machine's speed.

namespace
{
using tifftest::Bytes;
using jpegtest::JpegRecipe;
using jpegtest::makeJpeg;
using tifftest::TiffLayout;

constexpr int64_t rgbaBytes (int64_t width, int64_t height) { return width * height * 4; }

constexpr uint16_t grey = 1, rgb = 2, contiguous = 1, separate = 2;
constexpr uint16_t none = COMPRESSION_NONE, lzw = COMPRESSION_LZW, packBits = COMPRESSION_PACKBITS,
                   deflated = COMPRESSION_ADOBE_DEFLATE, group4 = COMPRESSION_CCITTFAX4, jpeg = COMPRESSION_JPEG,
                   oldJpeg = COMPRESSION_OJPEG;

/** A grey (or RGB) picture whose strips or tiles each hold `stream`. */
Bytes pictureOf (uint32_t width, uint32_t height, uint32_t tileSide, uint16_t compression, const Bytes& stream,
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
Bytes deflatedRgbaTiles (uint32_t width, uint32_t height, uint32_t tileWidth, uint32_t tileLength, uint64_t zeroBytes)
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
Bytes refinedOver (uint16_t side, int more)
{
    auto s = tifftest::stripJpeg();
    s.progressive = s.arithmetic = true;
    return tifftest::withFrameClaiming (tifftest::withLastScanRepeated (makeJpeg (s), more), side, side);
}

Bytes flatJpegClaiming (uint16_t width, uint16_t height, const JpegRecipe& s = tifftest::stripJpeg())
{
    return tifftest::withFrameClaiming (makeJpeg (s), width, height);
}
} // namespace

// Decided: TIFF's JPEG scheme is baseline, so the program's JPEG decoder takes
// only sequential Huffman-coded streams from a TIFF; a progressive or
// arithmetic-coded one is refused by name from its header, undecoded.
TEST (HostileTiffFiles, JpegStripsAndTilesHoldOnlyBaselineStreams)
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
    tifftest::expectEachReadKeepsItsPicturesPrice ({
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
          [&] { return pictureOf (8000, 8000, 0, jpeg, flatJpegClaiming (8000, 8000, progressiveHuffman)); }, false, 0, none0, none0,
          true, progressiveJpeg, 1 },
        { "8000 x 8000 in one strip: sequential arithmetic-coded",
          [&] { return pictureOf (8000, 8000, 0, jpeg, flatJpegClaiming (8000, 8000, arithmetic)); }, false, 0, none0, none0,
          true, "uses arithmetic-coded JPEG compression", 1 },
        { "16 x 16 RGB, separate planes, each one 8192^2 tile with 97 more refinement scans",
          [] { return pictureOf (16, 16, 8192, jpeg, refinedOver (8192, 97), 3, 3, separate); }, false, 0, none0, none0, true,
          sixteenIn8192 },
        { "16 x 16 RGB, separate planes, each one 512^2 tile with 97 more refinement scans",
          [] { return pictureOf (16, 16, 512, jpeg, refinedOver (512, 97), 3, 3, separate); }, false, 0, none0, none0, true,
          progressiveJpeg, 1 },
        { "8000 x 8000 RGB in one strip: baseline, a scan a component, the last sent 97 more times",
          [&] { return pictureOf (8000, 8000, 0, jpeg, tifftest::withFrameClaiming (tifftest::withLastScanRepeated (
                    makeJpeg (baselineRgbScans), 97), 8000, 8000), 1, 3); }, false, 0, none0, none0, true,
          "has strips whose data ends before their picture does", 1 },
        // Scanned a component at a time, a strip's every coefficient is held at once (384 MB here).
        { "8000 x 8000 RGB in one strip: baseline, a scan a component",
          [&] { return pictureOf (8000, 8000, 0, jpeg, flatJpegClaiming (8000, 8000, baselineRgbScans), 1, 3); }, false, 0,
          none0, none0, true, "has strips whose data ends before their picture does", 1 },
        { "512 x 512 RGB in one strip: baseline, a scan a component",
          [&] { auto s = baselineRgbScans; s.width = s.height = 512;
                return pictureOf (512, 512, 0, jpeg, makeJpeg (s), 1, 3); },
          true, rgbaBytes (512, 512), 512 * 512 * 3, 512 * 512 * 3, true, nullptr, 3 },
        // libjpeg follows such a stream scan by scan as it decodes; the first repeat
        // ends it: the three components' scans and the one that came back. The
        // repeat is met in the decode itself, so the strip's own buffer is held.
        { "512 x 512 RGB in one strip: baseline, a scan a component, the last sent 97 more times",
          [&] { auto s = baselineRgbScans; s.width = s.height = 512;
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
    });
}

namespace
{
/** A progressive arithmetic-coded stream of 97 more refinement scans over an
    `side` x `side` frame, with `before` right after its start marker. */
Bytes refinedBehind (uint16_t side, const Bytes& before)
{
    return tifftest::withAfterStart (refinedOver (side, 97), before);
}

/** A grey picture of `side` x `side` in one strip of `stream`, with `tables` as its JPEGTables field. */
Bytes withTables (uint32_t side, const Bytes& stream, const Bytes& tables)
{
    TiffLayout t;
    t.width = t.height = side;
    t.compression = jpeg;
    t.striles = { stream };
    t.jpegTables = tables;
    return tifftest::buildTiff (t);
}
} // namespace

// The judgement of a JPEG strip is libjpeg's own reading: a segment of length 0
// or 1 right after the start marker (which libjpeg steps over, and a reader of
// the markers might stop at), fill bytes before the frame, or the same tricks in
// the shared tables, leave libjpeg's report of the frame as it is. The shapes
// below cost 34-189 s in libtiff's codec when they were taken for baseline.
TEST (HostileTiffFiles, JpegStripsAreJudgedByLibjpegsOwnReading)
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
    tifftest::expectEachReadKeepsItsPicturesPrice ({
        { "8000^2 strip, progressive arithmetic, a comment of length 0 after the start",
          [&] { return pictureOf (8000, 8000, 0, jpeg, refinedBehind (8000, comment0)); }, false, 0, none0, none0, true, progressiveJpeg, 1 },
        { "8000^2 strip, progressive arithmetic, a comment of length 1 after the start",
          [&] { return pictureOf (8000, 8000, 0, jpeg, refinedBehind (8000, comment1)); }, false, 0, none0, none0, true, progressiveJpeg, 1 },
        { "8000^2 strip, progressive arithmetic, APP0 of length 0 after the start",
          [&] { return pictureOf (8000, 8000, 0, jpeg, refinedBehind (8000, app0Empty)); }, false, 0, none0, none0, true, progressiveJpeg, 1 },
        { "8000^2 strip, progressive arithmetic, APP0 of length 1 after the start",
          [&] { return pictureOf (8000, 8000, 0, jpeg, refinedBehind (8000, app0One)); }, false, 0, none0, none0, true, progressiveJpeg, 1 },
        { "8000^2 strip, progressive arithmetic, APP14 of length 0 after the start",
          [&] { return pictureOf (8000, 8000, 0, jpeg, refinedBehind (8000, app14Empty)); }, false, 0, none0, none0, true, progressiveJpeg, 1 },
        { "8000^2 strip, progressive arithmetic, APP14 of length 1 after the start",
          [&] { return pictureOf (8000, 8000, 0, jpeg, refinedBehind (8000, app14One)); }, false, 0, none0, none0, true, progressiveJpeg, 1 },
        { "8000^2 strip, progressive arithmetic, fill bytes before the frame",
          [&] { return pictureOf (8000, 8000, 0, jpeg, tifftest::withFillBeforeFrame (refinedOver (8000, 97), 7)); },
          false, 0, none0, none0, true, progressiveJpeg, 1 },
        { "15000^2 strip, progressive arithmetic, a comment of length 0 after the start",
          [&] { return pictureOf (15000, 15000, 0, jpeg, refinedBehind (15000, comment0)); }, false, 0, none0, none0, true, progressiveJpeg, 1 },
        // A tile may pad its picture: one that covers it whole is judged the same.
        { "8000^2 picture in one 8192^2 tile, progressive arithmetic behind a comment of length 0",
          [&] { return pictureOf (8000, 8000, 8192, jpeg, refinedBehind (8192, comment0)); }, false, 0, none0, none0, true, progressiveJpeg, 1 },
        { "16 x 16 in one 16^2 tile, progressive arithmetic behind APP0 of length 0",
          [&] { return pictureOf (16, 16, 16, jpeg, refinedBehind (16, app0Empty)); }, false, 0, none0, none0, true, progressiveJpeg, 1 },
        { "16 x 16 in one 16^2 tile, its stream's frame 8192^2",
          [&] { return pictureOf (16, 16, 16, jpeg, baselineOf (8192)); }, false, 0, none0, none0, true,
          "has a JPEG tile of 8192 \xc3\x97 8192 in a tile of 16 \xc3\x97 16", 1 },
        { "the tables hold a progressive frame behind a comment of length 0",
          [&] { return withTables (16, makeJpeg (tifftest::stripJpeg()), trickTables()); }, false, 0, none0, none0, true, nullptr, 0 },
        // libtiff lets the last strip's frame run past the picture; its scans
        // would then be followed over the whole frame.
        { "16 x 16 RGB in one strip, a scan a component, the frame 16 x 8192",
          [&] { auto s = tifftest::stripJpeg();
                s.colours = jpegtest::Colours::rgb;
                s.scanPerComponent = true;
                return pictureOf (16, 16, 0, jpeg, tifftest::withFrameClaiming (makeJpeg (s), 16, 8192), 1, 3); },
          false, 0, none0, none0, true, "has a JPEG strip of 16 \xc3\x97 8192 in a strip of 16 \xc3\x97 16", 1 },
        { "tables with a comment of length 0, the strip progressive behind another",
          [&] { return withTables (8000, refinedBehind (8000, comment0),
                                   tifftest::withAfterStart (tifftest::tablesOf (refinedOver (8000, 97)), comment0)); },
          false, 0, none0, none0, true, progressiveJpeg, 1 },
        // Neighbours that are sound: the same tricks before a baseline frame change nothing.
        { "16 x 16 strip, baseline behind a comment of length 0 and APP14 of length 1",
          [&] { return pictureOf (16, 16, 0, jpeg, tifftest::withAfterStart (makeJpeg (tifftest::stripJpeg()), { 0xff, 0xfe, 0, 0, 0xff, 0xee, 0, 1 })); },
          true, rgbaBytes (16, 16), 16 * 16, 16 * 16, true, nullptr, 1 },
        { "16 x 16 strip, baseline, fill bytes before the frame",
          [&] { return pictureOf (16, 16, 0, jpeg, tifftest::withFillBeforeFrame (makeJpeg (tifftest::stripJpeg()), 7)); },
          true, rgbaBytes (16, 16), 16 * 16, 16 * 16, true, nullptr, 1 },
        { "8000^2 picture in one 8192^2 tile, baseline",
          [&] { return pictureOf (8000, 8000, 8192, jpeg, makeJpeg (tifftest::stripJpeg (8192, 8192))); },
          true, rgbaBytes (8000, 8000), 8192 * 8192, 8192 * 8192, false, nullptr, 1 },
        { "8000^2 picture in one 8192^2 tile, baseline, a 16 x 16 stream's data",
          [&] { return pictureOf (8000, 8000, 8192, jpeg, baselineOf (8192)); },
          false, 0, none0, none0, true, "has tiles whose data ends before their picture does", 1 },
    });
}

namespace
{
constexpr uint32_t capSide = 16384;   // 16384 x 16384 is the pixel cap

/** The pixel cap's picture of 8-bit grey in strips of 256 rows of zeros, each its own copy of `strip`. */
Bytes zerosToTheCap (uint16_t compression, const Bytes& strip, uint16_t bits = 8, uint16_t photometric = grey)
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

const auto zeroPixel = [] (uint32_t, uint32_t, int) { return 0; };
} // namespace

// The codecs no ratio of picture to stored bytes bounds are refused by name
// before a decoder runs: JBIG (whose library allocates what its own header
// claims and ends the program when that fails, and decodes every bit plane its
// header states), and the fax codes, a bit a row. ZSTD and LZMA are held to
// deflate's ratio, which a photograph's strips keep and runs of zeros don't.
TEST (HostileTiffFiles, CodecsWithoutABoundAreRefusedBeforeTheyDecode)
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
    tifftest::expectEachReadKeepsItsPicturesPrice ({
        { "16 x 16 JBIG, its header claiming 2^31 - 1 x 2^31 - 1", [&] { return jbigPicture (16, tifftest::jbigHeader (0x7fffffff, 0x7fffffff, 1)); },
          false, 0, none0, none0, true, jbig },
        { "4096^2 JBIG of 255 bit planes and no coded data", [&] { return jbigPicture (4096, tifftest::jbigHeader (4096, 4096, 255)); },
          false, 0, none0, none0, true, jbig },
        { "16 x 16 JBIG whose stream is 65536^2", [&] { return jbigPicture (16, tifftest::jbigHeader (65536, 65536, 1)); },
          false, 0, none0, none0, true, jbig },
        { "the pixel cap in CCITT Group 4 fax rows of one bit",
          [] { return zerosToTheCap (group4, tifftest::group4WhiteStrile (256), 1, PHOTOMETRIC_MINISWHITE); },
          false, 0, none0, none0, true, "uses CCITT Group 4 fax compression" },
        { "the pixel cap in ZSTD strips of zeros",
          [&] { return zerosToTheCap (COMPRESSION_ZSTD, tifftest::strileWrittenBy (COMPRESSION_ZSTD, capSide, 256, 1, zeroPixel)); },
          false, 0, none0, none0, true, "uses ZSTD compression packed tighter than 1040 to 1" },
        { "the pixel cap in LZMA strips of zeros",
          [&] { return zerosToTheCap (COMPRESSION_LZMA, tifftest::strileWrittenBy (COMPRESSION_LZMA, capSide, 256, 1, zeroPixel)); },
          false, 0, none0, none0, true, "uses LZMA compression packed tighter than 1040 to 1" },
        { "512^2 RGB noise in one ZSTD strip",
          [&] { return pictureOf (512, 512, 0, COMPRESSION_ZSTD, tifftest::strileWrittenBy (COMPRESSION_ZSTD, 512, 512, 3, noise), 1, 3); },
          true, rgbaBytes (512, 512), 512 * 512 * 3, 512 * 512 * 3 },
        { "512^2 RGB noise in one LZMA strip",
          [&] { return pictureOf (512, 512, 0, COMPRESSION_LZMA, tifftest::strileWrittenBy (COMPRESSION_LZMA, 512, 512, 3, noise), 1, 3); },
          true, rgbaBytes (512, 512), 512 * 512 * 3, 512 * 512 * 3 },
    });
}

namespace
{
/** A 64 x 48 picture written by libtiff with `compression`: 8-bit RGB, or
    1-bit grey for the fax and JBIG codecs. */
Bytes writtenWith (uint16_t compression)
{
    const bool bilevel = compression == COMPRESSION_CCITTRLE || compression == COMPRESSION_CCITTFAX3
                      || compression == COMPRESSION_CCITTFAX4 || compression == COMPRESSION_JBIG;
    testsupport::TempFolder folder;
    const auto file = folder.file ("written.tif");
    constexpr uint32_t width = 64, height = 48;
    auto* tiff = tifftest::startWritingTiff (file, width, height, bilevel ? 1 : 3, bilevel ? 1 : 8,
                                             bilevel ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_RGB, compression);
    if (tiff == nullptr)
        return {};
    // libtiff's JBIG encoder takes one whole strip, not rows.
    TIFFSetField (tiff, TIFFTAG_ROWSPERSTRIP, bilevel ? height : 16u);
    bool ok = true;
    if (bilevel)
    {
        std::vector<uint8_t> strip (width / 8 * height, 0x5a);
        ok = TIFFWriteEncodedStrip (tiff, 0, strip.data(), (tmsize_t) strip.size()) > 0;
    }
    else
    {
        ok = tifftest::writeScanlines<uint8_t> (tiff, width, height, 3, [] (uint32_t x, uint32_t y, int c)
                                                { return (x * 4 + y * 3 + (uint32_t) c * 50) & 0xff; });
    }
    TIFFClose (tiff);
    juce::MemoryBlock block;
    if (! ok || ! file.loadFileAsData (block))
        return {};
    const auto* b = static_cast<const uint8_t*> (block.getData());
    return Bytes (b, b + block.getSize());
}

/** A 16 x 16 strip picture described by `layout`'s fields over the defaults, its strip 256 bytes of zeros. */
Bytes described (const std::function<void (TiffLayout&)>& layout)
{
    TiffLayout t;
    t.striles = { Bytes (16 * 16 * 8, 0) };
    layout (t);
    return tifftest::buildTiff (t);
}
} // namespace

// The door's list: each compression a TIFF may state is taken (the picture
// opens as libtiff wrote it) or refused by name, in one line, as are the colour
// models, sample sizes, sample formats and layouts the reader does not handle.
TEST (HostileTiffFiles, EveryCompressionIsTakenOrRefusedByName)
{
    struct Row
    {
        const char* name;
        std::function<Bytes()> make;
        const char* refusal;   // null: opens
    };
    const auto crafted = [] (uint16_t compression) { return [compression] { return pictureOf (16, 16, 0, compression, Bytes (64, 0)); }; };
    const auto written = [] (uint16_t compression) { return [compression] { return writtenWith (compression); }; };
    const std::vector<Row> rows = {
        { "none", written (COMPRESSION_NONE), nullptr },
        { "PackBits", written (COMPRESSION_PACKBITS), nullptr },
        { "LZW", written (COMPRESSION_LZW), nullptr },
        { "deflate (Adobe's code)", written (COMPRESSION_ADOBE_DEFLATE), nullptr },
        { "deflate (the older code)", written (COMPRESSION_DEFLATE), nullptr },
        { "ZSTD", written (COMPRESSION_ZSTD), nullptr },
        { "LZMA", written (COMPRESSION_LZMA), nullptr },
        { "baseline JPEG", written (COMPRESSION_JPEG), nullptr },
        { "CCITT modified Huffman", written (COMPRESSION_CCITTRLE), "uses CCITT modified Huffman compression" },
        { "CCITT Group 3", written (COMPRESSION_CCITTFAX3), "uses CCITT Group 3 fax compression" },
        { "CCITT Group 4", written (COMPRESSION_CCITTFAX4), "uses CCITT Group 4 fax compression" },
        { "CCITT word-aligned", crafted (COMPRESSION_CCITTRLEW), "uses CCITT modified Huffman (word-aligned) compression" },
        { "JBIG", written (COMPRESSION_JBIG), "uses JBIG compression" },
        { "old-style JPEG", crafted (COMPRESSION_OJPEG), "uses old-style JPEG compression" },
        { "NeXT", crafted (COMPRESSION_NEXT), "uses NeXT compression" },
        { "ThunderScan", crafted (COMPRESSION_THUNDERSCAN), "uses ThunderScan compression" },
        { "Pixar log", crafted (COMPRESSION_PIXARLOG), "uses Pixar log compression" },
        { "SGI LogL", crafted (COMPRESSION_SGILOG), "uses SGI LogL compression" },
        { "JPEG 2000", crafted (COMPRESSION_JP2000), "uses JPEG 2000 compression" },
        { "LERC", crafted (COMPRESSION_LERC), "uses LERC compression" },
        { "WebP", crafted (COMPRESSION_WEBP), "uses WebP compression" },
        { "an unknown scheme", crafted (12345), "uses an unknown compression (scheme 12345)" },
        { "a transparency mask", [] { return described ([] (TiffLayout& t) { t.photometric = PHOTOMETRIC_MASK; }); },
          "stores its colours as a transparency mask" },
        { "ICC L*a*b*", [] { return described ([] (TiffLayout& t) { t.photometric = PHOTOMETRIC_ICCLAB; t.samples = 3; }); },
          "stores its colours as ICC L*a*b*" },
        { "a colour filter array", [] { return described ([] (TiffLayout& t) { t.photometric = PHOTOMETRIC_CFA; }); },
          "stores its colours as a colour filter array" },
        { "an unknown colour model", [] { return described ([] (TiffLayout& t) { t.photometric = 77; }); },
          "stores its colours in an unknown way (photometric interpretation 77)" },
        { "signed samples", [] { return described ([] (TiffLayout& t) { t.moreShorts = { { TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_INT } }; }); },
          "stores its samples as signed integers" },
        { "floating-point samples",
          [] { return described ([] (TiffLayout& t) { t.bits = 32; t.moreShorts = { { TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP } }; }); },
          "stores its samples as floating-point numbers" },
        { "12-bit grey", [] { return described ([] (TiffLayout& t) { t.bits = 12; }); }, "stores grey colours in 12-bit samples" },
        { "4-bit RGB", [] { return described ([] (TiffLayout& t) { t.bits = 4; t.samples = 3; t.photometric = rgb; }); },
          "stores RGB colours in 4-bit samples" },
        { "nine samples a pixel", [] { return described ([] (TiffLayout& t) { t.samples = 9; }); }, "has 9 samples a pixel" },
    };
    testsupport::TempFolder folder;
    for (const auto& row : rows)
    {
        const auto bytes = row.make();
        ASSERT_FALSE (bytes.empty()) << row.name;
        const auto file = folder.file ("picture.tif");
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size())) << row.name;
        SCOPED_TRACE (row.name);
        const juce::String expected = row.refusal != nullptr
                                          ? tifftest::refusalLine (row.refusal)
                                          : juce::String();
        // 1: opened; 0: refused with the expected line; 2: anything else. A
        // refusal decodes nothing: the codecs' bytes are counted as they return.
        const auto outcome = measuredchild::runCounting ([&] (measuredchild::Counts& counts)
        {
            TiffReadCost cost;
            readTiffFile (file, ReadLimits::forFile (FileKind::photograph), nullptr, &cost);
            counts.units[0] = cost.bytesDecoded;
            LoadedImageFile loaded;
            const auto result = loadImageFileWithMetadata (file.getFullPathName(), loaded);
            if (result.wasOk())
                return loaded.image->hasPixels() && row.refusal == nullptr ? 1 : 2;
            return result.getErrorMessage() == expected ? 0 : 2;
        });
        ASSERT_TRUE (outcome.finished);
        EXPECT_EQ (outcome.result, row.refusal == nullptr ? 1 : 0);
        if (row.refusal != nullptr)
        {
            EXPECT_EQ (outcome.counts.units[0], 0) << "bytes decoded";
        }
        if (outcome.result == 2)
        {
            // These files are small and sound: what was said instead is safe to ask here.
            LoadedImageFile loaded;
            ADD_FAILURE() << "said instead: " << loadImageFileWithMetadata (file.getFullPathName(), loaded).getErrorMessage();
        }
        EXPECT_SECONDS_LT (outcome.seconds, measuredchild::maxSeconds);
        EXPECT_LT (outcome.peakBytesAboveStart, measuredchild::maxPeakBytes);
    }
}

namespace
{
/** A real photograph-like picture written by libtiff's own JPEG codec, as YCbCr
    (libtiff converting from RGB), in strips or tiles. */
bool writeJpegTiff (const juce::File& file, uint32_t width, uint32_t height, uint32_t tileSide)
{
    auto* tiff = tifftest::startWritingTiff (file, width, height, 3, 8, PHOTOMETRIC_YCBCR, COMPRESSION_JPEG);
    if (tiff == nullptr)
        return false;
    TIFFSetField (tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    TIFFSetField (tiff, TIFFTAG_JPEGQUALITY, 90);
    const auto pixel = [] (uint32_t x, uint32_t y, int c)
    { return (uint8_t) (c == 0 ? x * 255 / 700 : c == 1 ? y * 255 / 500 : ((x / 24 + y / 24) % 2) * 180 + 30); };
    const bool ok = tifftest::writeTilesOrStrips (tiff, width, height, tileSide, 64, pixel);
    TIFFClose (tiff);
    return ok;
}
} // namespace

// A photograph written with TIFF's JPEG scheme (baseline, YCbCr) opens with the
// pixels libtiff's own RGBA reader gives for it, in strips or in tiles.
TEST (HostileTiffFiles, ABaselineJpegPhotographOpensWithThePixelsLibtiffGives)
{
    constexpr uint32_t width = 700, height = 500;
    testsupport::TempFolder folder;
    for (const uint32_t tileSide : { 0u, 256u })
    {
        SCOPED_TRACE (tileSide == 0 ? "in strips" : "in tiles");
        const auto file = folder.file ("photo.tif");
        ASSERT_TRUE (writeJpegTiff (file, width, height, tileSide));

        LoadedImageFile loaded;
        const auto opened = loadImageFileWithMetadata (file.getFullPathName(), loaded);
        ASSERT_TRUE (opened.wasOk()) << opened.getErrorMessage();
        ASSERT_EQ (loaded.image->width, (int) width);
        ASSERT_EQ (loaded.image->height, (int) height);

        auto* tiff = TIFFOpen (file.getFullPathName().toRawUTF8(), "r");
        ASSERT_NE (tiff, nullptr);
        std::vector<uint32_t> raster ((size_t) width * height);
        ASSERT_EQ (TIFFReadRGBAImageOriented (tiff, width, height, raster.data(), ORIENTATION_TOPLEFT, 1), 1);
        TIFFClose (tiff);
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
            {
                const auto word = raster[(size_t) y * width + x];
                const auto* ours = loaded.image->getLine ((int) y) + (size_t) x * 4;
                ASSERT_EQ (ours[0], TIFFGetA (word)) << x << ", " << y;
                ASSERT_EQ (ours[1], TIFFGetR (word)) << x << ", " << y;
                ASSERT_EQ (ours[2], TIFFGetG (word)) << x << ", " << y;
                ASSERT_EQ (ours[3], TIFFGetB (word)) << x << ", " << y;
            }
    }
}

// A tile is decoded whole, so one far larger than its picture would make a small
// file cost a full-size decode: the tiles together may pad the picture (up to
// four times its pixels, or one 512^2 tile for a small picture), no more.
TEST (HostileTiffFiles, TilesAreTiedToTheirPicture)
{
    constexpr int64_t tile512 = 512 * 512 * 4;
    // A short stream: without the tie the whole tile would still be held (1 GiB
    // for the first row, which took 6-7 s and 1.23 GB decoding all of it).
    constexpr uint64_t someZeros = 1 << 20;
    tifftest::expectEachReadKeepsItsPicturesPrice ({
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
    });
}

namespace
{
/** A 4096 x 4096 picture in strips of 256 rows, every strip its own copy of `strip`. */
Bytes inStrips (uint16_t bits, uint16_t compression, const Bytes& strip, uint16_t photometric = grey)
{
    TiffLayout t;
    t.width = t.height = 4096;
    t.bits = bits;
    t.compression = compression;
    t.photometric = photometric;
    t.rowsPerStrip = 256;
    t.striles.assign (16, strip);
    return tifftest::buildTiff (t);
}
} // namespace

// Each codec libtiff decodes strips with, given the strips that decode to the
// most per byte stored, opens the picture at the price of its pixels: every
// strip decoded once, none held beyond itself, in about the time the same
// picture takes stored plainly (measured in the same run, so a busy machine
// slows both alike).
TEST (HostileTiffFiles, EachCodecsDensestStripsCostWhatTheirPixelsDo)
{
    constexpr int64_t side = 4096, rows = 256;
    constexpr int64_t greyStrip = side * rows;
    const auto flatStrip = tifftest::stripJpeg ((int) side, (int) rows);
    struct Codec
    {
        const char* name;
        std::function<Bytes()> make;
        std::function<Bytes()> plain;   // the same picture stored uncompressed
        int64_t stripBytes;
    };
    const std::vector<Codec> codecs = {
        { "8-bit grey, PackBits runs of 128", [&] { return inStrips (8, packBits, tifftest::packBitsZeroStrile (greyStrip)); },
          [&] { return inStrips (8, none, Bytes ((size_t) greyStrip, 0)); }, greyStrip },
        { "8-bit grey, LZW codes of the longest strings", [&] { return inStrips (8, lzw, tifftest::lzwZeroStrile (greyStrip)); },
          [&] { return inStrips (8, none, Bytes ((size_t) greyStrip, 0)); }, greyStrip },
        { "8-bit grey, deflated zeros", [&] { return inStrips (8, deflated, tifftest::deflatedZeroStrile (greyStrip)); },
          [&] { return inStrips (8, none, Bytes ((size_t) greyStrip, 0)); }, greyStrip },
        { "8-bit grey, baseline JPEG of empty blocks", [&] { return inStrips (8, jpeg, makeJpeg (flatStrip)); },
          [&] { return inStrips (8, none, Bytes ((size_t) greyStrip, 0)); }, greyStrip },
    };
    testsupport::TempFolder folder;
    for (const auto& codec : codecs)
    {
        SCOPED_TRACE (codec.name);
        const auto dense = codec.make(), plain = codec.plain();
        const auto denseFile = folder.file ("dense.tif"), plainFile = folder.file ("plain.tif");
        ASSERT_TRUE (denseFile.replaceWithData (dense.data(), dense.size()));
        ASSERT_TRUE (plainFile.replaceWithData (plain.data(), plain.size()));
        const auto a = tifftest::readInChild (denseFile);
        const auto b = tifftest::readInChild (plainFile);
        ASSERT_TRUE (a.child.finished && b.child.finished);
        EXPECT_EQ (a.child.result, 1);
        EXPECT_EQ (b.child.result, 1);
        EXPECT_EQ (a.decodedBytes(), b.decodedBytes());
        EXPECT_EQ (a.decodedBytes(), codec.stripBytes * (side / rows));
        EXPECT_LE (a.heldBytes(), codec.stripBytes);
        EXPECT_LT (a.child.peakBytesAboveStart, measuredchild::maxPeakBytes + rgbaBytes (side, side));
        std::printf ("  %-48s %8zu bytes %6.3f s (plain %6.3f s) %5lld MB, held %lld, decoded %lld\n", codec.name, dense.size(),
                     a.child.seconds, b.child.seconds, (long long) (a.child.peakBytesAboveStart >> 20),
                     (long long) a.heldBytes(), (long long) a.decodedBytes());
    }
}

// Photographs ImageMagick and PIL write with TIFF's JPEG scheme, in strips, in
// tiles, and as YCbCr (and libtiff's own YCbCr in tiles), open with the pixels
// ImageMagick reads from them, every strip or tile decoded once.
TEST (HostileTiffFiles, JpegPhotographsOpenWithThePixelsImageMagickGives)
{
    constexpr int width = 320, height = 240;
    // Both go through libjpeg; its upsampling and colour conversion may round
    // differently by a level or two between the two readers' settings.
    constexpr int decodeTolerance = 2;
    testsupport::TempFolder folder;
    const auto source = folder.file ("source.png");
    juce::MemoryBlock output;
    ASSERT_TRUE (exiftool::run ({ "/usr/bin/convert", "-size", juce::String (width) + "x" + juce::String (height), "-seed", "3",
                                  "plasma:fractal", source.getFullPathName() }, output));
    struct Kind
    {
        const char* name;
        juce::StringArray options;   // ImageMagick's; a PIL conversion's mode after "PIL"
        int64_t decodedBytes;        // each strip or tile once
    };
    const std::vector<Kind> kinds = {
        { "ImageMagick, strips", { "-compress", "JPEG", "-quality", "90" }, (int64_t) width * height * 3 },
        { "ImageMagick, tiles of 128^2", { "-compress", "JPEG", "-quality", "90", "-define", "tiff:tile-geometry=128x128" },
          (int64_t) 384 * 256 * 3 },
        { "ImageMagick, YCbCr", { "-compress", "JPEG", "-quality", "90", "-colorspace", "YCbCr" }, (int64_t) width * height * 3 },
        { "libtiff, YCbCr in tiles of 256^2", {}, (int64_t) 512 * 256 * 3 },
        // PIL writes strips of 72 rows through libtiff, and no tiles.
        { "PIL, strips", { "PIL", "RGB" }, (int64_t) width * height * 3 },
        { "PIL, YCbCr", { "PIL", "YCbCr" }, (int64_t) width * height * 3 },
    };
    for (const auto& kind : kinds)
    {
        SCOPED_TRACE (kind.name);
        const auto file = folder.file ("photo.tif");
        if (kind.options.isEmpty())
        {
            ASSERT_TRUE (writeJpegTiff (file, width, height, 256));
        }
        else if (kind.options[0] == "PIL")
        {
            const auto script = "import sys\nfrom PIL import Image\n"
                                "Image.open (sys.argv[1]).convert ('RGB').convert (sys.argv[3]).save (sys.argv[2], compression = 'jpeg', quality = 90)\n";
            ASSERT_TRUE (exiftool::run ({ "/usr/bin/python3", "-c", script, source.getFullPathName(), file.getFullPathName(), kind.options[1] },
                                        output));
        }
        else
        {
            juce::StringArray args { "/usr/bin/convert", source.getFullPathName() };
            args.addArray (kind.options);
            args.add (file.getFullPathName());
            ASSERT_TRUE (exiftool::run (args, output));
        }
        TiffReadCost cost;
        const auto ours = readTiffFile (file, ReadLimits::forFile (FileKind::photograph), nullptr, &cost);
        ASSERT_NE (ours, nullptr);
        ASSERT_EQ (ours->width, width);
        ASSERT_EQ (ours->height, height);
        EXPECT_EQ (cost.bytesDecoded, kind.decodedBytes);

        juce::MemoryBlock theirs;
        ASSERT_TRUE (exiftool::run ({ "/usr/bin/convert", file.getFullPathName(), "-colorspace", "sRGB", "-depth", "8", "rgba:-" }, theirs));
        ASSERT_EQ (theirs.getSize(), (size_t) width * height * 4);
        const auto* rgba = static_cast<const uint8_t*> (theirs.getData());
        int worst = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const auto* o = ours->getLine (y) + (size_t) x * 4;
                const auto* t = rgba + ((size_t) y * width + (size_t) x) * 4;
                for (int c = 0; c < 3; ++c)
                    worst = std::max (worst, std::abs ((int) o[1 + c] - (int) t[c]));
                worst = std::max (worst, std::abs ((int) o[0] - (int) t[3]));
            }
        EXPECT_LE (worst, decodeTolerance);
        std::printf ("  %-36s worst channel difference %d, decoded %lld\n", kind.name, worst, (long long) cost.bytesDecoded);
    }
}

namespace
{
/** A grey (or YCbCr) picture in strips of `rowsPerStrip` rows holding `strips`
    in turn (the last repeated), with `tables` as its JPEGTables field. */
Bytes jpegStrips (uint32_t width, uint32_t height, uint32_t rowsPerStrip, std::vector<Bytes> strips, const Bytes& tables = {},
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
Bytes inTiles (uint32_t pictureSide, uint32_t tileSide, uint16_t compression, std::vector<Bytes> tiles, uint16_t tableType)
{
    TiffLayout t;
    t.width = t.height = pictureSide;
    t.tileWidth = t.tileLength = tileSide;
    t.compression = compression;
    t.striles = std::move (tiles);
    t.tableType = tableType;
    return tifftest::buildTiff (t);
}

int64_t sizeOf (std::initializer_list<Bytes> parts)
{
    int64_t bytes = 0;
    for (const auto& part : parts)
        bytes += (int64_t) part.size();
    return bytes;
}
} // namespace

// Every byte of a JPEG TIFF's picture is one the decoder wrote. A stream whose
// data can't hold its frame, or ends before it does, would have libjpeg make
// the rest up; a frame smaller than its strip would leave the rest of the strip
// as whatever its memory held; tiles smaller than TIFF allows make a table as
// large as the picture. Each is refused by name, having handed libjpeg no more
// than the stream it stops at (and the shared tables).
TEST (HostileTiffFiles, JpegStripsLeaveNoPictureByteUnwritten)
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
    tifftest::expectEachReadKeepsItsPicturesPrice ({
        { "16384^2 grey in 1024 strips, each a frame and a scan with no coded data",
          [&] { return jpegStrips (16384, 16384, 16, std::vector<Bytes> (1024, empty), flatTables); }, false, 0, none0, none0, true, strips, 1,
          sizeOf ({ flatTables, empty }) },
        { "16384^2 grey in 1024 such strips, the tables in each",
          [&] { return jpegStrips (16384, 16384, 16, std::vector<Bytes> (1024, tifftest::withoutCodedData (flat))); }, false, 0, none0, none0, true,
          strips, 1, sizeOf ({ tifftest::withoutCodedData (flat) }) },
        { "4096^2 YCbCr 4:2:0 in 256 strips with no coded data",
          [&] { return jpegStrips (4096, 4096, 16, std::vector<Bytes> (256, yuvEmpty), yuvTables, PHOTOMETRIC_YCBCR); }, false, 0, none0, none0, true,
          strips, 1, sizeOf ({ yuvTables, yuvEmpty }) },
        { "4096^2 grey in one strip, its byte count cut to half",
          [&] { return jpegStrips (4096, 4096, 0, { half }); }, false, 0, 4096 * 4096, none0, true, strips, 1, sizeOf ({ half }) },
        { "256^2 grey in one strip, its frame 16 x 256", [&] { return jpegStrips (256, 256, 0, { narrow }); }, false, 0, none0, none0,
          true, "has a JPEG strip of 16 \xc3\x97 256 in a strip of 256 \xc3\x97 256", 1, sizeOf ({ narrow }) },
        { "256^2 grey in one strip, its frame 256 x 16", [&] { return jpegStrips (256, 256, 0, { low }); }, false, 0, none0, none0,
          true, "has a JPEG strip of 256 \xc3\x97 16 in a strip of 256 \xc3\x97 256", 1, sizeOf ({ low }) },
        // The first strip is decoded; the second stops the read.
        { "256 x 512 grey in strips of 256 rows, the second frame 256 x 16",
          [&] { return jpegStrips (256, 512, 256, { full, low }); }, false, 0, 256 * 256, 256 * 256, true,
          "has a JPEG strip of 256 \xc3\x97 16 in a strip of 256 \xc3\x97 256", 2, sizeOf ({ full, low }) },
        { "2048^2 grey in 1 x 1 tiles, the table of them in bytes",
          [&] { return inTiles (2048, 1, none, { Bytes { 0 } }, 1); }, false, 0, none0, none0, true,
          "has tiles of 1 \xc3\x97 1, whose sides are not multiples of 16", 0, 0 },
        { "256^2 grey in 8 x 8 JPEG tiles", [&] { return inTiles (256, 8, jpeg, std::vector<Bytes> (32 * 32, tile8), 4); }, false, 0, none0, none0, true,
          "has tiles of 8 \xc3\x97 8, whose sides are not multiples of 16", 0, 0 },
        { "64^2 grey in 16 x 16 tiles, each a frame with no coded data",
          [&] { return inTiles (64, 16, jpeg, std::vector<Bytes> (16, tifftest::withoutCodedData (makeJpeg (tifftest::stripJpeg (16, 16)))), 4); }, false, 0,
          16 * 16, none0, true, tiles, 1, sizeOf ({ tifftest::withoutCodedData (makeJpeg (tifftest::stripJpeg (16, 16))) }) },
        // Sound neighbours: a last strip shorter than the others, or stating their height as some writers do.
        { "256 x 272 grey in strips of 256 rows, the last frame 256 x 16",
          [&] { return jpegStrips (256, 272, 256, { full, low }); }, true, rgbaBytes (256, 272), 256 * 256, 256 * 272, true, nullptr, 2,
          sizeOf ({ full, low }) },
        { "256 x 272 grey in strips of 256 rows, the last frame 256 x 256",
          [&] { return jpegStrips (256, 272, 256, { full, full }); }, true, rgbaBytes (256, 272), 256 * 256, 256 * 272, true, nullptr, 2,
          sizeOf ({ full, full }) },
        { "64^2 grey in 16 x 16 tiles", [&] { return inTiles (64, 16, jpeg, std::vector<Bytes> (16, makeJpeg (tifftest::stripJpeg (16, 16))), 4); }, true,
          rgbaBytes (64, 64), 16 * 16, 64 * 64, true, nullptr, 16 },
    });
}

namespace
{
/** A 300 x 200 photograph-like RGB picture, stored uncompressed by libtiff. */
bool writePlainRgb (const juce::File& file)
{
    constexpr uint32_t width = 300, height = 200;
    auto* tiff = tifftest::startWritingTiff (file, width, height, 3, 8, PHOTOMETRIC_RGB, COMPRESSION_NONE);
    if (tiff == nullptr)
        return false;
    TIFFSetField (tiff, TIFFTAG_ROWSPERSTRIP, 16);
    const bool ok = tifftest::writeScanlines<uint8_t> (tiff, width, height, 3, [] (uint32_t x, uint32_t y, int c)
    { return (uint8_t) (c == 0 ? x * 255 / 300 : c == 1 ? (x * 7 + y * 13) % 256 : ((x / 9 + y / 11) % 2) * 200 + 20); });
    TIFFClose (tiff);
    return ok;
}

/** The picture as libtiff's own RGBA reader (its own JPEG codec) gives it, r, g, b, a words from the top row. */
std::vector<uint32_t> libtiffsPixels (const juce::File& file, uint32_t& width, uint32_t& height)
{
    std::vector<uint32_t> raster;
    auto* tiff = TIFFOpen (file.getFullPathName().toRawUTF8(), "r");
    if (tiff == nullptr)
        return raster;
    TIFFGetField (tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField (tiff, TIFFTAG_IMAGELENGTH, &height);
    raster.resize ((size_t) width * height);
    if (TIFFReadRGBAImageOriented (tiff, width, height, raster.data(), ORIENTATION_TOPLEFT, 1) != 1)
        raster.clear();
    TIFFClose (tiff);
    return raster;
}

/** The file copied by libtiff with JPEG compression and its shared tables left
    out, every strip or tile holding its own: as a writer that doesn't share them does. */
bool copyWithoutSharedTables (const juce::File& from, const juce::File& to, bool rgb, uint32_t tileSide)
{
    uint32_t width = 0, height = 0;
    auto* in = TIFFOpen (from.getFullPathName().toRawUTF8(), "r");
    if (in == nullptr)
        return false;
    TIFFGetField (in, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField (in, TIFFTAG_IMAGELENGTH, &height);
    std::vector<uint8_t> picture ((size_t) width * height * 3);
    bool ok = true;
    for (uint32_t y = 0; ok && y < height; ++y)
        ok = TIFFReadScanline (in, picture.data() + (size_t) y * width * 3, y, 0) == 1;
    TIFFClose (in);
    auto* out = tifftest::startWritingTiff (to, width, height, 3, 8, rgb ? PHOTOMETRIC_RGB : PHOTOMETRIC_YCBCR, COMPRESSION_JPEG);
    if (! ok || out == nullptr)
        return false;
    TIFFSetField (out, TIFFTAG_JPEGTABLESMODE, 0);
    if (! rgb)
        TIFFSetField (out, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    const auto pixel = [&] (uint32_t x, uint32_t y, int c)
    { return x < width && y < height ? picture[((size_t) y * width + x) * 3 + (size_t) c] : (uint8_t) 0; };
    ok = tifftest::writeTilesOrStrips (out, width, height, tileSide, 48, pixel);
    TIFFClose (out);
    return ok;
}
} // namespace

// JPEG TIFFs as libtiff's own JPEG compression writes them (tiffcp -c jpeg), RGB
// and YCbCr, in strips (the last one shorter) and in tiles (the edges padded),
// with the tables shared or in every stream, open with exactly the pixels
// libtiff's own codec gives: the program's JPEG decoder reads them as it did.
TEST (HostileTiffFiles, JpegTiffsLibtiffWritesOpenWithThePixelsItsCodecGives)
{
    testsupport::TempFolder folder;
    const auto source = folder.file ("plain.tif");
    ASSERT_TRUE (writePlainRgb (source));
    struct Kind
    {
        const char* name;
        juce::StringArray tiffcp;   // tiffcp's options; empty: written without shared tables
        bool rgb;
        uint32_t tileSide;
        bool sharedTables;
    };
    const std::vector<Kind> kinds = {
        { "tiffcp, YCbCr strips", { "-c", "jpeg:90", "-r", "48" }, false, 0, true },
        { "tiffcp, RGB strips", { "-c", "jpeg:r:90", "-r", "48" }, true, 0, true },
        { "tiffcp, YCbCr tiles of 128^2", { "-c", "jpeg:90", "-t", "-w", "128", "-l", "128" }, false, 128, true },
        { "tiffcp, RGB tiles of 128^2", { "-c", "jpeg:r:90", "-t", "-w", "128", "-l", "128" }, true, 128, true },
        { "libtiff, YCbCr strips, tables in each", {}, false, 0, false },
        { "libtiff, RGB strips, tables in each", {}, true, 0, false },
        { "libtiff, YCbCr tiles of 64^2, tables in each", {}, false, 64, false },
        { "libtiff, RGB tiles of 64^2, tables in each", {}, true, 64, false },
    };
    for (const auto& kind : kinds)
    {
        SCOPED_TRACE (kind.name);
        const auto file = folder.file ("photo.tif");
        file.deleteFile();
        if (kind.tiffcp.isEmpty())
        {
            ASSERT_TRUE (copyWithoutSharedTables (source, file, kind.rgb, kind.tileSide));
        }
        else
        {
            juce::StringArray args { "/usr/bin/tiffcp" };
            args.addArray (kind.tiffcp);
            args.add (source.getFullPathName());
            args.add (file.getFullPathName());
            juce::MemoryBlock output;
            ASSERT_TRUE (exiftool::run (args, output));
        }
        {
            auto* tiff = TIFFOpen (file.getFullPathName().toRawUTF8(), "r");
            ASSERT_NE (tiff, nullptr);
            uint16_t photometric = 0, compression = 0;
            uint32_t tablesBytes = 0;
            void* tables = nullptr;
            TIFFGetField (tiff, TIFFTAG_PHOTOMETRIC, &photometric);
            TIFFGetField (tiff, TIFFTAG_COMPRESSION, &compression);
            const bool shared = TIFFGetField (tiff, TIFFTAG_JPEGTABLES, &tablesBytes, &tables) != 0 && tablesBytes > 4;
            EXPECT_EQ (TIFFIsTiled (tiff) != 0, kind.tileSide > 0);
            TIFFClose (tiff);
            ASSERT_EQ (compression, COMPRESSION_JPEG);
            ASSERT_EQ (photometric, kind.rgb ? PHOTOMETRIC_RGB : PHOTOMETRIC_YCBCR);
            ASSERT_EQ (shared, kind.sharedTables);
        }
        uint32_t width = 0, height = 0;
        const auto theirs = libtiffsPixels (file, width, height);
        ASSERT_FALSE (theirs.empty());

        TiffReadCost cost;
        const auto ours = readTiffFile (file, ReadLimits::forFile (FileKind::photograph), nullptr, &cost);
        ASSERT_NE (ours, nullptr);
        ASSERT_EQ (ours->width, (int) width);
        ASSERT_EQ (ours->height, (int) height);
        EXPECT_GT (cost.jpegBytesHanded, 0);
        int64_t differing = 0;
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
            {
                const auto word = theirs[(size_t) y * width + x];
                const auto* o = ours->getLine ((int) y) + (size_t) x * 4;
                differing += o[0] != TIFFGetA (word) || o[1] != TIFFGetR (word) || o[2] != TIFFGetG (word) || o[3] != TIFFGetB (word);
            }
        EXPECT_EQ (differing, 0) << "pixels unlike libtiff's own";
    }
}
