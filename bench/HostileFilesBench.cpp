// Every hostile shape of the readers' test tables (JPEG, Exif, PNG, GIF, TIFF,
// JRA, XML), opened through each door a user's file comes in by: as a
// photograph, by the image formats and as a thumbnail (XML through the one XML
// door). The tests decide these files by counts of the work; the promise that
// each is refused or opened in well under a second, with under its picture plus
// 300 MB beside it, is measured here, in a release build.
//
// Each shape runs beside a plain file of its format and of exactly its size: a
// photograph-like picture (edges, texture, grain; GIF flat, its reader's real
// costliest case) at the largest side of 16 x 2^k whose file fits the shape's
// bytes, padded after its end to the same size (XML: a well-formed list). Image
// sizes: the shapes' own (their names say), up to 16384 x 16384 claimed (a
// TIFF strip's frame up to 15000 x 15000, a tile up to 16384 x 16384); the
// plain files' are in their names. The TIFF reader's rows come from its test's
// own tables (HostileTiffReads.h), so a row added there is measured here.
//
// Time: the wall clock of one open on this thread, after one untimed open.
// peak_MB: the resident memory one open added, taken once per row in a forked
// child (as the tests' measured child does). opened: 1 when the door gave a
// picture. Run with --benchmark_filter=HostileFile --benchmark_repetitions=5
// --benchmark_report_aggregates_only=true and read the medians.
#include "core/SafeXml.h"

#include "BenchPictures.h"
#include "HostileFileDoors.h"
#include "HostileImageShapes.h"
#include "HostilePng.h"
#include "HostileTiffReads.h"
#include "HostileXml.h"
#include "MeasuredChild.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
using hostileshapes::Bytes;
using namespace hostileshapes;

enum class Format { jpeg, png, gif, tiff, jra, xml };
using hostiledoors::Door;

/** A door's short name in the benchmark's label; XML has a door of its own. */
const char* doorLabel (std::optional<Door> door)
{
    if (! door.has_value())
        return "xml";
    switch (*door)
    {
        case Door::openPhoto:    return "photo";
        case Door::imageFormats: return "formats";
        case Door::thumbnail:    return "thumbnail";
        case Door::openAndSave:  return "save";
    }
    return "";
}

const char* extensionOf (Format format)
{
    switch (format)
    {
        case Format::jpeg: return ".jpg";
        case Format::png:  return ".png";
        case Format::gif:  return ".gif";
        case Format::tiff: return ".tif";
        case Format::jra:  return ".jra";
        case Format::xml:  return ".xml";
    }
    return "";
}

/** 1 when the door gives a picture (XML, without one: a tree, read as the program reads a file's bytes), 0 when it refuses. */
int openThrough (std::optional<Door> door, const juce::File& file, const Bytes& bytes)
{
    if (door.has_value())
        return hostiledoors::openThrough (*door, file, bytes);
    return parseXmlUtf8 (reinterpret_cast<const char*> (bytes.data()), bytes.size()) != nullptr ? 1 : 0;
}

//==============================================================================
/** A photograph-like RGB picture, row after row. */
Bytes photoRows (int side)
{
    Bytes rows ((size_t) side * (size_t) side * 3);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            const auto rgb = benchpictures::photoLikePixel (x, y, side, side);
            std::copy (rgb.begin(), rgb.end(), rows.begin() + ((std::ptrdiff_t) y * side + x) * 3);
        }
    return rows;
}

Bytes plainJpeg (int side)
{
    jpegtest::MemoryJpegCompressor compressor (side, side, 3, JCS_RGB);
    jpeg_set_quality (&compressor.c, 90, TRUE);
    jpeg_start_compress (&compressor.c, TRUE);
    const auto rows = photoRows (side);
    while (compressor.c.next_scanline < compressor.c.image_height)
    {
        JSAMPROW row[] = { const_cast<uint8_t*> (rows.data()) + (size_t) compressor.c.next_scanline * (size_t) side * 3 };
        jpeg_write_scanlines (&compressor.c, row, 1);
    }
    return compressor.finish();
}

