/*
 * Writes the starting inputs of several fuzz targets into their seed folders, as part of the
 * normal test run. Images come from the program's own encoders, from byte lists, or from builders
 * that make headers with extreme or contradictory fields. For the image targets a leading selector
 * byte tells the target which route the rest of the data takes; the EXIF and settings targets get
 * the bare content. The tests assert that the seeds can be built and stored, and leave feeding
 * them to the loaders to the fuzzers.
 */
#include "HostilePng.h"
#include "TestSupport.h"
#include "ImageFormatTestSupport.h"
#include "TiffTestFiles.h"

#include "core/imageformats/JpegImageFormat.h"
#include "core/imageformats/JraImageFormat.h"
#include "core/imageformats/PngImageFormat.h"
#include "core/SettingsStore.h"

#include <gtest/gtest.h>

using namespace formattest;

namespace
{
// Stores one seed, with the selector as a single byte in front unless it is negative. An ASSERT
// that fails here returns from this function only, so the calling test goes on with its next seed.
void writeSeed (const juce::String& target, const juce::String& name, const juce::MemoryBlock& data, int selector = -1)
{
    const auto folder = testsupport::fuzzSeedFolder (target);
    ASSERT_TRUE (folder.isDirectory());
    juce::MemoryBlock content;
    if (selector >= 0)
        content.append (&selector, 1);
    content.append (data.getData(), data.getSize());
    ASSERT_TRUE (folder.getChildFile (name).replaceWithData (content.getData(), content.getSize()));
}
} // namespace

