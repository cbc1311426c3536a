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

/** Below this divisor single precision divides exactly too: with sums under 2^23 the
    float product's error stays under 256 * 2^-23 = 2^-15, less than the 0.5 / d margin. */
constexpr juce::uint32 floatExactDivisorLimit = 16000;

#if defined(__SSE2__)
/** floor ((sum + bias) / d) of four 32-bit sums in four 32-bit lanes: in float while d
    is below floatExactDivisorLimit, else in double (sums below 2^31). */
struct FourSumsDivider
{
    FourSumsDivider() noexcept = default;

    FourSumsDivider (juce::uint32 divisor, juce::uint32 bias) noexcept
        : useFloat (divisor < floatExactDivisorLimit),
          floatOffset (_mm_set1_ps ((float) bias + 0.5f)),
          floatReciprocal (_mm_set1_ps (1.0f / (float) divisor)),
          offset (_mm_set1_pd ((double) bias + 0.5)),
          reciprocal (_mm_set1_pd (SxExactDivide (divisor).reciprocal))
    {
    }

    __m128i operator() (__m128i sums) const noexcept
    {
        if (useFloat)
            return _mm_cvttps_epi32 (_mm_mul_ps (_mm_add_ps (_mm_cvtepi32_ps (sums), floatOffset), floatReciprocal));
        const auto lo = _mm_cvttpd_epi32 (_mm_mul_pd (_mm_add_pd (_mm_cvtepi32_pd (sums), offset), reciprocal));
        const auto hi = _mm_cvttpd_epi32 (_mm_mul_pd (_mm_add_pd (_mm_cvtepi32_pd (_mm_shuffle_epi32 (sums, 0xee)), offset), reciprocal));
        return _mm_unpacklo_epi64 (lo, hi);
    }

    bool useFloat = true;
    __m128 floatOffset = _mm_setzero_ps(), floatReciprocal = _mm_setzero_ps();
    __m128d offset = _mm_setzero_pd(), reciprocal = _mm_setzero_pd();
};

/** Four quotients that fit bytes, stored as four bytes. */
inline void storeFourQuotients (__m128i quotients, juce::uint8* out) noexcept
{
    const auto words = _mm_packs_epi32 (quotients, _mm_setzero_si128());
    const auto bytes = _mm_cvtsi128_si32 (_mm_packus_epi16 (words, words));
    std::memcpy (out, &bytes, 4);
}
#endif

/** sums[i] += entering[i] - leaving[i] as addWindowRows does (either row may be null),
    then out[i] = floor ((sums[i] + bias) / divisor) for quotients that fit a byte:
    one pass over the sums for both. */
inline void addRowsAndDivide (juce::uint32* sums, const juce::uint8* entering, const juce::uint8* leaving,
                              juce::uint32 bias, juce::uint32 divisor, juce::uint8* out, size_t count) noexcept
{
    const SxExactDivide divide (divisor);
    size_t i = 0;
#if defined(__SSE2__)
    // Lanes are converted as signed 32-bit numbers: only sums below 2^31 come here.
    if ((juce::uint64) divisor * 256 + bias < ((juce::uint64) 1 << 31))
    {
        const FourSumsDivider divideFour (divisor, bias);
        const auto zero = _mm_setzero_si128();
        const auto update = [&] (size_t at, __m128i words) // eight signed 16-bit differences -> eight quotients
        {
            const auto sign = _mm_srai_epi16 (words, 15);
            auto* s = reinterpret_cast<__m128i*> (sums + at);
            const auto a = _mm_add_epi32 (_mm_loadu_si128 (s), _mm_unpacklo_epi16 (words, sign));
            const auto b = _mm_add_epi32 (_mm_loadu_si128 (s + 1), _mm_unpackhi_epi16 (words, sign));
            _mm_storeu_si128 (s, a);
            _mm_storeu_si128 (s + 1, b);
            return _mm_packs_epi32 (divideFour (a), divideFour (b));
        };
        for (; i + 16 <= count; i += 16)
        {
            const auto in = entering != nullptr ? _mm_loadu_si128 (reinterpret_cast<const __m128i*> (entering + i)) : zero;
            const auto gone = leaving != nullptr ? _mm_loadu_si128 (reinterpret_cast<const __m128i*> (leaving + i)) : zero;
            const auto lo = update (i, _mm_sub_epi16 (_mm_unpacklo_epi8 (in, zero), _mm_unpacklo_epi8 (gone, zero)));
            const auto hi = update (i + 8, _mm_sub_epi16 (_mm_unpackhi_epi8 (in, zero), _mm_unpackhi_epi8 (gone, zero)));
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (out + i), _mm_packus_epi16 (lo, hi));
        }
    }
#endif
    for (; i < count; ++i)
    {
        sums[i] += (juce::uint32) (entering != nullptr ? entering[i] : 0) - (juce::uint32) (leaving != nullptr ? leaving[i] : 0);
        out[i] = (juce::uint8) divide ((juce::uint64) sums[i] + bias);
    }
}

/** A wider tier's addRowsAndDivide loop for one case of the rows given; returns how many bytes it did. */
using RowsAndDivideLoop = size_t (*) (juce::uint32* sums, const juce::uint8* entering, const juce::uint8* leaving,
                                      juce::uint32 bias, juce::uint32 divisor, juce::uint8* out, size_t count) noexcept;

/** addRowsAndDivide with a wider tier's loop where it applies (divisors the float division
    serves, sums below 2^31) and the narrower loops for the rest: loops[k] is the tier's loop
    for k = 2 where entering is given, plus 1 where leaving is. */
inline void addRowsAndDivideThrough (const RowsAndDivideLoop (&loops)[4], juce::uint32* sums, const juce::uint8* entering,
                                     const juce::uint8* leaving, juce::uint32 bias, juce::uint32 divisor, juce::uint8* out,
                                     size_t count) noexcept
{
    size_t done = 0;
    if (divisor < floatExactDivisorLimit && (juce::uint64) divisor * 256 + bias < ((juce::uint64) 1 << 31))
        done = loops[(entering != nullptr ? 2 : 0) + (leaving != nullptr ? 1 : 0)] (sums, entering, leaving, bias, divisor, out, count);
    addRowsAndDivide (sums + done, entering != nullptr ? entering + done : nullptr, leaving != nullptr ? leaving + done : nullptr,
                      bias, divisor, out + done, count - done);
}
