/*
 * Takes JPEGs through ExifReader's cycle of reading, editing the list of sections and writing
 * back, then checks the result with exiftool helpers, a second ExifReader or plain byte
 * comparison. A read fills two things that the tests follow side by side: the list of sections,
 * which the writer puts out, and the image information record, which edits must keep in step with
 * it. Writing needs the image data in that list, so tests that write read with the image flag as
 * well. Fixtures come either from external tools through temporary folders or from small byte
 * streams built here in memory.
 */
#include "ExifToolSupport.h"
#include "ImageFormatTestSupport.h"

#include "core/exif/ExifReader.h"
#include "core/imageformats/JpegImageFormat.h"
#include "../support/TestSupport.h"
#include "../support/HostileXml.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

using namespace formattest;

namespace
{
// Both flags together make the reader keep the image data next to the headers. Without readImage,
// hasWholeFile() is false and the write methods refuse.
constexpr int readWhole = ExifReader::readMetadata | ExifReader::readImage;
// These are the second bytes of JPEG markers, each following a 0xff. EXIF and XMP share app1 in a
// file; the reader lists XMP under its own sectionXmp value instead.
constexpr int app0 = 0xe0, app1 = 0xe1, app13 = 0xed, com = 0xfe;
constexpr int dqt = 0xdb, sof0 = 0xc0, sos = 0xda, dht = 0xc4;

juce::MemoryBlock load (const juce::File& f)
{
    juce::MemoryBlock m;
    f.loadFileAsData (m);
    return m;
}

// The copy gives the tests iterators and vector equality, so a part of a file can be compared with
// a list of expected bytes.
std::vector<uint8_t> bytesOf (const juce::MemoryBlock& m)
{
    auto* p = static_cast<const uint8_t*> (m.getData());
    return { p, p + m.getSize() };
}

// Read from the source and from the written file, and compared as whole maps, so a tag that
// vanishes or appears is caught as well as one whose value changes.
const juce::StringArray exifTags { "Orientation", "XResolution", "YResolution", "ResolutionUnit",
                                   "DateTimeOriginal", "ThumbnailLength", "ExifByteOrder" };

/** A 64 × 48 photograph with an EXIF block as a camera would write it: orientation,
    resolution, a date and a thumbnail, all made by independent tools. */
struct ToolFixture
{
    // Must stay the first member: the initialisers of photo and thumbnail call folder.file(), and
    // members are initialised in the order they are declared.
    testsupport::TempFolder folder;
    juce::File photo = folder.file ("photo.jpg"), thumbnail = folder.file ("thumb.jpg");

    // The checks are EXPECT because GoogleTest's ASSERT macros return from the function, which a
    // constructor does not allow. A tool that fails therefore shows up as a failure here, and the
    // test body still runs.
    explicit ToolFixture (const juce::StringArray& extraTags = {})
    {
        EXPECT_TRUE (exiftool::makeJpeg (photo, 64, 48));
        EXPECT_TRUE (exiftool::makeJpeg (thumbnail, 16, 12, "green-yellow"));
        // With "<=" exiftool takes the tag's value from the contents of the named file, which is
        // how the thumbnail's bytes get into the EXIF block.
        juce::StringArray tags { "-EXIF:Orientation=6", "-EXIF:XResolution=300", "-EXIF:YResolution=300",
                                 "-EXIF:ResolutionUnit=2", "-EXIF:DateTimeOriginal=2024:03:05 10:20:30",
                                 "-ThumbnailImage<=" + thumbnail.getFullPathName() };
        tags.addArray (extraTags);
        EXPECT_TRUE (exiftool::writeTags (photo, tags));
    }
};

// Reduces the section list to its marker types in file order, so an edit can be checked against a
// plain list of numbers.
std::vector<int> typesOf (const ExifReader& reader)
{
    std::vector<int> types;
    for (auto& s : reader.getSections())
        types.push_back (s.type);
    return types;
}

// Puts a JPEG segment's big-endian length in front of the payload. The length counts its own two
// bytes: a payload of 8 bytes gives n = 10 and the prefix 0x00 0x0a. The field has 16 bits, so a
// payload may have 65533 bytes at most.
std::vector<uint8_t> withLength (std::vector<uint8_t> payload)
{
    const auto n = payload.size() + 2;
    payload.insert (payload.begin(), { (uint8_t) (n >> 8), (uint8_t) n });
    return payload;
}
} // namespace

