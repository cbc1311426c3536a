#include "core/exif/ExifReader.h"

#include <cstddef>
#include <cstdint>

// JPEG files from cameras and other programs: whatever their sections hold, the
// reader must stay inside them. One reader serves many inputs, as in the
// application, so a read must also clean up after the one before.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static ExifReader reader;
    reader.resetJpegSections();
    reader.readJpegData (data, size, ExifReader::readAnyFile | ExifReader::readImage);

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
    return 0;
}
