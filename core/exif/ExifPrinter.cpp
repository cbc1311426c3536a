// Listings of the image-information record and of the held metadata sections. Every
// read of a section is checked against it, with the reader's rules for directories.

#include "core/exif/ExifReader.h"

#include "core/exif/ExifDates.h"
#include "core/exif/ExifFormat.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>

using namespace exifformat;

namespace
{
// The position is the Exif Orientation value itself, 0 to 8, so the order must not change;
// orientationName does the range check.
const char* const orientationNames[] = { "Undefined", "Normal", "flip horizontal", "rotate 180", "flip vertical",
                                         "transpose", "rotate 90", "transverse", "rotate 270" };

// Formats one number through a fixed buffer; snprintf cuts a longer result at 63 characters
// instead of overrunning it. The default "%g" drops trailing zeros, so 72.0 prints as "72".
std::string number (double v, const char* format = "%g")
{
    char text[64];
    std::snprintf (text, sizeof (text), format, v);
    return text;
}

std::string text (const juce::String& s) { return s.toStdString(); }

// Bytes from a file, printed where a terminal would act on control characters.
std::string printable (const uint8_t* p, size_t n, bool keepLines)
{
    std::string s;
    s.reserve (n);
    for (size_t i = 0; i < n; ++i)
    {
        const auto c = p[i];
        // Bytes from 128 up pass unchanged, so UTF-8 text survives. DEL and control characters
        // become '?', except newline and tab when keepLines is set. The output has as many bytes
        // as the input.
        s.push_back (c >= 32 && c != 127 ? (char) c : keepLines && (c == '\n' || c == '\t') ? (char) c : '?');
    }
    return s;
}

std::string hexBytes (const uint8_t* p, size_t n)
{
    std::string s;
    // Room for two hex digits and the terminating zero. The bytes 0x45 0x78 come out as "45 78".
    char two[4];
    for (size_t i = 0; i < n; ++i)
    {
        std::snprintf (two, sizeof (two), "%02x", p[i]);
        if (i > 0)
            s.push_back (' ');
        s += two;
    }
    return s;
}

// Searches the pairs in order and returns null for an unknown value, which leaves the fallback to
// the caller: the bare number, an empty name or no name. The result points at a string literal, so
// it outlives the list.
const char* nameOf (int value, std::initializer_list<std::pair<int, const char*>> names)
{
    for (auto& n : names)
        if (n.first == value)
            return n.second;
    return nullptr;
}

// Looks a tag up by number alone, whichever directory it was met in. An unknown tag gives ""
// rather than null, because printExifValues hands the result to a %s conversion.
const char* tagName (int tag)
{
    auto* n = nameOf (tag, {
        { 0x010e, "ImageDescription" }, { 0x010f, "Make" }, { 0x0110, "Model" }, { 0x0112, "Orientation" },
        { 0x011a, "XResolution" }, { 0x011b, "YResolution" }, { 0x0128, "ResolutionUnit" }, { 0x0131, "Software" },
        { 0x0132, "DateTime" }, { 0x013b, "Artist" }, { 0x0201, "ThumbnailOffset" }, { 0x0202, "ThumbnailLength" },
        { 0x0213, "YCbCrPositioning" }, { 0x8298, "Copyright" }, { 0x829a, "ExposureTime" }, { 0x829d, "FNumber" },
        { 0x8769, "ExifOffset" }, { 0x8822, "ExposureProgram" }, { 0x8825, "GPSInfo" }, { 0x8827, "ISOSpeedRatings" },
        { 0x9000, "ExifVersion" }, { 0x9003, "DateTimeOriginal" }, { 0x9004, "DateTimeDigitized" },
        { 0x9201, "ShutterSpeedValue" }, { 0x9202, "ApertureValue" }, { 0x9204, "ExposureBiasValue" },
        { 0x9205, "MaxApertureValue" }, { 0x9206, "SubjectDistance" }, { 0x9207, "MeteringMode" },
        { 0x9208, "LightSource" }, { 0x9209, "Flash" }, { 0x920a, "FocalLength" }, { 0x927c, "MakerNote" },
        { 0x9286, "UserComment" }, { 0x9c9c, "XPComment" }, { 0xa000, "FlashPixVersion" }, { 0xa001, "ColorSpace" },
        { 0xa002, "ExifImageWidth" }, { 0xa003, "ExifImageLength" }, { 0xa005, "InteroperabilityOffset" },
        { 0xa20e, "FocalPlaneXResolution" }, { 0xa210, "FocalPlaneResolutionUnit" }, { 0xa215, "ExposureIndex" },
        { 0xa402, "ExposureMode" }, { 0xa403, "WhiteBalance" }, { 0xa404, "DigitalZoomRatio" },
        { 0xa405, "FocalLengthIn35mmFilm" }, { 0xa40c, "SubjectDistanceRange" } });
    return n != nullptr ? n : "";
}

const char* orientationName (int o) { return o >= 0 && o <= 8 ? orientationNames[o] : "Undefined"; }
} // namespace