//==============================================================================
TEST (ExifWriter, WritesBackWhatExiftoolWroteWithTheSameImageData)
{
    ToolFixture f;
    ExifReader reader;
    ASSERT_EQ (reader.readJpegFile (f.photo, readWhole), 1);
    ASSERT_TRUE (reader.hasWholeFile());
    // Shows that the read parsed the EXIF block into the record, and did not merely carry its
    // bytes along.
    EXPECT_EQ (reader.getImageInfo().orientation, 6);

    const auto out = f.folder.file ("out.jpg");
    ASSERT_TRUE (reader.writeJpegFromSections (out).wasOk());

    const auto before = exiftool::readTags (f.photo, exifTags), after = exiftool::readTags (out, exifTags);
    // Comparing with the source proves that nothing changed; the fixed values that follow prove
    // that the tags were there at all, since two empty maps would be equal too.
    EXPECT_EQ (after, before);
    EXPECT_EQ (after.at ("Orientation"), "6");
    EXPECT_EQ (after.at ("XResolution"), "300");
    EXPECT_EQ (after.at ("DateTimeOriginal"), "2024:03:05 10:20:30");
    EXPECT_EQ (exiftool::readBinaryTag (out, "ThumbnailImage"), load (f.thumbnail));

    const auto source = load (f.photo), written = load (out);
    // Guards the next comparison: two empty scans would also be equal, so the source must first be
    // shown to have real image data.
    EXPECT_GT (exiftool::scanData (source).getSize(), 100u);
    EXPECT_EQ (exiftool::scanData (written), exiftool::scanData (source));
    // The JFIF header is the one section the reader drops; every other comes back in order.
    auto expected = exiftool::markers (source);
    ASSERT_EQ (expected.front(), app0);
    expected.erase (expected.begin());
    EXPECT_EQ (exiftool::markers (written), expected);

    // Written over the very file the sections came from.
    ASSERT_TRUE (reader.writeJpegFromSections (f.photo).wasOk());
    // The sections are held in memory, so the source file can be overwritten by its own sections,
    // and a second write gives the same bytes as the first.
    EXPECT_EQ (load (f.photo), written);

    // A seed for the reader's fuzz target with a real thumbnail.
    testsupport::fuzzSeedFolder ("ExifReaderFuzz").getChildFile ("exiftool-thumbnail.jpg").replaceWithData (source.getData(), source.getSize());
}

// Covers the ways a write can fail: no image data read, image data removed, a failing stream and a
// folder that does not exist. The photo is compared with its original bytes after each group,
// since a writer that opened its target before checking would already have emptied it.
TEST (ExifWriter, RefusesWithoutTheWholeFileAndLeavesTheTargetAlone)
{
    ToolFixture f;
    const auto original = load (f.photo);
    ExifReader reader;
    // This mode reads the headers but not the image data, so the read succeeds and the list still
    // cannot make a complete JPEG.
    ASSERT_EQ (reader.readJpegFile (f.photo, ExifReader::readAnyFile), 1);
    ASSERT_FALSE (reader.hasWholeFile());

    auto result = reader.writeJpegFromSections (f.photo);
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains ("whole file"));
    EXPECT_EQ (load (f.photo), original);
    EXPECT_TRUE (reader.writeJpegFromSections (f.folder.file ("new.jpg")).failed());
    EXPECT_FALSE (f.folder.file ("new.jpg").exists());
    const std::filesystem::path folderPath (f.folder.path().getFullPathName().toStdString());
    // The two entries are the fixture's photo.jpg and thumb.jpg. The directory iterator also lists
    // names that begin with a dot, so a temporary file left by the refused writes would raise the
    // count.
    EXPECT_EQ (std::distance (std::filesystem::directory_iterator (folderPath), std::filesystem::directory_iterator()), 2)
        << "no half-written file is left, hidden or not";

    // The image's sections removed: nothing to write either.
    reader.resetJpegSections();
    // The reset empties the list, so the same reader can take the file again from the start, this
    // time with its image data.
    ASSERT_EQ (reader.readJpegFile (f.photo, readWhole), 1);
    // The remainder section holds what follows the start of scan header, that is the coded image.
    // With it gone the list is in the same state as after a read without the image.
    ASSERT_TRUE (reader.deleteSectionOfType (ExifReader::sectionRemainder));
    EXPECT_TRUE (reader.writeJpegFromSections (f.photo).failed());
    EXPECT_EQ (load (f.photo), original);

    // A stream that fails part-way reports it.
    reader.resetJpegSections();
    ASSERT_EQ (reader.readJpegFile (f.photo, readWhole), 1);
    FailingOutputStream failing (100);
    EXPECT_TRUE (reader.writeJpegToStream (failing).failed());
    EXPECT_TRUE (reader.writeJpegFromSections (f.folder.file ("missing-folder/out.jpg")).failed());
    EXPECT_EQ (load (f.photo), original);
}

