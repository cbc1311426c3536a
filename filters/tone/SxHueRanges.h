#pragma once

#include "imaging/SxColourSpaces.h"

/** HueRangeAdjust::adjustPixel with the adjustment whose only setting is master
    saturation strength * 100. Each thread keeps its own adjustment and rebuilds it
    only when the strength changes, so threads may call this at once. */
void adjustPixelHueRanges (juce::uint8* pixel, float strength) noexcept;
