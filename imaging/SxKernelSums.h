#pragma once

#include "core/SxNumeric.h"

#include <juce_core/juce_core.h>

#include <array>

/** The byte result of a kernel sum, renormalised by the taps that were inside. */
inline juce::uint8 kernelResult (float sum, float weight) noexcept { return sxTruncateToByte (sum / weight + 0.5f); }

/** out[i] = kernelResult (sum over taps k of kernel[k] * rows[k][i], weight), the taps
    added in ascending order, each a separate multiply and add. */
void kernelSums (const float* kernel, int taps, const float* const* rows, float weight, juce::uint8* out, size_t count) noexcept;

/** kernelSums over a whole kernel (weight: its taps added in ascending order), quicker
    where the kernel is symmetric with no negative tap.

    Those sums are then taken as pairs of mirrored values times the tap divided by the
    weight, with fused multiply-adds: half the arithmetic, and a result within a known
    distance of the exact one. That result is kept only where the exact one must truncate
    to the same byte; the few outputs close to a byte boundary are summed again exactly,
    so the bytes are always kernelSums' bytes. That distance holds for rows of whole
    numbers 0 .. 255 (bytes widened to floats), the only rows it is given. */
class SxKernelSums
{
public:
    SxKernelSums (const float* kernel, int taps) noexcept;

    void operator() (const float* const* rows, juce::uint8* out, size_t count) const noexcept;

    /** operator()'s bytes written as floats, for a pass down the columns to read. */
    void toFloats (const float* const* rows, float* out, size_t count) const noexcept;

    /** toFloats along a line of four-channel pixels, tap k reading line + 4 k, with the
        line's count + 4 (taps - 1) floats widened from bytes by this call as the eight-lane
        loop's sums reach them. False, having done nothing, where that loop does not run:
        the caller widens the line and calls toFloats. */
    bool toFloatsWidening (const juce::uint8* bytes, float* line, float* out, size_t count) const noexcept;

    /** Four rows of outputs: outs[r][i] as operator() gives it for rows + r (rows holds taps + 3 rows). */
    void fourRows (const float* const* rows, juce::uint8* const* outs, size_t count) const noexcept;

    float weight() const noexcept { return fullWeight; }

    /** Only for tests: widens (or, at 0, removes) the band around byte boundaries that is redone exactly. */
    void setMarginForTesting (float margin) noexcept { boundaryMargin = margin; }

    /** The most taps the quick sums take; longer kernels are summed plainly. */
    static constexpr int maxQuickTaps = 127;

private:
    const float* kernel;
    int taps;
    float fullWeight = 0.0f;
    bool quick = false;
    float boundaryMargin = 0.0f;
    std::array<float, (maxQuickTaps + 1) / 2> halfTaps {}; // taps 0 .. centre divided by the weight
};
