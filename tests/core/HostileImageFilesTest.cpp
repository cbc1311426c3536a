#include "core/SxPropertyValues.h"
#include "ImageFormatTestSupport.h"
#include "HostileFileDoors.h"
#include "HostileImageShapes.h"
#include "HostilePng.h"
#include "JpegTestFiles.h"
#include "MeasuredChild.h"
#include "TestSupport.h"
#include "TiffTestFiles.h"

#include "core/ImageFileLoading.h"
#include "core/ImageFileWriting.h"
#include "core/SxImageRecords.h"
#include "core/exif/ExifReader.h"
#include "core/imageformats/ImageFormats.h"
#include "core/imageformats/GifImageFormat.h"
#include "core/imageformats/JpegDecodeCounter.h"
#include "core/imageformats/PngImageFormat.h"
#include "core/imageformats/TiffSupport.h"
#include "GrowthRow.h"
#include "InflateCount.h"
#include "TimeBound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

// Every reader meets files whose headers declare far more than they hold. Each
// shape is made here, small, and opened in a child process through each door a
// user's file comes in by, which must refuse it (or open it, where it is a real
// picture within the cap) quickly and without the memory the header asks for.

namespace
{
using hostileshapes::Bytes;
using namespace hostileshapes;

//==============================================================================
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
using hostiledoors::Door;
using hostiledoors::doorName;
using hostiledoors::openThrough;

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
            const auto outcome = measuredchild::runCounting ([&] (measuredchild::Counts& counts)
            {
                const auto libtiff = tiffsupport::readOnThisThread();
                const int result = openThrough (door, file, bytes);
                counts.units[0] = (int64_t) (tiffsupport::readOnThisThread().bytes - libtiff.bytes);
                counts.units[1] = (int64_t) (tiffsupport::readOnThisThread().reads - libtiff.reads);
                return result;
            });
            ASSERT_TRUE (outcome.finished) << "the child did not finish (killed, or out of memory)";
            EXPECT_EQ (outcome.result, opens ? 1 : 0);
            // Only the photograph door reads a TIFF: through the others libtiff reads nothing.
            if (shape.onlyAsPhoto)
            {
                tifftest::expectLibtiffReadTheFileOnce (file, bytes.size(), opens, outcome.counts.units[0]);
                std::printf ("  %-50s %-30s libtiff read %lld bytes of %zu in %lld reads\n", shape.name, doorName (door),
                             (long long) outcome.counts.units[0], bytes.size(), (long long) outcome.counts.units[1]);
            }
            EXPECT_SECONDS_LT (outcome.seconds, measuredchild::runawaySeconds);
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

/** The record as a project's property set stores it (encoded here, before any timing). */
std::unique_ptr<SxPropertyValues> recordAsPropertySet (const Bytes& stream)
{
    auto set = std::make_unique<SxPropertyValues>();
    set->setValue ("ORIG_IMAGE_data", sxrecords::encodeMemoryBlockText (stream.data(), stream.size()));
    return set;
}

int readsAsPropertySet (const SxPropertyValues& set)
{
    auto image = SxImageRgbaBytes::loadFromPropertySet (set, "ORIG_IMAGE", false);
    return image != nullptr && image->hasPixels() ? 1 : 0;
}

/** The record as a project's image chunk. */
juce::MemoryBlock recordAsChunk (const Bytes& stream)
{
    juce::MemoryOutputStream chunk;
    chunk.write ("IMAG", 4);
    chunk.writeInt ((int) stream.size());
    chunk.write (stream.data(), stream.size());
    return chunk.getMemoryBlock();
}

int readsAsChunk (const juce::MemoryBlock& chunk)
{
    juce::MemoryInputStream in (chunk, false);
    auto image = readImageChunk (in, nullptr);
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
        // Encoding the record is set-up: the child measures only the read.
        const auto set = recordAsPropertySet (stream);
        const auto chunkBytes = recordAsChunk (stream);
        for (bool chunk : { false, true })
        {
            SCOPED_TRACE (std::string (c.name) + (chunk ? ", as a project chunk" : ", as a property set"));
            const auto outcome = measuredchild::runCounting ([&] (measuredchild::Counts& counts)
            {
                const auto before = storedimagebudget::spentOnThisThread().inflatedBytes;
                const int result = chunk ? readsAsChunk (chunkBytes) : readsAsPropertySet (*set);
                counts.units[0] = storedimagebudget::spentOnThisThread().inflatedBytes - before;
                return result;
            });
            std::printf ("  %s%s: %.3f s, %lld MB, %lld bytes inflated\n", c.name, chunk ? ", chunk" : ", set", outcome.seconds,
                         (long long) (outcome.peakBytesAboveStart >> 20), (long long) outcome.counts.units[0]);
            ASSERT_TRUE (outcome.finished);
            EXPECT_EQ (outcome.result, c.opens ? 1 : 0);
            // The cap holds before any pixel is inflated: a refused record inflates nothing.
            EXPECT_EQ (outcome.counts.units[0], c.opens ? (int64_t) c.width * c.height * 4 : 0) << "bytes inflated";
            // Only a runaway's backstop: the set form decodes its 5.6 MB of text bit
            // by bit (0.19 s quiet, 0.37 s at load 44); what the cap guards is counted above.
            EXPECT_SECONDS_LT (outcome.seconds, measuredchild::runawaySeconds);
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
struct CostlyShape
{
    const char* name;
    const char* fileName;
    std::function<Bytes()> make;
    bool opens;
    bool onlyAsPhoto;
    int64_t pictureBytes;   // what the picture itself may take (its pixels, 4 bytes each)
    double maxSeconds = measuredchild::runawaySeconds;
    // Where a time bound can't keep 5x margin both over the busiest measure and
    // under the unguarded cost, the work the readers count is bounded instead
    // (0: not counted): coefficient positions libjpeg decoded, Exif directory
    // entries visited, bytes a save wrote, blocks libjpeg walked (each scan
    // counting every block it walks). Such a row says `untimed`.
    int64_t maxPositions = 0;
    int64_t maxEntries = 0;
    int64_t maxSavedBytes = 0;
    int64_t maxBlocks = 0;
    // The plain picture the shape is made from (before its scans were repeated,
    // its segments added or its header changed), opened through the same door
    // in the same run. The shape may make libjpeg walk no more blocks, decode no
    // more positions or scans and make no more coefficients than that picture
    // does (with `samePicture`, exactly as many: what it adds is passed over),
    // and each byte it adds may cost at most a twelfth of an Exif entry.
    std::function<Bytes()> plain = {};
    bool samePicture = false;
    // Coefficient bytes libjpeg is asked for and makes, exactly, as its header
    // sizes them (-1: no more than the plain picture's).
    int64_t coefficientBytes = -1;
    int64_t minEntries = 0;  // Exif entries the open must reach
    // For a PNG, the plain picture's rows: through each door the shape's file
    // makes zlib inflate and libpng allocate exactly what the plain one does, and
    // the plain one makes zlib inflate at least this (so a counter that stops
    // counting fails). 0: the plain picture is a JPEG, compared as above.
    int64_t plainInflatedBytes = 0;
    // A GIF's work (0: not counted): the LZW codes and the sub-block bytes its
    // picture holds, which every door must reach (each is read) and may not
    // pass over the file's own (each is read once): no more codes than its
    // bytes hold at three bits a code, no more block bytes than it has.
    int64_t gifCodes = 0;
    int64_t gifBlockBytes = 0;
    // A PNG whose header alone decides (0: not counted): one of its rows as
    // libpng sizes it (a filter byte and the row's samples), and what zlib
    // inflates through each door, exactly: every filtered row once where it
    // opens, nothing where its header is refused. A refused header has libpng
    // allocate no more than a header's read takes (less than a row of the wide
    // ones); an opened one, the row at least (so a counter that stops counting fails).
    int64_t pngRowBytes = 0;
    int64_t pngInflatedBytes = 0;
    // For a TIFF, the same picture without what the shape adds (empty: not
    // counted), opened through the same door in the same run. Counted where
    // libtiff reads the file: a refused shape reads no more than its own bytes;
    // an opened one at least what the plain file reads, and no more than that
    // and its own bytes once for each of the reader's two opens (a directory's
    // values are parts of the file, so together no larger than it). The plain
    // file reads at least its strips, so a counter that stops counting fails.
    std::function<Bytes()> tiffPlain = {};
};

constexpr double untimed = 0.0;
constexpr int64_t rgbaBytes (int64_t width, int64_t height) { return width * height * 4; }
constexpr int64_t keptSegmentBytes = 4 * 1024 * 1024;  // what a decode keeps of a file's segments
/** What libpng may allocate to read a PNG's header and refuse it: its own
    structures and a chunk or two, far below any row a refused side would have. */
constexpr int64_t libpngHeaderBytes = 8 * 1024;
/** The clock of a row that its counts decide: only a runaway reaches the
    processor time the measured child may spend, hundreds of times any row's cost. */
constexpr double runawaySeconds = measuredchild::runawaySeconds;
/** What libjpeg may hold beside a picture's coefficients. */
constexpr int64_t besideCoefficients = 64 << 20;

/** The work one door's open of a file counted, in the child that opened it:
    libjpeg's as its entropy decoder and memory manager did it (JpegDecodeCounter),
    the Exif reader's entries, the bytes a save wrote, what zlib inflated and
    libpng allocated, and the GIF reader's codes and sub-block bytes. */
enum CountedWork
{
    positionsDecoded, entriesVisited, bytesSaved, blocksWalked,
    scansDecoded, coefficientBytesAsked, coefficientBytesMade, libjpegMemoryLimit,
    zlibBytesInflated, libpngBytesAllocated, gifCodesRead, gifBlockBytesWalked,
    libtiffBytesRead, libtiffReads
};
static_assert (libtiffReads < measuredchild::Counts::size);

measuredchild::Outcome openCounting (Door door, const juce::File& file, const Bytes& bytes)
{
    return measuredchild::runCounting ([&] (measuredchild::Counts& counts)
    {
        // libjpeg's work as its entropy decoder did it, not as the scan ledger admitted it.
        const auto jpeg = JpegDecodeCounter::onThisThread();
        const auto entries = ExifReader::entriesVisitedOnThisThread();
        const auto inflated = testsupport::bytesInflatedOnThisThread();
        const auto libpng = PngImageFormat::libpngWorkOnThisThread();
        const auto gif = GifImageFormat::workOnThisThread();
        const auto libtiff = tiffsupport::readOnThisThread();
        const int result = openThrough (door, file, bytes, &counts.units[bytesSaved]);
        counts.units[libtiffBytesRead] = (int64_t) (tiffsupport::readOnThisThread().bytes - libtiff.bytes);
        counts.units[libtiffReads] = (int64_t) (tiffsupport::readOnThisThread().reads - libtiff.reads);
        counts.units[zlibBytesInflated] = testsupport::bytesInflatedOnThisThread() - inflated;
        counts.units[libpngBytesAllocated] = (int64_t) (PngImageFormat::libpngWorkOnThisThread().bytesAllocated - libpng.bytesAllocated);
        counts.units[gifCodesRead] = (int64_t) (GifImageFormat::workOnThisThread().codes - gif.codes);
        counts.units[gifBlockBytesWalked] = (int64_t) (GifImageFormat::workOnThisThread().blockBytes - gif.blockBytes);
        const auto jpegAfter = JpegDecodeCounter::onThisThread();
        counts.units[positionsDecoded] = (int64_t) (jpegAfter.positions - jpeg.positions);
        counts.units[blocksWalked] = (int64_t) (jpegAfter.blocks - jpeg.blocks);
        counts.units[scansDecoded] = (int64_t) (jpegAfter.scans - jpeg.scans);
        counts.units[coefficientBytesAsked] = (int64_t) (jpegAfter.coefficientBytesAsked - jpeg.coefficientBytesAsked);
        counts.units[coefficientBytesMade] = (int64_t) (jpegAfter.coefficientBytes - jpeg.coefficientBytes);
        counts.units[libjpegMemoryLimit] = (int64_t) (jpegAfter.memoryLimitBytes - jpeg.memoryLimitBytes);
        counts.units[entriesVisited] = ExifReader::entriesVisitedOnThisThread() - entries;
        return result;
    });
}

/** The scans a JPEG without segment data sends (its start-of-scan markers:
    entropy-coded data never holds one). */
int64_t scansSent (const Bytes& jpeg)
{
    int64_t scans = 0;
    for (size_t i = 2; i + 1 < jpeg.size(); ++i)
        scans += jpeg[i] == 0xff && jpeg[i + 1] == 0xda ? 1 : 0;
    return scans;
}

/** The blocks libjpeg walks to decode the JPEG once, when it is sequential with
    every component in its one scan (whole MCUs, as libjpeg pads them); else -1. */
int64_t blocksOfOneInterleavedScan (const Bytes& jpeg)
{
    const auto scans = scansSent (jpeg);
    jpeg_decompress_struct cinfo {};
    jpeg_error_mgr err {};
    cinfo.err = jpeg_std_error (&err);
    jpeg_create_decompress (&cinfo);
    jpeg_mem_src (&cinfo, jpeg.data(), (unsigned long) jpeg.size());
    int64_t blocks = -1;
    if (scans == 1 && jpeg_read_header (&cinfo, TRUE) == JPEG_HEADER_OK && ! cinfo.progressive_mode)
    {
        int hMax = 1, vMax = 1, perMcu = 0;
        for (int c = 0; c < cinfo.num_components; ++c)
        {
            hMax = std::max (hMax, cinfo.comp_info[c].h_samp_factor);
            vMax = std::max (vMax, cinfo.comp_info[c].v_samp_factor);
            perMcu += cinfo.comp_info[c].h_samp_factor * cinfo.comp_info[c].v_samp_factor;
        }
        const int64_t across = ((int64_t) cinfo.image_width + 8 * hMax - 1) / (8 * hMax);
        const int64_t down = ((int64_t) cinfo.image_height + 8 * vMax - 1) / (8 * vMax);
        blocks = cinfo.num_components == 1 ? ((int64_t) cinfo.image_width + 7) / 8 * (((int64_t) cinfo.image_height + 7) / 8)
                                           : across * down * perMcu;
    }
    jpeg_destroy_decompress (&cinfo);
    return blocks;
}

/** The shape's counts against its plain picture's, opened through the same door. */
void expectNoMoreWorkThanThePlainPicture (const CostlyShape& shape, const Bytes& bytes, const Bytes& plain, bool wholePicture,
                                          const measuredchild::Outcome& outcome, const measuredchild::Outcome& plainOutcome)
{
    const auto& units = outcome.counts.units;
    const auto& p = plainOutcome.counts.units;
    ASSERT_TRUE (plainOutcome.finished) << "the plain picture's child did not finish";
    EXPECT_EQ (plainOutcome.result, 1) << "the plain picture opens";
    // A counter that stops counting fails here: the plain picture makes it count what it holds.
    EXPECT_GT (p[blocksWalked], 0) << "blocks the plain picture walked";
    EXPECT_GT (p[positionsDecoded], 0) << "positions the plain picture decoded";
    EXPECT_GT (p[scansDecoded], 0) << "scans the plain picture decoded";
    // Made at full size, a plain picture is every scan it sends (a thumbnail, its first passes).
    if (wholePicture)
    {
        EXPECT_EQ (p[scansDecoded], scansSent (plain)) << "every scan of the plain picture";
    }
    if (const auto oneScan = blocksOfOneInterleavedScan (plain); oneScan > 0)
    {
        EXPECT_EQ (p[blocksWalked], oneScan) << "the plain picture's blocks, walked once";
        EXPECT_EQ (p[positionsDecoded], oneScan * 64) << "every position of the plain picture's blocks, once";
        EXPECT_EQ (p[scansDecoded], 1) << "the plain picture's one scan";
    }
    const auto against = [&] (int unit, const char* what)
    {
        if (shape.samePicture)
        {
            EXPECT_EQ (units[unit], p[unit]) << what << ", against the plain picture's";
        }
        else
        {
            EXPECT_LE (units[unit], p[unit]) << what << ", against the plain picture's";
        }
    };
    against (blocksWalked, "blocks walked");
    against (positionsDecoded, "coefficient positions decoded");
    against (scansDecoded, "scans decoded");
    if (shape.coefficientBytes < 0)
    {
        against (coefficientBytesAsked, "coefficient bytes libjpeg was asked for");
        against (coefficientBytesMade, "coefficient bytes libjpeg made");
    }
    const auto added = (int64_t) bytes.size() - (int64_t) plain.size();
    EXPECT_LE (units[entriesVisited], p[entriesVisited] + std::max<int64_t> (added, 0) / 12)
        << "Exif entries visited, against the plain picture's and a twelfth of every byte added";
}

void expectEveryDoorKeepsTheBudgetBesideThePicture (const std::vector<CostlyShape>& shapes,
                                                    std::initializer_list<Door> doors = { Door::openPhoto, Door::imageFormats, Door::thumbnail })
{
    testsupport::TempFolder folder;
    for (const auto& shape : shapes)
    {
        const auto bytes = shape.make();
        ASSERT_FALSE (bytes.empty()) << shape.name;
        const auto file = folder.file (shape.fileName);
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size())) << shape.name;
        const auto plain = shape.plain != nullptr ? shape.plain() : Bytes {};
        const auto plainFile = folder.file (juce::String ("plain-") + shape.fileName);
        ASSERT_TRUE (shape.plain == nullptr || (! plain.empty() && plainFile.replaceWithData (plain.data(), plain.size()))) << shape.name;
        const auto tiffPlain = shape.tiffPlain != nullptr ? shape.tiffPlain() : Bytes {};
        const auto tiffPlainFile = folder.file (juce::String ("plain-") + shape.fileName);
        ASSERT_TRUE (shape.tiffPlain == nullptr || (! tiffPlain.empty() && tiffPlainFile.replaceWithData (tiffPlain.data(), tiffPlain.size())))
            << shape.name;
        for (auto door : doors)
        {
            if (shape.onlyAsPhoto && door != Door::openPhoto)
                continue;
            SCOPED_TRACE (std::string (shape.name) + ", " + doorName (door) + ", " + std::to_string (bytes.size()) + " bytes");
            // The thumbnail door keeps its own smaller picture limit.
            const bool opens = shape.opens && (door != Door::thumbnail || shape.pictureBytes <= rgbaBytes (1, thumbnailPixelBudget));
            const auto outcome = openCounting (door, file, bytes);
            ASSERT_TRUE (outcome.finished) << "the child did not finish (killed, or out of memory)";
            EXPECT_EQ (outcome.result, opens ? 1 : 0);
            if (shape.plain != nullptr && shape.plainInflatedBytes == 0)
            {
                // The same door's work on the plain picture; a save has no such twin.
                const auto plainOutcome = openCounting (door == Door::openAndSave ? Door::openPhoto : door, plainFile, plain);
                expectNoMoreWorkThanThePlainPicture (shape, bytes, plain, door != Door::thumbnail, outcome, plainOutcome);
            }
            if (shape.coefficientBytes >= 0)
            {
                EXPECT_EQ (outcome.counts.units[coefficientBytesAsked], shape.coefficientBytes) << "coefficient bytes libjpeg was asked for";
                EXPECT_EQ (outcome.counts.units[coefficientBytesMade], shape.coefficientBytes) << "coefficient bytes libjpeg made";
            }
            // libjpeg holds the coefficients it makes to a limit of its own, set from the budget.
            if (const auto made = outcome.counts.units[coefficientBytesMade]; made > 0)
            {
                EXPECT_GT (outcome.counts.units[libjpegMemoryLimit], 0) << "libjpeg's own memory limit (0: none)";
                EXPECT_LE (outcome.counts.units[libjpegMemoryLimit], made + besideCoefficients) << "libjpeg's own memory limit";
            }
            if (shape.minEntries > 0)
            {
                EXPECT_GE (outcome.counts.units[entriesVisited], shape.minEntries) << "Exif directory entries visited";
            }
            if (shape.maxSeconds > untimed)
            {
                EXPECT_SECONDS_LT (outcome.seconds, shape.maxSeconds);
            }
            const auto& units = outcome.counts.units;
            if (shape.maxPositions > 0)
            {
                EXPECT_LE (units[positionsDecoded], shape.maxPositions) << "coefficient positions decoded";
            }
            if (shape.maxEntries > 0)
            {
                EXPECT_LE (units[entriesVisited], shape.maxEntries) << "Exif directory entries visited";
            }
            if (shape.maxSavedBytes > 0)
            {
                EXPECT_LE (units[bytesSaved], shape.maxSavedBytes) << "bytes saved";
            }
            if (shape.maxBlocks > 0)
            {
                EXPECT_LE (units[blocksWalked], shape.maxBlocks) << "blocks walked";
            }
            if (shape.gifCodes > 0)
            {
                constexpr int64_t leastCodeBits = 3;
                EXPECT_GE (units[gifCodesRead], shape.gifCodes) << "LZW codes read";
                EXPECT_LE (units[gifCodesRead], (int64_t) bytes.size() * 8 / leastCodeBits) << "LZW codes read";
                EXPECT_GE (units[gifBlockBytesWalked], shape.gifBlockBytes) << "sub-block bytes walked";
                EXPECT_LE (units[gifBlockBytesWalked], (int64_t) bytes.size()) << "sub-block bytes walked";
                std::printf ("  %-60s %-30s %9lld codes %9lld block bytes of %zu\n", shape.name, doorName (door),
                             (long long) units[gifCodesRead], (long long) units[gifBlockBytesWalked], bytes.size());
            }
            if (shape.plainInflatedBytes > 0)
            {
                const auto plainPng = openCounting (door, plainFile, plain);
                ASSERT_TRUE (plainPng.finished) << "the plain file's child did not finish";
                EXPECT_EQ (units[zlibBytesInflated], plainPng.counts.units[zlibBytesInflated]) << "bytes zlib inflated, beside the plain file's";
                EXPECT_EQ (units[libpngBytesAllocated], plainPng.counts.units[libpngBytesAllocated]) << "bytes libpng allocated, beside the plain file's";
                EXPECT_GE (plainPng.counts.units[zlibBytesInflated], shape.plainInflatedBytes) << "bytes zlib inflated for the plain file's rows";
                EXPECT_GE (plainPng.counts.units[libpngBytesAllocated], shape.plainInflatedBytes) << "bytes libpng allocated for the plain file";
                std::printf ("  %-60s %-30s %9lld inflated %9lld allocated by libpng (plain %lld, %lld)\n", shape.name, doorName (door),
                             (long long) units[zlibBytesInflated], (long long) units[libpngBytesAllocated],
                             (long long) plainPng.counts.units[zlibBytesInflated], (long long) plainPng.counts.units[libpngBytesAllocated]);
            }
            if (shape.pngRowBytes > 0)
            {
                EXPECT_EQ (units[zlibBytesInflated], opens ? shape.pngInflatedBytes : 0) << "bytes zlib inflated";
                if (opens)
                {
                    EXPECT_GE (units[libpngBytesAllocated], shape.pngRowBytes) << "bytes libpng allocated, against one row";
                }
                else
                {
                    EXPECT_LT (units[libpngBytesAllocated], libpngHeaderBytes) << "bytes libpng allocated";
                }
                std::printf ("  %-60s %-30s %9lld inflated %9lld allocated by libpng\n", shape.name, doorName (door),
                             (long long) units[zlibBytesInflated], (long long) units[libpngBytesAllocated]);
            }
            EXPECT_LT (outcome.peakBytesAboveStart, measuredchild::maxPeakBytes + shape.pictureBytes)
                << outcome.peakBytesAboveStart / (1024 * 1024) << " MB";
            if (shape.tiffPlain != nullptr)
            {
                constexpr int64_t opensOfTheReader = 2;
                const auto plainTiff = openCounting (door, tiffPlainFile, tiffPlain);
                ASSERT_TRUE (plainTiff.finished) << "the plain file's child did not finish";
                EXPECT_EQ (plainTiff.result, 1) << "the plain file opens";
                const auto plainRead = plainTiff.counts.units[libtiffBytesRead];
                EXPECT_GE (plainRead, tifftest::strileBytesOf (tiffPlainFile).named) << "bytes libtiff read of the plain file, against its strips";
                if (opens)
                {
                    EXPECT_GE (units[libtiffBytesRead], plainRead) << "bytes libtiff read, against the plain file's";
                    EXPECT_LE (units[libtiffBytesRead], plainRead + opensOfTheReader * (int64_t) bytes.size())
                        << "bytes libtiff read, against the plain file's and the file's own bytes for each open";
                }
                else
                {
                    EXPECT_LE (units[libtiffBytesRead], (int64_t) bytes.size()) << "bytes libtiff read, against the file's own bytes";
                }
                std::printf ("  %-60s %-30s libtiff read %9lld bytes of %zu in %lld reads (the plain file %lld of %zu)\n", shape.name,
                             doorName (door), (long long) units[libtiffBytesRead], bytes.size(), (long long) units[libtiffReads],
                             (long long) plainRead, tiffPlain.size());
            }
            std::printf ("  %-60s %-30s %6.3f s %6lld MB %10lld positions %9lld blocks %4lld scans %7lld entries %9lld saved"
                         " %10lld coefficient bytes\n", shape.name, doorName (door), outcome.seconds,
                         (long long) (outcome.peakBytesAboveStart >> 20), (long long) units[positionsDecoded],
                         (long long) units[blocksWalked], (long long) units[scansDecoded], (long long) units[entriesVisited],
                         (long long) units[bytesSaved], (long long) units[coefficientBytesMade]);
        }
    }
}
} // namespace

