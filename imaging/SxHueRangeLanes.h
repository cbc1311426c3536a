#pragma once

#include <juce_core/juce_core.h>

struct HueRangeAdjust;

/* The range adjustment eight pixels at a time (AVX2) or sixteen (AVX-512), for settings without blend
   zones: the same single-precision steps to hue, saturation and lightness bytes, the
   sector tables, and the double steps back to red, green and blue, where a division
   by a constant became a multiplication by its reciprocal, mostly in float (a lane
   near a rounding edge takes the double steps). That gives the bytes of the plain
   steps for every one of the 2^24 adjusted (hue, lightness, saturation) triples,
   which a test walks through in full. */

/** Pixels from the start of the row, a multiple of eight, adjusted through the tables
    of adjust (built) with firstSector[h] the sector of hue byte h; alpha from in.
    Returns how many; 0 where the processor or the width limit has no such path. */
int hueRangePixelsLanes (const juce::uint8* in, juce::uint8* out, int width, const HueRangeAdjust& adjust,
                         const int* firstSector) noexcept;

/** The step back to red, green and blue of n adjusted triples with saturation above 0,
    the vector path on whole groups of four where it runs; rgb gets three bytes each. */
void rgbOfAdjustedHslLanes (const int* hue, const int* lightness, const int* saturation, juce::uint8* rgb, int n) noexcept;
