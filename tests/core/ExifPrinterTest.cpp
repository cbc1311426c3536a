/*
 * Checks the text that ExifReader prints from what it has read: the summary, the list of values,
 * IPTC records, XMP text and the start of a maker note. One part reads a photograph tagged by the
 * external exiftool program, so the expected values do not come from the project's own code. The
 * other part feeds the reader hand-made segments with exact offsets, including damaged ones.
 * Reading always comes before printing, except where an unused reader must print nothing.
 */
#include "ExifToolSupport.h"
#include "ImageFormatTestSupport.h"

#include "core/exif/ExifReader.h"
#include "core/imageformats/JpegImageFormat.h"
#include "core/imageformats/PngImageFormat.h"
#include "../support/TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace formattest;

namespace
{
constexpr int readWhole = ExifReader::readMetadata | ExifReader::readImage;

// Joins the output of the six printers, so that a single check for an empty string covers them
// all.
std::string everything (const ExifReader& reader)
{
    std::ostringstream out;
    reader.printImageInformation (out);
    reader.printImageSummaryLine (out);
    reader.printExifValues (out);
    reader.printIptcRecords (out);
    reader.printXmpText (out);
    reader.printMakerNoteStart (out);
    return out.str();
}

// Gives any one printer a string stream and returns its text, which lets whole lines be compared
// exactly.
template <typename Print>
std::string capture (Print print)
{
    std::ostringstream out;
    print (out);
    return out.str();
}

// Makes a fresh tagged photograph for each test. The folder is declared before the photo because
// members are initialised in that order and the path is built from the folder. The file goes away
// with the folder when the test ends.
struct KnownPhoto
{
    testsupport::TempFolder folder;
    juce::File photo = folder.file ("known.jpg");

    KnownPhoto()
    {
        // A constructor cannot use ASSERT, which needs to return. If the tool fails, the test is
        // marked as failed and goes on to the read.
        EXPECT_TRUE (exiftool::makeJpeg (photo, 64, 48));
        EXPECT_TRUE (exiftool::writeTags (photo, { "-EXIF:Make=Corvella", "-EXIF:Model=Test Camera", "-EXIF:Orientation=6",
                                                   "-EXIF:XResolution=300", "-EXIF:YResolution=300", "-EXIF:ResolutionUnit=2",
                                                   "-EXIF:DateTimeOriginal=2024:03:05 10:20:30", "-EXIF:FNumber=2.8",
                                                   "-EXIF:ISO=200", "-IPTC:Keywords=colour", "-IPTC:City=Oslo",
                                                   "-XMP:Title=Harbour at dusk" }));
    }
};

// Puts the segments directly after the start marker of a small valid JPEG, so the rest of the file
// can still be decoded when readWhole asks for the image.
juce::MemoryBlock jpegWith (const std::vector<Segment>& segments)
{
    JpegImageFormat jpeg;
    return withSegmentsAfterSoi (encode (jpeg, makeGradient (8, 8)), segments);
}
} // namespace

TEST (ExifPrinter, SummaryOfAKnownFile)
{
    KnownPhoto known;
    ExifReader reader;
    ASSERT_EQ (reader.readJpegFile (known.photo, readWhole), 1);
    // Orientation 6 is printed as "rotate 90", and the resolution unit 2 means inches, hence 300
    // dpi.
    EXPECT_EQ (capture ([&] (std::ostream& o) { reader.printImageSummaryLine (o); }),
               known.photo.getFullPathName().toStdString()
                   + ": 64x48, 2024:03:05 10:20:30, Corvella Test Camera, rotate 90, 300 dpi, quality 90\n");

    const auto info = capture ([&] (std::ostream& o) { reader.printImageInformation (o); });
    for (auto line : { "Camera make  : Corvella\n", "Camera model : Test Camera\n", "Date/Time    : 2024:03:05 10:20:30\n",
                       "Resolution   : 64 x 48\n", "Orientation  : rotate 90\n", "Aperture     : f/2.8\n",
                       "ISO equiv.   : 200\n", "JPEG Quality : 90\n" })
        EXPECT_NE (info.find (line), std::string::npos) << line << "\nin\n" << info;
    // The size is taken from the file itself, since the tool's output need not have the same
    // length on each machine.
    EXPECT_NE (info.find ("File size    : " + std::to_string (known.photo.getSize()) + " bytes\n"), std::string::npos);
}

