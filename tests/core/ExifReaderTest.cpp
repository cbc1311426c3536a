#include "ImageFormatTestSupport.h"

#include "core/ImageFileLoading.h"
#include "core/exif/ExifReader.h"
#include "core/imageformats/ImageMetadata.h"
#include "core/imageformats/JpegImageFormat.h"
#include "core/imageformats/PngImageFormat.h"
#include "../support/CpuTime.h"
#include "../support/MeasuredChild.h"
#include "../support/HostileXml.h"
#include "../support/TestSupport.h"
#include "../support/TimeBound.h"

#include <gtest/gtest.h>

#include <array>

using namespace formattest;

namespace
{
juce::MemoryBlock plainJpeg()
{
    JpegImageFormat jpeg;
    return encode (jpeg, makeGradient (8, 8));
}

juce::MemoryBlock jpegWithExif (const std::vector<uint8_t>& payload)
{
    return withSegmentsAfterSoi (plainJpeg(), { { 0xe1, payload } });
}

/** Little-endian EXIF data whose first directory holds Orientation 6, XResolution
    and YResolution 300/1 and ResolutionUnit 2 (inches), then `links` GPS links that all point to one
    GPS directory of `gpsEntries` entries: parsed again for each link, that is
    links × gpsEntries entries. */
std::vector<uint8_t> gpsLinksPayload (int links, int gpsEntries)
{
    std::vector<uint8_t> d { 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 0x2a, 0, 8, 0, 0, 0 };
    auto put16 = [&d] (uint32_t v) { d.push_back ((uint8_t) v); d.push_back ((uint8_t) (v >> 8)); };
    auto put32 = [&d] (uint32_t v) { for (int i = 0; i < 4; ++i) d.push_back ((uint8_t) (v >> (8 * i))); };
    auto entry = [&] (uint32_t tag, uint32_t format, uint32_t count, uint32_t value) { put16 (tag); put16 (format); put32 (count); put32 (value); };

    const uint32_t entries = 4 + (uint32_t) links;
    const uint32_t rational = 8 + 2 + 12 * entries + 4;
    const uint32_t gps = rational + 8;
    put16 (entries);
    entry (0x0112, 3, 1, 6);
    entry (0x011a, 5, 1, rational);
    entry (0x011b, 5, 1, rational);
    entry (0x0128, 3, 1, 2);
    for (int i = 0; i < links; ++i)
        entry (0x8825, 4, 1, gps);
    put32 (0);
    put32 (300);
    put32 (1);
    put16 ((uint32_t) gpsEntries);
    for (int i = 0; i < gpsEntries; ++i)
        entry (0x0001, 2, 2, 'N');
    put32 (0);
    return d;
}

int readOrientation (ExifReader& reader, const juce::MemoryBlock& file)
{
    reader.resetJpegSections();
    EXPECT_EQ (reader.readJpegData (file.getData(), file.getSize(), ExifReader::readAnyFile), 1);
    return reader.getImageInfo().orientation;
}
} // namespace

TEST (ExifReader, OrientationInBothByteOrders)
{
    ExifReader reader;
    for (bool bigEndian : { true, false })
    {
        EXPECT_EQ (readOrientation (reader, jpegWithExif (makeExifPayload (bigEndian, 6))), 6) << bigEndian;
        EXPECT_EQ (reader.getImageInfo().width, 8u);
        EXPECT_EQ (reader.getImageInfo().height, 8u);
        EXPECT_NE (reader.getSectionOfType (0xe1), nullptr);
    }
}

TEST (ExifReader, OutOfRangeOrientationGivesZeroAndAMessage)
{
    ExifReader reader;
    EXPECT_EQ (readOrientation (reader, jpegWithExif (makeExifPayload (false, 9))), 0);
    EXPECT_TRUE (reader.getMessages().joinIntoString ("\n").contains ("Undefined rotation value 9 in Exif"));
}

