#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Radii whose window sums of bytes fit 16 bits: (2r + 1)^2 * 255 < 2^16. */
constexpr int smallRgbaWindowLimit = 7;

/** sums[i] += entering[i] - leaving[i] over 16-bit lanes (either row may be null); the
    lanes may wrap on the way, the true sums fit them. Only where the processor has AVX2. */
void addByteRowsToWordSumsAvx2 (juce::uint16* sums, const juce::uint8* entering, const juce::uint8* leaving, int count) noexcept;

/** The box blur of four-channel pixels (w x h, rows at the given strides, source and
    target apart) for radius 1..smallRgbaWindowLimit, in 16-bit lanes with AVX2: column
    sums per channel, each window sum straight from the 2r + 1 column sums around it and
    floor (sum / count) by a multiply and one exact correction, so the bytes equal the
    32-bit running sums'. rowDone (y) follows each written row, on the thread that wrote
    it. Returns false, having written nothing, without AVX2 (or with the vector width
    capped below it). */
bool boxBlurRgbaSmallWindow (const juce::uint8* source, size_t sourceStride, juce::uint8* target, size_t targetStride,
                             int w, int h, int r, const std::function<void (int)>& rowDone);
