#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

/** A colour laid down with blendPixelWithOpacity, the opacity of a pixel of
    coverage v being ((float) (factor * v) * scale) / divisor, worked out in that order. */
struct OpacityBlend
{
    juce::uint32 colour = 0;
    int factor = 1;
    float scale = 1.0f;
    float divisor = 255.0f;
};

/** The blend over a block of rows count pixels wide (a brush dab's rectangle):
    row r starts at pixels + r * pixelStride, its coverage at coverage + r *
    coverageStride (both in bytes). Each pixel gets exactly the bytes the one-pixel
    blend gives it; pixels of coverage 0 keep theirs. Eight pixels at a time where
    the processor has AVX2, chosen at run time. room (at least count) is how many
    pixels from each row's start the call may read and write back unchanged, which
    is faster than touching exactly count; nothing else may write those meanwhile. */
void blendRowsWithOpacity (juce::uint8* pixels, std::size_t pixelStride, const juce::uint8* coverage, std::size_t coverageStride,
                           int count, int rows, int room, const OpacityBlend& blend) noexcept;

/** The one-pixel loop the block form must match; kept for the tests. */
void blendRowsWithOpacityPlain (juce::uint8* pixels, std::size_t pixelStride, const juce::uint8* coverage,
                                std::size_t coverageStride, int count, int rows, const OpacityBlend& blend) noexcept;
