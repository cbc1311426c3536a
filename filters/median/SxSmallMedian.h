#pragma once

#include <juce_core/juce_core.h>

/* Medians of 3 x 3 and 5 x 5 windows (radius 1 and 2) through a sorting network
   held in vector registers, every byte its own channel, borders replicated. The
   median of a window is one value whatever finds it, so every vector width gives the
   bytes of the histogram path. */

/** Filters the image for radius 1 or 2 (channels 1..4 bytes a pixel) and returns true;
    other radii return false untouched. Source and destination must not overlap. */
bool smallMedianBytes (const juce::uint8* source, juce::uint8* destination, int width, int height, int sourceStride,
                       int destinationStride, int radius, int channels) noexcept;