TEST (HostileImageFiles, PngChunksWeDoNotReadCostNothing)
{
    const auto picture = [] { return realPng (16, 16, 8, false); };
    // Held by what zlib inflated and libpng allocated, beside the plain picture
    // through the same door: a chunk passed over unread adds nothing to either.
    // Read, each text chunk would be inflated to its first megabyte (libpng's
    // limit for one chunk) into a buffer libpng allocates. The plain picture's
    // rows inflate to 16 x (1 + 16 x 4) bytes. Untimed: the counts decide, and
    // the child's processor limit stops a runaway.
    constexpr int textChunks = 3000;
    constexpr int64_t rows = 16 * (1 + 16 * 4);
    const auto z = untimed;
    expectEveryDoorKeepsTheBudgetBesideThePicture ({
        { "16 x 16, 3000 zTXt chunks of 8 MB each", "ztxt.png", [&] { return pngWithChunks (picture(), textChunkOfZeros ("zTXt"), textChunks); }, true, false, 0, z, 0, 0, 0, 0, picture, false, -1, 0, rows },
        { "16 x 16, 3000 iTXt chunks of 8 MB each", "itxt.png", [&] { return pngWithChunks (picture(), textChunkOfZeros ("iTXt"), textChunks); }, true, false, 0, z, 0, 0, 0, 0, picture, false, -1, 0, rows },
        { "16 x 16, 3000 zTXt chunks after the rows", "ztxt-end.png", [&] { return pngWithChunks (picture(), textChunkOfZeros ("zTXt"), textChunks, true); }, true, false, 0, z, 0, 0, 0, 0, picture, false, -1, 0, rows },
        { "16 x 16, an ICC profile of 8 MB", "iccp.png", [&] { return pngWithChunks (picture(), textChunkOfZeros ("iCCP"), 1); }, true, false, 0, z, 0, 0, 0, 0, picture, false, -1, 0, rows },
        { "16 x 16, 20000 private chunks of 1 KB", "private.png", [&] { return pngWithChunks (picture(), pngChunk ("prVt", Bytes (1024, 7)), 20000); }, true, false, 0, z, 0, 0, 0, 0, picture, false, -1, 0, rows },
        { "16 x 16, 100000 tEXt chunks", "text.png", [&] { return pngWithChunks (picture(), pngChunk ("tEXt", { 'a', 0, 'b' }), 100000); }, true, false, 0, z, 0, 0, 0, 0, picture, false, -1, 0, rows },
    });
}

