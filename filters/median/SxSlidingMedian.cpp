// The windowed median of an RGBA image's colour channels, with either alpha rule.
#include "filters/median/SxSlidingMedian.h"

#include "core/SxNumeric.h"
#include "filters/median/SxMedianFilter.h"
#include "imaging/SxImageGeometry.h"

#include <cmath>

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
    SxImageRgbaBytes filtered (source.width, source.height);
    if (filtered.pixels == nullptr)
        return;
    medianFilterBytes (reinterpret_cast<const juce::uint8*> (source.pixels), reinterpret_cast<juce::uint8*> (filtered.pixels),
                       source.width, source.height, source.getLineStride(), filtered.getLineStride(), r, 4, medianStripeBudget);

    for (int y = 0; y < source.height; ++y)
    {
        const auto* in = source.getLine (y);
        const auto* median = filtered.getLine (y);
        auto* out = destination.getLine (y);
        for (int x = 0; x < source.width; ++x, in += 4, median += 4, out += 4)
        {
            if (alpha == AlphaFrom::source)
                out[0] = in[0];
            out[1] = median[1];
            out[2] = median[2];
            out[3] = median[3];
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
