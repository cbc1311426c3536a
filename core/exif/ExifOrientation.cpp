// Rewriting the orientation an EXIF section states, once the pixels have been
// turned upright.

#include "core/exif/ExifOrientation.h"

#include "core/exif/ExifFormat.h"
#include "core/imageformats/ImageMetadata.h"

#include <cstring>
#include <functional>
#include <vector>

using namespace exifformat;

namespace
{
// Indexed by the orientation value, 0 to 8, so 6 gives "rotate 90"; the order must not change.
const char* const orientationNames[] = { "Undefined", "Normal", "flip horizontal", "rotate 180", "flip vertical",
                                         "transpose", "rotate 90", "transverse", "rotate 270" };
} // namespace

// Overwrites the orientation values of the first EXIF section with 1 and returns the name of the
// old orientation. An empty string means that there was no parse or no orientation value, and that
// nothing was changed. Values are replaced in place, so the section keeps its size and the other
// recorded offsets stay valid.
juce::String ExifReader::resetOrientationTags()
{
    // The positions and byte order come from parsing the section that is changed, not
    // from whichever EXIF section the read parsed last.
    ExifReader scratch;
    auto* exifSection = firstExifSection();
    const auto* held = heldExifParse (scratch);
    if (held == nullptr || held->orientationValues.empty())
        return {};
    const auto& parsed = *held;

    // Clamped because it indexes orientationNames below; an orientation of 9 would otherwise read
    // past the table.
    const int old = juce::jlimit (0, 8, parsed.info.orientation);
    auto& d = exifSection->data;
    for (auto& v : parsed.orientationValues)
    {
        // Format 0 has width 0 and is skipped. A format above 12 is clamped for the lookup, but
        // then matches no case and writes nothing. Testing the offset first keeps the subtraction
        // from wrapping: in a section of 100 bytes, a four-byte value at offset 98 is left alone,
        // as 4 exceeds the 2 that remain.
        const auto width = (size_t) bytesPerFormat[juce::jlimit (0, numFormats, v.format)];
        if (width == 0 || v.offset > d.size() || width > d.size() - v.offset)
            continue;
        auto* p = d.data() + v.offset;
        switch (v.format)
        {
            case fmtByte: case fmtSByte: case fmtUndefined: p[0] = 1; break;
            case fmtUShort: case fmtSShort: parsed.writeExifUint16 (p, 1); break;
            case fmtULong: case fmtSLong: parsed.writeExifUint32 (p, 1); break;
            // A rational is a numerator followed by a denominator, so one is stored as 1/1.
            case fmtURational: case fmtSRational:
                parsed.writeExifUint32 (p, 1);
                parsed.writeExifUint32 (p + 4, 1);
                break;
            case fmtSingle: { const float one = 1.0f; std::memcpy (p, &one, sizeof (one)); break; }
            case fmtDouble: { const double one = 1.0; std::memcpy (p, &one, sizeof (one)); break; }
            default: break;
        }
    }
    // The parse came from another reader, so its positions and byte order are copied here; later
    // calls on this reader then describe the section just changed.
    if (held != this)
    {
        orientationValues = parsed.orientationValues;
        motorolaOrder = parsed.motorolaOrder;
    }
    info.orientation = 1;
    return orientationNames[old];
}

// Writes the resolution into the fields that the first EXIF section already has; a missing field
// is not added, since that would shift the offsets behind it. Returns true when a byte changed, so
// setting the values already present gives false.
bool ExifReader::setResolutionTags (int dpiX, int dpiY)
{
    ExifReader scratch;
    auto* exifSection = firstExifSection();
    const auto* held = heldExifParse (scratch);
    if (held == nullptr)
        return false;
    const auto& parsed = *held;

    auto& d = exifSection->data;
    const auto before = d;
    const auto fits = [&d] (const OrientationValue& v, size_t bytes) { return v.offset <= d.size() && bytes <= d.size() - v.offset; };
    constexpr size_t rationalBytes = 8, shortBytes = 2;
    struct Axis { OrientationValue value; int dpi; };
    for (const auto& [v, dpi] : { Axis { parsed.resolutionValues.x, dpiX }, Axis { parsed.resolutionValues.y, dpiY } })
    {
        // Other formats are left as they are, because the eight bytes written below fit an
        // unsigned rational. 300 dpi becomes 300/1, and a negative dpi becomes 0/1.
        if (v.format != fmtURational || ! fits (v, rationalBytes))
            continue;
        parsed.writeExifUint32 (d.data() + v.offset, (uint32_t) juce::jmax (0, dpi));
        parsed.writeExifUint32 (d.data() + v.offset + 4, 1);
    }
    // In EXIF, resolution unit 2 means inches, which makes the numbers above dots per inch.
    constexpr uint16_t inches = 2;
    if (const auto& unit = parsed.resolutionValues.unit; unit.format == fmtUShort && fits (unit, shortBytes))
        parsed.writeExifUint16 (d.data() + unit.offset, inches);
    return d != before;
}