//==============================================================================
void ExifReader::printImageInformation (std::ostream& out) const
{
    const auto& i = info;
    // Labels are padded to 13 characters by the callers, which keeps the colons in one column.
    auto line = [&out] (const char* label, const std::string& value) { out << label << ": " << value << '\n'; };

    // Zero or an empty string is how the record says "not stated", so such fields print no line.
    if (i.fileName.isNotEmpty())   line ("File name    ", text (i.fileName));
    if (i.fileSize != 0)           line ("File size    ", std::to_string (i.fileSize) + " bytes");
    if (i.fileDateTime != 0)       line ("File date    ", text (formatFileTime (i.fileDateTime)));
    if (i.cameraMake.isNotEmpty()) line ("Camera make  ", text (i.cameraMake));
    if (i.cameraModel.isNotEmpty())line ("Camera model ", text (i.cameraModel));
    if (i.dateTime.isNotEmpty())   line ("Date/Time    ", text (i.dateTime));
    if (i.width != 0 || i.height != 0)
        line ("Resolution   ", std::to_string (i.width) + " x " + std::to_string (i.height));
    // 0 means none or invalid and 1 is upright, so just the values that turn or mirror the image
    // are shown.
    if (i.orientation > 1)         line ("Orientation  ", orientationName (i.orientation));
    // isColour is 0 by default too. A non-zero process shows that a frame header was read, so a
    // missing header isn't reported as black and white.
    if (i.process != 0 && i.isColour == 0) line ("Color/bw     ", "Black and white");
    // Bit 0 says whether the flash fired and the other bits describe its mode: 0x19 prints "Yes",
    // 0x10 prints "No".
    if (i.flash != 0)              line ("Flash used   ", (i.flash & 1) != 0 ? "Yes" : "No");
    if (i.focalLength != 0)
    {
        auto v = number (i.focalLength, "%4.1fmm");
        if (i.focalLength35mmEquivalent != 0)
            v += "  (35mm equivalent: " + std::to_string (i.focalLength35mmEquivalent) + "mm)";
        line ("Focal length ", v);
    }
    if (i.digitalZoomRatio > 1)    line ("Digital Zoom ", number (i.digitalZoomRatio, "%1.3fx"));
    if (i.ccdWidth != 0)           line ("CCD width    ", number (i.ccdWidth, "%4.2fmm"));
    if (i.exposureTime != 0)
    {
        // Times below a hundredth of a second need the fourth decimal. 0.004 prints as "0.0040 s
        // (1/250)": the reciprocal is 250, and adding 0.5 before floor rounds it to the nearest
        // whole number.
        auto v = number (i.exposureTime, i.exposureTime < 0.010 ? "%6.4f s" : "%5.3f s");
        // The lower bound keeps zero and negative times out of the division. Above half a second a
        // fraction would mislead: 0.8 would round to 1/1.
        if (i.exposureTime > 0 && i.exposureTime <= 0.5)
            v += " (1/" + number (std::floor (0.5 + 1.0 / i.exposureTime), "%.0f") + ")";
        line ("Exposure time", v);
    }
    if (i.aperture != 0)           line ("Aperture     ", number (i.aperture, "f/%3.1f"));
    // A negative distance is the record's mark for infinity.
    if (i.distance != 0)           line ("Focus dist.  ", i.distance < 0 ? std::string ("Infinite") : number (i.distance, "%4.2fm"));
    if (i.isoEquivalent != 0)      line ("ISO equiv.   ", std::to_string (i.isoEquivalent));
    if (i.exposureBias != 0)       line ("Exposure bias", number (i.exposureBias, "%4.2f"));
    if (i.whiteBalance != 0)       line ("Whitebalance ", i.whiteBalance == 1 ? "Manual" : std::to_string (i.whiteBalance));
    if (i.lightSource != 0)
    {
        // Codes outside the list are printed as plain numbers, so nothing the file states is lost.
        // The lists below work the same way.
        auto* n = nameOf (i.lightSource, { { 1, "Daylight" }, { 2, "Fluorescent" }, { 3, "Incandescent" }, { 4, "Flash" },
                                           { 9, "Fine weather" }, { 11, "Shade" } });
        line ("Light Source ", n != nullptr ? n : std::to_string (i.lightSource));
    }
    if (i.meteringMode != 0)
    {
        auto* n = nameOf (i.meteringMode, { { 1, "average" }, { 2, "center weight" }, { 3, "spot" }, { 4, "multi spot" },
                                            { 5, "matrix" }, { 6, "partial" } });
        line ("Metering Mode", n != nullptr ? n : std::to_string (i.meteringMode));
    }
    if (i.exposureProgram != 0)
    {
        auto* n = nameOf (i.exposureProgram, { { 1, "Manual" }, { 2, "program (auto)" }, { 3, "aperture priority (semi-auto)" },
                                               { 4, "shutter priority (semi-auto)" }, { 5, "Creative Program (based towards depth of field)" },
                                               { 6, "Action program (based towards fast shutter speed)" },
                                               { 7, "Portrait Mode" }, { 8, "LandscapeMode" } });
        line ("Exposure     ", n != nullptr ? n : std::to_string (i.exposureProgram));
    }
    if (i.exposureMode != 0)
        line ("Exposure Mode", i.exposureMode == 1 ? "Manual" : i.exposureMode == 2 ? "Auto bracketing" : std::to_string (i.exposureMode));
    if (i.distanceRange != 0)
    {
        auto* n = nameOf (i.distanceRange, { { 1, "macro" }, { 2, "close" }, { 3, "distant" } });
        line ("Focus range  ", n != nullptr ? n : std::to_string (i.distanceRange));
    }
    if (i.process != 0)            line ("Jpeg process ", i.process == 0xc2 ? "Progressive" : i.process == 0xc0 ? "Baseline" : number (i.process, "%02X"));
    if (i.qualityEstimate != 0)    line ("JPEG Quality ", std::to_string (i.qualityEstimate));
    if (i.gpsPresent)
    {
        if (i.gpsLatitude.isNotEmpty())  line ("GPS Latitude ", text (i.gpsLatitude));
        if (i.gpsLongitude.isNotEmpty()) line ("GPS Longitude", text (i.gpsLongitude));
        if (i.gpsAltitude.isNotEmpty())  line ("GPS Altitude ", text (i.gpsAltitude));
    }
    if (i.comment.isNotEmpty())
    {
        // The copy in c keeps the bytes alive while printable reads them through a raw pointer.
        // Line breaks are kept, as a comment may span several lines.
        auto c = text (i.comment);
        line ("Comment      ", printable (reinterpret_cast<const uint8_t*> (c.data()), c.size(), true));
    }
}

