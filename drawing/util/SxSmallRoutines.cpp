/*
 * Standalone helpers for packed pixel coordinates, byte masks, number sequences and keyed pairs,
 * plus an Adler-32 checksum that takes 16 bytes at a time with SSE2. They share no mutable state,
 * so calls can come in any order.
 */
#include "drawing/util/SxSmallRoutines.h"

#include <algorithm>

#include <emmintrin.h>

namespace
{
constexpr int packedLimit = 1 << 16;
constexpr juce::uint32 adlerModulus = 65521;
// The longest run whose sums cannot overflow 32 bits before reduction.
constexpr juce::uint32 adlerRun = 5552;
} // namespace

// Lists the neighbours that lie inside the image, the four direct ones before the diagonals. Point
// (0, 0) in a 10 x 10 image gives (1, 0), (0, 1), (1, 1). A side above 65536 gives an empty list,
// since a packed point has 16 bits per coordinate.
std::vector<juce::uint32> neighbourPoints8 (juce::uint32 point, int width, int height)
{
    std::vector<juce::uint32> result;
    if (width > packedLimit || height > packedLimit)
        return result;

    static constexpr int offsets[8][2] = { { 1, 0 }, { 0, -1 }, { -1, 0 }, { 0, 1 },
                                           { 1, -1 }, { -1, -1 }, { -1, 1 }, { 1, 1 } };
    const int x = (int) (point & 0xffffu), y = (int) (point >> 16);
    result.reserve (8);
    for (const auto& d : offsets)
    {
        const int nx = x + d[0], ny = y + d[1];
        if (nx >= 0 && nx < width && ny >= 0 && ny < height)
            result.push_back (packPoint16 ((juce::uint32) nx, (juce::uint32) ny));
    }
    return result;
}

// Averages the positions of nonzero bytes, rounding down: columns 1 and 4 give 2. The result can
// fall on a zero byte, as with a ring. A null or blank mask sets both outputs to 0 and returns
// false.
bool maskCentre (const juce::uint8* mask, juce::uint32 width, juce::uint32 height, juce::uint32& x, juce::uint32& y) noexcept
{
    juce::uint64 sumX = 0, sumY = 0, count = 0;
    if (mask != nullptr)
        for (juce::uint32 row = 0; row < height; ++row)
        {
            const auto* line = mask + (size_t) row * width;
            for (juce::uint32 column = 0; column < width; ++column)
                if (line[column] != 0)
                {
                    sumX += column;
                    sumY += row;
                    ++count;
                }
        }

    if (count == 0)
    {
        x = y = 0;
        return false;
    }
    x = (juce::uint32) (sumX / count);
    y = (juce::uint32) (sumY / count);
    return true;
}

// The first value is kept as it is, so a running sum leads back to the input: 3, 5, 4 becomes 3,
// 2, -1.
std::vector<float> adjacentDifferences (const std::vector<float>& values)
{
    std::vector<float> result (values.size());
    for (size_t k = 0; k < values.size(); ++k)
        result[k] = k == 0 ? values[0] : values[k] - values[k - 1];
    return result;
}

bool keyGreater (const SxKeyedPair& a, const SxKeyedPair& b) noexcept { return a.key > b.key; }
bool keyLess (const SxKeyedPair& a, const SxKeyedPair& b) noexcept { return a.key < b.key; }

// Equal keys end up in no particular order, as std::sort is not stable.
void sortKeyedPairs (std::vector<SxKeyedPair>& pairs, bool descending)
{
    std::sort (pairs.begin(), pairs.end(), descending ? keyGreater : keyLess);
}

// The adler argument carries the sums so far, 1 for a fresh start. Null data returns 1 whatever it
// holds, and nonZero turns a result of 0 into 0xffffffff.
juce::uint32 adler32Checksum (juce::uint32 adler, const juce::uint8* data, juce::uint32 length, bool nonZero) noexcept
{
    if (data == nullptr)
        return 1;

    juce::uint32 a = adler & 0xffffu, b = adler >> 16;
    const auto zero = _mm_setzero_si128();
    // Byte i of a 16-byte block adds (16 - i) times to the second sum.
    const auto weightsLow = _mm_setr_epi16 (16, 15, 14, 13, 12, 11, 10, 9);
    const auto weightsHigh = _mm_setr_epi16 (8, 7, 6, 5, 4, 3, 2, 1);
    auto laneSum = [] (__m128i v) noexcept
    {
        v = _mm_add_epi32 (v, _mm_shuffle_epi32 (v, 0x4e));
        v = _mm_add_epi32 (v, _mm_shuffle_epi32 (v, 0xb1));
        return (juce::uint32) _mm_cvtsi128_si32 (v);
    };

    while (length > 0)
    {
        const juce::uint32 run = std::min (length, adlerRun);
        length -= run;
        const juce::uint32 blocks = run / 16;

        // Per block: b += 16 a + weighted bytes, a += bytes. The lanes collect
        // the byte sums, the running first sums and the weighted sums of the
        // run; within one run none of them can overflow 32 bits.
        auto byteSums = zero, runningSums = zero, weightedSums = zero;
        for (juce::uint32 k = 0; k < blocks; ++k, data += 16)
        {
            const auto v = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (data));
            // Must precede the byteSums update, because a block's 16 a uses the first sum from
            // before that block.
            runningSums = _mm_add_epi32 (runningSums, byteSums);
            byteSums = _mm_add_epi32 (byteSums, _mm_sad_epu8 (v, zero));
            weightedSums = _mm_add_epi32 (weightedSums,
                                          _mm_add_epi32 (_mm_madd_epi16 (_mm_unpacklo_epi8 (v, zero), weightsLow),
                                                         _mm_madd_epi16 (_mm_unpackhi_epi8 (v, zero), weightsHigh)));
        }
        // b comes first because it needs a from the start of the run. One block of ones with a = 1
        // and b = 0 gives b = 16 + 136 = 152, then a = 17.
        b += 16 * (a * blocks + laneSum (runningSums)) + laneSum (weightedSums);
        a += laneSum (byteSums);

        // A full run is 347 whole blocks, so leftover bytes occur only in the last run.
        for (juce::uint32 n = run % 16; n > 0; --n)
        {
            a += *data++;
            b += a;
        }
        a %= adlerModulus;
        b %= adlerModulus;
    }

    const juce::uint32 checksum = (b << 16) | a;
    return (nonZero && checksum == 0) ? 0xffffffffu : checksum;
}
