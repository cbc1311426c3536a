#pragma once

#include <cstdint>
#include <vector>

#include <zlib.h>

/** PNGs made byte by byte, checksums right, whose header states what the test
    asks while the file holds only a few bytes of rows. */
namespace testsupport
{
inline std::vector<uint8_t> zlibOf (const std::vector<uint8_t>& raw)
{
    uLongf size = compressBound ((uLong) raw.size());
    std::vector<uint8_t> out (size);
    compress2 (out.data(), &size, raw.data(), (uLong) raw.size(), Z_BEST_COMPRESSION);
    out.resize (size);
    return out;
}

inline void appendBigEndian (std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back ((uint8_t) (value >> shift));
}

inline void appendPngChunk (std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
    appendBigEndian (out, (uint32_t) data.size());
    std::vector<uint8_t> typed (type, type + 4);
    typed.insert (typed.end(), data.begin(), data.end());
    out.insert (out.end(), typed.begin(), typed.end());
    appendBigEndian (out, (uint32_t) crc32 (0, typed.data(), (uInt) typed.size()));
}

/** PNG colour types. */
constexpr int pngRgb = 2, pngRgba = 6;

/** A PNG stating width x height at that bit depth and colour type, holding `rows`. */
inline std::vector<uint8_t> pngClaiming (uint32_t width, uint32_t height, int bitDepth, int colourType,
                                         const std::vector<uint8_t>& rows = std::vector<uint8_t> (16, 0))
{
    std::vector<uint8_t> out { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
    std::vector<uint8_t> header;
    appendBigEndian (header, width);
    appendBigEndian (header, height);
    header.insert (header.end(), { (uint8_t) bitDepth, (uint8_t) colourType, 0, 0, 0 });
    appendPngChunk (out, "IHDR", header);
    appendPngChunk (out, "IDAT", zlibOf (rows));
    appendPngChunk (out, "IEND", {});
    return out;
}
} // namespace testsupport