//==============================================================================
namespace
{
/** Lets edit change an Exif APP1 segment's data (the bytes after its length
    field) through a reader that holds it as its section. True when a byte changed. */
bool editExifSegment (juce::MemoryBlock& app1Data, const std::function<void (ExifReader&)>& edit)
{
    // A JPEG segment's length is 16 bits and counts its own two bytes, so 65535 leaves 65533 for
    // data.
    constexpr size_t maxSegmentData = 65533;
    if (app1Data.getSize() < 6 || app1Data.getSize() > maxSegmentData || std::memcmp (app1Data.getData(), "Exif\0\0", 6) != 0)
        return false;

    // Parse it as the section it came from: with the two length bytes in front.
    const auto length = app1Data.getSize() + 2;
    // Big-endian, as JPEG requires: 100 bytes of data give a length of 102, stored as 00 66.
    const uint8_t head[2] = { (uint8_t) (length >> 8), (uint8_t) length };
    std::vector<uint8_t> section (head, head + 2);
    section.insert (section.end(), static_cast<const uint8_t*> (app1Data.getData()),
                    static_cast<const uint8_t*> (app1Data.getData()) + app1Data.getSize());
    const auto wrapped = juce::MemoryBlock (section.data(), section.size());

    // Build a minimal JPEG around it so the reader holds the section itself.
    juce::MemoryOutputStream jpeg;
    // Start of image, then the APP1 marker that the section's length and data follow.
    const uint8_t soi[] = { 0xff, 0xd8, 0xff, 0xe1 };
    jpeg.write (soi, sizeof (soi));
    jpeg.write (wrapped.getData(), wrapped.getSize());
    // An empty scan header ends the metadata; its length of 2 covers just the length field.
    const uint8_t startOfScan[] = { 0xff, 0xda, 0x00, 0x02 };
    jpeg.write (startOfScan, sizeof (startOfScan));

    ExifReader reader;
    reader.readJpegData (jpeg.getData(), jpeg.getDataSize(), ExifReader::readMetadata);
    edit (reader);
    auto* s = reader.getSectionOfType (markerApp1);
    // The result is copied back over the same number of bytes, so a section that is gone or has
    // another size leaves app1Data untouched.
    if (s == nullptr || s->data.size() != section.size())
        return false;
    if (std::memcmp (s->data.data() + 2, app1Data.getData(), app1Data.getSize()) == 0)
        return false;
    app1Data.copyFrom (s->data.data() + 2, 0, app1Data.getSize());
    return true;
}

/** Applies editSegment to every Exif APP1 segment among the saved JPEG segments. */
bool editExifMarkers (juce::NamedValueSet& props, const std::function<bool (juce::MemoryBlock&)>& editSegment)
{
    // Segments are stored as numbered pairs, MarkerN for the type and MarkerDataN for the Base64
    // data. Data that can't be decoded is skipped, and an entry is encoded again only when its
    // edit reports a change.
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
        if (editSegment (data))
        {
            props.set (dataKey, data.toBase64Encoding());
            changed = true;
        }
    }
    return changed;
}
} // namespace

bool resetExifOrientationInSegment (juce::MemoryBlock& app1Data)
{
    return editExifSegment (app1Data, [] (ExifReader& reader)
    {
        // Without orientation values there is nothing to write, and the segment compares equal
        // afterwards.
        if (! reader.getOrientationValues().empty())
            reader.resetOrientationTags();
    });
}

bool resetExifOrientationInMarkers (juce::NamedValueSet& props)
{
    return editExifMarkers (props, [] (juce::MemoryBlock& data) { return resetExifOrientationInSegment (data); });
}

bool resetExifOrientationInMarkers (juce::NamedValueSet& props, ExifReader& read)
{
    const auto* held = read.getSectionOfType (markerApp1);
    if (held == nullptr)
        return resetExifOrientationInMarkers (props);

    // The segment the read parsed is changed through that parse; any other is parsed on its own.
    const auto before = held->data;
    read.resetOrientationTags();
    const auto& after = read.getSectionOfType (markerApp1)->data;
    return editExifMarkers (props, [&before, &after] (juce::MemoryBlock& data)
    {
        constexpr size_t lengthBytes = 2;
        // The held section starts with its two length bytes and the saved data does not, so a
        // section of 102 bytes matches data of 100 bytes, compared from offset 2.
        const bool sameSegment = data.getSize() + lengthBytes == before.size() && after.size() == before.size()
                              && std::memcmp (data.getData(), before.data() + lengthBytes, data.getSize()) == 0;
        if (! sameSegment)
            return resetExifOrientationInSegment (data);
        // The parse found nothing to change in this segment, so parsing it again is spared.
        if (after == before)
            return false;
        data.copyFrom (after.data() + lengthBytes, 0, data.getSize());
        return true;
    });
}

