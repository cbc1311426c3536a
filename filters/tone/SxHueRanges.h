#pragma once

#include "imaging/SxColourSpaces.h"

/* One pixel through the six-sector hue, lightness and saturation tables of a
   HueRangeAdjust (built with buildTables), with a soft blend of overlap
   percent of 21 hue units between neighbouring sectors. */

/** Adjusts the pixel's red, green and blue in place; alpha stays. */
void adjustPixel (const HueRangeAdjust& adjust, juce::uint8* pixel) noexcept;

/** Sets all 22 settings to 0 (the tables stay until rebuilt). Returns 0. */
int clearSettings (HueRangeAdjust& adjust) noexcept;

/** adjustPixel with the adjustment whose only setting is master saturation
    strength * 100. Each thread keeps its own adjustment and rebuilds it only when
    the strength changes, so threads may call this at once. */
void adjustPixelHueRanges (juce::uint8* pixel, float strength) noexcept;
