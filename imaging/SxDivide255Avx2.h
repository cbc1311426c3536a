#pragma once

#include <immintrin.h>

/** sxDivide255Rounded (core/SxPixelHelpers.h) on eight 32-bit lanes, for the
    AVX2 loops of the compositing and the paint blends, lane by lane the plain
    form's result. */
__attribute__ ((target ("avx2"))) inline __m256i sxDivide255RoundedDwords (__m256i x) noexcept
{
    const auto t = _mm256_add_epi32 (x, _mm256_set1_epi32 (128));
    return _mm256_srli_epi32 (_mm256_add_epi32 (t, _mm256_srli_epi32 (t, 8)), 8);
}
