#pragma once

#include <array>
#include <cmath>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define SX_LAB_CURVE_AVX2 1
#endif

/** The Lab curve: the cube root above a small linear toe, as the float formula
    pow (t, 0.33333334f) gives it. The power call dominates a Lab conversion, so this
    answers from a table of cube roots refined by one Newton step; exact() still gives
    the formula's float bit for bit, falling back to the power call only for the few
    values that lie too near the midpoint between two floats to round with certainty. */
class SxLabCurve
{
public:
    static constexpr float epsilon = 0.008856451679035631f; // 216 / 24389
    static constexpr float slope = 7.787037037037037f;      // 841 / 108
    static constexpr float offset = 0.13793103448275862f;   // 4 / 29

    /** The plain formula every faster path must reproduce. */
    static float formula (float t) noexcept { return t >= epsilon ? std::pow (t, 0.33333334f) : t * slope + offset; }

    static const SxLabCurve& instance();

    /** The formula's exact value in double, within a relative 1e-11 (the toe and values
        beyond the table exactly as the formula). */
    double approximate (float t) const noexcept
    {
        if (! (t >= epsilon) || t > top)
            return (double) formula (t);
        const double td = t, position = td * (steps / top);
        const auto i = (size_t) position;
        const double fraction = position - (double) i;
        double r = (double) root[i] + ((double) root[i + 1] - (double) root[i]) * fraction;
        const double rr = r * r;
        r -= (rr * r - td) / (3.0 * rr);
        return r * (1.0 + ((double) bend[i] + ((double) bend[i + 1] - (double) bend[i]) * fraction));
    }

    /** A value this far (relative) from a rounding midpoint rounds the same way as the power
        call's own result (the call's result is off the exact power by at most 0.0017 of a float
        step, the table form by 3e-5, the margin is 0.002 or more): checked for every float. */
    static constexpr double margin = 1.0 / (1ll << 32);

    /** Bit for bit formula (t). */
    float exact (float t) const noexcept
    {
        const double v = approximate (t);
        const float f = (float) v;
        if ((float) (v * (1.0 + margin)) == f && (float) (v * (1.0 - margin)) == f)
            return f;
        return formula (t);
    }

#if SX_LAB_CURVE_AVX2
    /** exact() of four values for AVX2 loops (the same steps as approximate, lane by lane),
        except that lanes the table cannot settle come back flagged in unsure (bit k for
        lane k): the caller redoes those with formula, after its loop, where the rare
        detour does not slow the loop down. */
    __attribute__ ((target ("avx2"))) __m128 exact4 (__m128 t, int& unsure) const noexcept
    {
        const __m256d td = _mm256_cvtps_pd (t);
        // NaN lands here too; 1.001f lies a hair above top, so the table only answers below it.
        const __m128 outside = _mm_or_ps (_mm_cmpnge_ps (t, _mm_set1_ps (epsilon)), _mm_cmpnlt_ps (t, _mm_set1_ps ((float) top)));
        const __m256d position = _mm256_mul_pd (_mm256_min_pd (_mm256_max_pd (td, _mm256_setzero_pd()), _mm256_set1_pd (top)),
                                                _mm256_set1_pd (steps / top));
        const __m128i i = _mm256_cvttpd_epi32 (position);
        const __m256d fraction = _mm256_sub_pd (position, _mm256_cvtepi32_pd (i));
        // Each lane reads entries i and i + 1 as one eight-byte pair.
        const __m256i pairs = _mm256_setr_epi32 (0, 2, 4, 6, 1, 3, 5, 7);
        const __m256 roots = _mm256_permutevar8x32_ps (
            _mm256_castpd_ps (_mm256_mask_i32gather_pd (_mm256_setzero_pd(), (const double*) root.data(), i, _mm256_castsi256_pd (_mm256_set1_epi64x (-1)), 4)), pairs);
        const __m256 bends = _mm256_permutevar8x32_ps (
            _mm256_castpd_ps (_mm256_mask_i32gather_pd (_mm256_setzero_pd(), (const double*) bend.data(), i, _mm256_castsi256_pd (_mm256_set1_epi64x (-1)), 4)), pairs);
        const __m256d r0 = _mm256_cvtps_pd (_mm256_castps256_ps128 (roots)), r1 = _mm256_cvtps_pd (_mm256_extractf128_ps (roots, 1));
        const __m256d b0 = _mm256_cvtps_pd (_mm256_castps256_ps128 (bends)), b1 = _mm256_cvtps_pd (_mm256_extractf128_ps (bends, 1));
        __m256d r = _mm256_add_pd (r0, _mm256_mul_pd (_mm256_sub_pd (r1, r0), fraction));
        const __m256d rr = _mm256_mul_pd (r, r);
        r = _mm256_sub_pd (r, _mm256_div_pd (_mm256_sub_pd (_mm256_mul_pd (rr, r), td), _mm256_mul_pd (_mm256_set1_pd (3.0), rr)));
        const __m256d b = _mm256_add_pd (b0, _mm256_mul_pd (_mm256_sub_pd (b1, b0), fraction));
        const __m256d v = _mm256_mul_pd (r, _mm256_add_pd (_mm256_set1_pd (1.0), b));
        const __m128 f = _mm256_cvtpd_ps (v);
        const __m128 up = _mm256_cvtpd_ps (_mm256_mul_pd (v, _mm256_set1_pd (1.0 + margin)));
        const __m128 down = _mm256_cvtpd_ps (_mm256_mul_pd (v, _mm256_set1_pd (1.0 - margin)));
        unsure = _mm_movemask_ps (_mm_or_ps (outside, _mm_or_ps (_mm_cmpneq_ps (up, f), _mm_cmpneq_ps (down, f))));
        return f;
    }
#endif

private:
    SxLabCurve() noexcept;

    static constexpr int steps = 16384;
    static constexpr double top = 1.001; // x / white X and z / white Z reach a hair over 1

    std::array<float, steps + 2> root {}; // cube roots on an even grid: Newton's starting points
    std::array<float, steps + 2> bend {}; // t^(0.33333334f - 1/3) - 1: the exponent is a hair over a third
};