TEST (ExifPrinter, SectionsOfAKnownFile)
{
    KnownPhoto known;
    ExifReader reader;
    ASSERT_EQ (reader.readJpegFile (known.photo, readWhole), 1);

    // Indentation shows nesting: tags of the main directory have four spaces, and those of the
    // Exif directory linked from it have eight.
    const auto values = capture ([&] (std::ostream& o) { reader.printExifValues (o); });
    EXPECT_NE (values.find ("    0112 Orientation            = 6\n"), std::string::npos) << values;
    EXPECT_NE (values.find ("    010f Make                   = \"Corvella\"\n"), std::string::npos) << values;
    EXPECT_NE (values.find ("        9003 DateTimeOriginal       = \"2024:03:05 10:20:30\"\n"), std::string::npos) << values;
    EXPECT_NE (values.find ("        829d FNumber                = 2.8\n"), std::string::npos) << values;

    const auto iptc = capture ([&] (std::ostream& o) { reader.printIptcRecords (o); });
    // The numbers are the IPTC record and data set, so 2:025 is record 2, data set 25.
    EXPECT_NE (iptc.find ("Record 2:025 Keywords = colour\n"), std::string::npos) << iptc;
    EXPECT_NE (iptc.find ("Record 2:090 City = Oslo\n"), std::string::npos) << iptc;

    const auto xmp = capture ([&] (std::ostream& o) { reader.printXmpText (o); });
    EXPECT_NE (xmp.find ("Harbour at dusk"), std::string::npos) << xmp;
    EXPECT_EQ (xmp.find ("http://ns.adobe.com/xap/1.0/"), std::string::npos) << "the namespace header is not text";

    // No maker note was written to the photograph, so this printer must stay silent and not print
    // a heading alone.
    EXPECT_TRUE (capture ([&] (std::ostream& o) { reader.printMakerNoteStart (o); }).empty());

    // A seed for the reader's fuzz target with IPTC and XMP sections.
    known.photo.copyFileTo (testsupport::fuzzSeedFolder ("ExifReaderFuzz").getChildFile ("exiftool-iptc-xmp.jpg"));
}

TEST (ExifPrinter, NothingForAnEmptyRecord)
{
    ExifReader fresh;
    EXPECT_TRUE (everything (fresh).empty());

    PngImageFormat png;
    const auto file = encode (png, makeGradient (4, 4));
    ExifReader reader;
    // The read succeeds because readAnyFile accepts a file that is not a JPEG. It yields no
    // metadata, and the printers must cope with that as they do with an unused reader.
    ASSERT_EQ (reader.readJpegData (file.getData(), file.getSize(), ExifReader::readAnyFile), 1);
    EXPECT_TRUE (everything (reader).empty());
}

TEST (ExifPrinter, MakerNoteStart)
{
    // Little-endian, one directory: Make, and a 20-byte maker note after it.
    std::vector<uint8_t> d { 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 0x2a, 0, 8, 0, 0, 0,
                             1, 0,  0x7c, 0x92, 7, 0, 20, 0, 0, 0, 26, 0, 0, 0,  0, 0, 0, 0 };
    // Offsets count from the "II" after the six-byte Exif header. The directory at 8 has a 2-byte
    // count, one 12-byte entry and a 4-byte link, which ends at 8 + 18 = 26, the offset given in
    // the entry. The 20 bytes added here are "Nikon", a zero and then the values 6 to 19.
    for (int i = 0; i < 20; ++i)
        d.push_back ((uint8_t) (i < 6 ? "Nikon\0"[i] : i));
    const auto file = jpegWith ({ { 0xe1, d } });
    ExifReader reader;
    ASSERT_EQ (reader.readJpegData (file.getData(), file.getSize(), readWhole), 1);
    // Only the first 16 of the 20 bytes are shown. In the text part each unprintable byte becomes
    // a question mark, here the eleven after "Nikon".
    EXPECT_EQ (capture ([&] (std::ostream& o) { reader.printMakerNoteStart (o); }),
               "Maker note (20 bytes): 4e 69 6b 6f 6e 00 06 07 08 09 0a 0b 0c 0d 0e 0f  \"Nikon???????????\"\n");
    EXPECT_EQ (capture ([&] (std::ostream& o) { reader.printExifValues (o); }),
               "    927c MakerNote              = 4e 69 6b 6f 6e 00 06 07 08 09 0a 0b 0c 0d 0e 0f ...\n");
}

