// The writing side of the EXIF module: a JPEG file put back together from the held
// sections, edits of the section list, the minimal EXIF section and thumbnails.

#include "core/exif/ExifReader.h"

#include "core/exif/ExifDates.h"
#include "core/exif/ExifFormat.h"
#include "platform/FileReplace.h"

#include <cmath>
#include <algorithm>
#include <cstring>

using namespace exifformat;

namespace
{
constexpr size_t maxSectionBytes = 65535;      // what a section's 16-bit length field can state
constexpr int maxThumbnailEnd = 65516;          // thumbnail offset plus size, so the section still fits
constexpr int markerApp0Type = 0xe0;
constexpr size_t dateBytes = 20;                // "YYYY:MM:DD HH:MM:SS" and its zero

bool lengthMatches (const std::vector<uint8_t>& d) noexcept
{
    return d.size() >= 2 && d.size() <= maxSectionBytes && (size_t) (d[0] << 8 | d[1]) == d.size();
}

// A JFIF density: the EXIF resolution when it fits the 16-bit field, else nothing.
bool densityOf (float resolution, uint16_t& density) noexcept
{
    if (! std::isfinite (resolution))
        return false;
    const auto rounded = std::lround (resolution);
    if (rounded < 1 || rounded > 0xffff)
        return false;
    density = (uint16_t) rounded;
    return true;
}
} // namespace

//==============================================================================
void ExifReader::writeExifUint32 (uint8_t* p, uint32_t value) const noexcept
{
    if (motorolaOrder)
    {
        p[0] = (uint8_t) (value >> 24); p[1] = (uint8_t) (value >> 16); p[2] = (uint8_t) (value >> 8); p[3] = (uint8_t) value;
    }
    else
    {
        p[0] = (uint8_t) value; p[1] = (uint8_t) (value >> 8); p[2] = (uint8_t) (value >> 16); p[3] = (uint8_t) (value >> 24);
    }
}

void ExifReader::writeExifUint16 (uint8_t* p, uint16_t value) const noexcept
{
    if (motorolaOrder)
    {
        p[0] = (uint8_t) (value >> 8); p[1] = (uint8_t) value;
    }
    else
    {
        p[0] = (uint8_t) value; p[1] = (uint8_t) (value >> 8);
    }
}

ExifReader::Section* ExifReader::firstExifSection()
{
    for (auto& s : sections)
        if (s.type == markerApp1)
            return &s;
    return nullptr;
}

const ExifReader::Section* ExifReader::firstExifSection() const
{
    return getSectionOfType (markerApp1);
}

const ExifReader* ExifReader::heldExifParse (ExifReader& scratch) const
{
    if (heldExifParsed && firstExifSection() != nullptr)
        return exifHeaderValid ? this : nullptr;
    return parseHeldExifSection (scratch) ? &scratch : nullptr;
}

bool ExifReader::parseHeldExifSection (ExifReader& scratch) const
{
    const auto* s = firstExifSection();
    if (s == nullptr || s->data.size() < exifHeaderBytes + tiffHeaderBytes)
        return false;
    scratch.parseExifSection (s->data.data(), s->data.size());
    return scratch.exifHeaderValid;
}

//==============================================================================
juce::Result ExifReader::checkWritable() const
{
    if (! haveAll || sections.empty() || sections.back().type != sectionRemainder)
        return juce::Result::fail ("The whole file was not read: there is no image to write");
    for (size_t i = 0; i + 1 < sections.size(); ++i)
        if (sections[i].type == sectionRemainder || ! lengthMatches (sections[i].data))
            return juce::Result::fail ("A section's length does not match its data");
    return juce::Result::ok();
}

