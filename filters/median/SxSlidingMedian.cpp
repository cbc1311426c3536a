// The windowed median of an RGBA image's colour channels, with either alpha rule.
#include "filters/median/SxSlidingMedian.h"

#include "core/SxNumeric.h"
#include "filters/median/SxMedianFilter.h"
#include "imaging/SxImageGeometry.h"

#include <cmath>
#include <vector>

namespace
{
enum class AlphaFrom
{
    source,
    destination
};

void slidingMedian (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float radius, AlphaFrom alpha) noexcept
{
    if (source.pixels == nullptr || destination.pixels == nullptr || source.width != destination.width
        || source.height != destination.height)
        return;

    radius = std::isfinite (radius) ? radius : 0.0f;
    if (! (radius > 0.0f) || 3.0f * radius > (float) destination.width || 3.0f * radius > (float) destination.height)
    {
        copyFrom (destination, source);
        return;
    }

    // The same rank and the same replicated border as the constant-time median, so
    // its values are this filter's; only alpha is chosen afterwards.
    const int r = (int) std::round (radius);
    // Only the colour is filtered: packed to three bytes a pixel, the median's per-channel
    // work (its whole cost) drops by a quarter.
    const size_t packedStride = (size_t) source.width * 3;
    std::vector<juce::uint8> colour (packedStride * (size_t) source.height), median (colour.size());
    for (int y = 0; y < source.height; ++y)
    {
        const auto* in = source.getLine (y);
        auto* packed = colour.data() + (size_t) y * packedStride;
        for (int x = 0; x < source.width; ++x, in += 4, packed += 3)
        {
            packed[0] = in[1];
            packed[1] = in[2];
            packed[2] = in[3];
        }
    }
    medianFilterBytes (colour.data(), median.data(), source.width, source.height, (int) packedStride, (int) packedStride, r, 3,
                       medianStripeBudget);

    for (int y = 0; y < source.height; ++y)
    {
        const auto* in = source.getLine (y);
        const auto* filtered = median.data() + (size_t) y * packedStride;
        auto* out = destination.getLine (y);
        for (int x = 0; x < source.width; ++x, in += 4, filtered += 3, out += 4)
        {
            if (alpha == AlphaFrom::source)
                out[0] = in[0];
            out[1] = filtered[0];
            out[2] = filtered[1];
            out[3] = filtered[2];
        }
    }
}
} // namespace

void slidingMedianFilterRgba (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float radius) noexcept
{
    slidingMedian (source, destination, radius, AlphaFrom::source);
}

void medianFilterSliding (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float radius) noexcept
{
    slidingMedian (source, destination, radius, AlphaFrom::destination);
}

int findCumulativeBin (const int* counters, int count) noexcept
{
    if (count <= 0)
        return 0;
    long long sum = 0;
    for (int i = 0; i < 256; ++i)
    {
        sum += counters[i];
        if (sum >= count)
            return i;
    }
    return 0;
}
