#pragma once

// Eight-pixel AVX2 pieces shared by the whole-image loops. Callers choose these
// paths only where sxAvx2LoopsRun() says so.

#if defined(__x86_64__)
 #include <immintrin.h>

/** Eight pixel words split into their four channels, one 32-bit lane a pixel. */
struct SxEightPixels
{
    /** Channels left for the caller to fill. */
    SxEightPixels() noexcept = default;

    __attribute__ ((target ("avx2"))) explicit SxEightPixels (__m256i words) noexcept
    {
        const auto byteMask = _mm256_set1_epi32 (0xff);
        for (int c = 0; c < 3; ++c)
            channel[c] = _mm256_and_si256 (_mm256_srli_epi32 (words, 8 * c), byteMask);
        channel[3] = _mm256_srli_epi32 (words, 24);
    }

    /** The channels (each 0..255) packed back into pixel words. */
    __attribute__ ((target ("avx2"))) __m256i words() const noexcept
    {
        return _mm256_or_si256 (_mm256_or_si256 (channel[0], _mm256_slli_epi32 (channel[1], 8)),
                                _mm256_or_si256 (_mm256_slli_epi32 (channel[2], 16), _mm256_slli_epi32 (channel[3], 24)));
    }

    __m256i channel[4];
};

/** sxTruncateToByte in eight lanes: a NaN or anything not above 0 gives 0, from 255 on
    255, else truncated; max before min sends a NaN to 0. */
__attribute__ ((target ("avx2"))) inline __m256i sxTruncateToBytes8 (__m256 v) noexcept
{
    return _mm256_cvttps_epi32 (_mm256_min_ps (_mm256_max_ps (v, _mm256_setzero_ps()), _mm256_set1_ps (255.0f)));
}
#endif
