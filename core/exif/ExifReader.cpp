// The JPEG side of the EXIF reader: marker sections, the COM comment and the
// quality estimate. Directories and tags are in ExifDirectory.cpp, orientation
// rewriting in ExifOrientation.cpp.

#include "core/exif/ExifReader.h"

#include "core/exif/ExifFormat.h"
#include "core/exif/ExifSegments.h"

#include <cstring>

using namespace exifformat;

namespace
{
// The example quantisation tables of the JPEG standard (Annex K), zigzag order.
constexpr int standardLuminance[64] = {
    16, 11, 12, 14, 12, 10, 16, 14, 13, 14, 18, 17, 16, 19, 24, 40, 26, 24, 22, 22, 24, 49, 35, 37,
    29, 40, 58, 51, 61, 60, 57, 51, 56, 55, 64, 72, 92, 78, 64, 68, 87, 69, 55, 56, 80, 109, 81, 87,
    95, 98, 103, 104, 103, 62, 77, 113, 121, 112, 100, 120, 92, 101, 103, 99 };
// Compared by index with table number 1 as it stands in the file, which is in zigzag order too, so
// no reordering is needed.
constexpr int standardChrominance[64] = {
    17, 18, 18, 24, 21, 24, 47, 26, 26, 47, 99, 66, 56, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99 };
} // namespace

// Makes room for a handful of sections up front, so the first ones aren't moved as the vector
// grows.
ExifReader::ExifReader() { sections.reserve (5); }

juce::int64& ExifReader::placesOnThisThread() noexcept
{
    // One count per thread, so PlacesCounted can add to it without locking.
    thread_local juce::int64 places = 0;
    return places;
}

void ExifReader::resetJpegSections()
{
    releaseJpegData();
}

void ExifReader::releaseJpegData()
{
    // The flags must fall together with the sections: heldExifParsed left set would vouch for the
    // parse of a section that is gone, and comCommentTaken would make the next read drop its
    // comment. The reads don't call this at their start, so a scan adds to what is held.
    sections.clear();
    haveAll = false;
    info = {};
    messages.clear();
    messageCount = 0;
    orientationValues.clear();
    resolutionValues = {};
    comCommentTaken = false;
    heldExifParsed = false;
}

int ExifReader::readJpegFile (const juce::File& file, int mode)
{
    juce::FileInputStream stream (file);
    if (! stream.openedOk())
    {
        addMessage ("can't open '" + file.getFullPathName() + "'");
        return 0;
    }
    juce::BufferedInputStream buffered (stream, 65536);
    int result = scanJpegSections (buffered, mode);
    // Set after the scan and whatever its result, so in readAnyFile mode a file that isn't a JPEG
    // still gets its name, date and size.
    info.fileName = file.getFullPathName();
    info.fileDateTime = (std::time_t) (file.getLastModificationTime().toMilliseconds() / 1000);
    // The field has 32 bits, so a larger file is recorded as 0xffffffff instead of wrapping to a
    // small size.
    info.fileSize = (uint32_t) juce::jlimit<juce::int64> (0, 0xffffffff, file.getSize());
    if (result == 0)
    {
        // Compares the whole mode, since readAnyFile is 5 and shares its lowest bit with
        // readMetadata.
        if (mode == readAnyFile)
            result = 1;
        else
            addMessage ("Not JPEG: " + file.getFullPathName());
    }
    // Reached with 0 only outside readAnyFile mode; in that mode the sections read before a cut
    // stay held.
    if (result == 0)
        releaseJpegData();
    return result;
}

int ExifReader::readJpegData (const void* data, size_t size, int mode)
{
    // Reads the caller's memory without copying it. The scan copies what it keeps, so the data
    // need only last for this call.
    juce::MemoryInputStream stream (data, size, false);
    int result = scanJpegSections (stream, mode);
    if (result == 0 && mode == readAnyFile)
        result = 1;
    if (result == 0)
        releaseJpegData();
    return result;
}

