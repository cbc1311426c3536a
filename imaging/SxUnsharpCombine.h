#pragma once

#include <juce_core/juce_core.h>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

/** The unsharp mask's last step, shared by both sharpens: each byte becomes
    clamp (trunc (o + (o - blurred) * amount)), written over the blurred bytes.
    The vector loop does the same double arithmetic two lanes at a time. */
inline void combineUnsharp (const juce::uint8* original, juce::uint8* blurred, size_t count, double amount) noexcept
{
    size_t i = 0;
#if defined(__SSE2__)
    const auto zero = _mm_setzero_si128();
    const auto factor = _mm_set1_pd (amount), top = _mm_set1_pd (255.0);
    // Two 32-bit lanes (original, difference) -> two clamped, truncated results.
    const auto combinePair = [&] (__m128i o, __m128i d)
    {
        const auto v = _mm_add_pd (_mm_cvtepi32_pd (o), _mm_mul_pd (_mm_cvtepi32_pd (d), factor));
        return _mm_cvttpd_epi32 (_mm_min_pd (_mm_max_pd (v, _mm_setzero_pd()), top)); // NaN -> 0 like the scalar test
    };
    const auto combineFour = [&] (__m128i o, __m128i d) // four 32-bit lanes
    {
        return _mm_unpacklo_epi64 (combinePair (o, d), combinePair (_mm_shuffle_epi32 (o, 0xee), _mm_shuffle_epi32 (d, 0xee)));
    };
    const auto combineEight = [&] (__m128i o16, __m128i d16) // eight 16-bit lanes -> eight 16-bit results
    {
        const auto sign = _mm_srai_epi16 (d16, 15);
        const auto a = combineFour (_mm_unpacklo_epi16 (o16, zero), _mm_unpacklo_epi16 (d16, sign));
        const auto b = combineFour (_mm_unpackhi_epi16 (o16, zero), _mm_unpackhi_epi16 (d16, sign));
        return _mm_packs_epi32 (a, b);
    };
    for (; i + 16 <= count; i += 16)
    {
        const auto o = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (original + i));
        const auto b = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (blurred + i));
        const auto oLo = _mm_unpacklo_epi8 (o, zero), oHi = _mm_unpackhi_epi8 (o, zero);
        const auto lo = combineEight (oLo, _mm_sub_epi16 (oLo, _mm_unpacklo_epi8 (b, zero)));
        const auto hi = combineEight (oHi, _mm_sub_epi16 (oHi, _mm_unpackhi_epi8 (b, zero)));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (blurred + i), _mm_packus_epi16 (lo, hi));
    }
#endif
    for (; i < count; ++i)
    {
        const double v = (double) original[i] + (double) (original[i] - blurred[i]) * amount;
        blurred[i] = v <= 0.0 ? 0 : (v >= 255.0 ? 255 : (juce::uint8) (int) v);
    }
}
