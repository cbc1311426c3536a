#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/* Small point, list and checksum helpers offered beside the segmentation code. */

/** A point packed into 32 bits: x in the low 16 bits, y in the high 16. */
constexpr juce::uint32 packPoint16 (juce::uint32 x, juce::uint32 y) noexcept { return (x & 0xffffu) | (y << 16); }

/** The 8-neighbourhood of a packed point inside a width x height grid: right,
    up, left, down, then up-right, up-left, down-left, down-right. A grid wider
    or taller than 65536 cannot be packed and gives no points. */
std::vector<juce::uint32> neighbourPoints8 (juce::uint32 point, int width, int height);

/** The mean column and row (integer division) of the non-zero bytes of a
    width x height mask stored row after row. False, with (0, 0), when none is set. */
bool maskCentre (const juce::uint8* mask, juce::uint32 width, juce::uint32 height, juce::uint32& x, juce::uint32& y) noexcept;

/** out[0] = in[0], out[k] = in[k] - in[k - 1]. */
std::vector<float> adjacentDifferences (const std::vector<float>& values);

/** Eight bytes: a key and four bytes that travel with it. */
struct SxKeyedPair
{
    juce::int32 key = 0;
    juce::uint32 payload = 0;
};

bool keyGreater (const SxKeyedPair& a, const SxKeyedPair& b) noexcept;
bool keyLess (const SxKeyedPair& a, const SxKeyedPair& b) noexcept;

/** Sorts by key, greatest first when descending; equal keys in no set order. */
void sortKeyedPairs (std::vector<SxKeyedPair>& pairs, bool descending);

/** Adler-32 (RFC 1950) of the bytes continued from adler; 1 for null data.
    With nonZero a checksum of 0 comes back as 0xFFFFFFFF. */
juce::uint32 adler32Checksum (juce::uint32 adler, const juce::uint8* data, juce::uint32 length, bool nonZero) noexcept;
