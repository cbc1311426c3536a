#include "core/exif/ExifReader.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr int markerSof0 = 0xc0, markerDht = 0xc4, markerEoi = 0xd9, markerSos = 0xda, markerDqt = 0xdb;
constexpr int markerApp0 = 0xe0, markerApp1 = 0xe1, markerApp13 = 0xed, markerCom = 0xfe;
constexpr int maxPaddingBeforeMarker = 10;
constexpr size_t exifHeaderBytes = 8;       // two length bytes and "Exif\0\0"
constexpr size_t tiffHeaderBytes = 8;       // byte order, 42, first directory offset
constexpr size_t entryBytes = 12;
constexpr int maxDirectoryLevel = 4;
constexpr uint32_t maxComponents = 65536;
constexpr size_t maxCommentBytes = 2000;
constexpr int linkSlackBytes = 20;          // links just past the end are common and harmless
constexpr int numFormats = 12;
constexpr int bytesPerFormat[] = { 0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8 };

enum Format { fmtByte = 1, fmtString, fmtUShort, fmtULong, fmtURational, fmtSByte, fmtUndefined,
              fmtSShort, fmtSLong, fmtSRational, fmtSingle, fmtDouble };

bool isStartOfFrame (int m) noexcept
{
    return m >= 0xc0 && m <= 0xcf && m != markerDht && m != 0xc8 && m != 0xcc;
}

juce::String textOf (const uint8_t* p, size_t maxBytes)
{
    size_t n = 0;
    while (n < maxBytes && p[n] != 0)
        ++n;
    return juce::String::fromUTF8 (reinterpret_cast<const char*> (p), (int) n);
}

const char* const orientationNames[] = { "Undefined", "Normal", "flip horizontal", "rotate 180", "flip vertical",
                                         "transpose", "rotate 90", "transverse", "rotate 270" };

// The example quantisation tables of the JPEG standard (Annex K), zigzag order.
constexpr int standardLuminance[64] = {
    16, 11, 12, 14, 12, 10, 16, 14, 13, 14, 18, 17, 16, 19, 24, 40, 26, 24, 22, 22, 24, 49, 35, 37,
    29, 40, 58, 51, 61, 60, 57, 51, 56, 55, 64, 72, 92, 78, 64, 68, 87, 69, 55, 56, 80, 109, 81, 87,
    95, 98, 103, 104, 103, 62, 77, 113, 121, 112, 100, 120, 92, 101, 103, 99 };
constexpr int standardChrominance[64] = {
    17, 18, 18, 24, 21, 24, 47, 26, 26, 47, 99, 66, 56, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99 };
} // namespace

struct ExifReader::ExifView
{
    const uint8_t* base;
    size_t length;
    bool has (size_t offset, size_t count) const noexcept { return offset <= length && count <= length - offset; }
};

ExifReader::ExifReader() { sections.reserve (5); }

void ExifReader::resetJpegSections()
{
    releaseJpegData();
}

void ExifReader::releaseJpegData()
{
    sections.clear();
    haveAll = false;
    info = {};
    messages.clear();
    orientationValues.clear();
    comCommentTaken = false;
}

int ExifReader::readJpegFile (const juce::File& file, int mode)
{
    juce::FileInputStream stream (file);
    if (! stream.openedOk())
    {
        messages.add ("can't open '" + file.getFullPathName() + "'");
        return 0;
    }
    juce::BufferedInputStream buffered (stream, 65536);
    int result = scanJpegSections (buffered, mode);
    if (result == 0)
    {
        if (mode == readAnyFile)
            result = 1;
        else
            messages.add ("Not JPEG: " + file.getFullPathName());
    }
    if (result == 0)
        releaseJpegData();
    return result;
}

int ExifReader::readJpegData (const void* data, size_t size, int mode)
{
    juce::MemoryInputStream stream (data, size, false);
    int result = scanJpegSections (stream, mode);
    if (result == 0 && mode == readAnyFile)
        result = 1;
    if (result == 0)
        releaseJpegData();
    return result;
}