// Succeeds only on reaching the start of scan. A cut, a bad length or a limit returns 0 with the
// sections read so far still held; the two public reads decide whether to release them.
int ExifReader::scanJpegSections (juce::InputStream& input, int mode)
{
    uint8_t start[2];
    if (input.read (start, 2) != 2 || start[0] != 0xff || start[1] != 0xd8)
        return 0;

    // Stands in until a JFIF header states a density: 300 dots, with unit 1 for inches.
    info.jfifXDensity = info.jfifYDensity = 300;
    info.jfifResolutionUnits = 1;
    info.orientation = 0;
    const bool metadata = (mode & readMetadata) != 0;
    // Sections held from before count towards the limit as well, because this scan appends to
    // them.
    size_t heldBytes = 0;
    for (const auto& s : sections)
        heldBytes += s.data.size();
    exifsegments::FirstExifOnly firstExif (firstExifSection() != nullptr);

    for (;;)
    {
        // Reads bytes until an 0xff is followed by something else, which is the marker. "ff e1"
        // takes two bytes; extra 0xff bytes or stray data before it are passed over.
        int marker = 0, bytesRead = 0, previous = 0;
        for (;;)
        {
            uint8_t b;
            if (input.read (&b, 1) != 1)
                return 0;
            ++bytesRead;
            if (previous == 0xff && b != 0xff)
            {
                marker = b;
                break;
            }
            previous = b;
        }
        if (bytesRead > maxPaddingBeforeMarker)
            reportExifError ("Extraneous %d padding bytes before section %02X", bytesRead - 1, marker);

        uint8_t lengthBytes[2];
        if (input.read (lengthBytes, 2) != 2)
            return 0;
        const int length = lengthBytes[0] << 8 | lengthBytes[1];
        // The length counts its own two bytes, so anything smaller is invalid and would make the
        // read below negative.
        if (length < 2)
            return 0;

        Section section;
        section.type = marker;
        section.size = length;
        section.data.resize ((size_t) length);
        // The length bytes stay at the front, so offsets into the data match those used by the
        // parsers and writers.
        section.data[0] = lengthBytes[0];
        section.data[1] = lengthBytes[1];
        if (input.read (section.data.data() + 2, length - 2) != length - 2)
            return 0;

        const auto* d = section.data.data();
        const auto n = section.data.size();
        // A marker without a branch below stays true and is held as it came.
        bool keep = true;

        if (isStartOfFrame (marker))
        {
            if (n >= 8)
            {
                // Byte 2 is the sample precision, then come height, width and the component count.
                // 0x04 0xb0 gives 1200. The size test above covers index 7.
                info.height = (uint32_t) (d[3] << 8 | d[4]);
                info.width = (uint32_t) (d[5] << 8 | d[6]);
                info.isColour = d[7] == 3 ? 1 : 0;
                info.process = marker;
            }
        }
        else if (marker == markerDht)
        {
            walkHuffmanTables (d, n);
        }
        else if (marker == markerDqt)
        {
            estimateJpegQuality (d, n);
        }
        else if (marker == markerEoi)
        {
            addMessage ("No image in jpeg!");
            return 0;
        }
        else if (marker == markerSos)
        {
            // What follows this header is compressed image data without section lengths, so the
            // marker loop has to end here.
            sections.push_back (std::move (section));
            if ((mode & readImage) != 0)
            {
                // Unlike the other sections, this one has no length bytes at the front of its
                // data.
                Section rest;
                rest.type = sectionRemainder;
                juce::MemoryBlock block;
                input.readIntoMemoryBlock (block);
                rest.data.assign (static_cast<const uint8_t*> (block.getData()),
                                  static_cast<const uint8_t*> (block.getData()) + block.getSize());
                rest.size = (int) juce::jmin<size_t> (block.getSize(), 0x7fffffff);
                sections.push_back (std::move (rest));
                haveAll = true;
            }
            return 1;
        }
        else if (marker == markerApp0)
        {
            if (n < 7 || std::memcmp (d + 2, "JFIF\0", 5) != 0)
                addMessage ("Header missing JFIF marker");
            if (length >= 16)
            {
                // 16 is the length of a JFIF header without a thumbnail. The densities are
                // big-endian: 0x01 0x2c gives 300.
                info.jfifPresent = true;
                info.jfifResolutionUnits = d[9];
                info.jfifXDensity = (uint16_t) (d[10] << 8 | d[11]);
                info.jfifYDensity = (uint16_t) (d[12] << 8 | d[13]);
            }
            else
            {
                addMessage ("Jfif header too short");
            }
            // Not held, because its values are now in the record and the writer makes a new header
            // from them.
            keep = false;
        }
        else if (marker == markerApp1)
        {
            keep = false;
            if (metadata && exifsegments::isExif (marker, d + 2, n - 2))
            {
                if (firstExif.takes (marker, d + 2, n - 2))
                {
                    // Must run before the section is moved into the list, since d points into its
                    // data.
                    parseExifSection (d, n);
                    heldExifParsed = true;
                    keep = true;
                }
            }
            else if (metadata && n >= 7 && std::memcmp (d + 2, "http", 4) == 0 && d[6] == ':')
            {
                // The separate type lets a search for markerApp1 find the Exif section and not
                // this one.
                section.type = sectionXmp;
                keep = true;
            }
        }
        else if (marker == markerApp13)
        {
            keep = metadata;
        }
        else if (marker == markerCom)
        {
            // Only the first COM section is kept, so the held section and info.comment agree.
            keep = metadata && ! comCommentTaken;
            if (keep)
            {
                takeComComment (d, n);
                comCommentTaken = true;
            }
        }

        if (keep)
        {
            // Past what any real file holds the scan ends, as at a cut: what was read stands.
            if (sections.size() >= maxHeldSections || heldBytes + section.data.size() > maxHeldSectionBytes)
            {
                addMessage ("Too many sections before the image; the rest are not read");
                return 0;
            }
            heldBytes += section.data.size();
            sections.push_back (std::move (section));
        }
    }
}