// Writes the seed corpora of fuzz/ExifReaderFuzz and fuzz/ImageLoadersFuzz
// (into the build tree's fuzz-seeds/).
TEST (FuzzSeeds, WriteCorpora)
{
    JpegImageFormat jpeg;
    PngImageFormat png;
    JraImageFormat jra;
    auto plain = encode (jpeg, makeGradient (16, 8));
    // EXIF, an 0xe2 section and a comment in one file, so the fuzzer starts with several kinds of
    // section to change. Several seeds below reuse it.
    auto withExif = withSegmentsAfterSoi (plain, { { 0xe1, makeExifPayload (true, 6, 300, 1) },
                                                   { 0xe2, { 'I', 'C', 'C' } }, { 0xfe, { 'h', 'i' } } });
    writeSeed ("ExifReaderFuzz", "exif-motorola.jpg", withExif);
    // The same kind of block in little-endian order, so both byte orders of the parser are reached
    // from the start.
    writeSeed ("ExifReaderFuzz", "exif-intel.jpg", withSegmentsAfterSoi (plain, { { 0xe1, makeExifPayload (false, 3, 72, 1) } }));
    writeSeed ("ExifReaderFuzz", "plain.jpg", plain);
    // Thousands of sections to remove, and a maker note many tags point at.
    std::vector<formattest::Segment> empties (10000, { 0xe3, {} });
    writeSeed ("ExifReaderFuzz", "empty-sections.jpg", withSegmentsAfterSoi (plain, empties));
    std::vector<uint8_t> makerNote { 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 0x2a, 0, 8, 0, 0, 0, 4, 0,
                                     0x0f, 0x01, 2, 0, 6, 0, 0, 0, 62, 0, 0, 0 };
    // Each round appends the same 12 bytes, so three entries share one length, 26, and one offset,
    // 68.
    for (int i = 0; i < 3; ++i)
        makerNote.insert (makerNote.end(), { 0x7c, 0x92, 7, 0, 26, 0, 0, 0, 68, 0, 0, 0 });
    makerNote.insert (makerNote.end(), { 0, 0, 0, 0, 'C', 'a', 'n', 'o', 'n', 0, 2, 0 });
    // These 24 zeros and the 2, 0 before them are the 26 bytes that the three entries claim. With
    // fewer, the entries would point past the end of the section.
    makerNote.insert (makerNote.end(), 24, 0);
    writeSeed ("ExifReaderFuzz", "maker-note.jpg", withSegmentsAfterSoi (plain, { { 0xe1, makerNote } }));

    writeSeed ("ImageLoadersFuzz", "exif.jpg", withExif, 0);
    // Through the photograph loader under a ".jpg" name: decode, EXIF, turning upright.
    writeSeed ("ImageLoadersFuzz", "exif-named.jpg", withExif, 3);
    // PNG data under a ".jpg" name: the loader meets contents that do not match the extension.
    writeSeed ("ImageLoadersFuzz", "png-named.jpg", encode (png, makeGradient (5, 3, juce::Image::ARGB)), 3);
    writeSeed ("ImageLoadersFuzz", "rgb.png", encode (png, makeGradient (5, 3)), 0);
    // Headers whose fields the fuzzer mutates further (fuzz builds ignore PNG checksums).
    const auto hostile = [] (const std::vector<uint8_t>& b) { return juce::MemoryBlock (b.data(), b.size()); };
    // At 16 bits and four channels a pixel takes 8 bytes, so this width claims a row of about 16
    // GiB, a size that no longer fits in 32 bits.
    writeSeed ("ImageLoadersFuzz", "png-16-bit-rgba-wide.png", hostile (testsupport::pngClaiming (0x7fffffff, 1, 16, testsupport::pngRgba)), 0);
    // The opposite shape: rows of only 3 bytes, but 268435456 of them, so the total becomes large
    // through the height alone.
    writeSeed ("ImageLoadersFuzz", "png-tall.png", hostile (testsupport::pngClaiming (1, 1u << 28, 8, testsupport::pngRgb)), 0);
    writeSeed ("ImageLoadersFuzz", "argb.png", encode (png, makeGradient (5, 3, juce::Image::ARGB)), 0);
    writeSeed ("ImageLoadersFuzz", "argb.jra", encode (jra, makeGradient (5, 3, juce::Image::ARGB)), 0);
    const uint8_t gif[] = { 'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0x80, 0, 0, 255, 0, 0, 0, 0, 255,
                            '!', 0xf9, 4, 1, 0, 0, 1, 0, ',', 0, 0, 0, 0, 2, 0, 1, 0, 0, 2, 2, 0x44, 0x0a, 0, ';' };
    writeSeed ("ImageLoadersFuzz", "transparent.gif", juce::MemoryBlock (gif, sizeof (gif)), 0);

    // writeTiff() writes to a file, so the image takes a detour through a temporary one and is
    // then loaded into memory, where two targets share it.
    auto tiffFile = juce::File::createTempFile (".tif");
    constexpr int lzw = 5;
    // Four pixels by two rows with four channels need 32 values. The alpha values 255, 128, 0 and
    // 64 cover opaque, partly transparent and fully transparent pixels.
    ASSERT_TRUE (writeTiff (tiffFile, 4, 2, 4, { 1, 2, 3, 255, 4, 5, 6, 128, 7, 8, 9, 0, 10, 11, 12, 64,
                                                 1, 2, 3, 255, 4, 5, 6, 128, 7, 8, 9, 0, 10, 11, 12, 64 }, lzw));
    juce::MemoryBlock tiffData;
    ASSERT_TRUE (tiffFile.loadFileAsData (tiffData));
    tiffFile.deleteFile();
    writeSeed ("ImageLoadersFuzz", "rgba-lzw.tif", tiffData, 1);

    // fuzz/ImageRoundTripFuzz: low two bits the name opened (png, jpg, tif, gif),
    // the next two the type saved (png, tif, jpg).
    writeSeed ("ImageRoundTripFuzz", "exif-jpg-to-png.jpg", withExif, 1);
    // The shift binds before the "or", so this is 1 + 8 = 9: opened as jpg, saved as jpg. The next
    // two give 4, png to tif, and 10, tif to jpg.
    writeSeed ("ImageRoundTripFuzz", "exif-jpg-to-jpg.jpg", withExif, 1 | 2 << 2);
    writeSeed ("ImageRoundTripFuzz", "png-to-tif.png", encode (png, makeGradient (5, 3, juce::Image::ARGB)), 0 | 1 << 2);
    writeSeed ("ImageRoundTripFuzz", "tif-to-jpg.tif", tiffData, 2 | 2 << 2);
    // The value 3 fills only the low bits, gif; the bits for the saved type stay 0, which means
    // png.
    writeSeed ("ImageRoundTripFuzz", "gif-to-png.gif", juce::MemoryBlock (gif, sizeof (gif)), 3);
}

// The seed corpus of fuzz/SettingsFileFuzz: settings files as the store writes
// them, an empty one, and one in the older builds' form.
TEST (FuzzSeeds, SettingsFileCorpus)
{
    const auto folder = testsupport::fuzzSeedFolder ("SettingsFileFuzz");
    ASSERT_TRUE (folder.isDirectory());
    testsupport::TempFolder scratch;
    SettingsStore::Options options;
    options.millisecondsBeforeSaving = -1;
    SettingsStore store (scratch.file ("Corvella Pro.plist"), options);
    // The accented letter is given as its two UTF-8 bytes, and CharPointer_UTF8 makes juce::String
    // decode them as such. The seed thus holds text outside ASCII.
    store.setValue ("ImagePath", juce::String (juce::CharPointer_UTF8 ("/home/u/Bilder/caf\xc3\xa9.jpg")));
    store.setValue ("FavoritePresets", "Warm;Warm Sepia;");
    // Quotes, angle brackets and an ampersand all have a meaning in XML, so the store has to
    // escape them for the value to survive.
    store.setValue ("quote", "<a href=\"x\">&amp;</a>");
    // The text is taken straight from the store, so the seed follows the current format whenever
    // that changes; the older form below is spelled out because the store no longer writes it.
    EXPECT_TRUE (folder.getChildFile ("store.plist").replaceWithText (store.createFileText()));
    EXPECT_TRUE (folder.getChildFile ("empty.plist").replaceWithText (""));
    EXPECT_TRUE (folder.getChildFile ("older.plist").replaceWithText (
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n  <VALUE name=\"UndoCount\" val=\"3\"/>\n</PROPERTIES>\n"));
}