// Collects the known facts in s and writes them as one line, such as "1200x800, rotate 90, 300
// dpi". Without any facts it writes nothing, not even a newline.
void ExifReader::printImageSummaryLine (std::ostream& out) const
{
    const auto& i = info;
    std::string s;
    auto add = [&s] (const std::string& part) { s += (s.empty() ? "" : ", ") + part; };

    if (i.width != 0 || i.height != 0)
        add (std::to_string (i.width) + "x" + std::to_string (i.height));
    if (i.dateTime.isNotEmpty())
        add (text (i.dateTime));
    // trim removes the joining space when the make or the model is missing, and leaves an empty
    // string when both are.
    const auto camera = (i.cameraMake + " " + i.cameraModel).trim();
    if (camera.isNotEmpty())
        add (text (camera));
    if (i.orientation > 1)
        add (orientationName (i.orientation));
    // Unit 2 is inches and 3 is centimetres; with another unit the numbers state no density. Equal
    // values print once, as in "300 dpi", and different ones as "300x150 dpi".
    if ((i.resolutionUnit == 2 || i.resolutionUnit == 3) && i.xResolution > 0)
    {
        const auto unit = i.resolutionUnit == 2 ? " dpi" : " dpcm";
        add (i.xResolution == i.yResolution ? number (i.xResolution) + unit
                                            : number (i.xResolution) + "x" + number (i.yResolution) + unit);
    }
    if (i.qualityEstimate != 0)
        add ("quality " + std::to_string (i.qualityEstimate));

    // Tested before the file name goes in front, so a name alone doesn't make a summary.
    if (s.empty())
        return;
    if (i.fileName.isNotEmpty())
        s = text (i.fileName) + ": " + s;
    // The finished line is filtered as a whole, without keepLines, so a newline inside a date or
    // camera name can't split it.
    out << printable (reinterpret_cast<const uint8_t*> (s.data()), s.size(), false) << '\n';
}

