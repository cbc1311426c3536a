#pragma once

#include "core/exif/ExifOrientation.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <vector>

/** What a JPEG's frame header, JFIF header, EXIF and COM sections say about it. */
struct ExifImageInfo
{
    bool jfifPresent = false;
    uint8_t jfifResolutionUnits = 0;
    uint16_t jfifXDensity = 0, jfifYDensity = 0;

    juce::String cameraMake;     // at most 31 bytes
    juce::String cameraModel;    // at most 39 bytes
    juce::String dateTime;       // 19 bytes, "YYYY:MM:DD HH:MM:SS"
    uint32_t height = 0, width = 0;
    int orientation = 0;         // 0: none or invalid
    int isColour = 0;
    int process = 0;
    int flash = 0;
    float focalLength = 0, exposureTime = 0, aperture = 0, distance = 0, ccdWidth = 0, exposureBias = 0, digitalZoomRatio = 0;
    int focalLength35mmEquivalent = 0, whiteBalance = 0, meteringMode = 0, exposureProgram = 0, exposureMode = 0;
    int isoEquivalent = 0, lightSource = 0, distanceRange = 0;
    float xResolution = 0, yResolution = 0;
    int resolutionUnit = 0;
    juce::String comment;        // at most 2000 bytes
    int commentWidth = 0;        // characters, when the comment came from the Windows-XP tag
    int thumbnailOffset = 0, thumbnailSize = 0;
    uint32_t largestExifOffset = 0;
    bool thumbnailAtEnd = false;
    int thumbnailSizeOffset = 0;
    std::vector<int> dateTimeOffsets;  // at most maxDateTimeOffsets
    bool gpsPresent = false;
    juce::String gpsLatitude, gpsLongitude, gpsAltitude;
    int qualityEstimate = 0;

    static constexpr size_t maxDateTimeOffsets = 10;
};

/** Reads the marker sections of a JPEG file and the EXIF data inside them.
    Each reader keeps its own sections and record, so readers on different
    threads don't meet; one reader serves one thread at a time. Every read of
    the data is checked against the section it lies in. Problems that don't
    stop the read are collected as messages (getMessages) instead of printed.
*/
class ExifReader
{
public:
    /** Read modes: bits of an int. */
    enum ReadMode
    {
        readMetadata = 1,   // keep EXIF, XMP, APP13 and COM sections and interpret EXIF and COM
        readImage = 2,      // also keep the rest of the file after the start of scan
        readAnyFile = 5     // metadata, and a file that isn't a JPEG is no failure
    };

    /** Section types beyond the marker codes. */
    static constexpr int sectionRemainder = 0x123;
    static constexpr int sectionXmp = 0x10E1;

    struct Section
    {
        std::vector<uint8_t> data;   // begins with the two length bytes
        int type = 0;
        int size = 0;                // the length field's value (it counts itself)
    };

    ExifReader();

    /** Forgets the previous read: sections, record and messages. */
    void resetJpegSections();

    /** Reads a file's sections: 1 on success, 0 on failure (see readJpegData). */
    int readJpegFile (const juce::File& file, int mode);

    /** The same over bytes in memory. In readAnyFile mode the result is 1 even
        when the data isn't a JPEG. A failed read outside that mode releases the sections. */
    int readJpegData (const void* data, size_t size, int mode);

    /** Releases every section and clears the record. */
    void releaseJpegData();

    const ExifImageInfo& getImageInfo() const noexcept { return info; }
    const std::vector<Section>& getSections() const noexcept { return sections; }
    bool hasWholeFile() const noexcept { return haveAll; }
    const juce::StringArray& getMessages() const noexcept { return messages; }

    /** The first section of a type, or null. */
    const Section* getSectionOfType (int type) const;
    /** Removes the first section of a type; false when there is none. */
    bool deleteSectionOfType (int type);

    /** Sets the orientation values met in the held EXIF section to 1 (upright), in
        their own formats. Returns the old orientation's name ("" when there was none). */
    juce::String resetOrientationTags();

    /** Fills the record from an APP1 section's data (from its length bytes). Public for tests and fuzzing. */
    void parseExifSection (const uint8_t* data, size_t length);

    /** The value of `format` at `p` as a double; 0 for formats without a number. */
    double exifValueToDouble (const uint8_t* p, int format);

    /** Orientation value positions met by the last EXIF parse: offsets into the section's
        data (which begins with the length bytes) and the values' formats. */
    struct OrientationValue { size_t offset; int format; };
    const std::vector<OrientationValue>& getOrientationValues() const noexcept { return orientationValues; }

private:
    struct ExifView;

    int scanJpegSections (juce::InputStream& input, int mode);
    void parseExifDirectory (const ExifView& exif, size_t dirOffset, int level);
    void handleTag (const ExifView& exif, int tag, int format, size_t valueOffset, size_t byteCount, size_t entryOffset, int level);
    void parseGpsDirectory (const ExifView& exif, size_t dirOffset);
    void parseMakerNote (const ExifView& exif, size_t valueOffset, size_t byteCount);
    void takeComComment (const uint8_t* data, size_t length);
    void estimateJpegQuality (const uint8_t* data, size_t length);
    bool walkHuffmanTables (const uint8_t* data, size_t length) const;

    uint16_t readExifUint16 (const uint8_t* p) const noexcept;
    uint32_t readExifUint32 (const uint8_t* p) const noexcept;
    int32_t readExifInt32 (const uint8_t* p) const noexcept;
    void reportExifError (const char* format, int a = 0, int b = 0);

    std::vector<Section> sections;
    bool haveAll = false;
    ExifImageInfo info;
    juce::StringArray messages;

    // Parse state of the current EXIF section.
    bool motorolaOrder = false;
    std::vector<OrientationValue> orientationValues;
    double focalPlaneXResolution = 0, focalPlaneUnits = 0;
    uint32_t largestExifImageWidth = 0;
    bool comCommentTaken = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExifReader)
};
