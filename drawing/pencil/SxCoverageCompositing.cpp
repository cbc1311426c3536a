/*
 * Blends straight-colour pixels without a division per pixel, by looking products, quotients and
 * alpha unions up in byte tables. The two public kernels scale the source alpha by a coverage, one
 * in 8 bits and one in 16, and hand the result to one shared blend. The tables are built behind a
 * once-flag the first time they are asked for.
 */
#include "drawing/pencil/SxCoverageCompositing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

namespace
{
juce::uint8 roundedByte (double v) noexcept
{
    return (juce::uint8) std::clamp (std::round (v), 0.0, 255.0); // std::round takes halves away from zero
}

std::unique_ptr<CompositeTables> tables;
std::once_flag tablesFilled;

void fillTables()
{
    tables = std::make_unique<CompositeTables>();
    for (int i = 0; i < 256; ++i)
        for (int j = 0; j < 256; ++j)
        {
            const int index = i * 256 + j;
            tables->product[index] = roundedByte ((double) ((float) j / 255.0f * (float) i));
            tables->quotient[index] = j == 0 ? 0 : roundedByte ((double) i / (double) j * 255.0);
            // Truncated, not rounded: 64 laid over 128 gives 128 + 64 * 127 / 255 = 159.
            tables->alphaUnion[index] = (juce::uint8) (int) ((float) i + (float) (j * (255 - i)) / 255.0f);
        }
}

inline void blendWithEffectiveAlpha (juce::uint8* d, const juce::uint8* s, juce::uint32 e, const CompositeTables& t) noexcept
{
    if (e == 0)
        return;
    if (e == 255)
    {
        std::memcpy (d, s, 4);
        return;
    }
    const juce::uint32 na = t.alphaUnion[d[0] * 256u + e];
    if (na == 0)
        return;
    d[0] = (juce::uint8) na;
    // With destination alpha 128 and e 64, na is 159, the source weight rounds to 103 and the
    // destination weight is 152. The two add up to 255, so the sums below stay within a byte.
    const juce::uint32 ws = t.quotient[e * 256u + na];
    const juce::uint32 w2 = t.quotient[(na - e) * 256u + na];
    const juce::uint32 wd = ws + w2 > 256 ? w2 : 255 - ws;
    for (int k = 1; k < 4; ++k)
        d[k] = (juce::uint8) (t.product[s[k] * 256u + ws] + t.product[d[k] * 256u + wd]);
}
} // namespace

void initCompositeTables()
{
    // Threads that arrive during the first fill wait here until it is complete, so none reads a
    // half-filled table.
    std::call_once (tablesFilled, fillTables);
}

const CompositeTables& getCompositeTables()
{
    initCompositeTables();
    return *tables;
}

void blendPixelByCoverage (juce::uint8* destination, const juce::uint8* source, juce::uint32 coverage) noexcept
{
    const auto& t = getCompositeTables();
    const juce::uint32 sa = source[0];
    if (sa == 0 || coverage == 0)
        return;
    // A coverage beyond its scale would index past the tables.
    blendWithEffectiveAlpha (destination, source, (sa * std::min (coverage, 255u)) >> 8, t);
}

void blendPixelByCoverage16 (juce::uint8* destination, const juce::uint8* source, juce::uint32 coverage) noexcept
{
    const auto& t = getCompositeTables();
    const juce::uint32 sa = source[0];
    if (sa == 0 || coverage == 0)
        return;
    // The largest product, 255 * 65535, fits in 32 bits; source alpha 200 at coverage 32768 gives
    // 100.
    blendWithEffectiveAlpha (destination, source, (sa * std::min (coverage, 65535u)) >> 16, t);
}
