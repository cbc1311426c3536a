#pragma once

#include <juce_core/juce_core.h>

/* One vertical stripe of the histogram median: n columns, m rows, borders
   replicated by clamping column and row indices to the stripe (the image's own
   edges in the first and last stripe; inner stripes only write columns whose
   window lies inside them). The column histograms are 16 coarse and 16 x 16 fine
   bins of 16-bit counts laid [channel][column][16] and [channel][coarse bin][column][16],
   zeroed by the caller, 64-byte aligned. */
struct HistogramMedianStripe
{
    const juce::uint8* source;
    juce::uint8* destination;
    int n, m, sourceStride, destinationStride, r, channels, outBegin, outEnd;
    juce::uint16* coarse;
    juce::uint16* fine;
};

/** The widest radius the 16-bit counts hold: (2r + 1)^2 stays below 65536. */
constexpr int widestVectorMedianRadius = 127;

/** Filters the stripe with whole histograms held in vector registers and returns
    true, when the processor's vector width allows it and r <= widestVectorMedianRadius;
    returns false untouched otherwise. */
bool vectorHistogramMedianStripe (const HistogramMedianStripe& stripe) noexcept;