//==============================================================================
namespace
{
// One directory entry as handed to a visitor. value points into the section's own bytes, so it
// must not be kept longer than the section.
struct EntryVisit
{
    int level;          // 0 for the first directory
    int tag, format;
    uint32_t components;
    const uint8_t* value;   // checked to hold byteCount bytes
    size_t byteCount;
};
} // namespace

// Walks the directories of an EXIF section with the reader's rules: a directory must
// fit, a value must lie inside the data, nesting stops at the reader's limit, and each
// directory is visited once however many links lead to it, and none that overlaps another.
static void walkExifDirectories (const uint8_t* base, size_t length, bool bigEndian,
                                 const std::function<void (const EntryVisit&)>& visit)
{
    auto u16 = [bigEndian] (const uint8_t* p) { return bigEndian ? (p[0] << 8 | p[1]) : (p[1] << 8 | p[0]); };
    // Each byte is widened before its shift: a byte of 0x80 or more promoted to int and shifted by
    // 24 would overflow.
    auto u32 = [bigEndian] (const uint8_t* p)
    {
        return bigEndian ? (uint32_t) p[0] << 24 | (uint32_t) p[1] << 16 | (uint32_t) p[2] << 8 | p[3]
                         : (uint32_t) p[3] << 24 | (uint32_t) p[2] << 16 | (uint32_t) p[1] << 8 | p[0];
    };
    // Subtracts instead of adding, so a huge offset or count can't wrap round and pass. With
    // length 100, offset 96 and count 4 fit, while count 5 doesn't.
    auto has = [length] (size_t offset, size_t count) { return offset <= length && count <= length - offset; };

    // Start and end of the directories entered so far, shared by all levels of this walk; this is
    // what stops links that form a loop.
    std::map<size_t, size_t> visited;
    std::function<void (size_t, int)> walk = [&] (size_t dir, int level)
    {
        if (level > maxDirectoryLevel || ! has (dir, 2))
            return;
        // The count comes from the file, so the whole table is checked before any entry is read.
        // Two entries of 12 bytes need 24 bytes after the count.
        const int n = u16 (base + dir);
        if (! has (dir + 2, entryBytes * (size_t) n))
            return;
        // The range entered below also takes in the four link bytes after the entries, capped at
        // the data's length because a cut section may lack them.
        const size_t end = dir + 2 + entryBytes * (size_t) n;
        if (enterDirectoryRange (visited, dir, std::min (end + 4, length)) != DirectoryEntry::entered)
            return;
        for (int k = 0; k < n; ++k)
        {
            const auto* e = base + dir + 2 + entryBytes * (size_t) k;
            const int tag = u16 (e), format = u16 (e + 2);
            const uint32_t components = u32 (e + 4);
            // The format indexes bytesPerFormat, so its range must be checked first. A bad entry
            // is skipped and the ones after it are still read.
            if (format < 1 || format > numFormats || components > maxComponents)
                continue;
            const size_t byteCount = (size_t) components * (size_t) bytesPerFormat[format];
            // A value of up to four bytes lies in the entry itself, at its byte 8. A larger one
            // has its offset from base there instead: a 16-bit number is read in place, an
            // eight-byte rational through the offset.
            size_t at = (size_t) (e + 8 - base);
            if (byteCount > 4)
            {
                at = u32 (e + 8);
                if (! has (at, byteCount))
                    continue;
            }
            // The entry is visited before its link is followed, so a listing shows the pointer
            // entry above the directory it leads to.
            visit ({ level, tag, format, components, base + at, byteCount });
            // These tags point to the Exif, interoperability and GPS directories. The offset is
            // taken as it stands, since walk checks it before reading.
            if (tag == 0x8769 || tag == 0xa005 || tag == 0x8825)
                walk (u32 (e + 8), level + 1);
        }
        // The four bytes after the last entry link to the next directory, and 0 ends the chain.
        // The next one is walked a level deeper, so the second directory of the chain has level 1
        // and the level limit ends long chains too.
        const size_t link = dir + 2 + entryBytes * (size_t) n;
        if (has (link, 4))
            if (const auto next = u32 (base + link); next != 0)
                walk (next, level + 1);
    };

    // The header must fit before its bytes 4 to 7, the offset of the first directory, are read.
    if (! has (0, tiffHeaderBytes))
        return;
    walk (u32 (base + 4), 0);
}

