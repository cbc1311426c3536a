#pragma once

#include <juce_core/juce_core.h>

/* Lookup tables for the framework hand-off, built once. Each entry is exactly
   the arithmetic the conversion states, so a table read and the formula agree
   bit for bit; the tables only make whole-image conversions fast. */
namespace sxtables
{
/** [alpha][colour] = (int) (colour * (alpha / 255.0f)), single precision. */
const juce::uint8 (&premultiply())[256][256];

/** [alpha][colour] = min (255, colour * 255 / alpha), integer division; row 0 is 0. */
const juce::uint8 (&unpremultiply())[256][256];

/** [n] = (float) (1.0 / n), through double as the blends divide; [0] is 0. */
const float* reciprocals();
} // namespace sxtables