// TIFF shapes the reader refuses by its list or by its JPEG decoder, kept as
// seeds of the photograph loader's TIFF path so the fuzzer starts beside them.
TEST (FuzzSeeds, TiffShapesTheDoorRefuses)
{
    // Fixes target and selector, so that each shape below goes through the same TIFF path.
    const auto seed = [] (const juce::String& name, const std::vector<uint8_t>& bytes)
    { writeSeed ("ImageLoadersFuzz", name, juce::MemoryBlock (bytes.data(), bytes.size()), 1); };
    tifftest::TiffLayout jbig;
    jbig.bits = 1;
    jbig.compression = COMPRESSION_JBIG;
    // The JBIG header claims about two thousand million pixels each way, far from what the TIFF
    // fields around it say.
    jbig.striles = { tifftest::jbigHeader (0x7fffffff, 0x7fffffff, 255) };
    seed ("tiff-jbig-huge-header.tif", tifftest::buildTiff (jbig));

    auto progressive = tifftest::stripJpeg (64, 64);
    progressive.progressive = progressive.arithmetic = true;
    tifftest::TiffLayout hidden;
    hidden.width = hidden.height = 64;
    hidden.compression = COMPRESSION_JPEG;
    // The comment's length field is 0, although a length counts its own two bytes and so cannot be
    // below 2. It stands before the frame header, so a check that stops at it would miss the
    // progressive frame behind.
    hidden.striles = { tifftest::withAfterStart (jpegtest::makeJpeg (progressive), { 0xff, 0xfe, 0, 0 }) };
    seed ("tiff-jpeg-progressive-behind-empty-comment.tif", tifftest::buildTiff (hidden));
    // The layout is reused with its progressive strip, and the tables, which should bring only
    // tables, now carry a frame header of their own.
    hidden.jpegTables = { 0xff, 0xd8, 0xff, 0xee, 0, 1, 0xff, 0xc2, 0, 11, 8, 0, 64, 0, 64, 1, 1, 0x11, 0, 0xff, 0xd9 };
    seed ("tiff-jpeg-frame-in-tables.tif", tifftest::buildTiff (hidden));

    tifftest::TiffLayout tile;
    tile.width = tile.height = 64;
    // The tile is as large as the image, so a single entry in striles covers it.
    tile.tileWidth = tile.tileLength = 64;
    tile.compression = COMPRESSION_JPEG;
    tile.striles = { tifftest::withFillBeforeFrame (jpegtest::makeJpeg (tifftest::stripJpeg (64, 64)), 5) };
    seed ("tiff-jpeg-tile-fill-before-frame.tif", tifftest::buildTiff (tile));

    // 16 rows high, to match the rowsPerStrip set below; the frame therefore agrees with its
    // strip, and only the coded data is lacking.
    const auto flat = jpegtest::makeJpeg (tifftest::stripJpeg (64, 16));
    tifftest::TiffLayout empty;
    empty.width = empty.height = 64;
    empty.rowsPerStrip = 16;
    empty.compression = COMPRESSION_JPEG;
    const auto [tables, stream] = tifftest::splitTables (flat);
    empty.jpegTables = tables;
    empty.striles = { tifftest::withoutCodedData (stream) };
    seed ("tiff-jpeg-strips-without-coded-data.tif", tifftest::buildTiff (empty));
    tifftest::TiffLayout narrow;
    narrow.width = narrow.height = 64;
    narrow.compression = COMPRESSION_JPEG;
    // The frame is 16 pixels wide where the strip needs 64, so a decoder that trusted the TIFF
    // width would expect four times the pixels that each row has.
    narrow.striles = { jpegtest::makeJpeg (tifftest::stripJpeg (16, 64)) };
    seed ("tiff-jpeg-frame-narrower-than-strip.tif", tifftest::buildTiff (narrow));
    tifftest::TiffLayout tiny;
    // With tiles of one pixel the image has as many tiles as pixels, which makes the tile tables
    // large in relation to the picture.
    tiny.tileWidth = tiny.tileLength = 1;
    tiny.tableType = 1;
    tiny.striles = { { 0 } };
    seed ("tiff-tiles-of-one-pixel.tif", tifftest::buildTiff (tiny));
}