void ExifReader::printExifValues (std::ostream& out) const
{
    // The section is parsed again into a scratch reader, which supplies the byte order for the
    // walk and for exifValueToDouble. This keeps the method const and independent of what this
    // reader parsed last.
    ExifReader parsed;
    if (! parseHeldExifSection (parsed))
        return;
    // Needs no null check: the parse above succeeds only when a first APP1 section with EXIF data
    // is held.
    const auto& d = firstExifSection()->data;
    // Directory offsets count from the TIFF header, so the bytes before it are skipped and the
    // length is reduced by as many.
    walkExifDirectories (d.data() + exifHeaderBytes, d.size() - exifHeaderBytes, parsed.motorolaOrder, [&] (const EntryVisit& e)
    {
        char head[64];
        // Indents four spaces for the first directory and four more for each level below it, then
        // prints the tag in hex and its name padded to 22 characters.
        std::snprintf (head, sizeof (head), "%*s%04x %-22s", 4 * (e.level + 1), "", e.tag, tagName (e.tag));
        std::string value;
        if (e.format == fmtString)
        {
            // The text ends at its first zero or at byteCount, whichever comes first, as a file
            // need not terminate it.
            size_t n = 0;
            while (n < e.byteCount && e.value[n] != 0)
                ++n;
            value = "\"" + printable (e.value, n, false) + "\"";
        }
        else if (e.format == fmtUndefined || e.byteCount == 0)
        {
            // Undefined data has no number to show, so up to 16 bytes appear in hex with " ..."
            // for the rest. An entry without components also comes here and prints an empty value.
            constexpr size_t maxShown = 16;
            value = hexBytes (e.value, juce::jmin (e.byteCount, maxShown)) + (e.byteCount > maxShown ? " ..." : "");
        }
        else
        {
            constexpr uint32_t maxShown = 8;
            // The walk has checked the format's range, so it can index the table. Component k
            // starts at k times this width.
            const auto width = (size_t) bytesPerFormat[e.format];
            for (uint32_t k = 0; k < juce::jmin (e.components, maxShown); ++k)
                value += (k > 0 ? " " : "") + number (parsed.exifValueToDouble (e.value + width * k, e.format));
            if (e.components > maxShown)
                value += " ...";
        }
        out << head << " = " << value << '\n';
    });
}

void ExifReader::printMakerNoteStart (std::ostream& out) const
{
    ExifReader parsed;
    if (! parseHeldExifSection (parsed))
        return;
    const auto& d = firstExifSection()->data;
    // The walk can't be stopped from inside a visitor, so this flag makes it pass over any maker
    // note after the first.
    bool shown = false;
    walkExifDirectories (d.data() + exifHeaderBytes, d.size() - exifHeaderBytes, parsed.motorolaOrder, [&] (const EntryVisit& e)
    {
        if (e.tag != 0x927c || shown)
            return;
        shown = true;
        constexpr size_t maxShown = 16;
        const auto n = juce::jmin (e.byteCount, maxShown);
        // States the full size even though no more than 16 bytes are shown, first in hex and then
        // as characters.
        out << "Maker note (" << e.byteCount << " bytes): " << hexBytes (e.value, n)
            << "  \"" << printable (e.value, n, false) << "\"\n";
    });
}