int ExifReader::scanJpegSections (juce::InputStream& input, int mode)
{
    uint8_t start[2];
    if (input.read (start, 2) != 2 || start[0] != 0xff || start[1] != 0xd8)
        return 0;

    info.jfifXDensity = info.jfifYDensity = 300;
    info.jfifResolutionUnits = 1;
    info.orientation = 0;
    const bool metadata = (mode & readMetadata) != 0;

    for (;;)
    {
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
        if (length < 2)
            return 0;

        Section section;
        section.type = marker;
        section.size = length;
        section.data.resize ((size_t) length);
        section.data[0] = lengthBytes[0];
        section.data[1] = lengthBytes[1];
        if (input.read (section.data.data() + 2, length - 2) != length - 2)
            return 0;

        const auto* d = section.data.data();
        const auto n = section.data.size();
        bool keep = true;

        if (isStartOfFrame (marker))
        {
            if (n >= 8)
            {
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
            messages.add ("No image in jpeg!");
            return 0;
        }
        else if (marker == markerSos)
        {
            sections.push_back (std::move (section));
            if ((mode & readImage) != 0)
            {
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
                messages.add ("Header missing JFIF marker");
            if (length >= 16)
            {
                info.jfifPresent = true;
                info.jfifResolutionUnits = d[9];
                info.jfifXDensity = (uint16_t) (d[10] << 8 | d[11]);
                info.jfifYDensity = (uint16_t) (d[12] << 8 | d[13]);
            }
            else
            {
                messages.add ("Jfif header too short");
            }
            keep = false;
        }
        else if (marker == markerApp1)
        {
            keep = false;
            if (metadata && n >= 6 && std::memcmp (d + 2, "Exif", 4) == 0)
            {
                parseExifSection (d, n);
                keep = true;
            }
            else if (metadata && n >= 7 && std::memcmp (d + 2, "http", 4) == 0 && d[6] == ':')
            {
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
            keep = metadata && ! comCommentTaken;
            if (keep)
            {
                takeComComment (d, n);
                comCommentTaken = true;
            }
        }

        if (keep)
            sections.push_back (std::move (section));
    }
}

//==============================================================================
uint16_t ExifReader::readExifUint16 (const uint8_t* p) const noexcept
{
    return motorolaOrder ? (uint16_t) (p[0] << 8 | p[1]) : (uint16_t) (p[1] << 8 | p[0]);
}

uint32_t ExifReader::readExifUint32 (const uint8_t* p) const noexcept
{
    return motorolaOrder ? (uint32_t) p[0] << 24 | (uint32_t) p[1] << 16 | (uint32_t) p[2] << 8 | p[3]
                         : (uint32_t) p[3] << 24 | (uint32_t) p[2] << 16 | (uint32_t) p[1] << 8 | p[0];
}

int32_t ExifReader::readExifInt32 (const uint8_t* p) const noexcept
{
    return (int32_t) readExifUint32 (p);
}

void ExifReader::reportExifError (const char* format, int a, int b)
{
    char text[256];
    std::snprintf (text, sizeof (text), format, a, b);
    messages.add ("Nonfatal Error : " + juce::String (text));
}

double ExifReader::exifValueToDouble (const uint8_t* p, int format)
{
    switch (format)
    {
        case fmtByte:      return p[0];
        case fmtSByte:     return (int8_t) p[0];
        case fmtUShort:    return readExifUint16 (p);
        case fmtSShort:    return (int16_t) readExifUint16 (p);
        case fmtULong:     return readExifUint32 (p);
        case fmtSLong:     return readExifInt32 (p);
        case fmtURational:
        {
            const auto den = readExifUint32 (p + 4);
            return den == 0 ? 0.0 : (double) readExifUint32 (p) / den;
        }
        case fmtSRational:
        {
            const auto den = readExifInt32 (p + 4);
            return den == 0 ? 0.0 : (double) readExifInt32 (p) / den;
        }
        case fmtSingle:    { float f; std::memcpy (&f, p, sizeof (f)); return f; }
        case fmtDouble:    { double v; std::memcpy (&v, p, sizeof (v)); return v; }
        default:
            reportExifError ("Illegal format code %d in Exif header", format);
            return 0.0;
    }
}

void ExifReader::parseExifSection (const uint8_t* data, size_t length)
{
    focalPlaneXResolution = 0;
    focalPlaneUnits = 0;
    largestExifImageWidth = 0;
    orientationValues.clear();

    if (length < exifHeaderBytes + tiffHeaderBytes || std::memcmp (data + 2, "Exif\0\0", 6) != 0)
    {
        reportExifError ("Incorrect Exif header");
        return;
    }

    const ExifView exif { data + exifHeaderBytes, length - exifHeaderBytes };
    if (exif.base[0] == 'I' && exif.base[1] == 'I')
        motorolaOrder = false;
    else if (exif.base[0] == 'M' && exif.base[1] == 'M')
        motorolaOrder = true;
    else
    {
        reportExifError ("Invalid Exif alignment marker.");
        return;
    }

    if (readExifUint16 (exif.base + 2) != 0x2a)
    {
        reportExifError ("Invalid Exif start (1)");
        return;
    }

    const auto firstOffset = readExifUint32 (exif.base + 4);
    if (firstOffset < 8 || firstOffset > 16)
    {
        if (firstOffset < 16 || firstOffset > length - 16)
        {
            reportExifError ("invalid offset for first Exif IFD value");
            return;
        }
        reportExifError ("Suspicious offset of first Exif IFD value");
    }

    parseExifDirectory (exif, firstOffset, 0);
    info.thumbnailAtEnd = (uint32_t) info.thumbnailOffset >= info.largestExifOffset;

    if (focalPlaneXResolution != 0 && largestExifImageWidth != 0)
    {
        info.ccdWidth = (float) (largestExifImageWidth * focalPlaneUnits / focalPlaneXResolution);
        if (info.focalLength != 0 && info.focalLength35mmEquivalent == 0 && info.ccdWidth != 0)
            info.focalLength35mmEquivalent = (int) (info.focalLength / info.ccdWidth * 36 + 0.5);
    }
}

void ExifReader::parseExifDirectory (const ExifView& exif, size_t dirOffset, int level)
{
    if (level > maxDirectoryLevel)
    {
        reportExifError ("Maximum Exif directory nesting exceeded (corrupt Exif header)");
        return;
    }
    if (! exif.has (dirOffset, 2))
    {
        reportExifError ("Illegally sized Exif subdirectory (%d entries)", 0);
        return;
    }

    const int numEntries = readExifUint16 (exif.base + dirOffset);
    const size_t entriesEnd = dirOffset + 2 + entryBytes * (size_t) numEntries;
    if (! exif.has (dirOffset, entriesEnd - dirOffset + 4))
    {
        if (! exif.has (dirOffset, entriesEnd - dirOffset))
        {
            reportExifError ("Illegally sized Exif subdirectory (%d entries)", numEntries);
            return;
        }
        // Ending exactly at the data's end (or 2 bytes before it) is a known writer quirk: the link is missing.
        if (entriesEnd != exif.length && entriesEnd + 2 != exif.length)
        {
            reportExifError ("Illegally sized Exif subdirectory (%d entries)", numEntries);
            return;
        }
    }

    int thumbnailOffset = 0, thumbnailSize = 0;

    for (int i = 0; i < numEntries; ++i)
    {
        const size_t entry = dirOffset + 2 + entryBytes * (size_t) i;
        const auto* e = exif.base + entry;
        const int tag = readExifUint16 (e);
        const int format = readExifUint16 (e + 2);
        const uint32_t components = readExifUint32 (e + 4);

        if (format < 0 || format > numFormats)
        {
            reportExifError ("Illegal number format %d for tag %04x in Exif", format, tag);
            continue;
        }
        if (components > maxComponents)
        {
            reportExifError ("Too many components %d for tag %04x in Exif", (int) components, tag);
            continue;
        }

        const size_t byteCount = (size_t) components * (size_t) bytesPerFormat[format];
        size_t valueOffset = entry + 8;
        if (byteCount > 4)
        {
            valueOffset = readExifUint32 (e + 8);
            if (! exif.has (valueOffset, byteCount))
            {
                reportExifError ("Illegal value pointer for tag %04x in Exif", tag);
                continue;
            }
            info.largestExifOffset = juce::jmax (info.largestExifOffset, (uint32_t) valueOffset);
        }

        if (tag == 0x0201 || tag == 0x0202)
        {
            const auto value = exif.has (valueOffset, (size_t) bytesPerFormat[format]) && bytesPerFormat[format] > 0
                                 ? (int) exifValueToDouble (exif.base + valueOffset, format) : 0;
            if (tag == 0x0201)
                thumbnailOffset = value;
            else
            {
                thumbnailSize = value;
                info.thumbnailSizeOffset = (int) valueOffset;
            }
            continue;
        }

        handleTag (exif, tag, format, valueOffset, byteCount, entry, level);
    }

    const size_t linkOffset = entriesEnd;
    if (exif.has (linkOffset, 4))
    {
        const auto link = readExifUint32 (exif.base + linkOffset);
        if (link != 0)
        {
            if (link >= exif.length)
            {
                if (link >= exif.length + linkSlackBytes)
                    reportExifError ("Illegal subdirectory link in Exif header");
            }
            else
            {
                parseExifDirectory (exif, link, level + 1);
            }
            info.largestExifOffset = juce::jmax (info.largestExifOffset, link);
        }
    }

    if (thumbnailOffset > 0 && (size_t) thumbnailOffset < exif.length)
    {
        info.thumbnailOffset = thumbnailOffset;
        info.thumbnailSize = (int) juce::jmin<size_t> ((size_t) juce::jmax (0, thumbnailSize), exif.length - (size_t) thumbnailOffset);
    }
}

void ExifReader::handleTag (const ExifView& exif, int tag, int format, size_t valueOffset, size_t byteCount, size_t entryOffset, int level)
{
    const auto* value = exif.base + valueOffset;
    // Every number is read through here: a value too short for its format reads as 0.
    auto number = [&]() -> double
    {
        const auto needed = (size_t) bytesPerFormat[format];
        if (needed == 0 || byteCount < needed || ! exif.has (valueOffset, needed))
            return 0.0;
        return exifValueToDouble (value, format);
    };
    auto text = [&] (size_t maxBytes) { return textOf (value, juce::jmin (maxBytes, byteCount)); };

    switch (tag)
    {
        case 0x010f: info.cameraMake = text (31); break;
        case 0x0110: info.cameraModel = text (39); break;

        case 0x0112:
        {
            if (orientationValues.size() >= 2)
            {
                reportExifError ("More than two orientation in Exif");
                break;
            }
            orientationValues.push_back ({ exifHeaderBytes + valueOffset, format });
            if (orientationValues.size() == 1)
            {
                const auto v = (int) number();
                info.orientation = v;
                if (v < 0 || v > 8)
                {
                    reportExifError ("Undefined rotation value %d in Exif", v);
                    info.orientation = 0;
                }
            }
            break;
        }

        case 0x011a:
            if (level == 0)
            {
                info.xResolution = (float) number();
                if (info.yResolution == 0)
                    info.yResolution = info.xResolution;
            }
            break;
        case 0x011b:
            if (level == 0)
            {
                info.yResolution = (float) number();
                if (info.xResolution == 0)
                    info.xResolution = info.yResolution;
            }
            break;
        case 0x0128:
            if (level == 0)
                info.resolutionUnit = (int) number();
            break;

        case 0x0132: case 0x9003: case 0x9004:
        {
            constexpr size_t dateBytes = 19;
            if (byteCount >= dateBytes)
            {
                const bool haveDigit = info.dateTime.isNotEmpty() && juce::CharacterFunctions::isDigit (info.dateTime[0]);
                if (tag == 0x9003 || ! haveDigit)
                    info.dateTime = textOf (value, dateBytes);
            }
            if (info.dateTimeOffsets.size() < ExifImageInfo::maxDateTimeOffsets)
                info.dateTimeOffsets.push_back ((int) valueOffset);
            else
                reportExifError ("More than %d date fields in Exif.  This is nuts", (int) ExifImageInfo::maxDateTimeOffsets);
            break;
        }

        case 0x829a: info.exposureTime = (float) number(); break;
        case 0x829d: info.aperture = (float) number(); break;
        case 0x8822: info.exposureProgram = (int) number(); break;
        case 0x8827: info.isoEquivalent = (int) number(); break;
        case 0x9201:
            if (info.exposureTime == 0)
                info.exposureTime = (float) (1.0 / std::exp2 (juce::jlimit (-1000.0, 1000.0, number())));
            break;
        case 0x9202: case 0x9205:
            if (info.aperture == 0)
                info.aperture = (float) std::exp2 (juce::jlimit (-1000.0, 1000.0, number()) / 2.0);
            break;
        case 0x9204: info.exposureBias = (float) number(); break;
        case 0x9206: info.distance = (float) number(); break;
        case 0x9207: info.meteringMode = (int) number(); break;
        case 0x9208: info.lightSource = (int) number(); break;
        case 0x9209: info.flash = (int) number(); break;
        case 0x920a: info.focalLength = (float) number(); break;

        case 0x8769: case 0xa005:
        {
            const auto sub = (size_t) readExifUint32 (exif.base + entryOffset + 8);
            if (sub >= exif.length)
                reportExifError ("Illegal Exif or interop ofset directory link");
            else
                parseExifDirectory (exif, sub, level + 1);
            break;
        }
        case 0x8825:
        {
            const auto sub = (size_t) readExifUint32 (exif.base + entryOffset + 8);
            if (sub >= exif.length)
                reportExifError ("Illegal GPS directory link in Exif");
            else
                parseGpsDirectory (exif, sub);
            break;
        }
        case 0x927c: parseMakerNote (exif, valueOffset, byteCount); break;

        case 0x9286:
            if (info.comment.isEmpty() && byteCount > 0)
            {
                size_t n = juce::jmin (byteCount, maxCommentBytes - 1);
                while (n > 0 && (value[n - 1] == ' ' || value[n - 1] == 0))
                    --n;
                size_t first = 0;
                if (n >= 5 && std::memcmp (value, "ASCII", 5) == 0)
                {
                    constexpr size_t lastSkippable = 9;
                    first = 5;
                    while (first <= lastSkippable && first < n && (value[first] == 0 || value[first] == ' '))
                        ++first;
                }
                if (first < n)
                    info.comment = textOf (value + first, n - first);
            }
            break;
        case 0x9c9c:
            if (info.comment.isEmpty() && byteCount >= 2)
            {
                const auto n = juce::jmin (byteCount, maxCommentBytes) & ~size_t (1);
                info.comment = juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (value)), n / 2);
                info.commentWidth = (int) (n / 2);
            }
            break;

        case 0xa002: case 0xa003:
            largestExifImageWidth = juce::jmax (largestExifImageWidth, (uint32_t) juce::jlimit (0.0, 4294967295.0, number()));
            break;
        case 0xa20e: focalPlaneXResolution = number(); break;
        case 0xa210:
            switch ((int) number())
            {
                case 1: case 2: focalPlaneUnits = 25.4; break;
                case 3: focalPlaneUnits = 10; break;
                case 4: focalPlaneUnits = 1; break;
                case 5: focalPlaneUnits = 0.001; break;
                default: break;
            }
            break;
        case 0xa215:
            if (info.isoEquivalent == 0)
                info.isoEquivalent = (int) number();
            break;
        case 0xa402: info.exposureMode = (int) number(); break;
        case 0xa403: info.whiteBalance = (int) number(); break;
        case 0xa404: info.digitalZoomRatio = (float) number(); break;
        case 0xa405: info.focalLength35mmEquivalent = (int) number(); break;
        case 0xa40c: info.distanceRange = (int) number(); break;
        default: break;
    }
}

void ExifReader::parseGpsDirectory (const ExifView& exif, size_t dirOffset)
{
    info.gpsPresent = true;
    info.gpsLatitude = info.gpsLongitude = "? ?";
    info.gpsAltitude = {};

    if (! exif.has (dirOffset, 2))
        return;
    const int numEntries = readExifUint16 (exif.base + dirOffset);

    for (int i = 0; i < numEntries; ++i)
    {
        const size_t entry = dirOffset + 2 + entryBytes * (size_t) i;
        if (! exif.has (entry, entryBytes))
        {
            reportExifError ("GPS info directory goes past end of exif");
            return;
        }
        const auto* e = exif.base + entry;
        const int tag = readExifUint16 (e);
        const int format = readExifUint16 (e + 2);
        const uint32_t components = readExifUint32 (e + 4);
        if (format < 1 || format > numFormats)
        {
            reportExifError ("Illegal number format %d for Exif gps tag %04x", format, tag);
            continue;
        }
        const size_t byteCount = (size_t) juce::jmin (components, maxComponents) * (size_t) bytesPerFormat[format];
        size_t valueOffset = entry + 8;
        if (byteCount > 4)
        {
            valueOffset = readExifUint32 (e + 8);
            if (! exif.has (valueOffset, byteCount))
            {
                reportExifError ("Illegal value pointer for Exif gps tag %04x", tag);
                continue;
            }
        }
        const auto* value = exif.base + valueOffset;

        switch (tag)
        {
            case 1: case 3:
            {
                auto& target = tag == 1 ? info.gpsLatitude : info.gpsLongitude;
                target = juce::String::charToString ((juce::juce_wchar) (value[0] != 0 ? value[0] : '?')) + target.substring (1);
                break;
            }
            case 2: case 4:
            {
                if (format != fmtURational && format != fmtSRational)
                {
                    reportExifError ("Inappropriate format (%d) for Exif GPS coordinates!", format);
                    break;
                }
                if (byteCount < 3 * 8)
                    break;
                auto& target = tag == 2 ? info.gpsLatitude : info.gpsLongitude;
                juce::String text = target.substring (0, 1) + " ";
                const char* units = "dms";
                for (int k = 0; k < 3; ++k)
                {
                    const auto* r = value + 8 * k;
                    auto den = readExifUint32 (r + 4);
                    int decimals = 0;
                    while (den > 1 && decimals < 6) { den /= 10; ++decimals; }
                    const auto v = exifValueToDouble (r, format);
                    text << juce::String (v, decimals) << units[k] << (k < 2 ? " " : "");
                }
                constexpr int maxCoordinateChars = 29;
                target = text.substring (0, maxCoordinateChars);
                break;
            }
            case 5:
                info.gpsAltitude = (value[0] != 0 ? "-" : " ") + info.gpsAltitude.trimStart().trimCharactersAtStart ("-");
                break;
            case 6:
                if (byteCount >= 8)
                    info.gpsAltitude = info.gpsAltitude.substring (0, 1) + juce::String (exifValueToDouble (value, format), 2) + "m";
                break;
            default: break;
        }
    }
}

void ExifReader::parseMakerNote (const ExifView& exif, size_t valueOffset, size_t byteCount)
{
    if (! info.cameraMake.contains ("Canon") || ! exif.has (valueOffset, 2))
        return;

    const bool savedOrder = motorolaOrder;
    motorolaOrder = false;
    const int numEntries = readExifUint16 (exif.base + valueOffset);
    if (! exif.has (valueOffset, 2 + entryBytes * (size_t) numEntries))
    {
        reportExifError ("Illegally sized Exif makernote subdir (%d entries)", numEntries);
        motorolaOrder = savedOrder;
        return;
    }

    for (int i = 0; i < numEntries; ++i)
    {
        const auto* e = exif.base + valueOffset + 2 + entryBytes * (size_t) i;
        const int tag = readExifUint16 (e);
        const int format = readExifUint16 (e + 2);
        const uint32_t components = readExifUint32 (e + 4);
        if (format < 1 || format > numFormats)
        {
            reportExifError ("Illegal Exif number format %d for maker tag %04x", format, tag);
            continue;
        }
        if (components > maxComponents)
        {
            reportExifError ("Too many components (%d) for Exif maker tag %04x", (int) components, tag);
            continue;
        }
        const size_t count = (size_t) components * (size_t) bytesPerFormat[format];
        size_t at = (size_t) (e - exif.base) + 8;
        if (count > 4)
        {
            at = readExifUint32 (e + 8);
            if (! exif.has (at, count))
            {
                reportExifError ("Illegal value pointer for Exif maker tag %04x", tag);
                continue;
            }
        }
        // Only 16-bit entries are read, and only those the count says are there.
        auto shortAt = [&] (size_t index) { return (int) readExifUint16 (exif.base + at + 2 * index); };
        const bool shorts = format == fmtUShort || format == fmtSShort;

        if (tag == 1 && components > 16 && shorts)
        {
            const int step = shortAt (16) - 16;
            if (step >= 0 && step <= 8)
                info.isoEquivalent = 50 << step;
        }
        if (tag == 4 && format == fmtUShort)
        {
            if (components > 7)
            {
                switch (shortAt (7))
                {
                    case 1: case 2: info.lightSource = 1; break;
                    case 3: info.lightSource = 3; break;
                    case 4: info.lightSource = 2; break;
                    case 5: info.lightSource = 4; break;
                    default: break;
                }
            }
            if (components >= 20 && info.distance <= 0)
            {
                const int v = shortAt (19);
                info.distance = v == 0xffff ? -1.0f : (float) v / 100.0f;
            }
        }
    }
    juce::ignoreUnused (byteCount);
    motorolaOrder = savedOrder;
}

void ExifReader::takeComComment (const uint8_t* data, size_t length)
{
    const size_t end = juce::jmin (length, maxCommentBytes);
    juce::MemoryOutputStream text;
    for (size_t i = 2; i < end; ++i)
    {
        auto c = data[i];
        if (c == '\r' && i + 1 < end && data[i + 1] == '\n')
            continue;
        if (c == '\r' || (c < 32 && c != '\t' && c != '\n'))
            c = '?';
        text.writeByte ((char) c);
    }
    info.comment = text.toString();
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
        const int precision = data[pos] >> 4;
        const int number = data[pos] & 0x0f;
        const size_t entrySize = precision == 0 ? 1 : 2;
        ++pos;
        if (length - pos < 64 * entrySize)
            return;

        const int* reference = number == 0 ? standardLuminance : number == 1 ? standardChrominance : previousTable;
        int values[64];
        for (int i = 0; i < 64; ++i, pos += entrySize)
        {
            values[i] = entrySize == 1 ? data[pos] : (data[pos] << 8 | data[pos + 1]);
            if (reference != nullptr && reference[i] != 0)
            {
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
            const double estimate = allOnes ? 100.0 : sum <= 100.0 ? (200.0 - sum) / 2.0 : 5000.0 / sum;
            if (number == 0)
                info.qualityEstimate = (int) (estimate + 0.5);
        }
        std::memcpy (previousValues, values, sizeof (values));
        previousTable = previousValues;
    }
    juce::ignoreUnused (sumSquares);
}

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
            sections.erase (it);
            return true;
        }
    return false;
}