juce::Result ExifReader::writeJpegToStream (juce::OutputStream& out) const
{
    if (auto writable = checkWritable(); writable.failed())
        return writable;

    // A stream has no name or reason to give; a file's own writer (see
    // writeJpegFromSections) words its failure from the system's reason.
    const auto streamFailed = juce::Result::fail ("Could not write the JPEG data: the stream refused it");
    auto write = [&out] (const void* p, size_t n) { return n == 0 || out.write (p, n); };

    const uint8_t soi[] = { 0xff, 0xd8 };
    if (! write (soi, sizeof (soi)))
        return streamFailed;

    const int firstType = sections.front().type;
    if (firstType != markerApp0Type && firstType != markerApp1)
    {
        // A JPEG is expected to begin with a JFIF or EXIF header; the one read was
        // dropped, so it is made again from the record.
        uint8_t units = info.jfifResolutionUnits;
        uint16_t x = info.jfifXDensity, y = info.jfifYDensity;
        uint16_t exifX = 0, exifY = 0;
        if ((info.resolutionUnit == 2 || info.resolutionUnit == 3)
            && densityOf (info.xResolution, exifX) && densityOf (info.yResolution, exifY))
        {
            // EXIF counts inches as 2 and centimetres as 3, JFIF as 1 and 2.
            units = (uint8_t) (info.resolutionUnit - 1);
            x = exifX;
            y = exifY;
        }
        const uint8_t jfif[] = { 0xff, 0xe0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 0x01, 0x01, units,
                                 (uint8_t) (x >> 8), (uint8_t) x, (uint8_t) (y >> 8), (uint8_t) y, 0x00, 0x00 };
        if (! write (jfif, sizeof (jfif)))
            return streamFailed;
    }

    for (const auto& s : sections)
    {
        if (s.type != sectionRemainder)
        {
            const uint8_t marker[] = { 0xff, (uint8_t) (s.type == sectionXmp ? markerApp1 : s.type) };
            if (! write (marker, sizeof (marker)))
                return streamFailed;
        }
        if (! write (s.data.data(), s.data.size()))
            return streamFailed;
    }
    return juce::Result::ok();
}

juce::Result ExifReader::writeJpegFromSections (const juce::File& target) const
{
    // Checked before the temporary file is made, so a refusal leaves no trace,
    // and a failure after it can only be the file's, which the file's writer words.
    if (auto writable = checkWritable(); writable.failed())
        return writable;
    return platform::replaceFileWithWriter (target, [this] (juce::OutputStream& out)
    {
        return writeJpegToStream (out).wasOk();
    });
}

//==============================================================================
bool ExifReader::insertSection (int type, std::vector<uint8_t> data)
{
    const bool validType = (type >= 0xc0 && type <= 0xfe) || type == sectionXmp;
    if (! validType || ! lengthMatches (data))
        return false;

    size_t position = 0;
    if (type != markerApp1)
    {
        // After the leading header sections, looking at no more than three of them.
        constexpr size_t maxLeadingHeaders = 3;
        while (position < sections.size() && position < maxLeadingHeaders
               && (sections[position].type == markerApp0Type || sections[position].type == markerApp1))
            ++position;
    }
    if (type == markerApp1)
        heldExifParsed = false;
    Section s;
    s.type = type;
    s.size = (int) data.size();
    s.data = std::move (data);
    sections.insert (sections.begin() + (std::ptrdiff_t) position, std::move (s));
    return true;
}

int ExifReader::deleteUnknownSections()
{
    auto known = [] (int t)
    {
        return (t >= 0xc0 && t <= 0xc7) || (t >= 0xc9 && t <= 0xcb) || (t >= 0xcd && t <= 0xcf)
            || (t >= 0xd8 && t <= 0xdb) || t == 0xdd || t == markerApp0Type || t == markerApp1
            || t == markerApp13 || t == markerCom || t == sectionXmp;
    };
    if (sections.empty())
        return 0;
    // One pass that moves each kept section once: erasing them one by one moved
    // every later section for each removal.
    const auto last = sections.end() - 1;
    const auto kept = std::stable_partition (sections.begin(), last, [&known] (const Section& s) { return known (s.type); });
    const auto removed = (int) (last - kept);
    sections.erase (kept, last);
    return removed;
}

