// The EXIF side of the reader: the TIFF header, image file directories, their
// tags, the GPS directory and the maker note.

#include "core/exif/ExifReader.h"

#include "core/exif/ExifFormat.h"

#include <cstring>

using namespace exifformat;

namespace
{
// Running total for the thread over all readers and sections. enterDirectory adds to it and
// nothing sets it back, so a caller measures work as the difference between two readings.
thread_local int64_t entriesVisitedOnThread = 0;
}

int64_t ExifReader::entriesVisitedOnThisThread() noexcept
{
    return entriesVisitedOnThread;
}

// The byte order is a state of the reader: parseExifSection sets it from the header and
// parseMakerNote changes it for a while. The bytes 01 02 read as 258 in Motorola order and as 513
// otherwise. The caller must have checked that the bytes exist.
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

// The format may use both numbers, one or none, as snprintf ignores arguments left over. Text
// longer than the buffer is cut.
void ExifReader::reportExifError (const char* format, int a, int b)
{
    // Every bad entry of a hostile section reports; only the first few are written out.
    if (messageCount >= maxFormattedMessages)
    {
        ++messageCount;
        return;
    }
    char text[256];
    std::snprintf (text, sizeof (text), format, a, b);
    addMessage ("Nonfatal Error : " + juce::String (text));
}

void ExifReader::addMessage (const juce::String& text)
{
    // The count also rises for messages that are dropped, so it tells how many there were, not how
    // many are kept.
    if (messageCount++ < maxFormattedMessages)
        messages.add (text);
}

// Reads one value at p, whose full size the caller must have checked. A zero denominator gives 0
// instead of a division by zero, and rationals are divided as doubles, so 1/3 keeps its fraction.
// Formats that hold no number end in the default case, which reports them and returns 0.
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
        // Copied byte by byte because a value in the file need not be aligned for its type.
        case fmtSingle:    { float f; std::memcpy (&f, p, sizeof (f)); return f; }
        case fmtDouble:    { double v; std::memcpy (&v, p, sizeof (v)); return v; }
        default:
            reportExifError ("Illegal format code %d in Exif header", format);
            return 0.0;
    }
}

// Reads one section: header checks, then the whole directory tree, then the values that need
// several tags at once. The state reset here belongs to a single section; the ranges in particular
// are offsets into this section's data and would wrongly block directories of the next one.
void ExifReader::parseExifSection (const uint8_t* data, size_t length)
{
    focalPlaneXResolution = 0;
    focalPlaneUnits = 0;
    largestExifImageWidth = 0;
    orientationValues.clear();
    resolutionValues = {};
    directoryRanges.clear();
    entriesVisited = 0;
    directoryLimitReported = false;
    heldExifParsed = false;
    exifHeaderValid = false;

    if (length < exifHeaderBytes + tiffHeaderBytes || std::memcmp (data + 2, "Exif\0\0", 6) != 0)
    {
        reportExifError ("Incorrect Exif header");
        return;
    }

    // Offsets in the directories count from the TIFF header, so the view starts there. Positions
    // kept relative to the section must have exifHeaderBytes added again.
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
    // Offsets from 8 to 16 pass silently. A larger one that still lies at least 16 bytes before
    // the section's end is reported but followed: with a length of 100, 40 is read and 90 is
    // refused. Below 8 the directory would lie inside the TIFF header itself.
    if (firstOffset < 8 || firstOffset > 16)
    {
        if (firstOffset < 16 || firstOffset > length - 16)
        {
            reportExifError ("invalid offset for first Exif IFD value");
            return;
        }
        reportExifError ("Suspicious offset of first Exif IFD value");
    }

    exifHeaderValid = true;
    parseExifDirectory (exif, firstOffset, 0);
    // Has to wait for the whole tree, since any directory may raise largestExifOffset or set the
    // thumbnail's offset.
    info.thumbnailAtEnd = (uint32_t) info.thumbnailOffset >= info.largestExifOffset;

    // The tags involved may come in any order and from different directories, so this is worked
    // out last. A width of 3600 pixels at 2540 per inch gives 3600 * 25.4 / 2540 = 36 mm, and a 50
    // mm lens then has an equivalent of 50. Without a unit tag the factor is 0, so ccdWidth is 0
    // and the second division is skipped.
    if (focalPlaneXResolution != 0 && largestExifImageWidth != 0)
    {
        info.ccdWidth = singleFloat (largestExifImageWidth * focalPlaneUnits / focalPlaneXResolution);
        if (info.focalLength != 0 && info.focalLength35mmEquivalent == 0 && info.ccdWidth != 0)
            info.focalLength35mmEquivalent = wholeNumber (info.focalLength / info.ccdWidth * 36 + 0.5);
    }
}

