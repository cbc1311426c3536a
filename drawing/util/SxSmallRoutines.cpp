#include "drawing/util/SxSmallRoutines.h"

#include <algorithm>

namespace
{
constexpr int packedLimit = 1 << 16;
constexpr juce::uint32 adlerModulus = 65521;
// The longest run whose sums cannot overflow 32 bits before reduction.
constexpr juce::uint32 adlerRun = 5552;
} // namespace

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

std::vector<float> adjacentDifferences (const std::vector<float>& values)
{
    std::vector<float> result (values.size());
    for (size_t k = 0; k < values.size(); ++k)
        result[k] = k == 0 ? values[0] : values[k] - values[k - 1];
    return result;
}

bool keyGreater (const SxKeyedPair& a, const SxKeyedPair& b) noexcept { return a.key > b.key; }
bool keyLess (const SxKeyedPair& a, const SxKeyedPair& b) noexcept { return a.key < b.key; }

void sortKeyedPairs (std::vector<SxKeyedPair>& pairs, bool descending)
{
    std::sort (pairs.begin(), pairs.end(), descending ? keyGreater : keyLess);
}

juce::uint32 adler32Checksum (juce::uint32 adler, const juce::uint8* data, juce::uint32 length, bool nonZero) noexcept
{
    if (data == nullptr)
        return 1;

    juce::uint32 a = adler & 0xffffu, b = adler >> 16;
    while (length > 0)
    {
        const juce::uint32 run = std::min (length, adlerRun);
        length -= run;
        juce::uint32 n = run;
        // Sixteen bytes a step: the same sums, fewer loop tests.
        for (; n >= 16; n -= 16, data += 16)
            for (int i = 0; i < 16; ++i)
            {
                a += data[i];
                b += a;
            }
        for (; n > 0; --n)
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