// The rows that cost libpng and zlib most for each byte: zeros deflated as far
// as zlib goes (about 1000:1), 16 bits a sample, every row Paeth-filtered, and
// interlaced, beside a plain file of the same pixels. Each is a real picture
// whose cost is its pixels, held beside it, not timed.
TEST (HostileImageFiles, PngRowsCostWhatTheirPixelsDo)
{
    constexpr int side = 2048;
    const auto picture = rgbaBytes (side, side);
    expectEveryDoorKeepsTheBudgetBesideThePicture ({
        { "plain: RGB 2048 x 2048, unfiltered", "plain.png", [] { return pngOfFilteredZeros (side, side, 8, false, true); }, true, false, picture, untimed },
        { "RGBA 2048 x 2048 16-bit, Paeth", "paeth16.png", [] { return pngOfFilteredZeros (side, side, 16, false); }, true, false, picture, untimed },
        { "RGBA 2048 x 2048 16-bit, Paeth, interlaced", "paeth16i.png", [] { return pngOfFilteredZeros (side, side, 16, true); }, true, false, picture, untimed },
    });
}

// Held by what libpng allocated and zlib inflated: a side beyond the limit is
// refused from its header, before libpng sizes a row (of 2^28 samples, and the
// picture a gigabyte) or inflates one; a side at the limit opens, every row
// inflated once. The clock only stops a runaway.
// With the side limit taken out (ours and libpng's), beside sixteen busy loops,
// each 2^28 side opened as a photograph: 4.6 s and 2.2-2.4 GB for the wide
// ones, 31 s and 1.2 GB for the tall one; 65536 opened too.
TEST (HostileImageFiles, PngSidesNoPhotographHasAreRefusedBeforeLibpngSizesARow)
{
    const auto r = runawaySeconds;
    // A filtered row: its filter byte and its samples, whole bytes.
    const auto row = [] (int64_t width, int bitsPerPixel) { return 1 + (width * bitsPerPixel + 7) / 8; };
    const auto refused = [&] (const char* name, const char* fileName, std::function<Bytes()> make, int64_t rowBytes)
    {
        return CostlyShape { .name = name, .fileName = fileName, .make = std::move (make), .opens = false, .onlyAsPhoto = false,
                             .pictureBytes = 0, .maxSeconds = r, .pngRowBytes = rowBytes };
    };
    // Interlaced, a 1-pixel-wide picture still sends each of its rows once, in one pass or another.
    const auto opened = [&] (const char* name, const char* fileName, std::function<Bytes()> make, int64_t width, int64_t height, int bits)
    {
        return CostlyShape { .name = name, .fileName = fileName, .make = std::move (make), .opens = true, .onlyAsPhoto = false,
                             .pictureBytes = rgbaBytes (width, height), .maxSeconds = r, .pngRowBytes = row (width, bits),
                             .pngInflatedBytes = height * row (width, bits) };
    };
    expectEveryDoorKeepsTheBudgetBesideThePicture ({
        refused ("grey 2^28 x 1, padded after its end", "wide-padded.png", [] { return pngOfZeros (1u << 28, 1, false, 2u << 20); }, row (1 << 28, 8)),
        refused ("1-bit palette 2^28 x 1, real rows", "wide-palette.png", [] { return pngOfZeros (1u << 28, 1, true); }, row (1 << 28, 1)),
        refused ("1-bit palette 65536 x 1, real rows", "65536.png", [] { return pngOfZeros (65536, 1, true); }, row (65536, 1)),
        refused ("grey 1 x 2^28, real rows", "tall.png", [] { return pngOfZeros (1, 1u << 28, false); }, row (1, 8)),
        refused ("grey 1 x 65536, real rows", "tall65536.png", [] { return pngOfZeros (1, 65536, false); }, row (1, 8)),
        opened ("1-bit palette 65535 x 64, real rows", "65535.png", [] { return pngOfZeros (65535, 64, true); }, 65535, 64, 1),
        opened ("RGBA 1 x 65535, real rows", "tall65535.png", [] { return realPng (1, 65535, 8, false); }, 1, 65535, 32),
        opened ("RGBA 1 x 65535, interlaced", "tall65535i.png", [] { return realPng (1, 65535, 8, true); }, 1, 65535, 32),
    });
}

