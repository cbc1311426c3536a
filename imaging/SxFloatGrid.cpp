/*
 * Builds owned or viewed float grids whose constructors set values, width and height together or
 * not at all, so atClamped need only test the pointer.
 */
#include "imaging/SxFloatGrid.h"

#include <algorithm>

namespace
{
constexpr juce::int64 maximumGridValues = (juce::int64) 1 << 30; // 4 GiB of floats
}

SxFloatGrid::SxFloatGrid (int w, int h)
{
    // Multiplied in 64 bits: 65536 x 65536 would overflow an int before the limit could refuse it.
    if (w <= 0 || h <= 0 || (juce::int64) w * (juce::int64) h > maximumGridValues)
        return;
    storage.reset (static_cast<float*> (std::calloc ((size_t) w * (size_t) h, sizeof (float))));
    if (storage == nullptr)
        return; // an empty grid, like a failed image allocation
    values = storage.get();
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
