#pragma once

#include "core/SxPropertyValues.h"

#include <juce_core/juce_core.h>

#include <cmath>

/* Values read back from documents, styles and undo points are outside input:
   a number that does not parse, is not finite or lies outside the range its
   widget offers would otherwise reach the renderers (and scale loops or
   allocations) unchecked. */
namespace storedvalues
{
/** The number under key kept to lo..hi; a missing key or a value that is not a number gives fallback. */
inline float clampedFloat (const SxPropertyValues& set, const juce::String& key, float fallback, float lo, float hi)
{
    const double value = set.getDoubleValue (key, (double) fallback);
    return std::isnan (value) ? fallback : (float) juce::jlimit ((double) lo, (double) hi, value);
}

/** The integer under key kept to lo..hi. */
inline int clampedInt (const SxPropertyValues& set, const juce::String& key, int fallback, int lo, int hi)
{
    return juce::jlimit (lo, hi, set.getIntValue (key, fallback));
}

/** A finite number, or fallback. */
inline float finiteOr (double value, float fallback)
{
    return std::isfinite (value) ? (float) value : fallback;
}
} // namespace storedvalues