Bytes plainPng (int side)
{
    Bytes out;
    auto* png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    auto* info = png_create_info_struct (png);
    png_set_write_fn (png, &out, appendToBytes, nullptr);
    png_set_IHDR (png, info, (png_uint_32) side, (png_uint_32) side, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                  PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info (png, info);
    const auto rows = photoRows (side);
    for (int y = 0; y < side; ++y)
        png_write_row (png, rows.data() + (size_t) y * (size_t) side * 3);
    png_write_end (png, info);
    png_destroy_write_struct (&png, &info);
    return out;
}

Bytes plainXml (size_t bytes)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n";
    for (int i = 0; text.size() + 64 < bytes; ++i)
        text += "  <VALUE name=\"key" + std::to_string (i) + "\" val=\"" + std::to_string (i * 7) + "\"/>\n";
    text += "</PROPERTIES>\n";
    return Bytes (text.begin(), text.end());
}

/** A real file of the format at the largest side of 16 x 2^k that fits `bytes`,
    padded after its end to exactly that size, and its side. */
std::pair<Bytes, int> plainOfSize (Format format, size_t bytes)
{
    if (format == Format::xml)
        return { plainXml (bytes), 0 };
    const auto make = [format] (int side) -> Bytes
    {
        switch (format)
        {
            case Format::jpeg: return plainJpeg (side);
            case Format::png:  return plainPng (side);
            case Format::gif:  return flatGif ((uint16_t) side, (uint16_t) side);
            case Format::tiff: return tiffOneStrip ((uint32_t) side, (uint32_t) side, 8, 3, 1, photoRows (side));
            case Format::jra:
            case Format::xml:  break; // no writer: no plain file
        }
        return {};
    };
    int side = 16;
    Bytes best = make (side);
    // A flat GIF larger than 2048 x 2048 is refused as the hostile shape it then is.
    const int largest = format == Format::gif ? 2048 : 8192;
    for (int next = 32; next <= largest; next *= 2)
    {
        auto candidate = make (next);
        if (candidate.size() > bytes)
            break;
        best = std::move (candidate);
        side = next;
    }
    if (best.size() < bytes)
        best.resize (bytes, 0);
    return { std::move (best), side };
}

//==============================================================================
struct HostileShape
{
    std::string name;
    Format format;
    std::function<Bytes()> make;
};