// When no EXIF section leads the list, the writer has to make a JFIF header itself, and it takes
// unit and density from the image information record. The record outlives the section it was read
// from, which is what the EXIF cases rely on.
TEST (ExifWriter, FileWithoutHeadersGetsAJfifHeaderFromTheRecord)
{
    struct Case { juce::StringArray tags; int jfifUnits, xDensity, yDensity; };
    const Case cases[] = {
        // Inches and centimetres in EXIF become JFIF's units 1 and 2.
        { { "-EXIF:ResolutionUnit=2", "-EXIF:XResolution=300", "-EXIF:YResolution=240" }, 1, 300, 240 },
        { { "-EXIF:ResolutionUnit=3", "-EXIF:XResolution=118", "-EXIF:YResolution=118" }, 2, 118, 118 },
        // No EXIF at all: the JFIF header the file had (ImageMagick's: no unit, 1:1).
        { {}, 0, 1, 1 },
    };
    for (const auto& c : cases)
    {
        testsupport::TempFolder folder;
        const auto photo = folder.file ("photo.jpg"), out = folder.file ("out.jpg");
        ASSERT_TRUE (exiftool::makeJpeg (photo, 32, 24));
        ExifReader reader;
        // Two ways lead to a list without EXIF. A file without tags has only its JFIF header,
        // which the reader drops after reading it. A tagged file is read first, so that the record
        // holds its resolution, and loses its EXIF section afterwards.
        if (c.tags.isEmpty())
        {
            ASSERT_EQ (reader.readJpegFile (photo, readWhole), 1);
        }
        else
        {
            ASSERT_TRUE (exiftool::writeTags (photo, c.tags));
            ASSERT_EQ (reader.readJpegFile (photo, readWhole), 1);
            ASSERT_TRUE (reader.deleteSectionOfType (app1));
        }
        // An EXIF section still in front would mean that the case does not reach the code that
        // makes the header.
        ASSERT_NE (typesOf (reader).front(), app1);
        ASSERT_TRUE (reader.writeJpegFromSections (out).wasOk());

        const auto written = load (out);
        // Start of image, then a JFIF segment of length 0x0010: 2 length bytes, 5 for the name
        // with its zero, 2 for version 1.01, 1 for the unit, 4 for the densities and 2 for an
        // absent thumbnail make 16. Densities are big-endian, so 300 is written as 0x01 0x2c and
        // 240 as 0x00 0xf0.
        const std::vector<uint8_t> jfif { 0xff, 0xd8, 0xff, 0xe0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 0x01, 0x01,
                                          (uint8_t) c.jfifUnits, (uint8_t) (c.xDensity >> 8), (uint8_t) c.xDensity,
                                          (uint8_t) (c.yDensity >> 8), (uint8_t) c.yDensity, 0x00, 0x00 };
        const auto writtenBytes = bytesOf (written);
        ASSERT_GT (writtenBytes.size(), jfif.size());
        EXPECT_EQ (std::vector<uint8_t> (writtenBytes.begin(), writtenBytes.begin() + (std::ptrdiff_t) jfif.size()), jfif) << c.jfifUnits;
        // The JFIF group is named in the request so that EXIF values could not answer in its
        // place; the returned map has the tag names without the group.
        const auto tags = exiftool::readTags (out, { "JFIF:ResolutionUnit", "JFIF:XResolution", "JFIF:YResolution", "Orientation" });
        EXPECT_EQ (tags.at ("ResolutionUnit"), juce::String (c.jfifUnits));
        EXPECT_EQ (tags.at ("XResolution"), juce::String (c.xDensity));
        EXPECT_EQ (tags.at ("YResolution"), juce::String (c.yDensity));
        EXPECT_EQ (tags.count ("Orientation"), 0u) << "the EXIF section was removed";
        EXPECT_EQ (exiftool::scanData (written), exiftool::scanData (load (photo)));
    }
}