// Each shape is a small picture with scans repeated past its last one or
// segments added, and costs libjpeg exactly the work that picture does when
// opened plainly, through the same door in the same run; the real progressive
// pictures make the coefficients their headers size. The clock only stops a runaway.
TEST (HostileImageFiles, JpegScansAndSegmentsAreBoundedByThePicture)
{
    const auto r = runawaySeconds;
    const auto picture64 = [] { return makeJpeg ({ .width = 64, .height = 48 }); };
    const auto progressive16 = [] { return makeJpeg ({ .width = 16, .height = 16, .progressive = true }); };
    const auto arithmetic16 = [] { return makeJpeg ({ .width = 16, .height = 16, .progressive = true, .arithmetic = true }); };
    const auto flat2048 = [] { return makeJpeg ({ .width = 2048, .height = 2048, .progressive = true, .flat = true }); };
    const auto arithmeticFlat2048 = [] { return makeJpeg ({ .width = 2048, .height = 2048, .progressive = true, .arithmetic = true, .flat = true }); };
    // 4:2:0 512 x 512: 64 x 64 blocks of luma and 32 x 32 of each chroma, 128 bytes a block.
    constexpr int64_t real512 = (64 * 64 + 2 * 32 * 32) * 128;
    expectEveryDoorKeepsTheBudgetBesideThePicture ({
        // A repeated scan ends the decode: the picture is what the scans before it sent.
        { "progressive 16 x 16, 5000 more scans", "scans.jpg",
          [&] { return jpegWithLastScanRepeated (progressive16(), 5000); }, true, false, 0, r, 0, 0, 0, 0, progressive16, true },
        { "progressive flat 2048 x 2048, 3000 more scans of empty blocks", "eobruns.jpg",
          [&] { return jpegWithLastScanRepeated (flat2048(), 3000); }, true, false, rgbaBytes (2048, 2048), r, 0, 0, 0, 0, flat2048, true },
        { "arithmetic progressive 16 x 16, 5000 more scans", "arithscans.jpg",
          [&] { return jpegWithLastScanRepeated (arithmetic16(), 5000); }, true, false, 0, r, 0, 0, 0, 0, arithmetic16, true },
        { "arithmetic progressive flat 2048 x 2048, 3000 more scans", "aritheob.jpg",
          [&] { return jpegWithLastScanRepeated (arithmeticFlat2048(), 3000); }, true, false, rgbaBytes (2048, 2048), r, 0, 0, 0, 0, arithmeticFlat2048, true },
        { "real progressive 512 x 512", "prog.jpg", [] { return makeJpeg ({ .width = 512, .height = 512, .progressive = true }); },
          true, false, rgbaBytes (512, 512), r, 0, 0, 0, 0, {}, false, real512 },
        { "real arithmetic progressive 512 x 512", "arithprog.jpg", [] { return makeJpeg ({ .width = 512, .height = 512, .progressive = true, .arithmetic = true }); },
          true, false, rgbaBytes (512, 512), r, 0, 0, 0, 0, {}, false, real512 },
        { "64 x 48, 40000 empty APP1 segments", "app1.jpg", [&] { return jpegWithSegments (picture64(), 0xe1, 40000); },
          true, false, 0, r, 0, 0, 0, 0, picture64, true },
        { "64 x 48, 40000 empty COM segments", "com.jpg", [&] { return jpegWithSegments (picture64(), 0xfe, 40000); },
          true, false, 0, r, 0, 0, 0, 0, picture64, true },
        { "64 x 48, 20000 APP2 segments of 16 bytes", "app2.jpg", [&] { return jpegWithSegments (picture64(), 0xe2, 20000, 16); },
          true, false, 0, r, 0, 0, 0, 0, picture64, true },
        { "64 x 48, its Huffman tables sent 20000 times", "dht.jpg", [&] { return jpegWithTablesRepeated (picture64(), 20000); },
          true, false, 0, r, 0, 0, 0, 0, picture64, true },
    });
    // 6.4 MB of segments cost their bytes to read, and keeping them all costs
    // little more: the row is held by what a save carries back out (the first
    // 4 MB alone) and by the plain picture's decode.
    const auto app13 = [&] { return jpegWithSegments (picture64(), 0xed, 100, (int) largestSegmentData); };
    expectEveryDoorKeepsTheBudgetBesideThePicture ({
        { "64 x 48, 100 APP13 segments of 64 KB", "app13.jpg", app13, true, false, 0, r, 0, 0, 0, 0, picture64, true },
    });
    expectEveryDoorKeepsTheBudgetBesideThePicture ({
        { "64 x 48, 100 APP13 segments of 64 KB", "app13.jpg", app13, true, false, 0, untimed, 0, 0,
          keptSegmentBytes + 2 * (int64_t) largestSegmentData, 0, picture64, true },
    }, { Door::openAndSave });
}

// A picture's claimed size buys libjpeg no work beyond what the data holds: each
// shape walks no more blocks and decodes no more positions and scans than the
// 16 x 16 picture it is made of, opened plainly through the same door in the same
// run, and libjpeg is asked for exactly the coefficients its header sizes, or
// none where the budget refuses them first.
TEST (HostileImageFiles, JpegWorkingBuffersComeOutOfThePicturesBudget)
{
    const auto r = runawaySeconds;
    const auto prog444 = [] { return makeJpeg ({ .width = 16, .height = 16, .progressive = true, .fullChroma = true }); };
    const auto prog420 = [] { return makeJpeg ({ .width = 16, .height = 16, .progressive = true }); };
    const auto arith = [] { return makeJpeg ({ .width = 16, .height = 16, .arithmetic = true, .flat = true }); };
    const auto arith444 = [] { return makeJpeg ({ .width = 16, .height = 16, .arithmetic = true, .fullChroma = true, .flat = true }); };
    const auto arithProg = [] { return makeJpeg ({ .width = 16, .height = 16, .progressive = true, .arithmetic = true, .flat = true }); };
    const auto arithProg444 = [] { return makeJpeg ({ .width = 16, .height = 16, .progressive = true, .arithmetic = true, .fullChroma = true, .flat = true }); };
    const auto real1k = [] { return makeJpeg ({ .width = 1024, .height = 1024, .arithmetic = true, .flat = true }); };
    // 4:4:4 4096 x 4096: 512 x 512 blocks of each of three components, 128 bytes a block.
    constexpr int64_t coefficients4k = int64_t (512) * 512 * 3 * 128;
    expectEveryDoorKeepsTheBudgetBesideThePicture ({
        { "progressive 4:4:4 16384 x 16384, padded", "prog444.jpg",
          [&] { return jpegClaiming (prog444(), 16384, 16384, 1700000); }, false, false, 0, r, 0, 0, 0, 0, prog444, false, 0 },
        { "progressive 4:2:0 16384 x 16384, padded", "prog420.jpg",
          [&] { return jpegClaiming (prog420(), 16384, 16384, 1000000); }, false, false, 0, r, 0, 0, 0, 0, prog420, false, 0 },
        { "progressive 4:4:4 4096 x 4096, padded", "prog444-4k.jpg",
          [&] { return jpegClaiming (prog444(), 4096, 4096, 100000); }, false, false, rgbaBytes (4096, 4096), r, 0, 0, 0, 0, prog444, false, coefficients4k },
        { "arithmetic flat 16 x 16 claiming 16384 x 16384", "arith.jpg",
          [&] { return jpegClaiming (arith(), 16384, 16384); }, false, false, 0, r, 0, 0, 0, 0, arith, false, 0 },
        { "arithmetic 4:4:4 flat 16 x 16 claiming 16384 x 16384", "arith444.jpg",
          [&] { return jpegClaiming (arith444(), 16384, 16384); }, false, false, 0, r, 0, 0, 0, 0, arith444, false, 0 },
        { "arithmetic progressive flat 16 x 16 claiming 16384 x 16384", "arithprogcap.jpg",
          [&] { return jpegClaiming (arithProg(), 16384, 16384); }, false, false, 0, r, 0, 0, 0, 0, arithProg, false, 0 },
        // Long enough for its blocks, and arithmetic decoding makes up zeros past its
        // data without a warning: the picture and the coefficients touched would be 2.5 GB.
        { "arithmetic progressive 4:4:4 flat 16 x 16 claiming 16384 x 16384, padded", "arithprogpad.jpg",
          [&] { return jpegClaiming (arithProg444(), 16384, 16384, 30000); }, false, false, 0, r, 0, 0, 0, 0, arithProg444, false, 0 },
        // Sequential: one walk over its blocks, which its header counts, and no coefficient arrays.
        { "real arithmetic flat 1024 x 1024", "arith1k.jpg", real1k, true, false, rgbaBytes (1024, 1024), r, 0, 0, 0, 0, real1k, true, 0 },
    });
}

// A progressive picture's coefficients are priced from libjpeg's own reading of
// its header, before libjpeg is asked for them, and libjpeg's memory manager
// holds them to the same budget as its own limit. Both show where libjpeg
// works: in what its coefficient controller asks its memory manager for, and
// in the limit that manager holds itself to as it makes them.
TEST (HostileImageFiles, LibjpegIsAskedOnlyForCoefficientsThePictureCanPayForAndHoldsThemToItsOwnLimit)
{
    struct Row
    {
        const char* name;
        std::function<Bytes()> make;
        bool opens;
        int64_t coefficientBytes;   // asked for and made, as libjpeg sizes them
    };
    // 4:2:0 512 x 512: 64 x 64 blocks of luma and 32 x 32 of each chroma, 128 bytes a block.
    constexpr int64_t real512 = (64 * 64 + 2 * 32 * 32) * 128;
    const std::vector<Row> rows = {
        { "progressive 4:4:4 16384 x 16384, padded",
          [] { return jpegClaiming (makeJpeg ({ .width = 16, .height = 16, .progressive = true, .fullChroma = true }), 16384, 16384, 1700000); },
          false, 0 },
        { "arithmetic progressive 4:4:4 flat 16 x 16 claiming 16384 x 16384, padded",
          [] { return jpegClaiming (makeJpeg ({ .width = 16, .height = 16, .progressive = true, .arithmetic = true, .fullChroma = true, .flat = true }),
                                    16384, 16384, 30000); },
          false, 0 },
        { "real progressive 512 x 512", [] { return makeJpeg ({ .width = 512, .height = 512, .progressive = true }); }, true, real512 },
    };
    testsupport::TempFolder folder;
    for (const auto& row : rows)
    {
        const auto bytes = row.make();
        const auto file = folder.file ("picture.jpg");
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size())) << row.name;
        for (auto door : { Door::openPhoto, Door::thumbnail })
        {
            SCOPED_TRACE (std::string (row.name) + ", " + doorName (door));
            const auto outcome = measuredchild::runCounting ([&] (measuredchild::Counts& counts)
            {
                const auto before = JpegDecodeCounter::onThisThread();
                const auto result = openThrough (door, file, bytes);
                const auto after = JpegDecodeCounter::onThisThread();
                counts.units[0] = (int64_t) (after.coefficientBytesAsked - before.coefficientBytesAsked);
                counts.units[1] = (int64_t) (after.coefficientBytes - before.coefficientBytes);
                counts.units[2] = (int64_t) (after.memoryLimitBytes - before.memoryLimitBytes);
                return result;
            });
            ASSERT_TRUE (outcome.finished) << "the child did not finish (killed, or out of memory)";
            EXPECT_EQ (outcome.result, row.opens ? 1 : 0);
            EXPECT_EQ (outcome.counts.units[0], row.coefficientBytes) << "coefficient bytes libjpeg was asked for";
            EXPECT_EQ (outcome.counts.units[1], row.coefficientBytes) << "coefficient bytes libjpeg made";
            if (row.opens)
            {
                EXPECT_GT (outcome.counts.units[2], 0) << "libjpeg's own memory limit (0: none)";
                EXPECT_LE (outcome.counts.units[2], row.coefficientBytes + besideCoefficients) << "libjpeg's own memory limit";
            }
            EXPECT_LT (outcome.peakBytesAboveStart, measuredchild::maxPeakBytes) << outcome.peakBytesAboveStart / (1024 * 1024) << " MB";
        }
    }
}