TEST (ExifReader, ResolutionRules)
{
    ExifReader reader;
    readOrientation (reader, jpegWithExif (makeExifPayload (true, 1, 300, 1)));
    EXPECT_FLOAT_EQ (reader.getImageInfo().xResolution, 300.0f);
    EXPECT_FLOAT_EQ (reader.getImageInfo().yResolution, 300.0f);

    readOrientation (reader, jpegWithExif (makeExifPayload (false, 1, 300, 0)));
    EXPECT_FLOAT_EQ (reader.getImageInfo().xResolution, 0.0f) << "a denominator of 0 reads as 0";

    // Inside the EXIF sub-directory (level 1) the resolution is not the image's.
    std::vector<uint8_t> d { 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 0x2a, 0, 8, 0, 0, 0,
                             1, 0,  0x69, 0x87, 4, 0, 1, 0, 0, 0, 26, 0, 0, 0,  0, 0, 0, 0,
                             1, 0,  0x1a, 0x01, 5, 0, 1, 0, 0, 0, 44, 0, 0, 0,  0, 0, 0, 0,
                             44, 1, 0, 0, 1, 0, 0, 0 };
    readOrientation (reader, jpegWithExif (d));
    EXPECT_FLOAT_EQ (reader.getImageInfo().xResolution, 0.0f);
}

TEST (ExifReader, ConvertsRationalsAndRefusesUnknownFormats)
{
    ExifReader reader;
    const uint8_t positive[] = { 0, 0, 0, 3, 0, 0, 0, 2 };
    const uint8_t zeroDenominator[] = { 0, 0, 0, 3, 0, 0, 0, 0 };
    readOrientation (reader, jpegWithExif (makeExifPayload (true, 1))); // leaves big-endian order
    EXPECT_DOUBLE_EQ (reader.exifValueToDouble (positive, 5), 1.5);
    EXPECT_DOUBLE_EQ (reader.exifValueToDouble (zeroDenominator, 5), 0.0);
    EXPECT_DOUBLE_EQ (reader.exifValueToDouble (zeroDenominator, 10), 0.0);
    EXPECT_DOUBLE_EQ (reader.exifValueToDouble (positive, 7), 0.0);
    EXPECT_TRUE (reader.getMessages().joinIntoString ("\n").contains ("Illegal format code 7"));
}

TEST (ExifReader, DirectoryRunningPastTheDataIsRefused)
{
    ExifReader reader;
    auto payload = makeExifPayload (false, 6);
    payload[14] = 0xff; // entry count 255
    EXPECT_EQ (readOrientation (reader, jpegWithExif (payload)), 0);
    EXPECT_TRUE (reader.getMessages().joinIntoString ("\n").contains ("Illegally sized Exif subdirectory (255 entries)"));
}

TEST (ExifReader, FileCutBeforeStartOfScanKeepsWhatWasRead)
{
    auto file = jpegWithExif (makeExifPayload (true, 6));
    // Cut inside the quantisation tables, well before the start of scan.
    juce::MemoryBlock cut (file.getData(), 2 + 4 + makeExifPayload (true, 6).size() + 10);

    ExifReader reader;
    EXPECT_EQ (reader.readJpegData (cut.getData(), cut.getSize(), ExifReader::readMetadata), 0);
    EXPECT_EQ (reader.getImageInfo().orientation, 0) << "a failed strict read releases everything";

    reader.resetJpegSections();
    EXPECT_EQ (reader.readJpegData (cut.getData(), cut.getSize(), ExifReader::readAnyFile), 1);
    EXPECT_EQ (reader.getImageInfo().orientation, 6);
}

TEST (ExifReader, SecondReadResetsTheRecord)
{
    ExifReader reader;
    readOrientation (reader, jpegWithExif (makeExifPayload (false, 6, 240, 1)));
    ASSERT_EQ (reader.getImageInfo().orientation, 6);
    EXPECT_EQ (readOrientation (reader, plainJpeg()), 0);
    EXPECT_EQ (reader.getImageInfo().xResolution, 0.0f);
    EXPECT_EQ (reader.getImageInfo().yResolution, 0.0f);
    EXPECT_EQ (reader.getSectionOfType (0xe1), nullptr);
}