void ExifReader::keepOnlyMetadataSections()
{
    std::vector<Section> kept;
    for (int type : { markerApp1, markerCom, markerApp13, sectionXmp })
        for (auto& s : sections)
            if (s.type == type)
            {
                kept.push_back (std::move (s));
                break;
            }
    sections = std::move (kept);
    haveAll = false;
    heldExifParsed = false;
}

//==============================================================================
void ExifReader::buildMinimalExifSection()
{
    juce::String date = info.dateTime;
    if (! exifDateToCalendar (date).has_value())
        date = formatFileTime (info.fileDateTime != 0 ? info.fileDateTime : std::time (nullptr));

    // Little-endian TIFF data after "Exif\0\0": the first directory (DateTime and the
    // EXIF sub-directory's link) linked to a second one with an empty thumbnail; the
    // sub-directory holds DateTimeOriginal. Offsets count from the TIFF header.
    std::vector<uint8_t> d (2 + 6, 0);
    std::memcpy (d.data() + 2, "Exif\0\0", 6);
    auto put16 = [&d] (uint16_t v) { d.push_back ((uint8_t) v); d.push_back ((uint8_t) (v >> 8)); };
    auto put32 = [&d] (uint32_t v) { for (int i = 0; i < 4; ++i) d.push_back ((uint8_t) (v >> (8 * i))); };
    auto offsetNow = [&d] { return (uint32_t) (d.size() - exifHeaderBytes); };
    auto entry = [&] (uint16_t tag, uint16_t format, uint32_t count, uint32_t value)
    {
        put16 (tag); put16 (format); put32 (count); put32 (value);
    };
    // The record's text holds one character per byte read: written back the same way.
    auto putDate = [&]
    {
        const auto length = (size_t) date.length();
        for (size_t i = 0; i < dateBytes; ++i)
            d.push_back (i < length && i + 1 < dateBytes ? (uint8_t) date[(int) i] : 0);
    };
    constexpr uint32_t dirBytes1 = 2 + 12 * 1 + 4, dirBytes2 = 2 + 12 * 2 + 4;

    d.push_back ('I'); d.push_back ('I'); put16 (0x2a); put32 (tiffHeaderBytes);
    // First directory at 8, its date at 38, the EXIF sub-directory at 58 and its date
    // at 76, the thumbnail directory at 96 and the (empty) thumbnail at 126.
    const uint32_t firstDir = offsetNow();
    const uint32_t firstDate = firstDir + dirBytes2;
    const uint32_t exifDir = firstDate + (uint32_t) dateBytes;
    const uint32_t exifDate = exifDir + dirBytes1;
    const uint32_t thumbDir = exifDate + (uint32_t) dateBytes;
    const uint32_t thumbEnd = thumbDir + dirBytes2;

    put16 (2);
    entry (0x0132, fmtString, (uint32_t) dateBytes, firstDate);
    entry (0x8769, fmtULong, 1, exifDir);
    put32 (thumbDir);
    putDate();

    put16 (1);
    entry (0x9003, fmtString, (uint32_t) dateBytes, exifDate);
    put32 (0);
    putDate();

    put16 (2);
    entry (0x0201, fmtULong, 1, thumbEnd);
    entry (0x0202, fmtULong, 1, 0);
    put32 (0);

    jassert (offsetNow() == thumbEnd);
    d[0] = (uint8_t) (d.size() >> 8);
    d[1] = (uint8_t) d.size();

    deleteSectionOfType (markerApp1);
    // A further EXIF section (a second camera block) would be read after the new
    // one and put its own date back: the new section is the file's only one.
    sections.erase (std::remove_if (sections.begin(), sections.end(), [] (const Section& s)
                                    {
                                        return s.type == markerApp1 && s.data.size() >= 2 + 6
                                            && std::memcmp (s.data.data() + 2, "Exif\0\0", 6) == 0;
                                    }),
                    sections.end());
    insertSection (markerApp1, d);
    const auto& held = sections.front();
    parseExifSection (held.data.data(), held.data.size());
}