//==============================================================================
TEST (ExifWriter, MinimalExifSection)
{
    testsupport::TempFolder folder;
    const auto photo = folder.file ("plain.jpg"), out = folder.file ("out.jpg");
    ASSERT_TRUE (exiftool::makeJpeg (photo, 32, 24));
    const juce::Time fileTime (2023, 6, 14, 9, 8, 7, 0, true);   // 14 July, local time
    ASSERT_TRUE (photo.setLastModificationTime (fileTime));

    ExifReader reader;
    ASSERT_EQ (reader.readJpegFile (photo, readWhole), 1);
    // With no EXIF section there is no date to take over, so the one in the new section has to
    // come from the file's modification time, set above to a known value.
    ASSERT_EQ (reader.getSectionOfType (app1), nullptr);
    reader.buildMinimalExifSection();

    // A reference into the reader's list, so it is used only before the next call that changes the
    // sections.
    const auto& section = reader.getSections().front();
    ASSERT_EQ (section.type, app1);
    // The 134 bytes include the two length bytes. The same number must appear three times: as the
    // size of the data, in the size field, and big-endian in the first two bytes as 0x00 0x86.
    EXPECT_EQ (section.data.size(), 134u);
    EXPECT_EQ (section.size, 134);
    EXPECT_EQ (section.data[0] << 8 | section.data[1], 134);
    // The expected string is given its length of 8 because it contains zero bytes, at which a
    // plain C string would end. The last two characters, II, say that the block is little-endian.
    EXPECT_EQ (std::string (section.data.begin() + 2, section.data.begin() + 10), std::string ("Exif\0\0II", 8));
    EXPECT_EQ (reader.getImageInfo().dateTime, "2023:07:14 09:08:07") << "parsed once inserted";

    ASSERT_TRUE (reader.writeJpegFromSections (out).wasOk());
    ExifReader again;
    ASSERT_EQ (again.readJpegFile (out, readWhole), 1);
    EXPECT_EQ (again.getImageInfo().dateTime, "2023:07:14 09:08:07");
    // The reader adds messages when it finds something odd, so an empty list means that the
    // section it built itself parses without complaint.
    EXPECT_TRUE (again.getMessages().isEmpty()) << again.getMessages().joinIntoString ("\n");
    const auto tags = exiftool::readTags (out, { "DateTimeOriginal", "ModifyDate", "ExifByteOrder", "Warning" });
    EXPECT_EQ (tags.at ("DateTimeOriginal"), "2023:07:14 09:08:07");
    EXPECT_EQ (tags.at ("ModifyDate"), "2023:07:14 09:08:07");
    EXPECT_EQ (tags.at ("ExifByteOrder"), "II");
    EXPECT_EQ (tags.count ("Warning"), 0u);

    // Room was left for a thumbnail.
    const auto thumbnail = folder.file ("thumb.jpg");
    ASSERT_TRUE (exiftool::makeJpeg (thumbnail, 16, 12));
    // Replacing needs a thumbnail entry in the EXIF section already, even if it holds no picture
    // yet; a section without one refuses, as NoThumbnailNothingWritten shows.
    ASSERT_TRUE (reader.replaceExifThumbnail (thumbnail).wasOk());
    ASSERT_TRUE (reader.writeJpegFromSections (out).wasOk());
    EXPECT_EQ (exiftool::readBinaryTag (out, "ThumbnailImage"), load (thumbnail));
}

TEST (ExifWriter, MinimalExifSectionKeepsTheDateAlreadyRead)
{
    ToolFixture f;
    ExifReader reader;
    ASSERT_EQ (reader.readJpegFile (f.photo, readWhole), 1);
    // The date survives because it is taken from the record that the read filled, not from the
    // file's modification time. Everything else in the old section goes with it, hence the missing
    // Orientation below.
    reader.buildMinimalExifSection();
    int exifSections = 0;
    for (auto& s : reader.getSections())
        exifSections += s.type == app1 ? 1 : 0;
    EXPECT_EQ (exifSections, 1) << "the old EXIF section is replaced";

    const auto out = f.folder.file ("out.jpg");
    ASSERT_TRUE (reader.writeJpegFromSections (out).wasOk());
    const auto tags = exiftool::readTags (out, { "DateTimeOriginal", "Orientation" });
    EXPECT_EQ (tags.at ("DateTimeOriginal"), "2024:03:05 10:20:30");
    EXPECT_EQ (tags.count ("Orientation"), 0u);
}

//==============================================================================
namespace
{
// Selects which ExifReader method a row of the table in SectionEditsInOrder calls between the read
// and the comparison.
enum class Edit { insertCom, insertApp1, insertApp13, deleteUnknown, keepMetadata };

/** A JPEG whose sections are the given types, in order; a start of scan brings the
    rest of the file with it. Without one, the file ends after the last section. */
juce::MemoryBlock jpegOf (const std::vector<int>& types)
{
    juce::MemoryOutputStream out;
    out.writeByte ((char) 0xff);
    out.writeByte ((char) 0xd8);
    for (int type : types)
    {
        std::vector<uint8_t> payload { 1, 2, 3, 4, 5, 6, 7, 8 };
        if (type == app1)
            payload = makeExifPayload (true, 6);
        else if (type == ExifReader::sectionXmp)
        {
            const char xmp[] = "http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>";
            // The array's closing zero is left off, while the zero written inside the literal
            // stays, since it ends the namespace name by which XMP is told from EXIF.
            payload.assign (xmp, xmp + sizeof (xmp) - 1);
        }
        else if (type == app13)
        {
            const char ps[] = "Photoshop 3.0";
            // Here the array's closing zero is kept, because the Photoshop name in an APP13
            // section ends with one: 13 characters and the zero make 14 bytes.
            payload.assign (ps, ps + sizeof (ps));
        }
        const auto data = withLength (payload);
        out.writeByte ((char) 0xff);
        // sectionXmp is the reader's own value and no marker, so the file gets app1, and the
        // reader must recognise XMP from the payload.
        out.writeByte ((char) (type == ExifReader::sectionXmp ? app1 : type));
        out.write (data.data(), data.size());
        if (type == sos)
        {
            // A few coded bytes, with 0xff 0x00 as the escaped form of a 0xff in the data, and
            // then the end of image marker. Nothing can follow it as a section, so types listed
            // after sos are not written.
            const uint8_t scan[] = { 0x12, 0x34, 0xff, 0x00, 0x56, 0xff, 0xd9 };
            out.write (scan, sizeof (scan));
            break;
        }
    }
    return out.getMemoryBlock();
}
} // namespace

