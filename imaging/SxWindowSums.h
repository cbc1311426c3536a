#pragma once

// Running window sums of byte rows and their exact division, shared by the box
// blur and the box passes of the sharpen. The vector loops give exactly the bytes
// of the plain ones (integer sums, and a division that is exact, see below).
#include <juce_core/juce_core.h>

#include <cstring>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

/** floor (n / d) for window sums of bytes, by one multiply instead of a divide.
    (n + 0.5) / d lies at least 0.5 / d away from any whole number, while the
    rounding error of the double product is below 2^-43 for quotients under 512,
    so truncating the product is exact for every d below 2^42. */
struct SxExactDivide
{
    explicit SxExactDivide (juce::uint64 divisor) noexcept : reciprocal (1.0 / (double) divisor) {}

    juce::uint32 operator() (juce::uint64 n) const noexcept { return (juce::uint32) (((double) n + 0.5) * reciprocal); }

    double reciprocal;
};

/** sums[i] += entering[i] - leaving[i] for i < count, either row may be null. */
inline void addWindowRows (juce::uint32* sums, const juce::uint8* entering, const juce::uint8* leaving, size_t count) noexcept
{
    size_t i = 0;
#if defined(__SSE2__)
    const auto zero = _mm_setzero_si128();
    const auto addWidened = [&] (size_t at, __m128i words) // eight signed 16-bit differences
    {
        const auto sign = _mm_srai_epi16 (words, 15);
        auto* s = reinterpret_cast<__m128i*> (sums + at);
        _mm_storeu_si128 (s, _mm_add_epi32 (_mm_loadu_si128 (s), _mm_unpacklo_epi16 (words, sign)));
        _mm_storeu_si128 (s + 1, _mm_add_epi32 (_mm_loadu_si128 (s + 1), _mm_unpackhi_epi16 (words, sign)));
    };
    for (; i + 16 <= count; i += 16)
    {
        const auto in = entering != nullptr ? _mm_loadu_si128 (reinterpret_cast<const __m128i*> (entering + i)) : zero;
        const auto out = leaving != nullptr ? _mm_loadu_si128 (reinterpret_cast<const __m128i*> (leaving + i)) : zero;
        addWidened (i, _mm_sub_epi16 (_mm_unpacklo_epi8 (in, zero), _mm_unpacklo_epi8 (out, zero)));
        addWidened (i + 8, _mm_sub_epi16 (_mm_unpackhi_epi8 (in, zero), _mm_unpackhi_epi8 (out, zero)));
    }
#endif
    for (; i < count; ++i)
        sums[i] += (juce::uint32) (entering != nullptr ? entering[i] : 0) - (juce::uint32) (leaving != nullptr ? leaving[i] : 0);
}

#if defined(__SSE2__)
/** Four 32-bit sums (each below 2^31) -> floor ((sum + bias) / d) in four 32-bit lanes;
    offset holds bias + 0.5 and reciprocal SxExactDivide's reciprocal of d. */
inline __m128i divideFourSums (__m128i sums, __m128d offset, __m128d reciprocal) noexcept
{
    const auto lo = _mm_cvttpd_epi32 (_mm_mul_pd (_mm_add_pd (_mm_cvtepi32_pd (sums), offset), reciprocal));
    const auto hi = _mm_cvttpd_epi32 (_mm_mul_pd (_mm_add_pd (_mm_cvtepi32_pd (_mm_shuffle_epi32 (sums, 0xee)), offset), reciprocal));
    return _mm_unpacklo_epi64 (lo, hi);
}

/** Four quotients that fit bytes, stored as four bytes. */
inline void storeFourQuotients (__m128i quotients, juce::uint8* out) noexcept
{
    const auto words = _mm_packs_epi32 (quotients, _mm_setzero_si128());
    const auto bytes = _mm_cvtsi128_si32 (_mm_packus_epi16 (words, words));
    std::memcpy (out, &bytes, 4);
}
#endif

/** out[i] = floor ((sums[i] + bias) / divisor) for sums of bytes whose quotient fits a byte. */
inline void divideWindowSums (const juce::uint32* sums, juce::uint32 bias, juce::uint32 divisor, juce::uint8* out, size_t count) noexcept
{
    const SxExactDivide divide (divisor);
    size_t i = 0;
#if defined(__SSE2__)
    // Lanes are converted as signed 32-bit numbers: only sums below 2^31 come here.
    if ((juce::uint64) divisor * 256 + bias < ((juce::uint64) 1 << 31))
    {
        const auto reciprocal = _mm_set1_pd (divide.reciprocal);
        const auto offset = _mm_set1_pd ((double) bias + 0.5);
        for (; i + 8 <= count; i += 8)
        {
            const auto a = divideFourSums (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (sums + i)), offset, reciprocal);
            const auto b = divideFourSums (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (sums + i + 4)), offset, reciprocal);
            const auto bytes = _mm_packus_epi16 (_mm_packs_epi32 (a, b), _mm_setzero_si128());
            _mm_storel_epi64 (reinterpret_cast<__m128i*> (out + i), bytes);
        }
    }
#endif
    for (; i < count; ++i)
        out[i] = (juce::uint8) divide ((juce::uint64) sums[i] + bias);
}
