#pragma once

#include "core/exif/ExifOrientation.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <ctime>
#include <map>
#include <iostream>
#include <vector>

/** What a JPEG's frame header, JFIF header, EXIF and COM sections say about it. */
struct ExifImageInfo
{
    juce::String fileName;       // the full path, when the read was of a file
    std::time_t fileDateTime = 0; // its modification time
    uint32_t fileSize = 0;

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
    the data is checked against the section it lies in, and the work is bounded
    by it: only a file's first Exif section is parsed (and kept), and each byte
    range of it is read as a directory at most once. Problems that don't stop the
    read are counted, and the first few collected as messages (getMessages)
    instead of printed.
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

    /** Counts, on the calling thread, every section moved or copied to a new
        place: what reordering or removing sections costs, told apart from how
        many there are (one pass moves each once; removing them one by one moves
        every later one again for each). */
    struct PlacesCounted
    {
        PlacesCounted() = default;
        PlacesCounted (const PlacesCounted&) noexcept { ++placesOnThisThread(); }
        PlacesCounted (PlacesCounted&&) noexcept { ++placesOnThisThread(); }
        PlacesCounted& operator= (const PlacesCounted&) noexcept { ++placesOnThisThread(); return *this; }
        PlacesCounted& operator= (PlacesCounted&&) noexcept { ++placesOnThisThread(); return *this; }
        ~PlacesCounted() = default;
    };
    static juce::int64& placesOnThisThread() noexcept;

    struct Section
    {
        std::vector<uint8_t> data;   // begins with the two length bytes
        int type = 0;
        int size = 0;                // the length field's value (it counts itself)
        PlacesCounted placed;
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
    /** The first problems the read met (only the first twenty are written out)... */
    const juce::StringArray& getMessages() const noexcept { return messages; }
    /** ...and how many there were. */
    int getMessageCount() const noexcept { return messageCount; }
    /** The directory entries (of 12 bytes each) the last EXIF parse read: each
        byte range at most once, so never more than the section's length / 12. */
    int64_t getEntriesVisited() const noexcept { return entriesVisited; }
    /** The entries every reader on this thread has visited, from its start: the
        work a caller that doesn't hold the reader can count (take a difference). */
    static int64_t entriesVisitedOnThisThread() noexcept;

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

    /** The first directory's XResolution, YResolution and ResolutionUnit values met
        by the last EXIF parse, as positions like the orientation's (format 0: not met). */
    struct ResolutionValues { OrientationValue x { 0, 0 }, y { 0, 0 }, unit { 0, 0 }; };
    const ResolutionValues& getResolutionValues() const noexcept { return resolutionValues; }

    /** The byte order of the EXIF data last parsed. */
    bool isBigEndian() const noexcept { return motorolaOrder; }

    /** Sets the resolution the held EXIF section states to whole dots per inch:
        XResolution and YResolution become dpiX/1 and dpiY/1 where they are
        rationals, ResolutionUnit 2 (inches) where it is a 16-bit value. Nothing
        is added or moved. True when a byte changed. */
    bool setResolutionTags (int dpiX, int dpiY);

    //==============================================================================
    // Writing a file back from the held sections, and editing them (ExifWriter.cpp).

    /** Writes SOI, a JFIF APP0 when the first section is neither APP0 nor APP1 (its
        density from the record: the EXIF resolution when its unit is inches or
        centimetres, else the JFIF header read), every section, and the rest of the
        file. Needs the whole file (a read with readImage); refused otherwise.
        The file is written beside the target and renamed over it only once complete,
        so a failure leaves the target as it was, even when it is the file read. */
    juce::Result writeJpegFromSections (const juce::File& target) const;

    /** The same into a stream (which may hold part of a file after a failure). */
    juce::Result writeJpegToStream (juce::OutputStream& out) const;

    /** Ok when the held sections make a whole file (what both writes above need). */
    juce::Result checkWritable() const;