TEST (ExifWriter, SectionEditsInOrder)
{
    constexpr int xmp = ExifReader::sectionXmp, rest = ExifReader::sectionRemainder;
    // Input types, the edit and the types expected afterwards. The input does not name rest,
    // because the reader adds that section itself when it reaches the start of scan.
    struct Case { std::vector<int> in; Edit edit; std::vector<int> out; };
    const Case cases[] = {
        // Comments and other sections go after the leading APP1 sections, looking at three at most.
        { { app1, dqt, sof0, sos }, Edit::insertCom, { app1, com, dqt, sof0, sos, rest } },
        { { dqt, sof0, sos }, Edit::insertCom, { com, dqt, sof0, sos, rest } },
        { { app1, app1, dqt, sos }, Edit::insertApp13, { app1, app1, app13, dqt, sos, rest } },
        { { app1, app1, app1, app1, dqt, sos }, Edit::insertCom, { app1, app1, app1, com, app1, dqt, sos, rest } },
        // An APP1 always goes first.
        { { xmp, com, dqt, sos }, Edit::insertApp1, { app1, xmp, com, dqt, sos, rest } },
        // Only the sections a JPEG needs and the metadata kinds stay, and the last whatever it is.
        { { app1, 0xe2, app13, 0xee, com, xmp, dqt, dht, 0xc8, 0xcc, sof0, 0xdd, 0xc2, 0xcf, sos },
          Edit::deleteUnknown, { app1, app13, com, xmp, dqt, dht, sof0, 0xdd, 0xc2, 0xcf, sos, rest } },
        { { 0xe2, app1, 0xe3 }, Edit::deleteUnknown, { app1, 0xe3 } },
        // The first of each metadata kind, in the order APP1, COM, APP13, XMP.
        { { xmp, 0xe2, app13, com, app1, app1, dqt, sof0, sos }, Edit::keepMetadata, { app1, com, app13, xmp } },
        { { dqt, sof0, sos }, Edit::keepMetadata, {} },
    };
    for (const auto& c : cases)
    {
        const auto file = jpegOf (c.in);
        ExifReader reader;
        // A list without a start of scan is a file cut short: only the any-file mode keeps its sections.
        const bool whole = std::find (c.in.begin(), c.in.end(), sos) != c.in.end();
        ASSERT_EQ (reader.readJpegData (file.getData(), file.getSize(), whole ? readWhole : ExifReader::readAnyFile), 1);
        // A read keeps only a file's first Exif section; further ones come in by insertion
        // (an APP1 always goes first), so the list is the one the case names.
        const auto app1s = std::count (c.in.begin(), c.in.end(), app1);
        // Starts at 1 because the read has supplied the first one. Four app1 entries in a case
        // thus mean three insertions. Their payload differs from the one in the file, but only the
        // types are compared here.
        for (std::ptrdiff_t i = 1; i < app1s; ++i)
            ASSERT_TRUE (reader.insertSection (app1, withLength (makeExifPayload (false, 3))));
        // A copy, not a reference, since the edit changes the reader's own list and its old length
        // is needed for the count of deleted sections.
        const auto before = reader.getSections();
        switch (c.edit)
        {
            case Edit::insertCom:   EXPECT_TRUE (reader.insertSection (com, withLength ({ 'n', 'o', 't', 'e' }))); break;
            case Edit::insertApp1:  EXPECT_TRUE (reader.insertSection (app1, withLength (makeExifPayload (false, 3)))); break;
            case Edit::insertApp13: EXPECT_TRUE (reader.insertSection (app13, withLength ({ 'P', 'S' }))); break;
            case Edit::deleteUnknown:
                // The method returns how many sections it removed. In the long case 15 types and
                // the remainder make 16, of which 12 stay, so the result must be 4.
                EXPECT_EQ (reader.deleteUnknownSections(), (int) (before.size() - c.out.size()));
                break;
            case Edit::keepMetadata:
                reader.keepOnlyMetadataSections();
                // Keeping only metadata also drops the coded image, so such a list can no longer
                // be written as a JPEG.
                EXPECT_FALSE (reader.hasWholeFile());
                break;
        }
        EXPECT_EQ (typesOf (reader), c.out) << "case " << (&c - cases);
    }

    // Every marker type on its own: kept exactly when it is a frame, table, restart-interval
    // or start marker, or one of the metadata kinds.
    const std::vector<int> keptTypes { 0xc0, 0xc1, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc9, 0xca, 0xcb, 0xcd, 0xce, 0xcf,
                                       0xd8, 0xda, 0xdb, 0xdd, app0, app1, app13, com };
    for (int type = 0xc0; type <= 0xfe; ++type)
    {
        if (type == 0xd9 || type == sos || type == app0)
            continue;   // the end of the image, the start of scan and the JFIF header are never held as such
        // The start of scan keeps the tested section from being the last one, which would stay
        // whatever its type.
        const auto file = jpegOf ({ type, sos });
        ExifReader reader;
        ASSERT_EQ (reader.readJpegData (file.getData(), file.getSize(), readWhole), 1);
        ASSERT_EQ (typesOf (reader).front(), type);
        const bool kept = std::find (keptTypes.begin(), keptTypes.end(), type) != keptTypes.end();
        EXPECT_EQ (reader.deleteUnknownSections(), kept ? 0 : 1) << std::hex << type;
        // The list holds the tested section, the start of scan and the remainder, so 3 when it is
        // kept and 2 when it is removed.
        EXPECT_EQ (typesOf (reader).size(), kept ? 3u : 2u) << std::hex << type;
    }

    // The first APP1 is the one kept; a section whose length field lies is refused.
    const auto file = jpegOf ({ app1, dqt, sos });
    ExifReader reader;
    ASSERT_EQ (reader.readJpegData (file.getData(), file.getSize(), readWhole), 1);
    // The inserted section goes in front of the one from the file. Its byte order and orientation
    // differ, so the bytes left at the end tell which of the two was kept.
    ASSERT_TRUE (reader.insertSection (app1, withLength (makeExifPayload (false, 3))));
    reader.keepOnlyMetadataSections();
    EXPECT_EQ (reader.getSections().front().data, withLength (makeExifPayload (false, 3)));

    auto lying = withLength ({ 1, 2, 3 });
    // Three payload bytes give a true length of 5; the field now claims 9, more than the data has.
    lying[1] = 9;
    EXPECT_FALSE (reader.insertSection (com, lying));
    // A single byte cannot even hold the two-byte length, and the remainder in the next line is no
    // marker type that could be inserted. The type list at the end shows that none of the refused
    // calls changed anything.
    EXPECT_FALSE (reader.insertSection (com, { 0 }));
    EXPECT_FALSE (reader.insertSection (ExifReader::sectionRemainder, withLength ({ 1 })));
    EXPECT_EQ (typesOf (reader), std::vector<int> { app1 });
}