void ExifReader::takeComComment (const uint8_t* data, size_t length)
{
    // The limit includes the two length bytes, which the loop skips.
    const size_t end = juce::jmin (length, maxCommentBytes);
    std::vector<uint8_t> text;
    for (size_t i = 2; i < end; ++i)
    {
        auto c = data[i];
        // Turns CR LF into a single LF. A CR on its own becomes '?' below, like other control
        // characters except tab and newline.
        if (c == '\r' && i + 1 < end && data[i + 1] == '\n')
            continue;
        if (c == '\r' || (c < 32 && c != '\t' && c != '\n'))
            c = '?';
        text.push_back (c);
    }
    info.comment = latin1Text (text.data(), text.size());
    info.commentWidth = 0;
}

void ExifReader::estimateJpegQuality (const uint8_t* data, size_t length)
{
    double sum = 0, sumSquares = 0;
    bool allOnes = true;
    const int* previousTable = nullptr;
    int previousValues[64] = {};
    size_t pos = 2;
    while (pos < length)
    {
        // The high four bits give the entry size, 0 for one byte and otherwise two; the low four
        // give the table's number.
        const int precision = data[pos] >> 4;
        const int number = data[pos] & 0x0f;
        const size_t entrySize = precision == 0 ? 1 : 2;
        ++pos;
        // A table cut short ends the estimate; what an earlier table gave stands.
        if (length - pos < 64 * entrySize)
            return;

        // A table numbered above 1 is compared with the one before it in this segment. If there is
        // none, it adds nothing.
        const int* reference = number == 0 ? standardLuminance : number == 1 ? standardChrominance : previousTable;
        int values[64];
        for (int i = 0; i < 64; ++i, pos += entrySize)
        {
            values[i] = entrySize == 1 ? data[pos] : (data[pos] << 8 | data[pos + 1]);
            if (reference != nullptr && reference[i] != 0)
            {
                // Each entry as a percentage of its reference: 8 against 16 is 50. A zero
                // reference, possible in a table from the file, is left out above to avoid
                // dividing by it.
                const double x = 100.0 * values[i] / reference[i];
                sum += x;
                sumSquares += x * x;
            }
            if (values[i] != 1)
                allOnes = false;
        }
        if (reference != nullptr)
        {
            sum /= 64;
            sumSquares /= 64;
            // Inverts the usual scaling of the standard tables: a mean of 50 percent gives quality
            // 75, and 200 percent gives 25. Tables made of ones alone count as 100.
            const double estimate = allOnes ? 100.0 : sum <= 100.0 ? (200.0 - sum) / 2.0 : 5000.0 / sum;
            if (number == 0)
                info.qualityEstimate = wholeNumber (estimate + 0.5);
        }
        // values ends with this pass of the loop, so it is copied for the next table to be
        // compared with.
        std::memcpy (previousValues, values, sizeof (values));
        previousTable = previousValues;
    }
    juce::ignoreUnused (sumSquares);
}

// Steps over each table: a class and number byte, 16 counts, then as many symbols as the counts
// add up to. Counts that sum to 12 make a table of 29 bytes. False means a table runs past the
// section.
bool ExifReader::walkHuffmanTables (const uint8_t* data, size_t length) const
{
    constexpr size_t countBytes = 16;
    size_t pos = 2;
    while (pos < length)
    {
        if (length - pos < 1 + countBytes)
            return false;
        size_t symbols = 0;
        for (size_t i = 0; i < countBytes; ++i)
            symbols += data[pos + 1 + i];
        pos += 1 + countBytes;
        if (length - pos < symbols)
            return false;
        pos += symbols;
    }
    return true;
}

//==============================================================================
const ExifReader::Section* ExifReader::getSectionOfType (int type) const
{
    // The pointer leads into the vector, so adding or removing sections can invalidate it.
    for (auto& s : sections)
        if (s.type == type)
            return &s;
    return nullptr;
}

bool ExifReader::deleteSectionOfType (int type)
{
    for (auto it = sections.begin(); it != sections.end(); ++it)
        if (it->type == type)
        {
            // The parse state described the section being removed. Another APP1 may now be the
            // first, and edits must not use the old positions on it.
            if (type == markerApp1)
                heldExifParsed = false;
            sections.erase (it);
            // Returns at once, as the iterator is no longer valid after the erase.
            return true;
        }
    return false;
}