TEST (ExifReader, PngInAnyFileModeLeavesTheRecordClear)
{
    PngImageFormat png;
    auto file = encode (png, makeGradient (4, 4));
    ExifReader reader;
    EXPECT_EQ (reader.readJpegData (file.getData(), file.getSize(), ExifReader::readAnyFile), 1);
    EXPECT_EQ (reader.getImageInfo().orientation, 0);
    EXPECT_EQ (reader.getImageInfo().width, 0u);
    EXPECT_TRUE (reader.getSections().empty());
}

TEST (ExifReader, ReadsFilesAndComments)
{
    testsupport::TempFolder folder;
    auto file = withSegmentsAfterSoi (jpegWithExif (makeExifPayload (true, 3)), { { 0xfe, { 'a', '\r', '\n', 'b', 1 } } });
    auto path = folder.file ("photo.jpg");
    ASSERT_TRUE (path.replaceWithData (file.getData(), file.getSize()));

    ExifReader reader;
    EXPECT_EQ (reader.readJpegFile (path, ExifReader::readAnyFile), 1);
    EXPECT_EQ (reader.getImageInfo().orientation, 3);
    EXPECT_EQ (reader.getImageInfo().comment, "a\nb?");
    EXPECT_GT (reader.getImageInfo().qualityEstimate, 0);
    EXPECT_EQ (reader.readJpegFile (folder.file ("missing.jpg"), ExifReader::readAnyFile), 0);
}

TEST (ExifOrientationReset, TurnsSixIntoOneAndLeavesEveryOtherByte)
{
    for (bool bigEndian : { true, false })
    {
        auto payload = makeExifPayload (bigEndian, 6, 300, 1);
        juce::MemoryBlock segment (payload.data(), payload.size());
        const juce::MemoryBlock original (segment);
        ASSERT_TRUE (resetExifOrientationInSegment (segment));
        ASSERT_EQ (segment.getSize(), original.getSize());

        int changed = 0;
        for (size_t i = 0; i < segment.getSize(); ++i)
            if (segment[i] != original[i])
                ++changed;
        EXPECT_EQ (changed, 1) << "only the value's low byte: 6 becomes 1";

        ExifReader reader;
        EXPECT_EQ (readOrientation (reader, jpegWithExif (std::vector<uint8_t> (static_cast<const uint8_t*> (segment.getData()),
                                                                               static_cast<const uint8_t*> (segment.getData()) + segment.getSize()))), 1);
        EXPECT_FLOAT_EQ (reader.getImageInfo().xResolution, 300.0f);
    }
}

TEST (ExifOrientationReset, WorksOnTheMarkersAnImageCarries)
{
    JpegImageFormat jpeg;
    auto file = withSegmentsAfterSoi (plainJpeg(), { { 0xe2, { 1, 2, 3 } }, { 0xe1, makeExifPayload (false, 6) } });
    juce::MemoryInputStream in (file, false);
    auto image = jpeg.decodeImage (in);
    auto& props = *image.getProperties();
    ASSERT_TRUE (resetExifOrientationInMarkers (props));
    EXPECT_FALSE (resetExifOrientationInMarkers (props)) << "already upright";

    auto saved = encode (jpeg, image);
    ExifReader reader;
    EXPECT_EQ (readOrientation (reader, saved), 1);

    juce::MemoryBlock notExif ("Exif", 4);
    EXPECT_FALSE (resetExifOrientationInSegment (notExif));
}

