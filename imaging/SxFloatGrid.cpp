#include "imaging/SxFloatGrid.h"

#include <algorithm>
#include <new>

namespace
{
constexpr juce::int64 maximumGridValues = (juce::int64) 1 << 30; // 4 GiB of floats
}

SxFloatGrid::SxFloatGrid (int w, int h)
{
    if (w <= 0 || h <= 0 || (juce::int64) w * (juce::int64) h > maximumGridValues)
        return;
    try
    {
        storage.assign ((size_t) w * (size_t) h, 0.0f);
    }
    catch (const std::bad_alloc&)
    {
        return; // an empty grid, like a failed image allocation
    }
    values = storage.data();
    width = w;
    height = h;
}

SxFloatGrid::SxFloatGrid (float* v, int w, int h) noexcept
{
    if (v != nullptr && w > 0 && h > 0)
    {
        values = v;
        width = w;
        height = h;
    }
}

float SxFloatGrid::atClamped (int x, int y) const noexcept
{
    if (values == nullptr)
        return 0.0f;
    return getLine (std::clamp (y, 0, height - 1))[std::clamp (x, 0, width - 1)];
}
