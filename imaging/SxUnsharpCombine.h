#pragma once

#include "imaging/SxVectorPaths.h"

#include <juce_core/juce_core.h>

#if defined(__x86_64__)
 #include <immintrin.h>
#endif

#if defined(__x86_64__)
/** The combine eight doubles a lane group (AVX-512), the same arithmetic lane by lane;
    returns how many bytes it did. */
__attribute__ ((target ("avx512f"))) inline size_t combineUnsharpAvx512 (const juce::uint8* original, juce::uint8* blurred,
                                                                        size_t count, double amount) noexcept
{
    const auto factor = _mm512_set1_pd (amount), top = _mm512_set1_pd (255.0), zero = _mm512_setzero_pd();
    const auto combineEight = [&] (__m256i o, __m256i d) __attribute__ ((target ("avx512f")))
    {
        const auto v = _mm512_add_pd (_mm512_cvtepi32_pd (o), _mm512_mul_pd (_mm512_cvtepi32_pd (d), factor));
        return _mm512_cvttpd_epi32 (_mm512_min_pd (_mm512_max_pd (v, zero), top)); // a NaN amount gives 0
    };
    size_t i = 0;
    for (; i + 16 <= count; i += 16)
    {
        const auto o = _mm512_cvtepu8_epi32 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (original + i)));
        const auto d = _mm512_sub_epi32 (o, _mm512_cvtepu8_epi32 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (blurred + i))));
        const auto lo = combineEight (_mm512_castsi512_si256 (o), _mm512_castsi512_si256 (d));
        const auto hi = combineEight (_mm512_extracti64x4_epi64 (o, 1), _mm512_extracti64x4_epi64 (d, 1));
        const auto all = _mm512_inserti64x4 (_mm512_castsi256_si512 (lo), hi, 1);
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (blurred + i), _mm512_cvtepi32_epi8 (all)); // each lane within 0..255
    }
    return i;
}

/** The combine four doubles a lane group (AVX2): the same multiply, add, clamp and
    truncation lane by lane. Built without fused multiply-adds, which would round the
    product and sum once instead of twice. Returns how many bytes it did. */
__attribute__ ((target ("avx2"))) inline size_t combineUnsharpAvx2 (const juce::uint8* original, juce::uint8* blurred, size_t count,
                                                                   double amount) noexcept
{
    const auto factor = _mm256_set1_pd (amount), top = _mm256_set1_pd (255.0), zero = _mm256_setzero_pd();
    const auto combineFour = [&] (__m128i o, __m128i d) __attribute__ ((target ("avx2")))
    {
        const auto v = _mm256_add_pd (_mm256_cvtepi32_pd (o), _mm256_mul_pd (_mm256_cvtepi32_pd (d), factor));
        return _mm256_cvttpd_epi32 (_mm256_min_pd (_mm256_max_pd (v, zero), top)); // a NaN amount gives 0
    };
    const auto combineEight = [&] (size_t at) __attribute__ ((target ("avx2")))
    {
        const auto o = _mm256_cvtepu8_epi32 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (original + at)));
        const auto d = _mm256_sub_epi32 (o, _mm256_cvtepu8_epi32 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (blurred + at))));
        const auto lo = combineFour (_mm256_castsi256_si128 (o), _mm256_castsi256_si128 (d));
        const auto hi = combineFour (_mm256_extracti128_si256 (o, 1), _mm256_extracti128_si256 (d, 1));
        return _mm_packs_epi32 (lo, hi); // eight results 0..255 as 16-bit lanes
    };
    size_t i = 0;
    for (; i + 16 <= count; i += 16)
    {
        const auto lo = combineEight (i), hi = combineEight (i + 8);
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (blurred + i), _mm_packus_epi16 (lo, hi));
    }
    return i;
}
#endif

/** The whole number a when amount is one from -127 to 127: then o + (o - b) a is a whole
    number the doubles hold exactly, and it and every partial result fit 16-bit lanes. */
inline bool wholeCombineFactor (double amount, int& factor) noexcept
{
    if (! (amount >= -127.0 && amount <= 127.0) || amount != (double) (int) amount)
        return false; // a NaN fails the range test
    factor = (int) amount;
    return true;
}

#if defined(__SSE2__)
// The whole-amount combine's lane operations, a namespace a tier, and its one loop in each.
 #define SX_UNSHARP_TARGET