TEST (ExifReader, OutOfRangeNumbersAreClampedNotCast)
{
    // Orientation stored as a single float of -2.3e38 (little-endian, in the entry itself).
    auto payload = makeExifPayload (false, 6);
    constexpr size_t formatAt = 6 + 8 + 2 + 2, valueAt = 6 + 8 + 2 + 8;
    payload[formatAt] = 11;
    const float huge = -2.3e38f;
    std::memcpy (payload.data() + valueAt, &huge, sizeof (huge));

    ExifReader reader;
    EXPECT_EQ (readOrientation (reader, jpegWithExif (payload)), 0);
    EXPECT_TRUE (reader.getMessages().joinIntoString ("\n").contains ("Undefined rotation value"));
}

TEST (ExifReader, DirectoriesLinkingToThemselvesAreParsedOnce)
{
    // 300 entries all linking back to their own directory, and the next-directory link
    // too: parsed again for every link, that is 300^5 directories.
    constexpr int entries = 300;
    std::vector<uint8_t> d { 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 0x2a, 0, 8, 0, 0, 0, (uint8_t) entries, (uint8_t) (entries >> 8) };
    const uint8_t orientation[] = { 0x12, 0x01, 3, 0, 1, 0, 0, 0, 6, 0, 0, 0 };
    d.insert (d.end(), orientation, orientation + sizeof (orientation));
    for (int i = 1; i < entries; ++i)
    {
        const uint8_t link[] = { 0x69, 0x87, 4, 0, 1, 0, 0, 0, 8, 0, 0, 0 };
        d.insert (d.end(), link, link + sizeof (link));
    }
    d.insert (d.end(), { 8, 0, 0, 0 });

    // Counted, not timed: each entry is visited once, at most one for every 12 bytes.
    ExifReader reader;
    EXPECT_EQ (readOrientation (reader, jpegWithExif (d)), 6);
    EXPECT_EQ (reader.getEntriesVisited(), entries);
    EXPECT_LE (reader.getEntriesVisited(), (int64_t) d.size() / 12);
}

// 2,700 GPS links to one 2,700-entry GPS directory fill one JPEG segment: each
// directory is read once however many links reach it, and the orientation and
// resolution stated beside the links are still read, by the reader and by the
// open of the photograph (which parses the segment once).
TEST (ExifReader, ManyLinksToOneGpsDirectoryReadItOnce)
{
    constexpr int links = 2700;
    JpegImageFormat jpeg;
    const auto payload = gpsLinksPayload (links, links);
    const auto file = withSegmentsAfterSoi (encode (jpeg, makeGradient (16, 8)), { { 0xe1, payload } });
    ASSERT_LT (file.getSize(), 65536u + 1024u);

    // Counted, not timed: read once, the segment's entries are at most one for
    // every 12 bytes; read again for every link, they would be links times more.
    const auto mostEntries = (int64_t) payload.size() / 12;
    ExifReader reader;
    EXPECT_EQ (readOrientation (reader, file), 6);
    EXPECT_GE (reader.getEntriesVisited(), links) << "the GPS directory is read";
    EXPECT_LE (reader.getEntriesVisited(), mostEntries);
    EXPECT_FLOAT_EQ (reader.getImageInfo().xResolution, 300.0f);
    EXPECT_EQ (reader.getImageInfo().resolutionUnit, 2);
    EXPECT_TRUE (reader.getImageInfo().gpsPresent);
    EXPECT_EQ (reader.getImageInfo().gpsLatitude, "N ?") << "the reference, read once; no coordinate";

    testsupport::TempFolder folder;
    const auto photo = folder.file ("links.jpg");
    ASSERT_TRUE (photo.replaceWithData (file.getData(), file.getSize()));
    LoadedImageFile loaded;
    juce::Result opened = juce::Result::fail ("not run");
    const auto entriesBefore = ExifReader::entriesVisitedOnThisThread();
    opened = loadImageFileWithMetadata (photo.getFullPathName(), loaded);
    ASSERT_TRUE (opened.wasOk()) << opened.getErrorMessage();
    EXPECT_LE (ExifReader::entriesVisitedOnThisThread() - entriesBefore, mostEntries) << "one parse of the segment";
    EXPECT_EQ (loaded.exifOrientation, 6);
    EXPECT_EQ (loaded.image->width, 8) << "turned upright";
    EXPECT_EQ (loaded.image->height, 16);
    EXPECT_FLOAT_EQ (loaded.metadata.resolutionX, 300.0f);
    EXPECT_FLOAT_EQ (loaded.metadata.resolutionY, 300.0f);
    EXPECT_FALSE (resetExifOrientationInMarkers (loaded.metadata.properties)) << "the kept segment already says upright";
}