// The main directory is at offset 8 and its four entries end at 58. The link there leads back to
// 8, so a reader without a record of visited directories would never finish. The GPS pointer 62
// leads to the last two bytes, which claim 32767 entries with none behind them.
TEST (ExifPrinter, StaysInsideHostileSections)
{
    // Directories linking to themselves and each other, a count past the end, a value
    // pointer past the end, text without its zero: each printed once, nothing read outside.
    std::vector<uint8_t> d { 'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 0x2a, 0, 0, 0, 8,
                             0, 4,
                             0x87, 0x69, 0, 4, 0, 0, 0, 1, 0, 0, 0, 8,          // ExifOffset: itself
                             0x01, 0x0f, 0, 2, 0, 0, 0, 9, 0, 0, 0xff, 0xf0,    // Make: pointer far outside
                             0x01, 0x10, 0, 2, 0, 0, 0, 4, 'a', 'b', 'c', 'd',  // Model: no zero
                             0x88, 0x25, 0, 4, 0, 0, 0, 1, 0, 0, 0, 62,         // GPS: a directory too long
                             0, 0, 0, 8,                                        // next: itself
                             0x7f, 0xff };
    // An IPTC record that claims more than its block holds, after a good one.
    std::vector<uint8_t> iptc { 'P', 'h', 'o', 't', 'o', 's', 'h', 'o', 'p', ' ', '3', '.', '0', 0,
                                '8', 'B', 'I', 'M', 0x04, 0x04, 0, 0, 0, 0, 0, 14,
                                0x1c, 2, 25, 0, 3, 'a', 'b', 'c',
                                0x1c, 2, 25, 0x00, 0x40, 'x' };
    // The text begins after the zero that ends the namespace. The escape byte 0x1b in it must not
    // reach a terminal as it is, so the output shows a question mark instead.
    std::vector<uint8_t> xmp { 'h', 't', 't', 'p', ':', '/', '/', 'x', 0, '<', 'a', 0x1b, '>' };
    const auto file = jpegWith ({ { 0xe1, d }, { 0xed, iptc }, { 0xe1, xmp } });
    ExifReader reader;
    ASSERT_EQ (reader.readJpegData (file.getData(), file.getSize(), readWhole), 1);

    // Make is missing because its nine bytes would start at 65520, far outside the segment. Model
    // is printed from the four bytes held in its entry, bounded by its count and not by a closing
    // zero.
    EXPECT_EQ (capture ([&] (std::ostream& o) { reader.printExifValues (o); }),
               "    8769 ExifOffset             = 8\n"
               "    0110 Model                  = \"abcd\"\n"
               "    8825 GPSInfo                = 62\n");
    // The block holds 14 bytes, 8 of them for the first record. The second claims 64 bytes where
    // only one is left, so it is dropped and the good one before it is kept.
    EXPECT_EQ (capture ([&] (std::ostream& o) { reader.printIptcRecords (o); }), "Record 2:025 Keywords = abc\n");
    EXPECT_EQ (capture ([&] (std::ostream& o) { reader.printXmpText (o); }), "<a?>\n");
    // The text is not compared here. The call runs the remaining printers over the damaged data
    // too.
    everything (reader);
}