juce::String ExifReader::resetOrientationTags()
{
    auto* exifSection = const_cast<Section*> (getSectionOfType (markerApp1));
    if (exifSection == nullptr || orientationValues.empty())
        return {};

    const int old = juce::jlimit (0, 8, info.orientation);
    for (auto& v : orientationValues)
    {
        auto& d = exifSection->data;
        const auto width = (size_t) bytesPerFormat[juce::jlimit (0, numFormats, v.format)];
        if (width == 0 || v.offset + width > d.size())
            continue;
        auto* p = d.data() + v.offset;
        std::memset (p, 0, width);
        switch (v.format)
        {
            case fmtByte: case fmtSByte: case fmtUndefined: p[0] = 1; break;
            case fmtUShort: case fmtSShort: p[motorolaOrder ? 1 : 0] = 1; break;
            case fmtULong: case fmtSLong: p[motorolaOrder ? 3 : 0] = 1; break;
            case fmtURational: case fmtSRational:
                p[motorolaOrder ? 3 : 0] = 1;
                p[motorolaOrder ? 7 : 4] = 1;
                break;
            case fmtSingle: { const float one = 1.0f; std::memcpy (p, &one, sizeof (one)); break; }
            case fmtDouble: { const double one = 1.0; std::memcpy (p, &one, sizeof (one)); break; }
            default: break;
        }
    }
    info.orientation = 1;
    return orientationNames[old];
}

