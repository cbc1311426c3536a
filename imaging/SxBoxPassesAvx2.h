#pragma once

// The sharpen's box passes eight lanes at a time (AVX2), for processors without the
// sixteen-lane loops. Each gives the bytes of the narrower loops: the same exact
// integer window sums and the same float division lane by lane (no fused
// multiply-adds: the functions are built for AVX2 alone).
#include "imaging/SxWindowSums.h"

#include <juce_core/juce_core.h>

#if defined(__x86_64__)
 #include <immintrin.h>

__attribute__ ((target ("avx2"))) inline __m256i widenEightBytes (const juce::uint8* bytes) noexcept
{
    return _mm256_cvtepu8_epi32 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (bytes)));
}

/** Sixteen 32-bit lanes in two registers, each below 256, as sixteen bytes in order. */
__attribute__ ((target ("avx2"))) inline __m128i packSixteenBytes (__m256i a, __m256i b) noexcept
{
    const auto lo = _mm_packs_epi32 (_mm256_castsi256_si128 (a), _mm256_extracti128_si256 (a, 1));
    const auto hi = _mm_packs_epi32 (_mm256_castsi256_si128 (b), _mm256_extracti128_si256 (b, 1));
    return _mm_packus_epi16 (lo, hi);
}

/** addRowsAndDivide for divisors the float division serves (below floatExactDivisorLimit,
    sums below 2^31), sixteen bytes a step; returns how many bytes it did. */
template <bool hasEntering, bool hasLeaving>
__attribute__ ((target ("avx2"))) size_t addRowsAndDivideAvx2 (juce::uint32* sums, const juce::uint8* entering, const juce::uint8* leaving,
                                                               juce::uint32 bias, juce::uint32 divisor, juce::uint8* out,
                                                               size_t count) noexcept
{
    const auto offset = _mm256_set1_ps ((float) bias + 0.5f), reciprocal = _mm256_set1_ps (1.0f / (float) divisor);
    const auto eight = [&] (size_t at) __attribute__ ((target ("avx2")))
    {
        auto* const s = reinterpret_cast<__m256i*> (sums + at);
        auto v = _mm256_loadu_si256 (s);
        if constexpr (hasEntering)
            v = _mm256_add_epi32 (v, widenEightBytes (entering + at));
        if constexpr (hasLeaving)
            v = _mm256_sub_epi32 (v, widenEightBytes (leaving + at));
        _mm256_storeu_si256 (s, v);
        return _mm256_cvttps_epi32 (_mm256_mul_ps (_mm256_add_ps (_mm256_cvtepi32_ps (v), offset), reciprocal));
    };
    size_t i = 0;
    for (; i + 16 <= count; i += 16)
    {
        const auto a = eight (i), b = eight (i + 8);
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (out + i), packSixteenBytes (a, b)); // every quotient fits a byte
    }
    return i;
}

/** addRowsAndDivide with the eight-lane loop where it applies and the narrower loops for the rest. */
inline void addRowsAndDivideEightLanes (juce::uint32* sums, const juce::uint8* entering, const juce::uint8* leaving, juce::uint32 bias,
                                        juce::uint32 divisor, juce::uint8* out, size_t count) noexcept
{
    static constexpr RowsAndDivideLoop loops[] = { addRowsAndDivideAvx2<false, false>, addRowsAndDivideAvx2<false, true>,
                                                   addRowsAndDivideAvx2<true, false>, addRowsAndDivideAvx2<true, true> };
    addRowsAndDivideThrough (loops, sums, entering, leaving, bias, divisor, out, count);
}

/** The inner outputs of a box pass along a line of four-byte pixels, four pixels a step
    in two registers of two pixels: outputs first .. last, whose windows (end + 1 - window
    .. end, end = o + offset) lie wholly inside the line. carry holds the four sums of
    output first - 1's window and comes back holding those of the last output done.
    The window sums move on by each pixel entering less the one leaving. Returns the
    first output it left to the caller (at most three short of last + 1; first itself
    for windows the float division does not serve). */
__attribute__ ((target ("avx2"))) inline int boxLineInnerAvx2 (const juce::uint8* in, juce::uint8* out, int window, int offset, int first,
                                                                int last, __m128i& carry) noexcept
{
    if (window >= (int) floatExactDivisorLimit)
        return first;
    const auto bias = _mm256_set1_ps ((float) (window / 2) + 0.5f), reciprocal = _mm256_set1_ps (1.0f / (float) window);
    // Two pixels' differences: the second's lanes become the sum of both.
    const auto pairSteps = [&] (int o) __attribute__ ((target ("avx2")))
    {
        const auto step = _mm256_sub_epi32 (widenEightBytes (in + (size_t) (o + offset) * 4),
                                            widenEightBytes (in + (size_t) (o + offset - window) * 4));
        return _mm256_add_epi32 (step, _mm256_permute2x128_si256 (step, step, 0x08)); // + the first pixel's, in the upper half
    };
    const auto divide = [&] (__m256i sums) __attribute__ ((target ("avx2")))
    {
        return _mm256_cvttps_epi32 (_mm256_mul_ps (_mm256_add_ps (_mm256_cvtepi32_ps (sums), bias), reciprocal));
    };
    auto sums = _mm256_broadcastsi128_si256 (carry);
    int o = first;
    for (; o + 3 <= last; o += 4)
    {
        const auto a = pairSteps (o), b = pairSteps (o + 2);
        const auto totalA = _mm256_permute2x128_si256 (a, a, 0x11), totalB = _mm256_permute2x128_si256 (b, b, 0x11);
        const auto windowsA = _mm256_add_epi32 (sums, a);
        const auto windowsB = _mm256_add_epi32 (_mm256_add_epi32 (sums, totalA), b);
        sums = _mm256_add_epi32 (sums, _mm256_add_epi32 (totalA, totalB));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (out + (size_t) o * 4), packSixteenBytes (divide (windowsA), divide (windowsB)));
    }
    carry = _mm256_castsi256_si128 (sums);
    return o;
}
#endif
