#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

/** Which of a JPEG file's segments carry EXIF data, and which of those count:
    the rule that the EXIF reader and the JPEG decoder share. */
namespace exifsegments
{
constexpr int app1Marker = 0xe1;

/** True for an APP1 segment whose data (the bytes after its length field) begins "Exif". */
inline bool isExif (int marker, const uint8_t* data, size_t size) noexcept
{
    constexpr size_t signatureBytes = 4;
    return marker == app1Marker && size >= signatureBytes && std::memcmp (data, "Exif", signatureBytes) == 0;
}

/** Only a file's first Exif segment is read, edited and saved: it is the one
    other readers take, and a file may repeat the segment to make its parse
    expensive, so later ones are passed over, neither parsed nor kept. One for
    each read of a file. */
class FirstExifOnly
{
public:
    /** `alreadyHeld`: the reader holds an Exif segment from before this read. */
    explicit FirstExifOnly (bool alreadyHeld = false) noexcept : seen (alreadyHeld) {}

    /** False for an Exif segment after the first; true for the first and for every other segment. */
    bool takes (int marker, const uint8_t* data, size_t size) noexcept
    {
        if (! isExif (marker, data, size))
            return true;
        const bool first = ! seen;
        seen = true;
        return first;
    }

private:
    bool seen;
};
} // namespace exifsegments
