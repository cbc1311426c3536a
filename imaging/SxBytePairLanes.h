#pragma once

#if defined(__SSE2__)
 #include <emmintrin.h>

/** Sixteen byte pairs (s, d) widened to four 32-bit lanes at a time, each four
    through four (s32, d32), which returns four 32-bit results of 0..255, packed
    back into sixteen bytes in their places. */
template <typename Four>
inline __m128i sxSixteenBytePairs (__m128i sv, __m128i dv, Four&& four) noexcept
{
    const auto zero = _mm_setzero_si128();
    const auto sLo = _mm_unpacklo_epi8 (sv, zero), sHi = _mm_unpackhi_epi8 (sv, zero);
    const auto dLo = _mm_unpacklo_epi8 (dv, zero), dHi = _mm_unpackhi_epi8 (dv, zero);
    const auto a = _mm_packs_epi32 (four (_mm_unpacklo_epi16 (sLo, zero), _mm_unpacklo_epi16 (dLo, zero)),
                                    four (_mm_unpackhi_epi16 (sLo, zero), _mm_unpackhi_epi16 (dLo, zero)));
    const auto b = _mm_packs_epi32 (four (_mm_unpacklo_epi16 (sHi, zero), _mm_unpacklo_epi16 (dHi, zero)),
                                    four (_mm_unpackhi_epi16 (sHi, zero), _mm_unpackhi_epi16 (dHi, zero)));
    return _mm_packus_epi16 (a, b);
}
#endif