bool setExifResolutionInSegment (juce::MemoryBlock& app1Data, int dpiX, int dpiY)
{
    return editExifSegment (app1Data, [dpiX, dpiY] (ExifReader& reader) { reader.setResolutionTags (dpiX, dpiY); });
}

bool setExifResolutionInMarkers (juce::NamedValueSet& props, int dpiX, int dpiY)
{
    return editExifMarkers (props, [dpiX, dpiY] (juce::MemoryBlock& data) { return setExifResolutionInSegment (data, dpiX, dpiY); });
}

// Finds the saved marker that the reader's section came from and notes where its resolution fields
// lie, so that the setter can write them later without parsing. The first marker with identical
// bytes wins.
ExifResolutionFields findExifResolutionFields (const juce::NamedValueSet& props, const ExifReader& read)
{
    ExifResolutionFields fields;
    // Set before the search, so even a result without a match keeps the setter from falling back
    // to parsing every segment.
    fields.known = true;
    const auto* held = read.getSectionOfType (markerApp1);
    if (held == nullptr || held->data.size() < exifHeaderBytes)
        return fields;

    constexpr size_t lengthBytes = 2;
    const int count = props.getWithDefault (imagemetadata::markerCount, 0);
    for (int n = 0; n < count; ++n)
    {
        if ((int) props.getWithDefault (imagemetadata::markerKey (n), 0) != markerApp1)
            continue;
        juce::MemoryBlock data;
        if (! data.fromBase64Encoding (props.getWithDefault (imagemetadata::markerDataKey (n), {}).toString()))
            continue;
        if (data.getSize() + lengthBytes != held->data.size()
            || std::memcmp (data.getData(), held->data.data() + lengthBytes, data.getSize()) != 0)
            continue;

        const auto& values = read.getResolutionValues();
        auto field = [] (const ExifReader::OrientationValue& v)
        {
            // Offsets are moved from the section to the marker data, which lacks the length bytes:
            // 48 becomes 46. An absent field, or one inside the length bytes, becomes an empty
            // Field.
            return v.format == 0 || v.offset < lengthBytes ? ExifResolutionFields::Field {}
                                                           : ExifResolutionFields::Field { v.offset - lengthBytes, v.format };
        };
        fields.marker = n;
        fields.bigEndian = read.isBigEndian();
        fields.x = field (values.x);
        fields.y = field (values.y);
        fields.unit = field (values.unit);
        break;
    }
    return fields;
}

// Uses the positions found earlier when they are known, and otherwise parses the Exif segments.
// The marker's type, header and field bounds are checked again here, since props is passed
// separately and may not be what the search saw.
bool setExifResolutionInMarkers (juce::NamedValueSet& props, const ExifResolutionFields& fields, int dpiX, int dpiY)
{
    if (! fields.known)
        return setExifResolutionInMarkers (props, dpiX, dpiY);
    if (fields.marker < 0 || (int) props.getWithDefault (imagemetadata::markerKey (fields.marker), 0) != markerApp1)
        return false;
    const auto dataKey = imagemetadata::markerDataKey (fields.marker);
    juce::MemoryBlock data;
    if (! data.fromBase64Encoding (props.getWithDefault (dataKey, {}).toString())
        || data.getSize() < exifHeaderBytes || std::memcmp (data.getData(), "Exif\0\0", 6) != 0)
        return false;

    auto* d = static_cast<uint8_t*> (data.getData());
    const auto fits = [&data] (const ExifResolutionFields::Field& f, size_t bytes) { return f.offset <= data.getSize() && bytes <= data.getSize() - f.offset; };
    // Writes value in the segment's byte order, starting from its lowest byte. 300 is 0x012C, so
    // four bytes come out as 00 00 01 2C in big-endian and 2C 01 00 00 in little-endian.
    auto put = [&fields] (uint8_t* p, uint32_t value, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            p[fields.bigEndian ? bytes - 1 - i : i] = (uint8_t) (value >> (8 * i));
    };
    const juce::MemoryBlock before (data);
    constexpr size_t rationalBytes = 8, shortBytes = 2;
    for (const auto& [f, dpi] : { std::pair { fields.x, dpiX }, std::pair { fields.y, dpiY } })
    {
        if (f.format != fmtURational || ! fits (f, rationalBytes))
            continue;
        put (d + f.offset, (uint32_t) juce::jmax (0, dpi), 4);
        put (d + f.offset + 4, 1, 4);
    }
    constexpr uint32_t inches = 2;
    if (fields.unit.format == fmtUShort && fits (fields.unit, shortBytes))
        put (d + fields.unit.offset, inches, 2);
    // Unchanged data is not encoded again, and false tells the caller that props is as it was.
    if (data == before)
        return false;
    props.set (dataKey, data.toBase64Encoding());
    return true;
}