std::vector<HostileShape> hostileShapes()
{
    using F = Format;
    constexpr uint32_t widest = 0x7fffffff, capSide = 16384;
    constexpr int rgb = testsupport::pngRgb, rgba = testsupport::pngRgba;
    const auto picture64 = [] { return jpegtest::makeJpeg ({ .width = 64, .height = 48 }); };
    const auto jpeg16 = [] (bool progressive, bool arithmetic, bool fullChroma, bool flat)
    {
        return jpegtest::makeJpeg ({ .width = 16, .height = 16, .progressive = progressive, .arithmetic = arithmetic,
                                     .fullChroma = fullChroma, .flat = flat });
    };
    constexpr int scanSide = 2048;
    const auto uniform = [] (const Script& script, int value = 2) { return uniformCoefficientJpeg (scanSide, scanSide, script, value); };
    const auto zeros = [] (uint32_t width, uint32_t height, int bytesPerPixel)
    { return deflatedZeros ({}, (uint64_t) width * height * (uint64_t) bytesPerPixel); };
    constexpr uint32_t megabyte = 1 << 20;

    std::vector<HostileShape> shapes {
        // PNG headers, chunks, rows and sides.
        { "PNG 8-bit RGB, width 2^31-1", F::png, [=] { return testsupport::pngClaiming (widest, 1, 8, rgb); } },
        { "PNG 16-bit RGBA, width 2^31-1", F::png, [=] { return testsupport::pngClaiming (widest, 1, 16, rgba); } },
        { "PNG 16-bit RGBA, width 2^28, one row", F::png, [=] { return testsupport::pngClaiming (1u << 28, 1, 16, rgba); } },
        { "PNG one pixel wide, 2^28 rows", F::png, [=] { return testsupport::pngClaiming (1, 1u << 28, 8, rgb); } },
        { "PNG 16384 x 16384 with a few bytes of rows", F::png, [=] { return testsupport::pngClaiming (capSide, capSide, 8, rgba); } },
        { "PNG cut in its rows", F::png, [] { auto b = realPng (300, 200, 8, false); b.resize (b.size() / 2); return b; } },
        { "PNG 16 x 16, 3000 zTXt chunks of 8 MB each", F::png, [] { return pngWithChunks (realPng (16, 16, 8, false), textChunkOfZeros ("zTXt"), 3000); } },
        { "PNG 16 x 16, 3000 iTXt chunks of 8 MB each", F::png, [] { return pngWithChunks (realPng (16, 16, 8, false), textChunkOfZeros ("iTXt"), 3000); } },
        { "PNG 16 x 16, 3000 zTXt chunks after the rows", F::png, [] { return pngWithChunks (realPng (16, 16, 8, false), textChunkOfZeros ("zTXt"), 3000, true); } },
        { "PNG 16 x 16, an ICC profile of 8 MB", F::png, [] { return pngWithChunks (realPng (16, 16, 8, false), textChunkOfZeros ("iCCP"), 1); } },
        { "PNG 16 x 16, 20000 private chunks of 1 KB", F::png, [] { return pngWithChunks (realPng (16, 16, 8, false), pngChunk ("prVt", Bytes (1024, 7)), 20000); } },
        { "PNG 16 x 16, 100000 tEXt chunks", F::png, [] { return pngWithChunks (realPng (16, 16, 8, false), pngChunk ("tEXt", { 'a', 0, 'b' }), 100000); } },
        { "PNG RGBA 2048 x 2048 16-bit, Paeth", F::png, [] { return pngOfFilteredZeros (2048, 2048, 16, false); } },
        { "PNG RGBA 2048 x 2048 16-bit, Paeth, interlaced", F::png, [] { return pngOfFilteredZeros (2048, 2048, 16, true); } },
        { "PNG grey 2^28 x 1, padded after its end", F::png, [] { return pngOfZeros (1u << 28, 1, false, 2u << 20); } },
        { "PNG 1-bit palette 2^28 x 1, real rows", F::png, [] { return pngOfZeros (1u << 28, 1, true); } },
        { "PNG grey 1 x 2^28, real rows", F::png, [] { return pngOfZeros (1, 1u << 28, false); } },
        { "PNG 1-bit palette 65535 x 64, real rows", F::png, [] { return pngOfZeros (65535, 64, true); } },
        { "PNG RGBA 1 x 65535, interlaced", F::png, [] { return realPng (1, 65535, 8, true); } },

        // JPEG claims, cuts, scans, segments and working buffers.
        { "JPEG baseline 16384 x 16384, cut", F::jpeg, [] { return jpegClaimingAndCut (realJpeg (16, 16, false, false), 16384, 16384); } },
        { "JPEG CMYK 16384 x 16384, cut", F::jpeg, [] { return jpegClaimingAndCut (realJpeg (16, 16, true, false), 16384, 16384); } },
        { "JPEG progressive 16384 x 16384, cut", F::jpeg, [] { return jpegClaimingAndCut (realJpeg (16, 16, false, true), 16384, 16384); } },
        { "JPEG CMYK 4096 x 4096, scan data cut short", F::jpeg,
          [] { auto b = jpegClaimingAndCut (realJpeg (16, 16, true, false), 4096, 4096, 0); b.resize (b.size() + 140000, 0xff); return b; } },
        { "JPEG 65000 x 65000", F::jpeg, [] { return jpegClaimingAndCut (realJpeg (16, 16, false, false), 65000, 65000, 1000); } },
        { "JPEG progressive 16 x 16, 5000 more scans", F::jpeg, [=] { return jpegWithLastScanRepeated (jpeg16 (true, false, false, false), 5000); } },
        { "JPEG progressive flat 2048 x 2048, 3000 more scans", F::jpeg,
          [] { return jpegWithLastScanRepeated (jpegtest::makeJpeg ({ .width = 2048, .height = 2048, .progressive = true, .flat = true }), 3000); } },
        { "JPEG arithmetic progressive 16 x 16, 5000 more scans", F::jpeg, [=] { return jpegWithLastScanRepeated (jpeg16 (true, true, false, false), 5000); } },
        { "JPEG arithmetic progressive flat 2048 x 2048, 3000 more scans", F::jpeg,
          [] { return jpegWithLastScanRepeated (jpegtest::makeJpeg ({ .width = 2048, .height = 2048, .progressive = true, .arithmetic = true, .flat = true }), 3000); } },
        { "JPEG 64 x 48, 40000 empty APP1 segments", F::jpeg, [=] { return jpegWithSegments (picture64(), 0xe1, 40000); } },
        { "JPEG 64 x 48, 40000 empty COM segments", F::jpeg, [=] { return jpegWithSegments (picture64(), 0xfe, 40000); } },
        { "JPEG 64 x 48, 20000 APP2 segments of 16 bytes", F::jpeg, [=] { return jpegWithSegments (picture64(), 0xe2, 20000, 16); } },
        { "JPEG 64 x 48, its Huffman tables sent 20000 times", F::jpeg, [=] { return jpegWithTablesRepeated (picture64(), 20000); } },
        { "JPEG 64 x 48, 100 APP13 segments of 64 KB", F::jpeg, [=] { return jpegWithSegments (picture64(), 0xed, 100, largestSegmentData); } },
        { "JPEG progressive 4:4:4 16384 x 16384, padded", F::jpeg, [=] { return jpegClaiming (jpeg16 (true, false, true, false), 16384, 16384, 1700000); } },
        { "JPEG progressive 4:2:0 16384 x 16384, padded", F::jpeg, [=] { return jpegClaiming (jpeg16 (true, false, false, false), 16384, 16384, 1000000); } },
        { "JPEG progressive 4:4:4 4096 x 4096, padded", F::jpeg, [=] { return jpegClaiming (jpeg16 (true, false, true, false), 4096, 4096, 100000); } },
        { "JPEG arithmetic flat 16 x 16 claiming 16384 x 16384", F::jpeg, [=] { return jpegClaiming (jpeg16 (false, true, false, true), 16384, 16384); } },
        { "JPEG arithmetic 4:4:4 flat 16 x 16 claiming 16384 x 16384", F::jpeg, [=] { return jpegClaiming (jpeg16 (false, true, true, true), 16384, 16384); } },
        { "JPEG arithmetic progressive flat 16 x 16 claiming 16384 x 16384", F::jpeg, [=] { return jpegClaiming (jpeg16 (true, true, false, true), 16384, 16384); } },
        { "JPEG arithmetic progressive 4:4:4 flat 16 x 16 claiming 16384 x 16384, padded", F::jpeg,
          [=] { return jpegClaiming (jpeg16 (true, true, true, true), 16384, 16384, 30000); } },
        // Scan scripts that price a scan by its blocks and positions (2048 x 2048 grey, arithmetic).
        { "JPEG 2048 x 2048, its refinement repeated 499 times", F::jpeg, [=] { return jpegWithLastScanRepeated (uniform (oneRefinement()), 499); } },
        { "JPEG 2048 x 2048, first AC scan at bit 0 repeated 29 times", F::jpeg,
          [=] { return jpegWithLastScanRepeated (uniform ({ scanOf (0, 0, 0, 0), scanOf (1, 63, 0, 0) }), 29); } },
        { "JPEG 2048 x 2048, refinement followed by 29 overlapping bands", F::jpeg,
          [=] { return withScanBands (jpegWithLastScanRepeated (uniform (oneRefinement()), 29), 3, [] (int i) { return std::pair { 2 + i, 63 }; }); } },
        { "JPEG 2048 x 2048, every coefficient sent in 9 passes", F::jpeg, [=] { return uniform (refinedFromBit (8), 511); } },
        { "JPEG 2048 x 2048, one position a scan in 8 passes: 512 scans", F::jpeg, [=] { return uniform (onePositionAScan (7), 255); } },
        { "JPEG 2048 x 2048, DC then AC one position a scan from bit 7: 505 scans", F::jpeg, [=] { return uniform (acOnePositionAScan (7), 255); } },
        { "JPEG 2048 x 2048, restart interval of one block, every marker taken out", F::jpeg,
          [] { return withoutRestartMarkers (uniformCoefficientJpeg (scanSide, scanSide, oneRefinement(), 2, 1)); } },

        // Exif segments.
        { "Exif 2700 MakerNote tags at one maker note of 2700 bad entries", F::jpeg, [] { return jpegWithExif (makerNotesAtOneNote (2700, 2700), 1); } },
        { "Exif the same segment 4 times", F::jpeg, [] { return jpegWithExif (makerNotesAtOneNote (2700, 2700), 4); } },
        { "Exif a maker note of 5400 readable entries", F::jpeg, [] { return jpegWithExif (readableMakerNote (5400), 1); } },
        { "Exif 8 segments of 32 directories over one run of 5350 entries", F::jpeg, [] { return jpegWithExif (overlappingDirectories (32, 5350, 0x8769), 8); } },
        { "Exif 8 segments of 32 GPS directories over one run of 5350 entries", F::jpeg, [] { return jpegWithExif (overlappingDirectories (32, 5350, 0x8825), 8); } },
        { "Exif 200 segments of one GPS directory of 5400 coordinates", F::jpeg, [] { return jpegWithExif (gpsCoordinates (5400), 200); } },
        { "Exif 6 nested directories of 900 bad entries", F::jpeg, [] { return jpegWithExif (nestedDirectories (6, 900), 1); } },
        { "Exif 5200 UserComments at one run of 2000 blanks", F::jpeg, [] { return jpegWithExif (repeatedValue (5200, 0x9286, fmtUndefined, 2000, ' '), 1); } },
        { "Exif 5300 Make tags at one text of 64 letters", F::jpeg, [] { return jpegWithExif (repeatedValue (5300, 0x010f, fmtAscii, 64, 'C'), 1); } },
        { "Exif 5200 Windows comments at one run of 2000 bytes", F::jpeg, [] { return jpegWithExif (repeatedValue (5200, 0x9c9c, 1, 2000, 'a'), 1); } },
        { "Exif 5400 orientation, date and thumbnail tags", F::jpeg, [] { return jpegWithExif (repeatedSingleValues (5400), 1); } },
        { "JPEG 10000 empty APP2 segments", F::jpeg, [] { return jpegWithPlainSegments (0xe2, 10000, 0); } },
        { "JPEG 200000 APP2 segments of one byte", F::jpeg, [] { return jpegWithPlainSegments (0xe2, 200000, 1); } },
        { "JPEG 500 APP2 segments of 64 KB", F::jpeg, [] { return jpegWithPlainSegments (0xe2, 500, largestSegmentData); } },

        // GIF and JRA claims, flat pictures, codes without pixels.
        { "GIF 16384 x 16384 from two bytes of codes", F::gif, [] { return gifClaiming (16384, 16384); } },
        { "GIF 65535 x 65535", F::gif, [] { return gifClaiming (65535, 65535); } },
        { "GIF flat 16384 x 16384", F::gif, [] { return flatGif (16384, 16384); } },
        { "GIF flat 65535 x 4096", F::gif, [] { return flatGif (65535, 4096); } },
        { "GIF 16 x 16 after 2 MB of clear codes", F::gif, [] { return gifOfClearCodes (0, (uint64_t) 2 * 1024 * 1024 * 8 / 3); } },
        { "GIF 16 x 16 after 400000 comment blocks", F::gif, [] { return gifOfClearCodes (400000, 0); } },
        { "JRA 16384 x 16384 without rows", F::jra, [] { return jraClaiming (16384, 16384); } },
        { "JRA 2^31-1 wide", F::jra, [] { return jraClaiming ((int32_t) 0x7fffffff, 1); } },

        // TIFF strips, tiles and directory entries.
        { "TIFF 16384 x 16384, every strip the same row", F::tiff, [] { return tiffWithSharedStrips (capSide, capSide, capSide, 1, Bytes (capSide * 3, 0x80)); } },
        { "TIFF 16384 x 16384 from a few deflated bytes", F::tiff, [] { return tiffWithSharedStrips (capSide, capSide, 1, 8, testsupport::zlibOf (Bytes (1000, 0))); } },
        { "TIFF 16384 x 16384 16-bit RGBA in one deflated tile", F::tiff, [=] { return tiffOneStrip (capSide, capSide, 16, 4, 8, zeros (capSide, capSide, 8), true); } },
        { "TIFF 4096 x 4096 16-bit RGBA in one deflated strip", F::tiff, [=] { return tiffOneStrip (4096, 4096, 16, 4, 8, zeros (4096, 4096, 8)); } },
        { "TIFF 4096 x 4096 8-bit RGBA in one deflated strip", F::tiff, [=] { return tiffOneStrip (4096, 4096, 8, 4, 8, zeros (4096, 4096, 4)); } },
        { "TIFF 16 x 16, 1000 private entries sharing one megabyte", F::tiff, [] { return tiffWithPrivateTags (1000, megabyte, true); } },
        { "TIFF 16 x 16, 4000 private entries of 256 bytes each", F::tiff, [] { return tiffWithPrivateTags (4000, 256, false); } },
    };
    // The TIFF reader's own tables, every row as its test reads it, and each codec's densest strips.
    for (const auto& read : hostiletiff::everyPricedRead())
        shapes.push_back ({ std::string ("TIFF ") + read.name, Format::tiff, read.make });
    for (const auto& dense : hostiletiff::densestStrips())
        shapes.push_back ({ "TIFF " + std::to_string (hostiletiff::denseSide) + " x " + std::to_string (hostiletiff::denseSide) + " " + dense.name,
                            Format::tiff, dense.make });
    for (const auto& xml : testsupport::hostileXmlInputs())
        shapes.push_back ({ std::string ("XML ") + xml.fileName, Format::xml, [text = std::string (xml.text)] { return Bytes (text.begin(), text.end()); } });
    return shapes;
}