//==============================================================================
TEST (ExifWriter, ReplacedThumbnailComesBackByteForByte)
{
    ToolFixture f;
    const auto newThumbnail = f.folder.file ("new-thumb.jpg");
    // Other dimensions and colours than the fixture's thumbnail, so the old picture cannot pass
    // for the new one.
    ASSERT_TRUE (exiftool::makeJpeg (newThumbnail, 24, 18, "white-black"));
    const auto expected = load (newThumbnail);

    ExifReader reader;
    ASSERT_EQ (reader.readJpegFile (f.photo, readWhole), 1);
    ASSERT_TRUE (reader.getImageInfo().thumbnailAtEnd);

    std::ostringstream before;
    // The name "-" sends the thumbnail to the given stream instead of a file, which lets the test
    // compare bytes without touching the disk.
    ASSERT_TRUE (reader.writeExifThumbnail ("-", before).wasOk());
    // JPEG data contains zero bytes, so the string is built from pointer and size. The temporary
    // blocks live until the end of the whole expression, by which time the string has its own
    // copy.
    EXPECT_EQ (before.str(), std::string (static_cast<const char*> (load (f.thumbnail).getData()), load (f.thumbnail).getSize()));

    ASSERT_TRUE (reader.replaceExifThumbnail (newThumbnail).wasOk());
    // The record must follow the replacement at once, without the section being read from a file
    // again.
    EXPECT_EQ (reader.getImageInfo().thumbnailSize, (int) expected.getSize());
    std::ostringstream captured;
    ASSERT_TRUE (reader.writeExifThumbnail ("-", captured).wasOk());
    EXPECT_EQ (captured.str(), std::string (static_cast<const char*> (expected.getData()), expected.getSize()));

    const auto saved = f.folder.file ("saved-thumb.jpg");
    ASSERT_TRUE (reader.writeExifThumbnail (saved.getFullPathName()).wasOk());
    EXPECT_EQ (load (saved), expected);
    // An absolute path was accepted above; a relative one is refused, so the place written to does
    // not depend on the current directory.
    EXPECT_TRUE (reader.writeExifThumbnail ("relative.jpg").failed());

    const auto out = f.folder.file ("out.jpg");
    ASSERT_TRUE (reader.writeJpegFromSections (out).wasOk());
    EXPECT_EQ (exiftool::readBinaryTag (out, "ThumbnailImage"), expected);
    const auto tags = exiftool::readTags (out, { "ThumbnailLength", "Orientation", "DateTimeOriginal", "Warning" });
    // The length is stored in a tag of its own, apart from the picture, so it has to be rewritten
    // along with the bytes for other programs to find the end.
    EXPECT_EQ (tags.at ("ThumbnailLength"), juce::String ((int) expected.getSize()));
    EXPECT_EQ (tags.at ("Orientation"), "6");
    EXPECT_EQ (tags.at ("DateTimeOriginal"), "2024:03:05 10:20:30");
    EXPECT_EQ (tags.count ("Warning"), 0u);
}

