#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

/** The ICC colour profile a JPEG carries in APP2 segments, each holding
    "ICC_PROFILE", a zero, the chunk's number (from 1), the number of chunks and
    then that chunk of the profile. Our encoders only ever write RGB pixels, so a
    kept profile may go into a new file only when it describes RGB: a CMYK or grey
    profile on RGB pixels makes colour-managed viewers and print workflows
    convert colours that are not there. */
namespace iccprofile
{
struct Bytes
{
    const uint8_t* data;
    size_t size;
};

/** Whether a marker segment (its data after the length field) is a chunk of an ICC profile. */
bool isJpegChunk (int marker, Bytes segment) noexcept;

/** The profile that a file's ICC chunks (their segments' data, in file order)
    make together; empty unless they are exactly one complete set: the same count
    in each, every number from 1 to that count once. */
std::vector<uint8_t> joinJpegChunks (const std::vector<Bytes>& chunks);

/** True for a whole, well-formed profile (its stated size within the bytes, the
    "acsp" signature, the tag table inside) of RGB data for a device or colour
    space that a reader may apply to an image's pixels. Anything else, a
    truncated profile included, is false. */
bool describesRgbPixels (const std::vector<uint8_t>& profile) noexcept;
} // namespace iccprofile