//==============================================================================
juce::Result ExifReader::replaceExifThumbnail (const juce::File& thumbnail)
{
    ExifReader parsed;
    auto* s = firstExifSection();
    if (! parseHeldExifSection (parsed))
        return juce::Result::fail ("No EXIF section to hold a thumbnail");

    const auto& p = parsed.info;
    if (p.thumbnailOffset <= 0)
        return juce::Result::fail ("The EXIF section has no thumbnail to replace");
    if (! p.thumbnailAtEnd)
        return juce::Result::fail ("The thumbnail is not at the end of the EXIF data, so it can't change size");

    juce::MemoryBlock bytes;
    if (! thumbnail.existsAsFile() || ! thumbnail.loadFileAsData (bytes))
        return juce::Result::fail ("Can't read " + thumbnail.getFullPathName());

    const auto offset = (size_t) p.thumbnailOffset;
    if (offset + bytes.getSize() > (size_t) maxThumbnailEnd)
        return juce::Result::fail ("The thumbnail is too large for an EXIF section");

    // The size value is rewritten in place: it must lie inside the part kept.
    const auto sizeFormat = parsed.thumbnailSizeFormat;
    const auto sizeWidth = sizeFormat == fmtUShort || sizeFormat == fmtSShort ? 2u
                         : sizeFormat == fmtULong || sizeFormat == fmtSLong ? 4u : 0u;
    const auto sizeAt = exifHeaderBytes + (size_t) p.thumbnailSizeOffset;
    const auto keptBytes = exifHeaderBytes + offset;
    if (keptBytes > s->data.size() || sizeWidth == 0 || p.thumbnailSizeOffset <= 0 || sizeAt + sizeWidth > keptBytes)
        return juce::Result::fail ("The EXIF section's thumbnail entries are not where a new thumbnail can be written");

    std::vector<uint8_t> data (s->data.begin(), s->data.begin() + (std::ptrdiff_t) keptBytes);
    data.insert (data.end(), static_cast<const uint8_t*> (bytes.getData()),
                 static_cast<const uint8_t*> (bytes.getData()) + bytes.getSize());
    if (sizeWidth == 2)
        parsed.writeExifUint16 (data.data() + sizeAt, (uint16_t) bytes.getSize());
    else
        parsed.writeExifUint32 (data.data() + sizeAt, (uint32_t) bytes.getSize());
    data[0] = (uint8_t) (data.size() >> 8);
    data[1] = (uint8_t) data.size();

    s->data = std::move (data);
    s->size = (int) s->data.size();
    info.thumbnailOffset = p.thumbnailOffset;
    info.thumbnailSize = (int) bytes.getSize();
    return juce::Result::ok();
}

juce::Result ExifReader::writeExifThumbnail (const juce::String& destination, std::ostream& out) const
{
    ExifReader parsed;
    if (! parseHeldExifSection (parsed) || parsed.info.thumbnailOffset <= 0 || parsed.info.thumbnailSize <= 0)
        return juce::Result::fail ("The image has no EXIF thumbnail");

    const auto& d = firstExifSection()->data;
    const auto start = exifHeaderBytes + (size_t) parsed.info.thumbnailOffset;
    const auto size = (size_t) parsed.info.thumbnailSize;
    if (start > d.size() || size > d.size() - start)
        return juce::Result::fail ("The thumbnail runs past the EXIF section");

    if (destination == "-")
    {
        out.write (reinterpret_cast<const char*> (d.data() + start), (std::streamsize) size);
        out.flush();
        return out.good() ? juce::Result::ok() : juce::Result::fail ("Could not write the thumbnail to the standard output");
    }
    if (! juce::File::isAbsolutePath (destination))
        return juce::Result::fail ("The thumbnail needs a full path to be written to: " + destination);
    return platform::replaceFileWithData (juce::File (destination), d.data() + start, size);
}