TEST (ExifWriter, ThumbnailPastTheSectionLimitIsRefusedWithoutAChange)
{
    ToolFixture f;
    ExifReader reader;
    ASSERT_EQ (reader.readJpegFile (f.photo, readWhole), 1);
    const auto offset = reader.getImageInfo().thumbnailOffset;
    ASSERT_GT (offset, 0);
    const auto sectionBefore = reader.getSectionOfType (app1)->data;

    // Counted from the start of the TIFF data, as the thumbnail offset is. The section has 8 more
    // bytes in front of that, 2 for the length and 6 for the Exif name, so the largest comes to
    // 65524 and still fits a 16-bit length.
    constexpr int limit = 65516;
    const auto tooLarge = f.folder.file ("too-large.bin"), largest = f.folder.file ("largest.bin");
    // One byte over the limit, with the largest allowed file made from the same block less one
    // byte. At an offset of 200, for example, they would have 65317 and 65316 bytes. The contents
    // are zeros, as only the size matters here.
    juce::MemoryBlock big ((size_t) (limit - offset + 1), true);
    ASSERT_TRUE (tooLarge.replaceWithData (big.getData(), big.getSize()));
    ASSERT_TRUE (largest.replaceWithData (big.getData(), big.getSize() - 1));

    auto refused = reader.replaceExifThumbnail (tooLarge);
    EXPECT_TRUE (refused.failed());
    EXPECT_TRUE (refused.getErrorMessage().contains ("too large"));
    // The size must be checked before the section is touched; otherwise a refusal would leave it
    // with its old thumbnail already cut off.
    EXPECT_EQ (reader.getSectionOfType (app1)->data, sectionBefore);
    EXPECT_TRUE (reader.replaceExifThumbnail (f.folder.file ("missing.jpg")).failed());
    EXPECT_EQ (reader.getSectionOfType (app1)->data, sectionBefore);

    ASSERT_TRUE (reader.replaceExifThumbnail (largest).wasOk());
    EXPECT_EQ (reader.getSectionOfType (app1)->data.size(), (size_t) limit + 8) << "the largest section the limit allows";
    const auto out = f.folder.file ("out.jpg");
    ASSERT_TRUE (reader.writeJpegFromSections (out).wasOk());
    EXPECT_EQ (exiftool::readTags (out, { "ThumbnailLength" }).at ("ThumbnailLength"), juce::String (limit - offset));
}

TEST (ExifWriter, NoThumbnailNothingWritten)
{
    const auto file = jpegOf ({ app1, dqt, sos });
    ExifReader reader;
    ASSERT_EQ (reader.readJpegData (file.getData(), file.getSize(), readWhole), 1);
    std::ostringstream captured;
    EXPECT_TRUE (reader.writeExifThumbnail ("-", captured).failed());
    EXPECT_TRUE (captured.str().empty());
    testsupport::TempFolder folder;
    const auto thumb = folder.file ("t.jpg");
    // The replacement file exists and can be read, so the failure below can only come from the
    // section, which has no thumbnail to replace.
    ASSERT_TRUE (thumb.replaceWithText ("x"));
    const auto before = reader.getSections();
    EXPECT_TRUE (reader.replaceExifThumbnail (thumb).failed());
    EXPECT_EQ (reader.getSections().front().data, before.front().data);
}

