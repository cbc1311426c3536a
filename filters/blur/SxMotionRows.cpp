#include "filters/blur/SxMotionRows.h"

#include "imaging/SxVectorPaths.h"

#include <cstring>

#if defined(__x86_64__)
 #include <immintrin.h>
#endif

void motionPrefixRow (const juce::uint8* pixels, juce::uint32* q, int width) noexcept
{
    q[0] = q[1] = q[2] = q[3] = 0;
#if defined(__SSE2__)
    // (alpha, red, green, blue) times (1, alpha, alpha, alpha) fits 16 bits.
    const auto zero = _mm_setzero_si128();
    const auto colourLanes = _mm_set_epi16 (0, 0, 0, 0, -1, -1, -1, 0), one = _mm_set_epi16 (0, 0, 0, 0, 0, 0, 0, 1);
    auto sum = zero;
    for (int x = 0; x < width; ++x)
    {
        int bytes;
        std::memcpy (&bytes, pixels + 4 * x, 4);
        const auto wide = _mm_unpacklo_epi8 (_mm_cvtsi32_si128 (bytes), zero);
        const auto factor = _mm_or_si128 (_mm_and_si128 (_mm_shufflelo_epi16 (wide, 0), colourLanes), one);
        sum = _mm_add_epi32 (sum, _mm_unpacklo_epi16 (_mm_mullo_epi16 (wide, factor), zero));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (q + 4 * (x + 1)), sum);
    }
#else
    for (int x = 0; x < width; ++x, pixels += 4, q += 4)
    {
        const juce::uint32 a = pixels[0];
        q[4] = q[0] + a;
        q[5] = q[1] + a * pixels[1];
        q[6] = q[2] + a * pixels[2];
        q[7] = q[3] + a * pixels[3];
    }
#endif
}

#if defined(__x86_64__)
namespace
{
/** Two pixels at a time. Sums below 2^24 are exact in float and the divisors stay
    below 2^16 (at most 128 samples of 255), so a quotient below 256 that is not a whole
    number lies at least 2^-16 under the next one, more than float's half step of 2^-17
    there: the rounded float quotient truncates to the exact one. */
__attribute__ ((target ("avx2"))) int motionWindowPixelsAvx2 (juce::uint8* out, int x0, int x1, const MotionTap* taps, int tapCount,
                                                             int count) noexcept
{
    const auto counts = _mm256_set1_epi32 (count), one = _mm256_set1_epi32 (1), zero = _mm256_setzero_si256();
    const auto colourLanes = _mm256_set_epi32 (-1, -1, -1, 0, -1, -1, -1, 0);
    int x = x0;
    for (; x + 2 <= x1; x += 2)
    {
        auto s = zero;
        for (int t = 0; t < tapCount; ++t)
        {
            const auto* base = taps[t].prefix + 4 * (ptrdiff_t) x;
            s = _mm256_add_epi32 (s, _mm256_sub_epi32 (_mm256_loadu_si256 (reinterpret_cast<const __m256i*> (base + taps[t].hi)),
                                                       _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (base + taps[t].lo))));
        }
        // Alpha over the count, colours over the alpha sum.
        const auto d = _mm256_max_epi32 (_mm256_blend_epi32 (_mm256_shuffle_epi32 (s, 0), counts, 0x11), one);
        const auto q0 = _mm256_cvttps_epi32 (_mm256_div_ps (_mm256_cvtepi32_ps (s), _mm256_cvtepi32_ps (d)));
        auto* p = out + 4 * (ptrdiff_t) x;
        const auto keep = _mm256_and_si256 (_mm256_cmpeq_epi32 (_mm256_shuffle_epi32 (q0, 0), zero), colourLanes);
        const auto q = _mm256_blendv_epi8 (q0, _mm256_cvtepu8_epi32 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (p))), keep);
        const auto words = _mm_packus_epi32 (_mm256_castsi256_si128 (q), _mm256_extracti128_si256 (q, 1));
        _mm_storel_epi64 (reinterpret_cast<__m128i*> (p), _mm_packus_epi16 (words, words));
    }
    return x - x0;
}
} // namespace
#endif

int motionWindowPixels (juce::uint8* out, int x0, int x1, const MotionTap* taps, int tapCount, int count) noexcept
{
#if defined(__x86_64__)
    if (sxAvx2LoopsRun())
        return motionWindowPixelsAvx2 (out, x0, x1, taps, tapCount, count);
#endif
    juce::ignoreUnused (out, x0, x1, taps, tapCount, count);
    return 0;
}