namespace sxUnsharpSse2
{
using V = __m128i;
inline V load (const juce::uint8* p) noexcept { return _mm_loadu_si128 (reinterpret_cast<const V*> (p)); }
inline void store (juce::uint8* p, V v) noexcept { _mm_storeu_si128 (reinterpret_cast<V*> (p), v); }
inline V splat (short a) noexcept { return _mm_set1_epi16 (a); }
inline V widenLow (V v) noexcept { return _mm_unpacklo_epi8 (v, _mm_setzero_si128()); }
inline V widenHigh (V v) noexcept { return _mm_unpackhi_epi8 (v, _mm_setzero_si128()); }
inline V plusDifferenceTimes (V o, V b, V a) noexcept { return _mm_add_epi16 (o, _mm_mullo_epi16 (_mm_sub_epi16 (o, b), a)); }
inline V pack (V lo, V hi) noexcept { return _mm_packus_epi16 (lo, hi); }
 #include "imaging/SxUnsharpWholeRows.inc"
} // namespace sxUnsharpSse2
 #undef SX_UNSHARP_TARGET

 #if defined(__x86_64__)
  #define SX_UNSHARP_TARGET __attribute__ ((target ("avx2")))
namespace sxUnsharpAvx2
{
using V = __m256i;
SX_UNSHARP_TARGET inline V load (const juce::uint8* p) noexcept { return _mm256_loadu_si256 (reinterpret_cast<const V*> (p)); }
SX_UNSHARP_TARGET inline void store (juce::uint8* p, V v) noexcept { _mm256_storeu_si256 (reinterpret_cast<V*> (p), v); }
SX_UNSHARP_TARGET inline V splat (short a) noexcept { return _mm256_set1_epi16 (a); }
SX_UNSHARP_TARGET inline V widenLow (V v) noexcept { return _mm256_unpacklo_epi8 (v, _mm256_setzero_si256()); }
SX_UNSHARP_TARGET inline V widenHigh (V v) noexcept { return _mm256_unpackhi_epi8 (v, _mm256_setzero_si256()); }
SX_UNSHARP_TARGET inline V plusDifferenceTimes (V o, V b, V a) noexcept
{
    return _mm256_add_epi16 (o, _mm256_mullo_epi16 (_mm256_sub_epi16 (o, b), a));
}
SX_UNSHARP_TARGET inline V pack (V lo, V hi) noexcept { return _mm256_packus_epi16 (lo, hi); }
  #include "imaging/SxUnsharpWholeRows.inc"
} // namespace sxUnsharpAvx2
  #undef SX_UNSHARP_TARGET
 #endif
#endif

/** The unsharp mask's last step, shared by both sharpens: each byte becomes
    clamp (trunc (o + (o - blurred) * amount)), written over the blurred bytes.
    The vector loops do the same double arithmetic, or for a whole amount the same
    exact sums in 16-bit lanes. */
inline void combineUnsharp (const juce::uint8* original, juce::uint8* blurred, size_t count, double amount) noexcept
{
    size_t i = 0;
    int whole = 0;
    if (wholeCombineFactor (amount, whole))
    {
#if defined(__x86_64__)
        if (sxAvx2LoopsRun())
            i = sxUnsharpAvx2::combineWhole (original, blurred, count, whole);
#endif
#if defined(__SSE2__)
        i += sxUnsharpSse2::combineWhole (original + i, blurred + i, count - i, whole);
#endif
    }
#if defined(__x86_64__)
    else if (sxAvx512LoopsRun())
        i = combineUnsharpAvx512 (original, blurred, count, amount);
    else if (sxAvx2LoopsRun())
        i = combineUnsharpAvx2 (original, blurred, count, amount);
#endif
#if defined(__SSE2__)
    const auto zero = _mm_setzero_si128();
    const auto factor = _mm_set1_pd (amount), top = _mm_set1_pd (255.0);
    // Two 32-bit lanes (original, difference) -> two clamped, truncated results.
    const auto combinePair = [&] (__m128i o, __m128i d)
    {
        const auto v = _mm_add_pd (_mm_cvtepi32_pd (o), _mm_mul_pd (_mm_cvtepi32_pd (d), factor));
        return _mm_cvttpd_epi32 (_mm_min_pd (_mm_max_pd (v, _mm_setzero_pd()), top)); // a NaN amount gives 0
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