//==============================================================================
TEST (ExifWriter, OrientationResetInBothByteOrders)
{
    // The name is what resetOrientationTags() returns: that of the orientation found before it is
    // set to 1.
    struct Case { const char* byteOrder; int orientation; const char* name; };
    for (const auto& c : { Case { "MM", 6, "rotate 90" }, Case { "II", 8, "rotate 270" }, Case { "II", 3, "rotate 180" } })
    {
        testsupport::TempFolder folder;
        const auto photo = folder.file ("photo.jpg"), out = folder.file ("out.jpg");
        ASSERT_TRUE (exiftool::makeJpeg (photo, 32, 24));
        ASSERT_TRUE (exiftool::writeTags (photo, { juce::String ("-ExifByteOrder=") + c.byteOrder,
                                                   "-EXIF:Orientation=" + juce::String (c.orientation),
                                                   "-EXIF:XResolution=72" }));
        // Confirms that exiftool took the requested byte order; otherwise both orders might not be
        // covered.
        ASSERT_EQ (exiftool::readTags (photo, { "ExifByteOrder" }).at ("ExifByteOrder"), c.byteOrder);

        ExifReader reader;
        ASSERT_EQ (reader.readJpegFile (photo, readWhole), 1);
        ASSERT_EQ (reader.getImageInfo().orientation, c.orientation);
        // The call changes the section's bytes as well as the record. The record is checked next,
        // and the bytes through the written file, where a value stored in the wrong byte order
        // would not read back as 1.
        EXPECT_EQ (reader.resetOrientationTags(), c.name);
        EXPECT_EQ (reader.getImageInfo().orientation, 1);
        ASSERT_TRUE (reader.writeJpegFromSections (out).wasOk());

        ExifReader again;
        ASSERT_EQ (again.readJpegFile (out, readWhole), 1);
        EXPECT_EQ (again.getImageInfo().orientation, 1);
        EXPECT_EQ (again.resetOrientationTags(), "Normal");
        const auto tags = exiftool::readTags (out, { "Orientation", "XResolution" });
        EXPECT_EQ (tags.at ("Orientation"), "1");
        // A neighbouring tag that keeps its value shows that the change stayed within the
        // orientation entry.
        EXPECT_EQ (tags.at ("XResolution"), "72");
    }
}

TEST (ExifWriter, WritesIntegersInTheParsedByteOrder)
{
    for (bool bigEndian : { true, false })
    {
        JpegImageFormat jpeg;
        const auto file = withSegmentsAfterSoi (encode (jpeg, makeGradient (4, 4)), { { app1, makeExifPayload (bigEndian, 1) } });
        ExifReader reader;
        ASSERT_EQ (reader.readJpegData (file.getData(), file.getSize(), ExifReader::readAnyFile), 1);
        uint8_t b[4] = {};
        // The order is that of the EXIF block read last: 0x01020304 becomes 1, 2, 3, 4 after a
        // big-endian block and 4, 3, 2, 1 after a little-endian one.
        reader.writeExifUint32 (b, 0x01020304);
        const std::vector<uint8_t> expected = bigEndian ? std::vector<uint8_t> { 1, 2, 3, 4 } : std::vector<uint8_t> { 4, 3, 2, 1 };
        EXPECT_EQ (std::vector<uint8_t> (b, b + 4), expected);
    }
}

// A file whose sections the fuzzer mixed up: after the unknown sections go and
// a minimal EXIF section is built, the written file reads back with the same date.
TEST (ExifWriter, MinimalSectionOfAMixedUpFileReadsBackWithItsDate)
{
    juce::MemoryBlock data;
    ASSERT_TRUE (testsupport::fuzzRegressionFolder().getChildFile ("exif-minimal-section-date.jpg").loadFileAsData (data));
    ExifReader reader, again;
    // The result is not checked, since the file is damaged on purpose. What counts is that enough
    // was kept to write a whole file, which is asserted after the edits.
    reader.readJpegData (data.getData(), data.getSize(), ExifReader::readAnyFile | ExifReader::readImage);
    reader.resetOrientationTags();
    reader.deleteUnknownSections();
    reader.buildMinimalExifSection();
    ASSERT_TRUE (reader.hasWholeFile());
    juce::MemoryOutputStream written;
    ASSERT_FALSE (reader.writeJpegToStream (written).failed());
    // The metadata alone is enough for the second read, because only the date is compared.
    EXPECT_EQ (again.readJpegData (written.getData(), written.getDataSize(), ExifReader::readMetadata), 1);
    EXPECT_EQ (again.getImageInfo().dateTime, reader.getImageInfo().dateTime);
}