/** The files of the shape the current rows run on: made once, kept until the next shape's rows. */
struct MadeFiles
{
    std::string name;
    Bytes hostile, plain;
    int plainSide = 0;
    std::unique_ptr<juce::TemporaryFile> hostileFile, plainFile;
};

const MadeFiles& filesOf (const HostileShape& shape)
{
    static MadeFiles made;
    if (made.name != shape.name)
    {
        made = {};
        made.name = shape.name;
        made.hostile = shape.make();
        std::tie (made.plain, made.plainSide) = plainOfSize (shape.format, made.hostile.size());
        made.hostileFile = std::make_unique<juce::TemporaryFile> (extensionOf (shape.format));
        made.plainFile = std::make_unique<juce::TemporaryFile> (extensionOf (shape.format));
        made.hostileFile->getFile().replaceWithData (made.hostile.data(), made.hostile.size());
        made.plainFile->getFile().replaceWithData (made.plain.data(), made.plain.size());
    }
    return made;
}

void BM_HostileFile (benchmark::State& state, const HostileShape& shape, std::optional<Door> door, bool plain)
{
    const auto& made = filesOf (shape);
    const auto& file = plain ? made.plainFile->getFile() : made.hostileFile->getFile();
    const auto& bytes = plain ? made.plain : made.hostile;
    int opened = openThrough (door, file, bytes); // untimed: the file's pages come into the cache
    for (auto _ : state)
    {
        opened = openThrough (door, file, bytes);
        benchmark::DoNotOptimize (opened);
    }
    const auto child = measuredchild::run ([&] { return openThrough (door, file, bytes); });
    state.counters["opened"] = opened;
    state.counters["file_MB"] = (double) bytes.size() / (1 << 20);
    state.counters["peak_MB"] = child.finished ? (double) child.peakBytesAboveStart / (1 << 20) : -1.0;
    if (plain && made.plainSide > 0)
        state.SetLabel ("plain " + std::to_string (made.plainSide) + " x " + std::to_string (made.plainSide));
}

[[maybe_unused]] const bool registered = []
{
    static const auto shapes = hostileShapes();
    for (const auto& shape : shapes)
    {
        const auto doors = shape.format == Format::xml ? std::vector<std::optional<Door>> { std::nullopt }
                                                       : std::vector<std::optional<Door>> { Door::openPhoto, Door::imageFormats, Door::thumbnail };
        for (const auto door : doors)
            for (const bool plain : { false, true })
            {
                if (plain && shape.format == Format::jra)
                    continue; // no JRA writer to make a plain one
                const auto name = "BM_HostileFile/" + std::string (doorLabel (door)) + "/" + shape.name + (plain ? " [plain]" : "");
                benchmark::RegisterBenchmark (name.c_str(), BM_HostileFile, std::cref (shape), door, plain)
                    ->Unit (benchmark::kMillisecond)
                    ->UseRealTime()
                    ->Iterations (1);
            }
    }
    return true;
}();
} // namespace