// Reads one directory: a 2-byte entry count, the entries, then a 4-byte link to the next
// directory. Linked directories and subdirectories both recurse with level + 1, so the level limit
// bounds the stack depth however the directories are chained.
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
    // For a directory at 8 with 3 entries of 12 bytes this is 8 + 2 + 36 = 46, where the link is
    // expected. The count has 16 bits, so the sum stays small enough not to overflow.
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
    // Claims the bytes before any entry is read, so that a link back to this directory from within
    // it is already refused. The range takes in the link, as far as the data reaches.
    if (! enterDirectory (dirOffset, juce::jmin (entriesEnd + 4, exif.length), numEntries))
        return;

    // Kept aside until the end, because the two tags may come in either order and the size can
    // only be clipped once the offset is known.
    int thumbnailOffset = 0, thumbnailSize = 0;

    for (int i = 0; i < numEntries; ++i)
    {
        const size_t entry = dirOffset + 2 + entryBytes * (size_t) i;
        const auto* e = exif.base + entry;
        const int tag = readExifUint16 (e);
        const int format = readExifUint16 (e + 2);
        const uint32_t components = readExifUint32 (e + 4);

        // Bounds the index into bytesPerFormat. Format 0 passes here, while the GPS and maker note
        // loops refuse it.
        if (format < 0 || format > numFormats)
        {
            reportExifError ("Illegal number format %d for tag %04x in Exif", format, tag);
            continue;
        }
        // Refused before the multiplication below, so a corrupt count can't produce a huge byte
        // count.
        if (components > maxComponents)
        {
            reportExifError ("Too many components %d for tag %04x in Exif", (int) components, tag);
            continue;
        }

        const size_t byteCount = (size_t) components * (size_t) bytesPerFormat[format];
        size_t valueOffset = entry + 8;
        // Values of up to 4 bytes sit in the entry itself, at its offset 8; for longer ones that
        // field holds an offset from the TIFF header. Two 16-bit numbers are stored in place,
        // while one rational of 8 bytes is pointed to.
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
            // These entries bypass handleTag and its number(), so they make their own check that
            // one whole value is there; otherwise the value is 0.
            const auto value = exif.has (valueOffset, (size_t) bytesPerFormat[format]) && bytesPerFormat[format] > 0
                                 ? wholeNumber (exifValueToDouble (exif.base + valueOffset, format)) : 0;
            if (tag == 0x0201)
                thumbnailOffset = value;
            else
            {
                thumbnailSize = value;
                // The position of the size field is kept along with its format, not just the
                // number found there.
                info.thumbnailSizeOffset = (int) valueOffset;
                thumbnailSizeFormat = format;
            }
            continue;
        }

        handleTag (exif, tag, format, valueOffset, byteCount, entry, level);
    }

    const size_t linkOffset = entriesEnd;
    if (exif.has (linkOffset, 4))
    {
        const auto link = readExifUint32 (exif.base + linkOffset);
        // A link of 0 ends the chain. One that points only slightly past the data, by less than
        // linkSlackBytes, is ignored without a message.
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

    // An offset at the very end is an empty thumbnail, as a writer leaves room for one.
    if (thumbnailOffset > 0 && (size_t) thumbnailOffset <= exif.length)
    {
        // Written after the linked directories were read, so a thumbnail named here replaces one
        // named further down the chain. The size is cut to the data: offset 900 and size 200 in
        // 1000 bytes leave 100, and a negative size becomes 0.
        info.thumbnailOffset = thumbnailOffset;
        info.thumbnailSize = (int) juce::jmin<size_t> ((size_t) juce::jmax (0, thumbnailSize), exif.length - (size_t) thumbnailOffset);
    }
}