//==============================================================================
bool resetExifOrientationInSegment (juce::MemoryBlock& app1Data)
{
    constexpr size_t maxSegmentData = 65533;
    if (app1Data.getSize() < 6 || app1Data.getSize() > maxSegmentData || std::memcmp (app1Data.getData(), "Exif\0\0", 6) != 0)
        return false;

    // Parse it as the section it came from: with the two length bytes in front.
    const auto length = app1Data.getSize() + 2;
    const uint8_t head[2] = { (uint8_t) (length >> 8), (uint8_t) length };
    std::vector<uint8_t> section (head, head + 2);
    section.insert (section.end(), static_cast<const uint8_t*> (app1Data.getData()),
                    static_cast<const uint8_t*> (app1Data.getData()) + app1Data.getSize());
    const auto wrapped = juce::MemoryBlock (section.data(), section.size());

    // Build a minimal JPEG around it so the reader holds the section itself.
    juce::MemoryOutputStream jpeg;
    const uint8_t soi[] = { 0xff, 0xd8, 0xff, 0xe1 };
    jpeg.write (soi, sizeof (soi));
    jpeg.write (wrapped.getData(), wrapped.getSize());
    const uint8_t startOfScan[] = { 0xff, 0xda, 0x00, 0x02 };
    jpeg.write (startOfScan, sizeof (startOfScan));

    ExifReader reader;
    reader.readJpegData (jpeg.getData(), jpeg.getDataSize(), ExifReader::readMetadata);
    if (reader.getOrientationValues().empty())
        return false;
    reader.resetOrientationTags();
    auto* s = reader.getSectionOfType (markerApp1);
    if (s == nullptr || s->data.size() != section.size())
        return false;
    if (std::memcmp (s->data.data() + 2, app1Data.getData(), app1Data.getSize()) == 0)
        return false;
    app1Data.copyFrom (s->data.data() + 2, 0, app1Data.getSize());
    return true;
}

bool resetExifOrientationInMarkers (juce::NamedValueSet& props)
{
    bool changed = false;
    const int count = props.getWithDefault ("markerCount", 0);
    for (int n = 0; n < count; ++n)
    {
        if ((int) props.getWithDefault ("Marker" + juce::String (n), 0) != markerApp1)
            continue;
        const juce::Identifier dataKey ("MarkerData" + juce::String (n));
        juce::MemoryBlock data;
        if (! data.fromBase64Encoding (props.getWithDefault (dataKey, {}).toString()))
            continue;
        if (resetExifOrientationInSegment (data))
        {
            props.set (dataKey, data.toBase64Encoding());
            changed = true;
        }
    }
    return changed;
}