void ExifReader::printIptcRecords (std::ostream& out) const
{
    const auto* s = getSectionOfType (markerApp13);
    if (s == nullptr)
        return;
    const auto* d = s->data.data();
    const auto size = s->data.size();
    static constexpr char photoshop[] = "Photoshop 3.0";   // with its zero
    // Skips the two length bytes that section data begins with. From here on pos must not pass
    // size, or the unsigned size - pos would wrap.
    size_t pos = 2;
    if (size - pos < sizeof (photoshop) || std::memcmp (d + pos, photoshop, sizeof (photoshop)) != 0)
        return;
    pos += sizeof (photoshop);

    // Photoshop resources and IPTC records are big-endian, whatever byte order the EXIF section
    // uses.
    auto be16 = [d] (size_t p) { return (size_t) (d[p] << 8 | d[p + 1]); };
    auto be32 = [d] (size_t p) { return (size_t) ((uint32_t) d[p] << 24 | (uint32_t) d[p + 1] << 16 | (uint32_t) d[p + 2] << 8 | d[p + 3]); };
    constexpr size_t iptcResource = 0x0404;

    // Image resource blocks: "8BIM", id, an even-padded Pascal name, size, even-padded data.
    while (size - pos >= 4 + 2 + 1 && std::memcmp (d + pos, "8BIM", 4) == 0)
    {
        const auto id = be16 (pos + 4);
        size_t p = pos + 6;
        // The length byte and the name together are rounded up to an even count: a name of 0 bytes
        // takes 2, one of 3 takes 4 and one of 4 takes 6.
        const size_t nameBytes = (1 + (size_t) d[p] + 1) & ~size_t (1);
        if (size - p < nameBytes + 4)
            return;
        p += nameBytes;
        const auto blockSize = be32 (p);
        p += 4;
        // Compared with what is left rather than added to p, so an oversized value ends the
        // listing before anything is read.
        if (blockSize > size - p)
            return;

        if (id == iptcResource)
        {
            // Records are bounded by their own block, not by the section, so a wrong record size
            // can't run into the next block.
            const size_t end = p + blockSize;
            // Records: 0x1c, record number, dataset number, 16-bit size, data.
            while (end - p >= 5 && d[p] == 0x1c)
            {
                const int record = d[p + 1], dataset = d[p + 2];
                const auto n = be16 (p + 3);
                p += 5;
                // A set high bit marks an extended dataset, whose real size follows in further
                // bytes. These aren't decoded, so the listing stops there.
                if ((n & 0x8000) != 0 || n > end - p)
                    break;
                // The names belong to record 2; datasets of other records are listed by number
                // alone, such as "Record 1:090".
                const auto* name = record != 2 ? nullptr
                    : nameOf (dataset, { { 5, "Object Name" }, { 25, "Keywords" }, { 55, "Date Created" }, { 80, "By-line" },
                                         { 90, "City" }, { 101, "Country" }, { 105, "Headline" }, { 116, "Copyright" },
                                         { 120, "Caption" } });
                char head[48];
                std::snprintf (head, sizeof (head), "Record %d:%03d", record, dataset);
                out << head << (name != nullptr ? std::string (" ") + name : std::string()) << " = "
                    << printable (d + p, n, false) << '\n';
                p += n;
            }
        }
        // Odd data is followed by a padding byte: a block of 5 bytes advances by 6.
        pos = p + blockSize + (blockSize & 1);
        // The listing ends with the first IPTC block. The size test also covers a last block whose
        // padding byte is missing, where pos would be size + 1 and the loop's subtraction would
        // wrap.
        if (id == iptcResource || pos >= size)
            return;
    }
}

void ExifReader::printXmpText (std::ostream& out) const
{
    const auto* s = getSectionOfType (sectionXmp);
    if (s == nullptr || s->data.size() <= 2)
        return;
    const auto* d = s->data.data();
    const auto size = s->data.size();
    // The text follows the namespace name and its zero.
    const auto* zero = static_cast<const uint8_t*> (std::memchr (d + 2, 0, size - 2));
    // With a zero at index 30 the text starts at 31. Without one, everything after the length
    // bytes is printed.
    const size_t start = zero != nullptr ? (size_t) (zero - d) + 1 : 2;
    if (start >= size)
        return;
    out << printable (d + start, size - start, true);
    // Ends the output with exactly one added newline when the text lacks its own.
    if (d[size - 1] != '\n')
        out << '\n';
}
