#pragma once

#include <juce_core/juce_core.h>

#include <limits>

/** Truncates toward zero like a C cast, but a value that no int can hold
    saturates and NaN gives 0. Regions and sample positions come from stored
    documents and user input; a plain cast of such a float is undefined. */
inline int sxTruncate (double value) noexcept
{
    constexpr double lowest = (double) std::numeric_limits<int>::min();
    constexpr double highest = (double) std::numeric_limits<int>::max();
    if (! (value == value))
        return 0;
    if (value <= lowest)
        return std::numeric_limits<int>::min();
    if (value >= highest)
        return std::numeric_limits<int>::max();
    return (int) value;
}

/** Truncates toward zero, then clamps into a byte (the image operations' rule). */
inline juce::uint8 sxTruncateToByte (float value) noexcept
{
    if (! (value > 0.0f))
        return 0;
    if (value >= 255.0f)
        return 255;
    return (juce::uint8) value;
}