// Links to further directories, each a directory of its own, stop at a number no
// camera writes; what was read before them stands.
TEST (ExifReader, DirectoriesBeyondTheLimitAreSkipped)
{
    std::vector<uint8_t> d { 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 0x2a, 0, 8, 0, 0, 0 };
    auto put16 = [&d] (uint32_t v) { d.push_back ((uint8_t) v); d.push_back ((uint8_t) (v >> 8)); };
    auto put32 = [&d] (uint32_t v) { for (int i = 0; i < 4; ++i) d.push_back ((uint8_t) (v >> (8 * i))); };
    // 1000 distinct empty GPS directories, each linked from the first directory.
    constexpr uint32_t directories = 1000;
    const uint32_t first = 2 + 12 * (directories + 1) + 4;
    put16 (directories + 1);
    put16 (0x0112); put16 (3); put32 (1); put32 (3);
    for (uint32_t i = 0; i < directories; ++i)
    {
        put16 (0x8825); put16 (4); put32 (1); put32 (8 + first + 6 * i);
    }
    put32 (0);
    for (uint32_t i = 0; i < directories; ++i)
    {
        put16 (0);
        put32 (0);
    }

    ExifReader reader;
    EXPECT_EQ (readOrientation (reader, jpegWithExif (d)), 3);
    EXPECT_TRUE (reader.getImageInfo().gpsPresent);
    EXPECT_TRUE (reader.getMessages().joinIntoString ("\n").contains ("the rest are skipped"));
}

namespace
{
/** Little-endian EXIF data: the first directory holds `before` entries (12 bytes
    each, already in file order), a run of `after` bytes follows the directory. */
std::vector<uint8_t> exifWithFirstDirectory (const std::vector<std::array<uint32_t, 4>>& entries, const std::vector<uint8_t>& after)
{
    std::vector<uint8_t> d { 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 0x2a, 0, 8, 0, 0, 0 };
    auto put = [&d] (uint32_t v, int bytes) { for (int i = 0; i < bytes; ++i) d.push_back ((uint8_t) (v >> (8 * i))); };
    put ((uint32_t) entries.size(), 2);
    for (const auto& e : entries)
    {
        put (e[0], 2);
        put (e[1], 2);
        put (e[2], 4);
        put (e[3], 4);
    }
    put (0, 4);
    d.insert (d.end(), after.begin(), after.end());
    return d;
}

constexpr uint32_t afterDirectory (size_t entries) { return 8 + 2 + 12 * (uint32_t) entries + 4; }
} // namespace

// A file may repeat its Exif segment: the first is the one a viewer reads and the one
// the program edits and saves, so it alone is parsed and kept, by the reader and by
// the photograph's decoder alike.
TEST (ExifReader, OnlyTheFirstExifSegmentIsParsedAndKept)
{
    const auto file = withSegmentsAfterSoi (plainJpeg(), { { 0xe1, makeExifPayload (false, 6, 300, 1, 2) },
                                                           { 0xe1, makeExifPayload (true, 3, 72, 1, 2) } });
    ExifReader reader;
    EXPECT_EQ (readOrientation (reader, file), 6);
    EXPECT_FLOAT_EQ (reader.getImageInfo().xResolution, 300.0f);
    int held = 0;
    for (const auto& s : reader.getSections())
        held += s.type == 0xe1 ? 1 : 0;
    EXPECT_EQ (held, 1);

    testsupport::TempFolder folder;
    const auto photo = folder.file ("twice.jpg");
    ASSERT_TRUE (photo.replaceWithData (file.getData(), file.getSize()));
    LoadedImageFile loaded;
    ASSERT_TRUE (loadImageFileWithMetadata (photo.getFullPathName(), loaded).wasOk());
    EXPECT_EQ (loaded.exifOrientation, 6);
    const auto& props = loaded.metadata.properties;
    int kept = 0;
    for (int n = 0; n < (int) props.getWithDefault ("markerCount", 0); ++n)
        kept += (int) props.getWithDefault ("Marker" + juce::String (n), 0) == 0xe1 ? 1 : 0;
    EXPECT_EQ (kept, 1);
}