    /** Replaces the first APP1 section by a small little-endian EXIF section holding
        the date (the record's, else the file's time, else now), then parses it. */
    void buildMinimalExifSection();

    /** Inserts a section (data from its length bytes, which must state its size):
        an APP1 first, any other type after the leading APP0 and APP1 sections. */
    bool insertSection (int type, std::vector<uint8_t> data);

    /** Removes every section but the last whose type is not one a JPEG file needs or
        one of the metadata kinds kept. Returns the number removed. */
    int deleteUnknownSections();

    /** Keeps only the first APP1, COM, APP13 and XMP sections, in that order. The
        image is gone afterwards, so a write needs a new read. */
    void keepOnlyMetadataSections();

    /** Replaces the thumbnail at the end of the EXIF section by a file's contents. Refused,
        leaving the section as it was, when the thumbnail is not the last thing in the EXIF
        data or would take the section past what its length field can hold. */
    juce::Result replaceExifThumbnail (const juce::File& thumbnail);

    /** Writes the EXIF thumbnail to a file (a full path), or to `out` for "-". */
    juce::Result writeExifThumbnail (const juce::String& destination, std::ostream& out = std::cout) const;

    /** Writes an integer in the byte order of the EXIF data last parsed. */
    void writeExifUint32 (uint8_t* p, uint32_t value) const noexcept;

    //==============================================================================
    // Listings of the record and the sections (ExifPrinter.cpp). Each prints nothing
    // when there is nothing to show, and reads nothing outside a section.

    void printImageInformation (std::ostream& out = std::cout) const;
    void printImageSummaryLine (std::ostream& out = std::cout) const;
    /** Every entry of the EXIF section's directories. */
    void printExifValues (std::ostream& out = std::cout) const;
    /** The IPTC records of the APP13 section. */
    void printIptcRecords (std::ostream& out = std::cout) const;
    void printXmpText (std::ostream& out = std::cout) const;
    /** The first bytes of the maker note, in hex and as characters. */
    void printMakerNoteStart (std::ostream& out = std::cout) const;

private:
    struct ExifView;

    int scanJpegSections (juce::InputStream& input, int mode);
    Section* firstExifSection();
    const Section* firstExifSection() const;
    /** Parses the first APP1 section into `scratch`, so edits use the positions and
        byte order of the very section they change. False when it holds no EXIF data. */
    bool parseHeldExifSection (ExifReader& scratch) const;
    /** The parse of the first APP1 section: this reader's own when its read parsed that
        section last, else one made in `scratch`. Null when the section holds no EXIF data. */
    const ExifReader* heldExifParse (ExifReader& scratch) const;
    void writeExifUint16 (uint8_t* p, uint16_t value) const noexcept;
    void parseExifDirectory (const ExifView& exif, size_t dirOffset, int level);
    void handleTag (const ExifView& exif, int tag, int format, size_t valueOffset, size_t byteCount, size_t entryOffset, int level);
    void parseGpsDirectory (const ExifView& exif, size_t dirOffset);
    /** True when [start, end) is the first directory read there, overlapping none read
        before in the section, and within the directory limit; its entries then count as visited. */
    bool enterDirectory (size_t start, size_t end, int entries);
    void addMessage (const juce::String& text);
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
    ResolutionValues resolutionValues;
    double focalPlaneXResolution = 0, focalPlaneUnits = 0;
    uint32_t largestExifImageWidth = 0;
    bool comCommentTaken = false;
    std::map<size_t, size_t> directoryRanges;   // read from the EXIF section being parsed: start -> end
    int64_t entriesVisited = 0;
    bool directoryLimitReported = false;
    int messageCount = 0;
    bool heldExifParsed = false;       // the parse state above is that of the first held APP1 section
    bool exifHeaderValid = false;      // the last EXIF section parsed had a valid header
    int thumbnailSizeFormat = 0;       // format of the ThumbnailLength value

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExifReader)
};