// A strip is read a band of rows at a time, so a picture stored as one strip
// opens whatever its size within the pixel limit; a tile (or a strip of libtiff's
// own reader) is held whole beside the picture, within the one budget.
TEST (HostileImageFiles, TiffStripsAreReadInBandsAndTilesComeOutOfThePicturesBudget)
{
    const auto zeros = [] (uint32_t width, uint32_t height, int bytesPerPixel)
    { return deflatedZeros ({}, (uint64_t) width * height * (uint64_t) bytesPerPixel); };
    // A large picture's own decode is bounded by the work the reader counts, each
    // strip or tile decoded once, not by a hostile unit's second: held whole, the
    // one strip below would be 128 MB beside the picture; read in bands, a band.
    constexpr int64_t aBand = 4 << 20, pixels4k = 4096 * 4096, pixels1k = 1024 * 1024;
    constexpr bool countedNotTimed = false;
    tifftest::expectEachReadKeepsItsPicturesPrice ({
        { "16384 x 16384 16-bit RGBA in one deflated tile",
          [&] { return tiffOneStrip (capSide, capSide, 16, 4, 8, zeros (capSide, capSide, 8), true); }, false, 0, 0, 0 },
        { "16384 x 8192 16-bit RGBA in one deflated tile",
          [&] { return tiffOneStrip (capSide, 8192, 16, 4, 8, zeros (capSide, 8192, 8), true); }, false, 0, 0, 0 },
        { "4096 x 4096 16-bit RGBA in one deflated strip",
          [&] { return tiffOneStrip (4096, 4096, 16, 4, 8, zeros (4096, 4096, 8)); },
          true, rgbaBytes (4096, 4096), aBand, pixels4k * 8, countedNotTimed },
        // libtiff itself refuses a tile deflated past 1000:1.
        { "4096 x 4096 16-bit RGBA in one deflated tile",
          [&] { return tiffOneStrip (4096, 4096, 16, 4, 8, deflatedZeros ({}, (uint64_t) 4096 * 4096 * 8, Z_BEST_SPEED), true); },
          true, rgbaBytes (4096, 4096), pixels4k * 8, pixels4k * 8, countedNotTimed },
        { "4096 x 4096 8-bit RGB in one deflated strip",
          [&] { return tiffOneStrip (4096, 4096, 8, 3, 8, zeros (4096, 4096, 3)); },
          true, rgbaBytes (4096, 4096), aBand, pixels4k * 3, countedNotTimed },
        // Straight alpha is read a row at a time into the picture itself.
        { "4096 x 4096 8-bit RGBA in one deflated strip",
          [&] { return tiffOneStrip (4096, 4096, 8, 4, 8, zeros (4096, 4096, 4)); },
          true, rgbaBytes (4096, 4096), 4096 * 4, pixels4k * 4, countedNotTimed },
        { "real 1024 x 1024 16-bit RGBA in one deflated strip",
          [&] { return tiffOneStrip (1024, 1024, 16, 4, 8, zeros (1024, 1024, 8)); }, true, rgbaBytes (1024, 1024), aBand, pixels1k * 8 },
        { "real 1024 x 1024 8-bit RGB in one deflated strip",
          [&] { return tiffOneStrip (1024, 1024, 8, 3, 8, zeros (1024, 1024, 3)); }, true, rgbaBytes (1024, 1024), aBand, pixels1k * 3 },
    });
}

TEST (HostileImageFiles, FlatGifsAtThePixelCapAreRefusedAndSmallerOnesOpenWithoutACopy)
{
    expectEveryDoorKeepsTheBudgetBesideThePicture ({
        { "GIF flat 16384 x 16384", "flatcap.gif", [] { return flatGif (16384, 16384); }, false, false, 0 },
        { "GIF flat 65535 x 4096", "flatwide.gif", [] { return flatGif (65535, 4096); }, false, false, 0 },
        // A real picture's own pixels, 0.2-0.3 s on a busy machine: held, not timed.
        { "GIF flat 2048 x 2048", "flat2k.gif", [] { return flatGif (2048, 2048); }, true, false, rgbaBytes (2048, 2048), untimed },
    });
}