// Stores one entry's value in info or follows it to another directory. The caller has checked that
// byteCount bytes exist at valueOffset. Tags may repeat across directories, so each case decides
// whether a later value replaces an earlier one or only fills a gap.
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
            // Up to two positions are kept, counted from the section's start rather than from the
            // TIFF header, but only the first one sets info.orientation. Values outside 0 to 8
            // become 0.
            orientationValues.push_back ({ exifHeaderBytes + valueOffset, format });
            if (orientationValues.size() == 1)
            {
                const auto v = wholeNumber (number());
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
            // Only the first directory counts; linked directories and subdirectories have a higher
            // level and would overwrite its resolution with their own. A missing axis takes the
            // other one's value until its own tag is read.
            if (level == 0)
            {
                resolutionValues.x = { exifHeaderBytes + valueOffset, format };
                info.xResolution = singleFloat (number());
                if (info.yResolution == 0)
                    info.yResolution = info.xResolution;
            }
            break;
        case 0x011b:
            if (level == 0)
            {
                resolutionValues.y = { exifHeaderBytes + valueOffset, format };
                info.yResolution = singleFloat (number());
                if (info.xResolution == 0)
                    info.xResolution = info.yResolution;
            }
            break;
        case 0x0128:
            if (level == 0)
            {
                resolutionValues.unit = { exifHeaderBytes + valueOffset, format };
                info.resolutionUnit = wholeNumber (number());
            }
            break;

        case 0x0132: case 0x9003: case 0x9004:
        {
            constexpr size_t dateBytes = 19;
            if (byteCount >= dateBytes)
            {
                const bool haveDigit = info.dateTime.isNotEmpty() && juce::CharacterFunctions::isDigit (info.dateTime[0]);
                // Tag 0x9003 replaces whatever date is there; the other two only fill in while no
                // date starting with a digit has been found. The order of the entries therefore
                // doesn't decide which date wins over 0x9003.
                if (tag == 0x9003 || ! haveDigit)
                    info.dateTime = textOf (value, dateBytes);
            }
            if (info.dateTimeOffsets.size() < ExifImageInfo::maxDateTimeOffsets)
                info.dateTimeOffsets.push_back ((int) valueOffset);
            else
                reportExifError ("More than %d date fields in Exif.  This is nuts", (int) ExifImageInfo::maxDateTimeOffsets);
            break;
        }

        case 0x829a: info.exposureTime = singleFloat (number()); break;
        case 0x829d: info.aperture = singleFloat (number()); break;
        case 0x8822: info.exposureProgram = wholeNumber (number()); break;
        case 0x8827: info.isoEquivalent = wholeNumber (number()); break;
        case 0x9201:
            // The value is a base-2 logarithm: 7 means 1 / 2^7 = 1/128 second. It only fills in
            // for a missing 0x829a, which overwrites it when it comes later. The limits keep exp2
            // from reaching 0 or infinity.
            if (info.exposureTime == 0)
                info.exposureTime = singleFloat (1.0 / std::exp2 (juce::jlimit (-1000.0, 1000.0, number())));
            break;
        case 0x9202: case 0x9205:
            // Also a logarithm, in half steps of the f-number: 6 gives 2^(6 / 2) = f/8. Used only
            // while 0x829d has given no aperture.
            if (info.aperture == 0)
                info.aperture = singleFloat (std::exp2 (juce::jlimit (-1000.0, 1000.0, number()) / 2.0));
            break;
        case 0x9204: info.exposureBias = singleFloat (number()); break;
        case 0x9206: info.distance = singleFloat (number()); break;
        case 0x9207: info.meteringMode = wholeNumber (number()); break;
        case 0x9208: info.lightSource = wholeNumber (number()); break;
        case 0x9209: info.flash = wholeNumber (number()); break;
        case 0x920a: info.focalLength = singleFloat (number()); break;

        case 0x8769: case 0xa005:
        {
            // The offset is taken straight from the entry's value field, whatever format and count
            // the entry claims. Links that lead back or run too deep are stopped in
            // parseExifDirectory.
            const auto sub = (size_t) readExifUint32 (exif.base + entryOffset + 8);
            if (sub >= exif.length)
                reportExifError ("Illegal Exif or interop ofset directory link");
            else
                parseExifDirectory (exif, sub, level + 1);
            break;
        }
        case 0x8825:
        {
            // GPS tags have their own small numbers, so this directory needs its own reader
            // instead of handleTag.
            const auto sub = (size_t) readExifUint32 (exif.base + entryOffset + 8);
            if (sub >= exif.length)
                reportExifError ("Illegal GPS directory link in Exif");
            else
                parseGpsDirectory (exif, sub);
            break;
        }
        // Depends on the camera make, so it has an effect only when tag 0x010f was read before
        // this one.
        case 0x927c: parseMakerNote (exif, valueOffset, byteCount); break;

        case 0x9286:
            if (info.comment.isEmpty() && byteCount > 0)
            {
                // Padding at the end goes first, then the character code at the front with the
                // zeros or spaces after it. "ASCII", three zeros and "Hi" give first = 8 and the
                // comment "Hi"; the code followed by nothing but padding leaves the comment empty,
                // so a later tag can still set it.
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
                // Clearing the lowest bit drops an odd last byte, so the loop reads whole 16-bit
                // units only.
                const auto n = juce::jmin (byteCount, maxCommentBytes) & ~size_t (1);
                // UTF-16 little-endian whatever the EXIF byte order; read byte-wise, as the
                // value need not be aligned. Unpaired surrogates can't be kept as they are.
                std::vector<juce::juce_wchar> chars;
                for (size_t i = 0; i + 1 < n; i += 2)
                {
                    const auto unit = (juce::juce_wchar) (value[i] | value[i + 1] << 8);
                    if (unit == 0)
                        break;
                    chars.push_back (unit >= 0xd800 && unit <= 0xdfff ? '?' : unit);
                }
                // The string constructor finds the end of the text by this zero.
                chars.push_back (0);
                info.comment = juce::String (juce::CharPointer_UTF32 (chars.data()));
                // Counts the stored 16-bit units including a terminator, not the characters kept:
                // "Hi" with its zero takes 6 bytes and gives 3.
                info.commentWidth = (int) (n / 2);
            }
            break;

        case 0xa002: case 0xa003:
            // Takes the larger of both tags over all directories, so it is the longer side of the
            // image. NaN is replaced first because the limits wouldn't catch it and converting it
            // to an integer is undefined.
            largestExifImageWidth = juce::jmax (largestExifImageWidth, (uint32_t) juce::jlimit (0.0, 4294967295.0, std::isnan (number()) ? 0.0 : number()));
            break;
        case 0xa20e: focalPlaneXResolution = number(); break;
        case 0xa210:
            // Millimetres per resolution unit, as parseExifSection needs them for the sensor
            // width. An unknown unit leaves the factor unchanged.
            switch (wholeNumber (number()))
            {
                case 1: case 2: focalPlaneUnits = 25.4; break;
                case 3: focalPlaneUnits = 10; break;
                case 4: focalPlaneUnits = 1; break;
                case 5: focalPlaneUnits = 0.001; break;
                default: break;
            }
            break;
        case 0xa215:
            // A fallback: 0x8827 assigns without this test and so wins in either order.
            if (info.isoEquivalent == 0)
                info.isoEquivalent = wholeNumber (number());
            break;
        case 0xa402: info.exposureMode = wholeNumber (number()); break;
        case 0xa403: info.whiteBalance = wholeNumber (number()); break;
        case 0xa404: info.digitalZoomRatio = singleFloat (number()); break;
        // A value other than 0 here keeps parseExifSection from computing the equivalent itself.
        case 0xa405: info.focalLength35mmEquivalent = wholeNumber (number()); break;
        case 0xa40c: info.distanceRange = wholeNumber (number()); break;
        default: break;
    }
}