// Many MakerNote tags pointing at one maker note, and directories whose counts are read
// from inside one another, read each byte range once: the rest are refused with a message.
TEST (ExifReader, DirectoriesAndMakerNotesAreReadOncePerByteRange)
{
    constexpr uint32_t tags = 50, badEntries = 30;
    {
        const uint32_t make = afterDirectory (1 + tags), note = make + 6;
        std::vector<std::array<uint32_t, 4>> entries { { 0x010f, 2, 6, make } };
        for (uint32_t i = 0; i < tags; ++i)
            entries.push_back ({ 0x927c, 7, 2 + 12 * badEntries, note });
        std::vector<uint8_t> after { 'C', 'a', 'n', 'o', 'n', 0, (uint8_t) badEntries, 0 };
        after.resize (after.size() + 12 * badEntries, 0);   // entries of format 0: each one message

        ExifReader reader;
        readOrientation (reader, jpegWithExif (exifWithFirstDirectory (entries, after)));
        EXPECT_EQ (reader.getImageInfo().cameraMake, "Canon");
        EXPECT_TRUE (reader.getMessages().joinIntoString ("\n").contains ("Illegal Exif number format 0 for maker tag"));
        // One message per bad entry, read once, and one per tag refused after the first.
        EXPECT_EQ (reader.getMessageCount(), (int) (badEntries + tags - 1));
        EXPECT_LE (reader.getMessages().size(), 20) << "only the first are written out";
    }
    {
        // A directory with Flash 1, and a second link that starts inside it.
        const uint32_t sub = afterDirectory (3);
        std::vector<std::array<uint32_t, 4>> entries { { 0x0112, 3, 1, 6 }, { 0x8769, 4, 1, sub }, { 0xa005, 4, 1, sub + 12 } };
        std::vector<uint8_t> after { 1, 0, 0x09, 0x92, 3, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0 };
        ExifReader reader;
        EXPECT_EQ (readOrientation (reader, jpegWithExif (exifWithFirstDirectory (entries, after))), 6);
        EXPECT_EQ (reader.getImageInfo().flash, 1);
        EXPECT_TRUE (reader.getMessages().joinIntoString ("\n").contains ("overlaps one read before"));
    }
}

// The open finds where the kept Exif segment states its resolution; saving rewrites
// those bytes (in the segment's own byte order) without reading the segment again.
TEST (ExifReader, SavingRewritesTheResolutionWhereTheOpenFoundIt)
{
    for (const bool bigEndian : { false, true })
    {
        const auto file = withSegmentsAfterSoi (plainJpeg(), { { 0xe1, makeExifPayload (bigEndian, 1, 300, 1, 3) } });
        testsupport::TempFolder folder;
        const auto photo = folder.file ("res.jpg");
        ASSERT_TRUE (photo.replaceWithData (file.getData(), file.getSize()));
        LoadedImageFile loaded;
        ASSERT_TRUE (loadImageFileWithMetadata (photo.getFullPathName(), loaded).wasOk());
        const auto& fields = loaded.metadata.exifResolution;
        ASSERT_TRUE (fields.known);
        ASSERT_EQ (fields.marker, 0);
        EXPECT_EQ (fields.bigEndian, bigEndian);

        auto props = loaded.metadata.properties;
        ASSERT_TRUE (setExifResolutionInMarkers (props, fields, 240, 180));
        auto parsedAgain = loaded.metadata.properties;
        ASSERT_TRUE (setExifResolutionInMarkers (parsedAgain, 240, 180));
        EXPECT_EQ (props.getWithDefault ("MarkerData0", {}).toString(), parsedAgain.getWithDefault ("MarkerData0", {}).toString());
    }
}