// What costs the GIF reader most for each byte without a pixel to show: codes
// that clear the table (three bits each) and comment blocks before the picture.
// Both are read once, so their price is their bytes.
TEST (HostileImageFiles, GifCodesAndBlocksWithoutPixelsCostTheirBytes)
{
    constexpr uint64_t clearCodesInTwoMegabytes = (uint64_t) 2 * 1024 * 1024 * 8 / 3;
    // Held by the codes and block bytes the reader counts (every one read, none
    // twice), 3 bits a code; each pixel takes a clear code and its own, and each
    // comment block a chain of 3 bytes. Untimed: the child's processor limit
    // stops a runaway.
    constexpr int64_t pixelCodes = 2 * 16 * 16, commentBlocks = 400000;
    constexpr auto codeBytes = [] (int64_t codes) { return codes * 3 / 8; };
    constexpr int64_t clears = (int64_t) clearCodesInTwoMegabytes;
    const auto z = untimed;
    expectEveryDoorKeepsTheBudgetBesideThePicture ({
        { "16 x 16 after 2 MB of clear codes", "clears.gif", [] { return gifOfClearCodes (0, clearCodesInTwoMegabytes); }, true, false, 0, z,
          0, 0, 0, 0, {}, false, -1, 0, 0, clears + pixelCodes, codeBytes (clears + pixelCodes) },
        { "16 x 16 after 400000 comment blocks", "comments.gif", [] { return gifOfClearCodes ((int) commentBlocks, 0); }, true, false, 0, z,
          0, 0, 0, 0, {}, false, -1, 0, 0, pixelCodes, 3 * commentBlocks + codeBytes (pixelCodes) },
        { "16 x 16, every pixel after a clear code", "plain.gif", [] { return gifOfClearCodes (0, 0); }, true, false, 0, z,
          0, 0, 0, 0, {}, false, -1, 0, 0, pixelCodes, codeBytes (pixelCodes) },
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

    const auto picture = makeJpeg ({ .width = 64, .height = 48 });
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

//==============================================================================
// A JPEG scan costs the decoder a step for every coefficient position of its band
// in every block, whatever its bytes: arithmetic coding makes a decision it can
// predict nearly free, so a grey picture whose every coefficient is the same
// number is a few kilobytes however many scans refine it. Each shape here is such
// a picture with a scan script of its own.
namespace
{
constexpr int scanSide = 2048;
} // namespace

// Each row decodes a real 2048 x 2048 picture, whose own pixels cost 0.1-0.6 s
// (more on a busy machine), while a hostile script the ledger did not stop would
// cost its budget of passes, a few times that: too close for a time bound, so
// the rows count what libjpeg's entropy decoder did: the coefficient positions
// it decoded, in passes over the picture, and the blocks it walked, in walks
// over the picture (each scan walks every block of its component, however
// narrow its band). A sequential file is one pass and one walk.
TEST (HostileImageFiles, JpegScansArePricedByTheBlocksTheyWalkAndTheirPositionsAndARepeatEndsTheDecode)
{
    const auto picture = rgbaBytes (scanSide, scanSide);
    constexpr int64_t blocks = int64_t (scanSide / 8) * (scanSide / 8);
    constexpr int64_t pass = blocks * 64;  // one position for every pixel of a grey picture
    const auto uniform = [] (const Script& script) { return uniformCoefficientJpeg (scanSide, scanSide, script); };
    expectEveryDoorKeepsTheBudgetBesideThePicture ({
        { "arithmetic grey 2048 x 2048, one refinement", "one.jpg", [&] { return uniform (oneRefinement()); }, true, false, picture, untimed, 2 * pass, 0, 0, 3 * blocks },
        { "the same, its refinement repeated 29 times", "thirty.jpg",
          [&] { return jpegWithLastScanRepeated (uniform (oneRefinement()), 29); }, true, false, picture, untimed, 2 * pass, 0, 0, 3 * blocks },
        { "the same, its refinement repeated 499 times", "five-hundred.jpg",
          [&] { return jpegWithLastScanRepeated (uniform (oneRefinement()), 499); }, true, false, picture, untimed, 2 * pass, 0, 0, 3 * blocks },
        { "first AC scan at bit 0 repeated 29 times", "firsts.jpg",
          [&] { return jpegWithLastScanRepeated (uniform ({ scanOf (0, 0, 0, 0), scanOf (1, 63, 0, 0) }), 29); }, true, false, picture, untimed, pass, 0, 0, 2 * blocks },
        { "refinement followed by 29 overlapping bands", "overlap.jpg",
          [&] { return withScanBands (jpegWithLastScanRepeated (uniform (oneRefinement()), 29), 3,
                                      [] (int i) { return std::pair { 2 + i, 63 }; }); }, true, false, picture, untimed, 2 * pass, 0, 0, 3 * blocks },
        { "refinement followed by 29 bands reaching past it", "widened.jpg",
          [&] { return withScanBands (jpegWithLastScanRepeated (uniform (oneRefinement()), 29), 2,
                                      [] (int i) { return std::pair { 1, i == 0 ? 32 : 63 }; }); }, true, false, picture, untimed, 2 * pass, 0, 0, 3 * blocks },
        { "one coefficient a block, refinement repeated 29 times", "small.jpg",
          [&] { return jpegWithLastScanRepeated (uniformCoefficientJpeg (scanSide, scanSide, oneRefinement(), 2, 0, true), 29); },
          true, false, picture, untimed, 2 * pass, 0, 0, 3 * blocks },
        // Coefficients of 2^n - 1 have a bit at every level: each refinement decides every position.
        { "every coefficient sent in 4 passes (8 scans), the budget", "four.jpg",
          [&] { return uniformCoefficientJpeg (scanSide, scanSide, refinedFromBit (3), 15); }, true, false, picture, untimed, 4 * pass, 0, 0, 8 * blocks },
        // Past the budget the picture is what the scans within it sent.
        { "every coefficient sent in 5 passes, past it", "five.jpg",
          [&] { return uniformCoefficientJpeg (scanSide, scanSide, refinedFromBit (4), 31); }, true, false, picture, untimed, 4 * pass, 0, 0, 8 * blocks },
        { "every coefficient sent in 9 passes", "nine.jpg",
          [&] { return uniformCoefficientJpeg (scanSide, scanSide, refinedFromBit (8), 511); }, true, false, picture, untimed, 4 * pass, 0, 0, 8 * blocks },
        // A scan of one position walks every block as a wide band does: the walks end these.
        { "one position a scan in 4 passes: 256 scans", "256.jpg",
          [&] { return uniformCoefficientJpeg (scanSide, scanSide, onePositionAScan (3), 15); }, true, false, picture, untimed, 4 * pass, 0, 0, 16 * blocks },
        { "one position a scan in 8 passes: 512 scans", "512.jpg",
          [&] { return uniformCoefficientJpeg (scanSide, scanSide, onePositionAScan (7), 255); }, true, false, picture, untimed, 4 * pass, 0, 0, 16 * blocks },
        { "DC, then AC one position a scan from bit 7: 505 scans", "505.jpg",
          [&] { return uniformCoefficientJpeg (scanSide, scanSide, acOnePositionAScan (7), 255); }, true, false, picture, untimed, 4 * pass, 0, 0, 16 * blocks },
        { "restart interval of one block", "restart.jpg",
          [&] { return uniformCoefficientJpeg (scanSide, scanSide, oneRefinement(), 2, 1); }, true, false, picture, untimed, 2 * pass, 0, 0, 3 * blocks },
        // Each block then looks for its marker and decodes from no data.
        { "restart interval of one block, every restart marker taken out", "norestarts.jpg",
          [&] { return withoutRestartMarkers (uniformCoefficientJpeg (scanSide, scanSide, oneRefinement(), 2, 1)); }, true, false, picture, untimed, 2 * pass, 0, 0, 3 * blocks },
    });
}

// Thirty refinement scans where one is sent cost what one does, through the
// photograph door and the thumbnail door (which decodes at an eighth), and give
// the picture that one does: a repeat ends the decode. The two are compared by
// the coefficient positions decoded, which a busy machine doesn't change.
TEST (HostileImageFiles, ThirtyRepeatedRefinementScansCostWhatOneDoes)
{
    const auto one = uniformCoefficientJpeg (scanSide, scanSide, oneRefinement());
    const auto thirty = jpegWithLastScanRepeated (one, 29);
    testsupport::TempFolder folder;
    const auto oneFile = folder.file ("one.jpg"), thirtyFile = folder.file ("thirty.jpg");
    ASSERT_TRUE (oneFile.replaceWithData (one.data(), one.size()));
    ASSERT_TRUE (thirtyFile.replaceWithData (thirty.data(), thirty.size()));

    for (auto door : { Door::openPhoto, Door::thumbnail })
    {
        SCOPED_TRACE (doorName (door));
        const auto cost = [&] (const juce::File& file, const Bytes& bytes)
        {
            const auto outcome = openCounting (door, file, bytes);
            EXPECT_TRUE (outcome.finished);
            EXPECT_EQ (outcome.result, 1);
            return outcome;
        };
        const auto a = cost (oneFile, one), b = cost (thirtyFile, thirty);
        std::printf ("  %-24s one refinement %6.3f s %lld positions %lld blocks, thirty %6.3f s %lld positions %lld blocks\n",
                     doorName (door), a.seconds, (long long) a.counts.units[positionsDecoded], (long long) a.counts.units[blocksWalked],
                     b.seconds, (long long) b.counts.units[positionsDecoded], (long long) b.counts.units[blocksWalked]);
        EXPECT_GT (a.counts.units[positionsDecoded], 0);
        EXPECT_EQ (b.counts.units[positionsDecoded], a.counts.units[positionsDecoded]);
        EXPECT_EQ (b.counts.units[blocksWalked], a.counts.units[blocksWalked]);
    }

    LoadedImageFile a, b;
    ASSERT_TRUE (loadImageFileWithMetadata (oneFile.getFullPathName(), a).wasOk());
    ASSERT_TRUE (loadImageFileWithMetadata (thirtyFile.getFullPathName(), b).wasOk());
    ASSERT_EQ (a.image->width, b.image->width);
    ASSERT_EQ (a.image->height, b.image->height);
    for (int y = 0; y < a.image->height; ++y)
        ASSERT_EQ (std::memcmp (a.image->getLine (y), b.image->getLine (y), (size_t) a.image->width * 4), 0) << "row " << y;
}

// A progressive file's scans are priced against what its sequential twin (the
// same coefficients in one scan) decodes, one pass over every coefficient in
// one walk over every block: a thumbnail, made at an eighth, decodes no more
// positions than the twin and walks its blocks at most four times, a
// photograph no more than four passes in sixteen walks, however many scans the
// file sends. Each pair is measured through the same door in the same run, by
// what libjpeg decoded.
TEST (HostileImageFiles, ProgressiveFilesCostAboutWhatTheirSequentialTwinsDo)
{
    struct Twins
    {
        const char* name;
        int side, components;
        Script script;
    };
    testsupport::TempFolder folder;
    const std::vector<Twins> twins {
        // Coefficients of 255 sent from bit 7: eight passes, each deciding every position.
        { "grey", scanSide, 1, refinedFromBit (7) },
        { "CMYK", scanSide / 2, 4, forEachComponent (refinedFromBit (7), 4) },
        // The same in scans of one position each: 505 scans, each walking every block.
        { "grey, one position a scan", scanSide, 1, acOnePositionAScan (7) },
    };
    for (const auto& t : twins)
    {
        const auto progressive = uniformCoefficientJpeg (t.side, t.side, t.script, 255, 0, false, t.components);
        const auto sequential = uniformCoefficientJpeg (t.side, t.side, {}, 255, 0, false, t.components);
        const auto progressiveFile = folder.file (std::string (t.name) + "-progressive.jpg");
        const auto sequentialFile = folder.file (std::string (t.name) + "-sequential.jpg");
        ASSERT_TRUE (progressiveFile.replaceWithData (progressive.data(), progressive.size()));
        ASSERT_TRUE (sequentialFile.replaceWithData (sequential.data(), sequential.size()));
        for (auto door : { Door::thumbnail, Door::openPhoto })
        {
            SCOPED_TRACE (std::string (t.name) + ", " + doorName (door));
            const auto twin = openCounting (door, sequentialFile, sequential);
            const auto scans = openCounting (door, progressiveFile, progressive);
            ASSERT_TRUE (twin.finished && scans.finished);
            EXPECT_EQ (twin.result, 1);
            EXPECT_EQ (scans.result, 1);
            const auto twinPositions = twin.counts.units[positionsDecoded], twinBlocks = twin.counts.units[blocksWalked];
            const auto positions = scans.counts.units[positionsDecoded], blocks = scans.counts.units[blocksWalked];
            std::printf ("  %-26s %dx%d %-24s sequential %6.3f s %10lld positions %8lld blocks, %zu scans %6.3f s %10lld positions %8lld blocks\n",
                         t.name, t.side, t.side, doorName (door), twin.seconds, (long long) twinPositions, (long long) twinBlocks,
                         t.script.size(), scans.seconds, (long long) positions, (long long) blocks);
            const auto blocksOfPicture = int64_t (t.side / 8) * (t.side / 8) * t.components;
            EXPECT_EQ (twinBlocks, blocksOfPicture) << "one walk";
            EXPECT_EQ (twinPositions, blocksOfPicture * 64) << "one pass";
            const bool thumbnail = door == Door::thumbnail;
            EXPECT_LE (positions, (thumbnail ? 1 : 4) * twinPositions);
            EXPECT_LE (blocks, (thumbnail ? 4 : 16) * twinBlocks);
        }
    }
}

namespace
{
/** A four-component arithmetic JPEG whose first three components are sampled
    4 x 4 and its last 1 x 1 (49 blocks an MCU, the last component's one), every
    AC coefficient 255, in the scan script given. */
Bytes unevenlySampledJpeg (int side, const Script& script)
{
    jpegtest::MemoryJpegCompressor compressor (side, side, 4, JCS_CMYK);
    auto& c = compressor.c;
    c.arith_code = TRUE;
    constexpr int sampling[] = { 4, 4, 4, 1 };
    for (int ci = 0; ci < 4; ++ci)
        c.comp_info[ci].h_samp_factor = c.comp_info[ci].v_samp_factor = sampling[ci];
    c.scan_info = script.data();
    c.num_scans = (int) script.size();
    jvirt_barray_ptr arrays[4] {};
    JDIMENSION wide[4] {}, high[4] {};
    for (int ci = 0; ci < 4; ++ci)
    {
        // As libjpeg sizes them: the component's blocks, padded to whole MCUs of 32 x 32 pixels.
        const auto mcus = (JDIMENSION) ((side + 31) / 32);
        wide[ci] = high[ci] = mcus * (JDIMENSION) sampling[ci];
        arrays[ci] = c.mem->request_virt_barray ((j_common_ptr) &c, JPOOL_IMAGE, TRUE, wide[ci], high[ci], high[ci]);
    }
    c.mem->realize_virt_arrays ((j_common_ptr) &c);
    for (int ci = 0; ci < 4; ++ci)
    {
        auto rows = c.mem->access_virt_barray ((j_common_ptr) &c, arrays[ci], 0, high[ci], TRUE);
        for (JDIMENSION y = 0; y < high[ci]; ++y)
            for (JDIMENSION x = 0; x < wide[ci]; ++x)
                for (int k = 1; k < DCTSIZE2; ++k)
                    rows[y][x][k] = 255;
    }
    jpeg_write_coefficients (&c, arrays);
    return compressor.finish();
}
} // namespace

// Where a component holds a forty-ninth of the blocks, its scans walk so few
// that the walks would buy hundreds of them: the count of scans ends the
// reading there, however cheap each is. Counted in this process, where libjpeg
// started each scan.
TEST (HostileImageFiles, AJpegsScansAreCountedWhereEachWalksFewBlocks)
{
    Script script;
    for (int ci = 0; ci < 4; ++ci)
    {
        script.push_back (scanOf (0, 0, 0, 0));
        script.back().component_index[0] = ci;
    }
    // Every AC position of the last component in a scan of its own, sent from bit 9: 630 valid scans.
    for (auto scan : acOnePositionAScan (9))
        if (scan.Ss > 0)
        {
            scan.component_index[0] = 3;
            script.push_back (scan);
        }
    const auto jpeg = unevenlySampledJpeg (256, script);
    ASSERT_FALSE (jpeg.empty());
    const auto before = JpegDecodeCounter::onThisThread();
    const auto image = decodeThumbnailData (jpeg.data(), jpeg.size(), 0);
    const auto scans = (int64_t) (JpegDecodeCounter::onThisThread().scans - before.scans);
    std::printf ("  %zu scans sent, %lld decoded\n", script.size(), (long long) scans);
    EXPECT_NE (image, nullptr);
    EXPECT_LE (scans, 500) << "real files have about ten scans, a few dozen at the most";
}

// The shape of one position a scan and its neighbours in the stream's head: a
// segment whose length field is 0 or 1 (too short to count itself) ends the
// reading as the malformed stream it is, however the data behind it looks; fill
// bytes in front of the frame marker are allowed and change nothing of the price.
TEST (HostileImageFiles, OnePositionScansAndTheirNeighboursInTheStreamsHeadKeepTheBudget)
{
    const auto picture = rgbaBytes (scanSide, scanSide);
    constexpr int64_t blocks = int64_t (scanSide / 8) * (scanSide / 8), pass = blocks * 64;
    const auto shape = [] { return uniformCoefficientJpeg (scanSide, scanSide, acOnePositionAScan (7), 255); };
    std::vector<CostlyShape> rows {
        { "505 one-position scans", "505.jpg", shape, true, false, picture, untimed, 4 * pass, 0, 0, 16 * blocks },
        { "505 one-position scans, 1000 fill bytes before the frame", "fill.jpg",
          [&] { return tifftest::withFillBeforeFrame (shape(), 1000); }, true, false, picture, untimed, 4 * pass, 0, 0, 16 * blocks },
        { "sequential twin, 1000 fill bytes before the frame", "fill-twin.jpg",
          [] { return tifftest::withFillBeforeFrame (uniformCoefficientJpeg (scanSide, scanSide, {}, 255), 1000); }, true, false, picture, untimed, pass, 0, 0, blocks },
    };
    struct Short { const char* name; const char* withFill; uint8_t marker, length; };
    for (const auto& s : { Short { "APP0 of length 0", "APP0 of length 0, fill before the frame", 0xe0, 0 },
                           Short { "APP0 of length 1", "APP0 of length 1, fill before the frame", 0xe0, 1 },
                           Short { "APP14 of length 0", "APP14 of length 0, fill before the frame", 0xee, 0 },
                           Short { "APP14 of length 1", "APP14 of length 1, fill before the frame", 0xee, 1 },
                           Short { "a comment of length 0", "a comment of length 0, fill before the frame", 0xfe, 0 },
                           Short { "APP1 of length 1", "APP1 of length 1, fill before the frame", 0xe1, 1 } })
    {
        const Bytes segment { 0xff, s.marker, 0, s.length };
        rows.push_back ({ s.name, "short.jpg", [=] { return tifftest::withAfterStart (shape(), segment); }, false, false, 0 });
        rows.push_back ({ s.withFill, "short-fill.jpg", [=] { return tifftest::withAfterStart (tifftest::withFillBeforeFrame (shape(), 7), segment); }, false, false, 0 });
    }
    expectEveryDoorKeepsTheBudgetBesideThePicture (rows);
}

namespace
{
/** A 16-bit RGB TIFF, deflated, of a smooth picture in strips of `rowsPerStrip` rows. */
bool writeSixteenBitTiff (const juce::File& file, uint32_t width, uint32_t height, uint32_t rowsPerStrip)
{
    auto* tiff = tifftest::startWritingTiff (file, width, height, 3, 16, PHOTOMETRIC_RGB, COMPRESSION_ADOBE_DEFLATE);
    if (tiff == nullptr)
        return false;
    TIFFSetField (tiff, TIFFTAG_ZIPQUALITY, 1);
    TIFFSetField (tiff, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    // Even steps every 16 pixels: a smooth picture deflates to a tenth.
    const bool ok = tifftest::writeScanlines<uint16_t> (tiff, width, height, 3, [] (uint32_t x, uint32_t y, int c)
                                                        { return c == 0 ? (x >> 4) * 131 : c == 1 ? (y >> 4) * 173 : ((x + y) >> 4) * 59; });
    TIFFClose (tiff);
    return ok;
}
} // namespace

// Some writers store a whole photograph as one strip: an 8000 x 6000 16-bit one
// (288 MB of rows in a few hundred kilobytes) opens with the pixels it has in strips.
TEST (HostileImageFiles, AOneStripSixteenBitPhotographOpensWithThePixelsItHasInStrips)
{
    constexpr uint32_t width = 8000, height = 6000;
    testsupport::TempFolder folder;
    const auto oneStrip = folder.file ("one-strip.tif"), strips = folder.file ("strips.tif");
    ASSERT_TRUE (writeSixteenBitTiff (oneStrip, width, height, height));
    ASSERT_TRUE (writeSixteenBitTiff (strips, width, height, 16));
    std::printf ("one strip %lld bytes, in strips %lld bytes\n", (long long) oneStrip.getSize(), (long long) strips.getSize());

    // The one strip is read a band of a few megabytes at a time, never held whole
    // (288 MB beside the picture's 192 MB), and decoded once.
    constexpr int64_t aBand = 4 << 20;
    TiffReadCost cost;
    const auto a = readTiffFile (oneStrip, ReadLimits::forFile (FileKind::photograph), nullptr, &cost);
    ASSERT_NE (a, nullptr);
    EXPECT_LE (cost.bytesHeldAtOnce, aBand);
    EXPECT_EQ (cost.bytesDecoded, (int64_t) width * height * 6);
    LoadedImageFile b;
    ASSERT_TRUE (loadImageFileWithMetadata (strips.getFullPathName(), b).wasOk());
    ASSERT_EQ (a->width, (int) width);
    ASSERT_EQ (a->height, (int) height);
    ASSERT_EQ (b.image->width, (int) width);
    ASSERT_EQ (b.image->height, (int) height);
    for (int y = 0; y < (int) height; ++y)
        ASSERT_EQ (std::memcmp (a->getLine (y), b.image->getLine (y), (size_t) width * 4), 0) << "row " << y;
}

// Each unit the Exif reader counts (sections, directories, maker notes, entries,
// values, messages) made as expensive as its count allows, and its neighbours:
// repeated, overlapping, nested, at the limit. A photograph carrying any of them
// opens, makes its thumbnail and is saved again within the budget; each costs
// libjpeg exactly what the picture without it does, through the same door in the
// same run, and the Exif reader at most an entry for every twelve bytes it adds.
// The clock only stops a runaway.
TEST (HostileImageFiles, ExifSegmentsCostNoMoreThanTheirBytes)
{
    const std::initializer_list<Door> exifDoors { Door::openPhoto, Door::thumbnail, Door::openAndSave };
    const auto r = runawaySeconds;
    const auto picture = [] { return makeJpeg ({ .width = 64, .height = 48 }); };
    std::vector<CostlyShape> shapes {
        { "2700 MakerNote tags at one maker note of 2700 bad entries", "makernotes.jpg",
          [] { return jpegWithExif (makerNotesAtOneNote (2700, 2700), 1); }, true, false, 0 },
        { "the same segment 4 times", "makernotes4.jpg",
          [] { return jpegWithExif (makerNotesAtOneNote (2700, 2700), 4); }, true, false, 0 },
        { "a maker note of 5400 readable entries", "makernote.jpg",
          [] { return jpegWithExif (readableMakerNote (5400), 1); }, true, false, 0 },
        { "8 segments of 32 Exif directories over one run of 5350 entries", "overlap.jpg",
          [] { return jpegWithExif (overlappingDirectories (32, 5350, 0x8769), 8); }, true, false, 0 },
        { "8 segments of 32 GPS directories over one run of 5350 entries", "overlapgps.jpg",
          [] { return jpegWithExif (overlappingDirectories (32, 5350, 0x8825), 8); }, true, false, 0 },
        { "200 segments of one GPS directory of 5400 coordinates", "gps.jpg",
          [] { return jpegWithExif (gpsCoordinates (5400), 200); }, true, false, 0 },
        { "6 nested directories of 900 bad entries", "nested.jpg",
          [] { return jpegWithExif (nestedDirectories (6, 900), 1); }, true, false, 0 },
        { "5200 UserComments at one run of 2000 blanks", "comments.jpg",
          [] { return jpegWithExif (repeatedValue (5200, 0x9286, fmtUndefined, 2000, ' '), 1); }, true, false, 0 },
        { "5300 Make tags at one text of 64 letters", "make.jpg",
          [] { return jpegWithExif (repeatedValue (5300, 0x010f, fmtAscii, 64, 'C'), 1); }, true, false, 0 },
        { "5200 Windows comments at one run of 2000 bytes", "xpcomment.jpg",
          [] { return jpegWithExif (repeatedValue (5200, 0x9c9c, 1, 2000, 'a'), 1); }, true, false, 0 },
        { "5400 orientation, date and thumbnail tags", "singles.jpg",
          [] { return jpegWithExif (repeatedSingleValues (5400), 1); }, true, false, 0 },
        { "10000 empty APP2 segments", "empty.jpg", [] { return jpegWithPlainSegments (0xe2, 10000, 0); }, true, false, 0 },
        { "200000 APP2 segments of one byte", "tiny.jpg", [] { return jpegWithPlainSegments (0xe2, 200000, 1); }, true, false, 0 },
        // 32 MB of segments cost their bytes to read, some 0.2-1.3 s, too close to what
        // keeping and saving them all would add: a save carries the first 4 MB alone.
        { "500 APP2 segments of 64 KB", "big.jpg", [] { return jpegWithPlainSegments (0xe2, 500, largestSegmentData); },
          true, false, 0, untimed, 0, 0, keptSegmentBytes + 2 * (int64_t) largestSegmentData },
    };
    for (auto& shape : shapes)
    {
        if (shape.maxSeconds > untimed)
            shape.maxSeconds = r;
        shape.plain = picture;
        shape.samePicture = true;
    }
    // Every one of a readable maker note's entries is read: the count can't pass by counting less.
    shapes[2].minEntries = 5400;
    expectEveryDoorKeepsTheBudgetBesideThePicture (shapes, exifDoors);
}

// However a segment's directories link to each other and overlap, the Exif
// reader reads each byte range as entries at most once: a segment of n bytes
// costs at most n / 12 entries. Counted, not timed: the cap on formatted
// messages alone keeps re-reading cheap enough that no time bound tells the two apart.
TEST (HostileImageFiles, ExifEntriesAreVisitedAtMostOnceForEveryTwelveBytes)
{
    struct Payload
    {
        const char* name;
        std::function<Bytes()> make;
    };
    const std::vector<Payload> payloads {
        { "32 Exif directories over one run of 5350 entries", [] { return overlappingDirectories (32, 5350, 0x8769); } },
        { "32 GPS directories over one run of 5350 entries", [] { return overlappingDirectories (32, 5350, 0x8825); } },
        { "2700 MakerNote tags at one maker note of 2700 bad entries", [] { return makerNotesAtOneNote (2700, 2700); } },
        { "6 nested directories of 900 bad entries", [] { return nestedDirectories (6, 900); } },
        { "a maker note of 5400 readable entries", [] { return readableMakerNote (5400); } },
        { "one GPS directory of 5400 coordinates", [] { return gpsCoordinates (5400); } },
    };
    for (const auto& payload : payloads)
    {
        SCOPED_TRACE (payload.name);
        const auto exif = payload.make();
        ASSERT_FALSE (exif.empty());
        const auto jpeg = jpegWithExif (exif, 1);
        ExifReader reader;
        ASSERT_EQ (reader.readJpegData (jpeg.data(), jpeg.size(), ExifReader::readAnyFile), 1);
        std::printf ("  %-60s %6lld bytes %6lld entries\n", payload.name, (long long) exif.size(),
                     (long long) reader.getEntriesVisited());
        EXPECT_GT (reader.getEntriesVisited(), 0);
        EXPECT_LE (reader.getEntriesVisited(), (int64_t) exif.size() / 12);
    }
}

// libtiff reads every entry's values into memory of its own as it opens a file:
// a directory's values together are no larger than the file that holds them, and
// its entries no more than a photograph's (the 16 x 16 picture's own are 9).
// Held by the bytes libtiff read, beside the 16 x 16 picture alone.
TEST (HostileImageFiles, TiffDirectoryEntriesAreCountedAndMayNotShareTheirValues)
{
    constexpr uint32_t megabyte = 1 << 20;
    std::vector<CostlyShape> shapes {
        { "16 x 16, 1000 private entries sharing one megabyte", "shared-tags.tif",
          [] { return tiffWithPrivateTags (1000, megabyte, true); }, false, true, 0 },
        { "16 x 16, 2 private entries sharing one megabyte", "two-tags.tif",
          [] { return tiffWithPrivateTags (2, megabyte, true); }, false, true, 0 },
        { "16 x 16, 1000 private entries of 256 bytes each", "many-tags.tif",
          [] { return tiffWithPrivateTags (1000 - 9, 256, false); }, true, true, 0 },
        { "16 x 16, 1001 private entries of 256 bytes each", "more-tags.tif",
          [] { return tiffWithPrivateTags (1001 - 9, 256, false); }, false, true, 0 },
        { "16 x 16, 4000 private entries of 256 bytes each", "4000-tags.tif",
          [] { return tiffWithPrivateTags (4000, 256, false); }, false, true, 0 },
        { "16 x 16, 2 private entries sharing 16 bytes", "two-small-tags.tif",
          [] { return tiffWithPrivateTags (2, 16, true); }, true, true, 0 },
        { "16 x 16, one private entry of a megabyte", "one-tag.tif",
          [] { return tiffWithPrivateTags (1, megabyte, true); }, true, true, 0 },
    };
    // The counts decide; the clock only stops a runaway.
    for (auto& shape : shapes)
    {
        shape.tiffPlain = [] { return tiffWithPrivateTags (0, 0, false); };
        shape.maxSeconds = runawaySeconds;
    }
    expectEveryDoorKeepsTheBudgetBesideThePicture (shapes);
}

//==============================================================================
namespace
{
/** A first directory linking to `directories` GPS directories of their own, each
    of `entries` latitudes, one after another. */
Bytes gpsDirectories (uint32_t directories, uint32_t entries)
{
    ExifData x;
    const uint32_t rationals = ExifData::firstDirectory + directoryBytes (directories);
    const uint32_t first = rationals + 24;
    x.u16 (directories);
    for (uint32_t k = 0; k < directories; ++k)
        x.entry (0x8825, fmtLong, 1, first + k * directoryBytes (entries));
    x.u32 (0);
    for (uint32_t v : { 12u, 1u, 34u, 100u, 56789u, 1000u })
        x.u32 (v);
    for (uint32_t k = 0; k < directories; ++k)
    {
        x.u16 (entries);
        for (uint32_t i = 0; i < entries; ++i)
            x.entry (2, fmtRational, 3, rationals);
        x.u32 (0);
    }
    return x.d;
}

/** One row of a growth table: the input made from a count of its repeated unit. */
struct GrowthShape
{
    const char* name;
    int n;
    std::function<Bytes (int)> make;
    // Exif entries a read must visit for each unit, at least (every one is read);
    // 0: the unit is no entry, and a read visits as many at 32 times the units.
    int entriesEachUnit = 0;
};
} // namespace

// The Exif reader grows like its input, whatever unit the input repeats:
// entries, text values, directories, maker-note entries, segments and their
// bytes. Held by what it counted at 32 times the units against once: entries
// visited, bytes and blocks allocated; the time only stops a runaway. Every
// row's large side fits one file.
TEST (HostileImageFiles, TheExifReaderGrowsLikeItsInput)
{
    constexpr int entries = 150;   // 4800 at the large side: one segment of 58 KB
    const auto exif = [] (std::function<Bytes (int)> payload) {
        return [payload] (int n) { return jpegWithExif (payload (n), 1); };
    };
    const GrowthShape shapes[] = {
        { "orientation, date and thumbnail entries", entries, exif ([] (int n) { return repeatedSingleValues ((uint32_t) n); }), 1 },
        { "Make texts", entries, exif ([] (int n) { return repeatedValue ((uint32_t) n, 0x010f, fmtAscii, 64, 'C'); }), 1 },
        { "UserComments of 2000 bytes", entries, exif ([] (int n) { return repeatedValue ((uint32_t) n, 0x9286, fmtUndefined, 2000, 'c'); }), 1 },
        { "Windows comments of 2000 bytes", entries, exif ([] (int n) { return repeatedValue ((uint32_t) n, 0x9c9c, 1, 2000, 'a'); }), 1 },
        { "GPS coordinates", entries, exif ([] (int n) { return gpsCoordinates ((uint32_t) n); }), 1 },
        { "maker-note entries", entries, exif ([] (int n) { return readableMakerNote ((uint32_t) n); }), 1 },
        { "GPS directories of 150 entries", 1, exif ([] (int n) { return gpsDirectories ((uint32_t) n, 150); }), 1 },
        { "Exif segments after the first", 128, [] (int n) { return jpegWithExif (repeatedSingleValues (4), n); } },
        { "APP1 segments passed over", 128, [] (int n) { return jpegWithPlainSegments (0xe1, n, 16); } },
        { "COM segments after the first", 128, [] (int n) { return jpegWithPlainSegments (0xfe, n, 16); } },
        { "APP2 segments held", 100, [] (int n) { return jpegWithPlainSegments (0xe2, n, 16); } },
        { "APP13 segments held", 100, [] (int n) { return jpegWithPlainSegments (0xed, n, 16); } },
        { "bytes of one comment", 2000, [] (int n) { return jpegWithPlainSegments (0xfe, 1, (size_t) n); } },
    };
    // The printer walks the directories again, and writes every value it meets.
    struct Reader { const char* name; bool prints; };
    for (const auto& shape : shapes)
        for (const auto reader : { Reader { "Exif reader", false }, Reader { "Exif reader and printer", true } })
        {
            SCOPED_TRACE (std::string (shape.name) + ", " + reader.name);
            // The directory entries each read visited, the last at each size.
            auto entriesAt = std::make_shared<std::map<int, int64_t>>();
            const auto growth = testsupport::measureGrowth ([&] (int count) -> std::function<void()>
            {
                auto jpeg = std::make_shared<Bytes> (shape.make (count));
                EXPECT_FALSE (jpeg->empty());
                return [jpeg, count, entriesAt, prints = reader.prints] {
                    const auto entries = ExifReader::entriesVisitedOnThisThread();
                    ExifReader exifReader;
                    EXPECT_EQ (exifReader.readJpegData (jpeg->data(), jpeg->size(), ExifReader::readMetadata), 1);
                    if (prints)
                    {
                        std::ostringstream out;
                        exifReader.printImageInformation (out);
                        exifReader.printExifValues (out);
                        EXPECT_FALSE (out.str().empty());
                    }
                    (*entriesAt)[count] = ExifReader::entriesVisitedOnThisThread() - entries;
                };
            }, shape.n);
            testsupport::printGrowth (shape.name, reader.name, growth);
            EXPECT_LINEAR_GROWTH (growth);
            const auto atN = (*entriesAt)[shape.n], atSpan = (*entriesAt)[testsupport::growthSpan * shape.n];
            std::printf ("  %-48s %-30s %8lld entries, %8lld at %dn\n", shape.name, reader.name, (long long) atN, (long long) atSpan,
                         testsupport::growthSpan);
            EXPECT_LE ((double) atSpan, testsupport::growthRatioAllowed * (double) std::max<int64_t> (atN, 1))
                << atN << " Exif entries visited, then " << atSpan << " at " << testsupport::growthSpan << " times the units";
            // Every unit is read, so a counter that stops counting fails too.
            EXPECT_GE (atN, (int64_t) shape.n * shape.entriesEachUnit) << "Exif entries visited";
            EXPECT_GE (atSpan, (int64_t) testsupport::growthSpan * shape.n * shape.entriesEachUnit) << "Exif entries visited";
            if (shape.entriesEachUnit == 0)
            {
                EXPECT_EQ (atSpan, atN) << "Exif entries visited: the units repeated are not read for entries";
            }
        }
}

// Opening a photograph grows like the file, whatever unit it repeats where our
// code walks it: JPEG segments (kept, then passed over), PNG chunks we don't
// read, TIFF directory entries. Counted and timed in this run.
TEST (HostileImageFiles, OpeningAPhotographGrowsLikeItsFile)
{
    const auto picture = realPng (16, 16, 8, false);
    const GrowthShape shapes[] = {
        { "APP2 segments kept", 8, [] (int n) { return jpegWithPlainSegments (0xe2, n, 16); } },
        { "APP2 segments kept, then passed over", 512, [] (int n) { return jpegWithPlainSegments (0xe2, n, 16); } },
        { "COM segments", 512, [] (int n) { return jpegWithPlainSegments (0xfe, n, 16); } },
        { "PNG text chunks", 256, [&picture] (int n) { return pngWithChunks (picture, pngChunk ("tEXt", { 'a', 0, 'b' }), n); } },
        // Tags libtiff doesn't know cost it more for every one before (a field of
        // their own, the fields sorted again): the door lets through no more than
        // a photograph has. Known ones, repeated, are what our own walk meets.
        { "TIFF directory entries", 30, [] (int n) { return tiffWithPrivateTags ((uint32_t) n, 16, false, 269); } },
    };
    testsupport::TempFolder folder;
    for (const auto& shape : shapes)
    {
        SCOPED_TRACE (shape.name);
        const auto growth = testsupport::measureGrowth ([&] (int count) -> std::function<void()>
        {
            const auto bytes = shape.make (count);
            const bool tiff = bytes.size() > 2 && bytes[0] == 'I';
            const auto file = folder.file (juce::String (&shape - shapes) + "-" + juce::String (count) + (tiff ? ".tif" : bytes[0] == 0xff ? ".jpg" : ".png"));
            EXPECT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
            return [file, bytes] { EXPECT_EQ (openThrough (Door::openPhoto, file, bytes), 1); };
        }, shape.n);
        testsupport::printGrowth (shape.name, "photograph open", growth);
        EXPECT_LINEAR_GROWTH (growth);
        // libtiff reads the larger directory's every entry: a counter that stops counting fails.
        if (shape.make (1)[0] == 'I')
        {
            EXPECT_GT (growth.atSpan.tiffBytes, growth.atN.tiffBytes) << "bytes libtiff read";
        }
    }
}
