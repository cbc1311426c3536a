#include "TiffTestFiles.h"

#include <cstring>

#include <tiffio.h>

// A TIFF's strips and tiles are decoded by libtiff's codecs, beside the
// program's own priced readers. Each codec's costliest file per byte, and the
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

// Decided: TIFF's JPEG scheme is baseline, so libtiff's codec is handed only
// baseline streams; a progressive or arithmetic-coded one is refused unread
// rather than decoded through the program's own JPEG reader.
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
    tifftest::expectEachReadKeepsItsPicturesPrice ({
        { "16 x 16 in one 8192^2 tile: progressive arithmetic, 97 more refinement scans",
          [] { return pictureOf (16, 16, 8192, jpeg, refinedOver (8192, 97)); }, false, 0, none0, none0 },
        { "16 x 16 in one 8192^2 tile: progressive arithmetic, one more refinement scan",
          [] { return pictureOf (16, 16, 8192, jpeg, refinedOver (8192, 1)); }, false, 0, none0, none0 },
        { "16 x 16 in one 16384^2 tile: progressive arithmetic, 97 more refinement scans",
          [] { return pictureOf (16, 16, 16384, jpeg, refinedOver (16384, 97)); }, false, 0, none0, none0 },
        { "65535 x 16 in 8 tiles of 8192^2: progressive arithmetic, 97 more refinement scans",
          [] { return pictureOf (65535, 16, 8192, jpeg, refinedOver (8192, 97), 8); }, false, 0, none0, none0 },
        { "8000 x 8000 in one strip: progressive arithmetic, 97 more refinement scans",
          [] { return pictureOf (8000, 8000, 0, jpeg, refinedOver (8000, 97)); }, false, 0, none0, none0 },
        { "8000 x 8000 in one strip: progressive arithmetic, as written",
          [] { return pictureOf (8000, 8000, 0, jpeg, refinedOver (8000, 0)); }, false, 0, none0, none0 },
        { "8000 x 8000 in one strip: progressive Huffman-coded",
          [&] { return pictureOf (8000, 8000, 0, jpeg, flatJpegClaiming (8000, 8000, progressiveHuffman)); }, false, 0, none0, none0 },
        { "8000 x 8000 in one strip: sequential arithmetic-coded",
          [&] { return pictureOf (8000, 8000, 0, jpeg, flatJpegClaiming (8000, 8000, arithmetic)); }, false, 0, none0, none0 },
        { "16 x 16 RGB, separate planes, each one 8192^2 tile with 97 more refinement scans",
          [] { return pictureOf (16, 16, 8192, jpeg, refinedOver (8192, 97), 3, 3, separate); }, false, 0, none0, none0 },
        { "16 x 16 RGB, separate planes, each one 512^2 tile with 97 more refinement scans",
          [] { return pictureOf (16, 16, 512, jpeg, refinedOver (512, 97), 3, 3, separate); }, false, 0, none0, none0 },
        { "8000 x 8000 RGB in one strip: baseline, a scan a component, the last sent 97 more times",
          [&] { return pictureOf (8000, 8000, 0, jpeg, tifftest::withFrameClaiming (tifftest::withLastScanRepeated (
                    makeJpeg (baselineRgbScans), 97), 8000, 8000), 1, 3); }, false, 0, none0, none0 },
        // Scanned a component at a time, a strip's every coefficient is held at once (384 MB here).
        { "8000 x 8000 RGB in one strip: baseline, a scan a component",
          [&] { return pictureOf (8000, 8000, 0, jpeg, flatJpegClaiming (8000, 8000, baselineRgbScans), 1, 3); }, false, 0, none0, none0 },
        { "512 x 512 RGB in one strip: baseline, a scan a component",
          [&] { auto s = baselineRgbScans; s.width = s.height = 512;
                return pictureOf (512, 512, 0, jpeg, makeJpeg (s), 1, 3); },
          true, rgbaBytes (512, 512), 512 * 512 * 3, 512 * 512 * 3 },
        { "the tables field holding a progressive frame",
          [] { TiffLayout t;
               t.compression = jpeg;
               t.striles = { makeJpeg (tifftest::stripJpeg()) };
               t.jpegTables = { 0xff, 0xd8, 0xff, 0xc2, 0, 11, 8, 0, 16, 0, 16, 1, 1, 0x11, 0, 0xff, 0xd9 };
               return tifftest::buildTiff (t); }, false, 0, none0, none0 },
        { "16 x 16 in one 512^2 tile: baseline", [] { return pictureOf (16, 16, 512, jpeg, makeJpeg (tifftest::stripJpeg (512, 512))); },
          true, rgbaBytes (16, 16), 512 * 512, 512 * 512 },
        // Its own pixels, decoded once: about what a plain file of that size costs.
        { "8000 x 8000 in one strip: baseline", [] { return pictureOf (8000, 8000, 0, jpeg, flatJpegClaiming (8000, 8000)); },
          true, rgbaBytes (8000, 8000), 8000 * 8000, 8000 * 8000, false },
        { "old-style JPEG", [] { return pictureOf (16, 16, 0, oldJpeg, makeJpeg (tifftest::stripJpeg())); }, false, 0, none0, none0 },
    });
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
    bool ok = true;
    if (tileSide > 0)
    {
        TIFFSetField (tiff, TIFFTAG_TILEWIDTH, tileSide);
        TIFFSetField (tiff, TIFFTAG_TILELENGTH, tileSide);
        std::vector<uint8_t> tile ((size_t) tileSide * tileSide * 3);
        for (uint32_t ty = 0; ok && ty < height; ty += tileSide)
            for (uint32_t tx = 0; ok && tx < width; tx += tileSide)
            {
                for (uint32_t y = 0; y < tileSide; ++y)
                    for (uint32_t x = 0; x < tileSide; ++x)
                        for (int c = 0; c < 3; ++c)
                            tile[((size_t) y * tileSide + x) * 3 + (size_t) c] = pixel (tx + x, ty + y, c);
                ok = TIFFWriteTile (tiff, tile.data(), tx, ty, 0, 0) > 0;
            }
    }
    else
    {
        TIFFSetField (tiff, TIFFTAG_ROWSPERSTRIP, 64);
        ok = tifftest::writeScanlines<uint8_t> (tiff, width, height, 3, pixel);
    }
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
          false, 0, 0, 0 },
        { "16 x 16 RGBA in one 528^2 deflated tile", [] { return deflatedRgbaTiles (16, 16, 528, 528, 528 * 528 * 4); },
          false, 0, 0, 0 },
        { "16 x 16 RGBA in one 512^2 deflated tile", [] { return deflatedRgbaTiles (16, 16, 512, 512, tile512); },
          true, rgbaBytes (16, 16), tile512, tile512 },
        { "16 x 16 RGBA in one 16384 x 16 deflated tile", [] { return deflatedRgbaTiles (16, 16, 16384, 16, 16384 * 16 * 4); },
          true, rgbaBytes (16, 16), 16384 * 16 * 4, 16384 * 16 * 4 },
        { "65535 x 16 RGBA in 8 deflated tiles of 8192^2", [] { return deflatedRgbaTiles (65535, 16, 8192, 8192, someZeros); },
          false, 0, 0, 0 },
        { "65535 x 16 RGBA in deflated tiles of 512^2", [] { return deflatedRgbaTiles (65535, 16, 512, 512, tile512); },
          false, 0, 0, 0 },
        { "65535 x 16 RGBA in deflated tiles of 256 x 16", [] { return deflatedRgbaTiles (65535, 16, 256, 16, 256 * 16 * 4); },
          true, rgbaBytes (65535, 16), 256 * 16 * 4, 65536 * 16 * 4 },
        { "16 x 16 RGB, separate planes, each one 16384^2 deflated tile",
          [] { return pictureOf (16, 16, 16384, deflated, tifftest::deflatedZeroStrile (someZeros), 3, 3, separate); }, false, 0, 0, 0 },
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
    constexpr int64_t greyStrip = side * rows, bitStrip = side / 8 * rows;
    constexpr uint16_t whiteIsZero = PHOTOMETRIC_MINISWHITE;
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
        { "1-bit, Group 4 fax rows of one bit", [&] { return inStrips (1, group4, tifftest::group4WhiteStrile (rows), whiteIsZero); },
          [&] { return inStrips (1, none, Bytes ((size_t) bitStrip, 0), whiteIsZero); }, bitStrip },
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