// Every directory reader calls this before its entries and must skip the directory when it returns
// false.
bool ExifReader::enterDirectory (size_t start, size_t end, int entries)
{
    // Directories that link to themselves or to each other, many links to one
    // directory, or directories whose counts are read from inside one another would
    // read the same entries again for every link: the work would grow as the entry
    // count times the link count. Each byte range is read once per section, and no
    // more directories than any real file holds.
    switch (enterDirectoryRange (directoryRanges, start, end))
    {
        case DirectoryEntry::entered:
            entriesVisited += entries;
            entriesVisitedOnThread += entries;
            return true;
        case DirectoryEntry::overlaps:
            reportExifError ("Exif directory at %d overlaps one read before; skipped", (int) start);
            return false;
        case DirectoryEntry::beyondLimit:
            // One message per section is enough; each further link would otherwise add another.
            if (! directoryLimitReported)
                reportExifError ("More than %d Exif directories; the rest are skipped", (int) maxDirectoriesPerSection);
            directoryLimitReported = true;
            return false;
    }
    return false;
}

void ExifReader::parseGpsDirectory (const ExifView& exif, size_t dirOffset)
{
    // Without room for the count the directory is treated as having no entries. It still marks GPS
    // data as present, with unknown coordinates, before the check below returns.
    const int numEntries = exif.has (dirOffset, 2) ? readExifUint16 (exif.base + dirOffset) : 0;
    if (! enterDirectory (dirOffset, juce::jmin (dirOffset + 2 + entryBytes * (size_t) numEntries, exif.length), numEntries))
        return;
    info.gpsPresent = true;
    // The first character is the hemisphere and the text after the space is the coordinate. Each
    // tag replaces only its own part, so reference and coordinate may come in either order.
    info.gpsLatitude = info.gpsLongitude = "? ?";
    info.gpsAltitude = {};

    if (! exif.has (dirOffset, 2))
        return;

    for (int i = 0; i < numEntries; ++i)
    {
        const size_t entry = dirOffset + 2 + entryBytes * (size_t) i;
        // Checked entry by entry, so in a directory that is cut short the entries before the cut
        // are still used.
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
                // Degrees, minutes and seconds are three rationals of 8 bytes each; with fewer the
                // coordinate stays unknown.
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
                    // The denominator sets the number of decimals: 1 gives none, 100 gives 2, and
                    // no more than 6 are used.
                    while (den > 1 && decimals < 6) { den /= 10; ++decimals; }
                    const auto v = exifValueToDouble (r, format);
                    text << juce::String (v, decimals) << units[k] << (k < 2 ? " " : "");
                }
                constexpr int maxCoordinateChars = 29;
                target = text.substring (0, maxCoordinateChars);
                break;
            }
            case 5:
                // Only the sign in front is replaced and a number already read is kept. With a
                // sign byte of 1 and an altitude of 12.5 the result is "-12.50m", whichever of the
                // two tags comes first.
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

    // Maker note numbers are read in little-endian order whatever the header says. Every return
    // below must restore the order, or the rest of the calling directory would be read with its
    // bytes swapped.
    const bool savedOrder = motorolaOrder;
    motorolaOrder = false;
    const int numEntries = readExifUint16 (exif.base + valueOffset);
    if (! exif.has (valueOffset, 2 + entryBytes * (size_t) numEntries))
    {
        reportExifError ("Illegally sized Exif makernote subdir (%d entries)", numEntries);
        motorolaOrder = savedOrder;
        return;
    }
    // Many MakerNote tags may point at one maker note: it is read once, like a directory.
    if (! enterDirectory (valueOffset, valueOffset + 2 + entryBytes * (size_t) numEntries, numEntries))
    {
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
        // Same rule as in the other directories: up to 4 bytes in place, longer values at an
        // offset from the TIFF header, not from the maker note.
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
            // Each step above 16 doubles the sensitivity: 16 gives 50, 17 gives 100 and 19 gives
            // 400. The range check keeps the shift valid and the result at 12800 or less.
            const int step = shortAt (16) - 16;
            if (step >= 0 && step <= 8)
                info.isoEquivalent = 50 << step;
        }
        if (tag == 4 && format == fmtUShort)
        {
            if (components > 7)
            {
                // Translates the note's own numbering into that of info.lightSource; other values
                // leave what was read before.
                switch (shortAt (7))
                {
                    case 1: case 2: info.lightSource = 1; break;
                    case 3: info.lightSource = 3; break;
                    case 4: info.lightSource = 2; break;
                    case 5: info.lightSource = 4; break;
                    default: break;
                }
            }
            // Index 19 needs 20 components. The stored number is in hundredths, so 250 becomes
            // 2.5, and a positive distance from the regular tag is kept.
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