// Removing the sections a file doesn't need is one pass, however many the read held:
// each kept or removed section is moved at most a few times, counted where it moves.
TEST (ExifReader, DeletingUnknownSectionsTakesOnePass)
{
    std::vector<uint8_t> file { 0xff, 0xd8 };
    for (int i = 0; i < 4000; ++i)
        file.insert (file.end(), { 0xff, 0xe2, 0x00, 0x02, 0xff, 0xfe, 0x00, 0x02 });
    file.insert (file.end(), { 0xff, 0xda, 0x00, 0x02, 0x00, 0xff, 0xd9 });
    enum Unit { sections, removedSections, places };
    const auto outcome = measuredchild::runCounting ([&file] (measuredchild::Counts& counts)
    {
        ExifReader reader;
        reader.readJpegData (file.data(), file.size(), ExifReader::readAnyFile | ExifReader::readImage);
        const auto before = ExifReader::placesOnThisThread();
        const int removed = reader.deleteUnknownSections();
        counts.units[places] = ExifReader::placesOnThisThread() - before;
        counts.units[sections] = (int64_t) reader.getSections().size() + removed;
        counts.units[removedSections] = removed;
        return removed == (int) counts.units[sections] - 3 ? 1 : 0;
    });
    ASSERT_TRUE (outcome.finished);
    EXPECT_EQ (outcome.result, 1);
    const auto n = outcome.counts.units[sections];
    EXPECT_EQ (n, 4003);
    // One pass moves each section a few times (3 with libstdc++: into the
    // partition's buffer as it is made, aside and back); removing them
    // one by one moved every later section again for each: about n * n / 2.
    EXPECT_GE (outcome.counts.units[places], outcome.counts.units[removedSections]) << "sections moved (a counter that stops counting)";
    EXPECT_LE (outcome.counts.units[places], 4 * n) << "sections moved";
    std::printf ("  %lld sections, %lld removed, %lld moves\n", (long long) n, (long long) outcome.counts.units[removedSections], (long long) outcome.counts.units[places]);
    EXPECT_SECONDS_LT (outcome.seconds, (double) measuredchild::processorSecondsLimit);
}

// More sections before the image than any real file holds end the scan as a cut file
// does: the Exif section read before them stands, and no image is there to write back.
TEST (ExifReader, SectionsPastTheLimitEndTheScanAndKeepWhatWasRead)
{
    const auto payload = makeExifPayload (false, 6);
    std::vector<uint8_t> file { 0xff, 0xd8, 0xff, 0xe1, (uint8_t) ((payload.size() + 2) >> 8), (uint8_t) (payload.size() + 2) };
    file.insert (file.end(), payload.begin(), payload.end());
    for (int i = 0; i < 5000; ++i)
        file.insert (file.end(), { 0xff, 0xe2, 0x00, 0x03, 'a' });
    file.insert (file.end(), { 0xff, 0xda, 0x00, 0x02, 0x00, 0xff, 0xd9 });

    ExifReader reader;
    EXPECT_EQ (reader.readJpegData (file.data(), file.size(), ExifReader::readAnyFile), 1);
    EXPECT_EQ (reader.getImageInfo().orientation, 6);
    EXPECT_TRUE (reader.getMessages().joinIntoString ("\n").contains ("Too many sections"));
    reader.resetJpegSections();
    EXPECT_EQ (reader.readJpegData (file.data(), file.size(), ExifReader::readMetadata | ExifReader::readImage), 0);
    EXPECT_FALSE (reader.hasWholeFile());
}
