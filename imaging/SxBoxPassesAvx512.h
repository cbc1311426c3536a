#pragma once

// The sharpen's box passes sixteen lanes at a time (AVX-512). Each gives the bytes of
// the narrower loops: the same exact integer window sums and the same float division
// lane by lane. Include only from files built without fused multiply-adds.
#include "imaging/SxWindowSums.h"

#include <juce_core/juce_core.h>

#if defined(__x86_64__)
 #include <immintrin.h>

__attribute__ ((target ("avx512f"))) inline __m512i widenSixteenBytes (const juce::uint8* bytes) noexcept
{
    return _mm512_cvtepu8_epi32 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (bytes)));
}

/** addRowsAndDivide for divisors the float division serves (below floatExactDivisorLimit,
    sums below 2^31), sixteen bytes a step; returns how many bytes it did. */
template <bool hasEntering, bool hasLeaving>
__attribute__ ((target ("avx512f"))) size_t addRowsAndDivideAvx512 (juce::uint32* sums, const juce::uint8* entering,
                                                                    const juce::uint8* leaving, juce::uint32 bias,
                                                                    juce::uint32 divisor, juce::uint8* out, size_t count) noexcept
{
    const auto offset = _mm512_set1_ps ((float) bias + 0.5f), reciprocal = _mm512_set1_ps (1.0f / (float) divisor);
    size_t i = 0;
    for (; i + 16 <= count; i += 16)
    {
        auto s = _mm512_loadu_si512 (sums + i);
        if constexpr (hasEntering)
            s = _mm512_add_epi32 (s, widenSixteenBytes (entering + i));
        if constexpr (hasLeaving)
            s = _mm512_sub_epi32 (s, widenSixteenBytes (leaving + i));
        _mm512_storeu_si512 (sums + i, s);
        const auto q = _mm512_cvttps_epi32 (_mm512_mul_ps (_mm512_add_ps (_mm512_cvtepi32_ps (s), offset), reciprocal));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (out + i), _mm512_cvtepi32_epi8 (q)); // every quotient fits a byte
    }
    return i;
}

/** addRowsAndDivide with the wide loop where it applies and the narrower loops for the rest. */
inline void addRowsAndDivideWide (juce::uint32* sums, const juce::uint8* entering, const juce::uint8* leaving, juce::uint32 bias,
                                  juce::uint32 divisor, juce::uint8* out, size_t count) noexcept
{
    static constexpr RowsAndDivideLoop loops[] = { addRowsAndDivideAvx512<false, false>, addRowsAndDivideAvx512<false, true>,
                                                   addRowsAndDivideAvx512<true, false>, addRowsAndDivideAvx512<true, true> };
    addRowsAndDivideThrough (loops, sums, entering, leaving, bias, divisor, out, count);
}

/** The inner outputs of a box pass along a line of four-byte pixels, four pixels a step:
    outputs first .. last, whose windows (end + 1 - window .. end, end = o + offset) lie
    wholly inside the line. carry holds the four sums of output first - 1's window and
    comes back holding those of the last output done. The window sums move on by each
    pixel entering less the one leaving, summed across the step's four pixels in the
    register. Returns the first output it left to the caller (at most three short of
    last + 1; first itself for windows the float division does not serve). */
__attribute__ ((target ("avx512f"))) inline int boxLineInnerAvx512 (const juce::uint8* in, juce::uint8* out, int window, int offset,
                                                                    int first, int last, __m128i& carry) noexcept
{
    if (window >= (int) floatExactDivisorLimit)
        return first;
    const auto zero = _mm512_setzero_si512();
    const auto bias = _mm512_set1_ps ((float) (window / 2) + 0.5f), reciprocal = _mm512_set1_ps (1.0f / (float) window);
    auto sums = _mm512_broadcast_i32x4 (carry);
    int o = first;
    for (; o + 3 <= last; o += 4)
    {
        // Pixel p's lanes of step become the sum of the differences of pixels 0 .. p.
        auto step = _mm512_sub_epi32 (widenSixteenBytes (in + (size_t) (o + offset) * 4),
                                      widenSixteenBytes (in + (size_t) (o + offset - window) * 4));
        step = _mm512_add_epi32 (step, _mm512_alignr_epi32 (step, zero, 12)); // + pixel p - 1's
        step = _mm512_add_epi32 (step, _mm512_alignr_epi32 (step, zero, 8));  // + pixels p - 3 and p - 2's
        const auto windowSums = _mm512_add_epi32 (sums, step);
        sums = _mm512_add_epi32 (sums, _mm512_shuffle_i32x4 (step, step, 0xff)); // the step's total in every pixel
        const auto q = _mm512_cvttps_epi32 (_mm512_mul_ps (_mm512_add_ps (_mm512_cvtepi32_ps (windowSums), bias), reciprocal));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (out + (size_t) o * 4), _mm512_cvtepi32_epi8 (q)); // every quotient fits a byte
    }
    carry = _mm512_castsi512_si128 (sums);
    return o;
}
#endif
