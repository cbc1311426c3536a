#include "core/imageformats/IccProfile.h"

#include <cstring>

namespace iccprofile
{
namespace
{
constexpr int app2 = 0xe2;
constexpr char chunkTag[] = "ICC_PROFILE"; // followed by a zero byte, which sizeof counts
constexpr size_t chunkHeaderBytes = sizeof (chunkTag) + 2; // tag and zero, number, count

// Offsets in the profile header (ICC.1, big-endian fields).
constexpr size_t sizeOffset = 0;
constexpr size_t deviceClassOffset = 12;
constexpr size_t colourSpaceOffset = 16;
constexpr size_t connectionSpaceOffset = 20;
constexpr size_t signatureOffset = 36;
constexpr size_t headerBytes = 128;
constexpr size_t tagEntryBytes = 12;
constexpr size_t tagCountBytes = 4;

uint32_t bigEndian (const uint8_t* p) noexcept
{
    return (uint32_t) p[0] << 24 | (uint32_t) p[1] << 16 | (uint32_t) p[2] << 8 | (uint32_t) p[3];
}

bool is (const uint8_t* p, const char (&fourCC)[5]) noexcept { return std::memcmp (p, fourCC, 4) == 0; }
} // namespace

bool isJpegChunk (int marker, Bytes segment) noexcept
{
    return marker == app2 && segment.size >= chunkHeaderBytes
           && std::memcmp (segment.data, chunkTag, sizeof (chunkTag)) == 0;
}

std::vector<uint8_t> joinJpegChunks (const std::vector<Bytes>& chunks)
{
    constexpr size_t numberOffset = sizeof (chunkTag), countOffset = numberOffset + 1;
    if (chunks.empty() || chunks.front().size < chunkHeaderBytes)
        return {};
    const size_t count = chunks.front().data[countOffset];
    if (count != chunks.size())
        return {};

    // Readers put the chunks together by their numbers, not by where they stand.
    std::vector<const Bytes*> byNumber (count, nullptr);
    for (auto& chunk : chunks)
    {
        if (chunk.size < chunkHeaderBytes || chunk.data[countOffset] != count)
            return {};
        const size_t number = chunk.data[numberOffset];
        if (number < 1 || number > count || byNumber[number - 1] != nullptr)
            return {};
        byNumber[number - 1] = &chunk;
    }

    std::vector<uint8_t> profile;
    for (auto* chunk : byNumber)
        profile.insert (profile.end(), chunk->data + chunkHeaderBytes, chunk->data + chunk->size);
    return profile;
}

bool describesRgbPixels (const std::vector<uint8_t>& profile) noexcept
{
    if (profile.size() < headerBytes + tagCountBytes)
        return false;
    const uint8_t* p = profile.data();
    const size_t statedSize = bigEndian (p + sizeOffset);
    if (statedSize < headerBytes + tagCountBytes || statedSize > profile.size() || ! is (p + signatureOffset, "acsp"))
        return false;
    const size_t tagCount = bigEndian (p + headerBytes);
    if (tagCount > (statedSize - headerBytes - tagCountBytes) / tagEntryBytes)
        return false;

    // A device link, abstract or named-colour profile is a conversion or a list,
    // not a description of an image's pixels, whatever colour space it names.
    const uint8_t* deviceClass = p + deviceClassOffset;
    const bool describesAnImage = is (deviceClass, "scnr") || is (deviceClass, "mntr") || is (deviceClass, "prtr")
                                  || is (deviceClass, "spac");
    const uint8_t* connection = p + connectionSpaceOffset;
    return describesAnImage && is (p + colourSpaceOffset, "RGB ") && (is (connection, "XYZ ") || is (connection, "Lab "));
}
} // namespace iccprofile
