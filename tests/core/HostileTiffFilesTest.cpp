#include "ExifToolSupport.h"
#include "HostileTiffReads.h"
#include "TiffTestFiles.h"
#include "TimeBound.h"
#include "core/imageformats/TiffSupport.h"

#include <cstring>

#include <unistd.h>

#include <tiffio.h>

// A TIFF's strips and tiles are decoded by libtiff's codecs, and its JPEG
// streams by the program's own priced JPEG decoder. Each codec's costliest file per byte, and the
// layouts that would make a small file cost a large decode, are read here in a
// child process: opened at the price of their picture, or refused before a
// byte is decoded. The reader counts what it holds and decodes, so the rows
// for large pictures are held to their pixels rather than to a machine's speed.

using namespace hostiletiff;

// Decided: TIFF's JPEG scheme is baseline, so the program's JPEG decoder takes
// only sequential Huffman-coded streams from a TIFF; a progressive or
// arithmetic-coded one is refused by name from its header, undecoded.
TEST (HostileTiffFiles, JpegStripsAndTilesHoldOnlyBaselineStreams)
{
    tifftest::expectEachReadKeepsItsPicturesPrice (hostiletiff::baselineStreamReads());
}

// The judgement of a JPEG strip is libjpeg's own reading: a segment of length 0
// or 1 right after the start marker (which libjpeg steps over, and a reader of
// the markers might stop at), fill bytes before the frame, or the same tricks in
// the shared tables, leave libjpeg's report of the frame as it is. The shapes
// below cost 34-189 s in libtiff's codec when they were taken for baseline.
TEST (HostileTiffFiles, JpegStripsAreJudgedByLibjpegsOwnReading)
{
    tifftest::expectEachReadKeepsItsPicturesPrice (hostiletiff::libjpegsReadingReads());
}

// The codecs no ratio of picture to stored bytes bounds are refused by name
// before a decoder runs: JBIG (whose library allocates what its own header
// claims and ends the program when that fails, and decodes every bit plane its
// header states), and the fax codes, a bit a row. ZSTD and LZMA are held to
// deflate's ratio, which a photograph's strips keep and runs of zeros don't.
TEST (HostileTiffFiles, CodecsWithoutABoundAreRefusedBeforeTheyDecode)
{
    tifftest::expectEachReadKeepsItsPicturesPrice (hostiletiff::unboundedCodecReads());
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
        EXPECT_SECONDS_LT (outcome.seconds, measuredchild::runawaySeconds);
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
    tifftest::expectEachReadKeepsItsPicturesPrice (hostiletiff::tiedTileReads());
}


// Each codec libtiff decodes strips with, given the strips that decode to the
// most per byte stored, opens the picture at the price of its pixels: every
// strip decoded once, none held beyond itself, in about the time the same
// picture takes stored plainly (measured in the same run, so a busy machine
// slows both alike).
TEST (HostileTiffFiles, EachCodecsDensestStripsCostWhatTheirPixelsDo)
{
    constexpr int64_t side = denseSide, rows = denseRows;
    testsupport::TempFolder folder;
    for (const auto& codec : densestStrips())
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
        // libtiff read each file's strips once and its directory once an open;
        // the plain file's strips are its picture's bytes, every one read.
        tifftest::expectLibtiffReadTheFileOnce (denseFile, dense.size(), true, a.libtiffBytesRead());
        tifftest::expectLibtiffReadTheFileOnce (plainFile, plain.size(), true, b.libtiffBytesRead());
        EXPECT_GE (b.libtiffBytesRead(), codec.stripBytes * (side / rows)) << "bytes libtiff read of the plain file, against its strips";
        EXPECT_LT (a.child.peakBytesAboveStart, measuredchild::maxPeakBytes + rgbaBytes (side, side));
        std::printf ("  %-48s %8zu bytes %6.3f s (plain %6.3f s) %5lld MB, held %lld, decoded %lld, libtiff read %lld (plain %lld)\n",
                     codec.name, dense.size(), a.child.seconds, b.child.seconds, (long long) (a.child.peakBytesAboveStart >> 20),
                     (long long) a.heldBytes(), (long long) a.decodedBytes(), (long long) a.libtiffBytesRead(), (long long) b.libtiffBytesRead());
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

// Every byte of a JPEG TIFF's picture is one the decoder wrote. A stream whose
// data can't hold its frame, or ends before it does, would have libjpeg make
// the rest up; a frame smaller than its strip would leave the rest of the strip
// as whatever its memory held; tiles smaller than TIFF allows make a table as
// large as the picture. Each is refused by name, having handed libjpeg no more
// than the stream it stops at (and the shared tables).
TEST (HostileTiffFiles, JpegStripsLeaveNoPictureByteUnwritten)
{
    tifftest::expectEachReadKeepsItsPicturesPrice (hostiletiff::unwrittenByteReads());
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

// A file another program cuts short while it is open reads short: libtiff
// reports a failed read, and the strip is refused. (Read through a map of the
// file, the pages past the new end would be gone, and touching them ends the
// process.) libtiff reads no more than what is left of the file.
TEST (HostileTiffFiles, AFileCutShortWhileItIsOpenReadsShortInsteadOfFaulting)
{
    constexpr uint32_t side = 1024;
    constexpr off_t left = 4096;
    TiffLayout t;
    t.width = t.height = side;
    t.striles = { Bytes ((size_t) side * side, 0x40) };
    const auto bytes = tifftest::buildTiff (t);
    testsupport::TempFolder folder;
    const auto file = folder.file ("picture.tif");
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    const auto outcome = measuredchild::runCounting ([&] (measuredchild::Counts& counts)
    {
        const auto before = tiffsupport::readOnThisThread();
        auto tiff = tiffsupport::open (file, "rD");
        if (tiff == nullptr || ::truncate (file.getFullPathName().toRawUTF8(), left) != 0)
            return 2;
        std::vector<uint8_t> strip ((size_t) side * side);
        const auto got = TIFFReadEncodedStrip (tiff.get(), 0, strip.data(), (tmsize_t) strip.size());
        counts.units[0] = (int64_t) (tiffsupport::readOnThisThread().bytes - before.bytes);
        return got < 0 ? 1 : 0;
    });
    ASSERT_TRUE (outcome.finished) << "the child did not finish: " << outcome.endedBy;
    EXPECT_EQ (outcome.result, 1) << "the strip of a file cut short is refused";
    EXPECT_GT (outcome.counts.units[0], 0) << "bytes libtiff read";
    EXPECT_LE (outcome.counts.units[0], (int64_t) left) << "bytes libtiff read, against what is left of the file";
}
