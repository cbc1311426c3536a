#pragma once

// What the EXIF reader's parts share: the marker codes, the directory entry
// formats and the checked view of an EXIF block. Internal to core/exif.

#include "core/exif/ExifReader.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <map>

namespace exifformat
{
constexpr int markerSof0 = 0xc0, markerDht = 0xc4, markerEoi = 0xd9, markerSos = 0xda, markerDqt = 0xdb;
constexpr int markerApp0 = 0xe0, markerApp1 = 0xe1, markerApp13 = 0xed, markerCom = 0xfe;
constexpr int maxPaddingBeforeMarker = 10;
constexpr size_t exifHeaderBytes = 8;       // two length bytes and "Exif\0\0"
constexpr size_t tiffHeaderBytes = 8;       // byte order, 42, first directory offset
constexpr size_t entryBytes = 12;
constexpr int maxDirectoryLevel = 4;
// IFD0, IFD1, Exif, interoperability, GPS and a few maker-note or spare ones.
constexpr size_t maxDirectoriesPerSection = 32;
constexpr uint32_t maxComponents = 65536;
// A file's sections before its image: real ones hold a few dozen (an ICC profile
// split into 255 pieces is the most seen); each held one costs its bytes and a record.
constexpr size_t maxHeldSections = 4096;
constexpr size_t maxHeldSectionBytes = size_t (32) << 20;
// Problems past these are counted, not formatted: a hostile section can hold
// thousands, and no reader of the list needs more than the first.
constexpr int maxFormattedMessages = 20;
constexpr size_t maxCommentBytes = 2000;
constexpr int linkSlackBytes = 20;          // links just past the end are common and harmless
constexpr int numFormats = 12;
inline constexpr int bytesPerFormat[] = { 0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8 };

enum Format { fmtByte = 1, fmtString, fmtUShort, fmtULong, fmtURational, fmtSByte, fmtUndefined,
              fmtSShort, fmtSLong, fmtSRational, fmtSingle, fmtDouble };

inline bool isStartOfFrame (int m) noexcept
{
    return m >= 0xc0 && m <= 0xcf && m != markerDht && m != 0xc8 && m != 0xcc;
}

// Values come from the file: any double, NaN and infinities included. Integers
// truncate toward zero within the int range; floats keep to the float range.
inline int wholeNumber (double v) noexcept
{
    if (std::isnan (v))
        return 0;
    return (int) juce::jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(), v);
}

inline float singleFloat (double v) noexcept
{
    if (std::isnan (v))
        return 0.0f;
    return (float) juce::jlimit ((double) -std::numeric_limits<float>::max(), (double) std::numeric_limits<float>::max(), v);
}

// EXIF text has no declared encoding and may hold any bytes: each byte is taken
// as one character (Latin-1), which any input survives.
inline juce::String latin1Text (const uint8_t* p, size_t n)
{
    std::vector<juce::juce_wchar> chars (p, p + n);
    chars.push_back (0);
    return juce::String (juce::CharPointer_UTF32 (chars.data()));
}

inline juce::String textOf (const uint8_t* p, size_t maxBytes)
{
    size_t n = 0;
    while (n < maxBytes && p[n] != 0)
        ++n;
    return latin1Text (p, n);
}

} // namespace exifformat

namespace exifformat
{
enum class DirectoryEntry { entered, overlaps, beyondLimit };

/** Records [start, end) (a directory's count, entries and link; a maker note's or
    the GPS directory's count and entries) among the ranges read from one EXIF block.
    One that overlaps a range read already, or comes after the limit, is refused, so
    each byte of the block is read as an entry at most once: a block of n bytes costs
    at most n / 12 entries however its links are laid out. */
inline DirectoryEntry enterDirectoryRange (std::map<size_t, size_t>& ranges, size_t start, size_t end)
{
    if (ranges.size() >= maxDirectoriesPerSection)
        return DirectoryEntry::beyondLimit;
    end = std::max (end, start + 1);
    const auto next = ranges.lower_bound (start);
    if (next != ranges.end() && next->first < end)
        return DirectoryEntry::overlaps;
    if (next != ranges.begin() && std::prev (next)->second > start)
        return DirectoryEntry::overlaps;
    ranges.emplace_hint (next, start, end);
    return DirectoryEntry::entered;
}
} // namespace exifformat

struct ExifReader::ExifView
{
    const uint8_t* base;
    size_t length;
    bool has (size_t offset, size_t count) const noexcept { return offset <= length && count <= length - offset; }
};
