#pragma once

#include <juce_core/juce_core.h>

/** blendPixelWithOpacity along a row, with pixel i's opacity
        ((float) (factor * coverage[i]) * scale) / divisor
    worked out in that order, so each pixel gets exactly the bytes the one-pixel
    form gives it. Pixels of coverage 0 keep their bytes. Eight pixels at a time
    where the processor has AVX2, chosen at run time. room (at least count) is how
    many pixels from row on the call may read and write back unchanged, which is
    faster than touching exactly count; nothing else may write those pixels meanwhile. */
void blendRowWithOpacity (juce::uint8* row, const juce::uint8* coverage, int count, int room, juce::uint32 colour, int factor,
                          float scale, float divisor) noexcept;

/** The one-pixel loop the row form must match; kept for the tests. */
void blendRowWithOpacityPlain (juce::uint8* row, const juce::uint8* coverage, int count, juce::uint32 colour, int factor,
                               float scale, float divisor) noexcept;
