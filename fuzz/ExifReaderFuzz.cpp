#include "core/exif/ExifReader.h"

#include <cstddef>
#include <cstdint>
#include <sstream>

// JPEG files from cameras and other programs: whatever their sections hold, the
// reader must stay inside them. One reader serves many inputs, as in the
// application, so a read must also clean up after the one before.
// Whatever the reader accepts, the printers and writers must handle too: they
// stay inside the sections, and a file written back reads back the same.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static ExifReader reader, again;
    reader.resetJpegSections();
    reader.readJpegData (data, size, ExifReader::readAnyFile | ExifReader::readImage);

    std::ostringstream printed;
    reader.printImageInformation (printed);
    reader.printImageSummaryLine (printed);
    reader.printExifValues (printed);
    reader.printIptcRecords (printed);
    reader.printXmpText (printed);
    reader.printMakerNoteStart (printed);
    reader.writeExifThumbnail ("-", printed);

    if (reader.hasWholeFile())
    {
        juce::MemoryOutputStream written;
        if (reader.writeJpegToStream (written).failed())
            __builtin_trap();
        again.resetJpegSections();
        if (again.readJpegData (written.getData(), written.getDataSize(), ExifReader::readMetadata | ExifReader::readImage) != 1
            || again.getSections().size() != reader.getSections().size())
            __builtin_trap();
        for (size_t i = 0; i < reader.getSections().size(); ++i)
            if (again.getSections()[i].type != reader.getSections()[i].type
                || again.getSections()[i].data != reader.getSections()[i].data)
                __builtin_trap();
    }

    // The orientation reset rewrites bytes in place: it must stay inside the section too.
    reader.resetOrientationTags();

    if (size > 6)
    {
        juce::MemoryBlock segment ("Exif\0\0", 6);
        segment.append (data, size);
        resetExifOrientationInSegment (segment);
    }

    const auto orientation = reader.getImageInfo().orientation;
    if (orientation < 0 || orientation > 8)
        __builtin_trap();

    // Section edits keep a file that can be written and read.
    reader.deleteUnknownSections();
    reader.buildMinimalExifSection();
    if (reader.getSectionOfType (0xe1) == nullptr || reader.getSectionOfType (0xe1)->data.size() != 134)
        __builtin_trap();
    if (reader.hasWholeFile())
    {
        juce::MemoryOutputStream written;
        if (reader.writeJpegToStream (written).failed())
            __builtin_trap();
        again.resetJpegSections();
        if (again.readJpegData (written.getData(), written.getDataSize(), ExifReader::readMetadata) != 1
            || again.getImageInfo().dateTime != reader.getImageInfo().dateTime)
            __builtin_trap();
    }
    reader.printExifValues (printed);
    reader.keepOnlyMetadataSections();
    return 0;
}
