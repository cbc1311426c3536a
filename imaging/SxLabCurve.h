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
    /** Cube roots of sixteen values t >= 0 within 5e-7 (relative), and their reciprocals in
        reciprocal: t^(-1/3) from the exponent's third refined by three Newton steps. */
    __attribute__ ((target ("avx512f"))) static __m512 rootOfSixteen (__m512 t, __m512& reciprocal) noexcept
    {
        const __m512i guess = _mm512_sub_epi32 (_mm512_set1_epi32 (0x54a2fa8c),
                                                _mm512_cvttps_epi32 (_mm512_mul_ps (_mm512_cvtepi32_ps (_mm512_castps_si512 (t)),
                                                                                    _mm512_set1_ps (1.0f / 3.0f))));
        __m512 y = _mm512_castsi512_ps (guess);
        for (int k = 0; k < 3; ++k)
        {
            const __m512 y3t = _mm512_mul_ps (_mm512_mul_ps (_mm512_mul_ps (y, y), y), t);
            y = _mm512_mul_ps (_mm512_mul_ps (y, _mm512_sub_ps (_mm512_set1_ps (4.0f), y3t)), _mm512_set1_ps (1.0f / 3.0f));
        }
        reciprocal = y;
        return _mm512_mul_ps (_mm512_mul_ps (t, y), y);
    }

    /** formula() of eight values for the AVX2 tier, toe included, all in float lanes.
        Above the toe, t^(-1/3) from the exponent's third and three Newton steps gives a
        root r0 good to a few float steps; the remaining error r0^3 - t is found exactly
        enough from error-free products (fused multiply-adds), and one Newton step plus
        the bend t^(0.33333334f - 1/3) - 1 = (0.33333334f - 1/3) ln t (the excess is 1e-8,
        so ln t needs only four figures) come to a small float e with r0 + e within 1e-12
        (relative) of the exact power. The float sum r0 + e rounds it, and its error says
        how far the exact power lies from a rounding midpoint: a lane within 2^-9 of a
        float step of one (the power call's own error is 0.0017 of a step, checked over
        every float), a result that is a power of two (the step changes there), a lane
        beyond the table's range and NaN come back in unsure (bit k for lane k) for
        formula(). */
    __attribute__ ((target ("avx2,fma"))) static __m256 exact8 (__m256 t, int& unsure) noexcept
    {
        __m256 f[1];
        int u[1];
        exactOfRows<1> (&t, f, u);
        unsure = u[0];
        return f[0];
    }

    /** t^(-1/3) of eight values t in [2^-7, 2) to float precision; other finite t >= 0
        give some finite value. t = 2^e m: the octave's factor from a register of eight
        (e = -7 .. 0 is all the range past the toe), the mantissa's from a quartic within
        4.4e-5, then one Newton step, y (4 - y^3 t) / 3 with y^3 t as (y y) (y t). */
    __attribute__ ((target ("avx2,fma"), always_inline)) static inline __m256 reciprocalRootOfEight (__m256 t) noexcept
    {
        const __m256i bits = _mm256_castps_si256 (t);
        const __m256 m = _mm256_castsi256_ps (_mm256_or_si256 (_mm256_and_si256 (bits, _mm256_set1_epi32 (0x007fffff)), _mm256_set1_epi32 (0x3f800000)));
        const __m256 octave = _mm256_permutevar8x32_ps (_mm256_load_ps (octaveFactor.data()), _mm256_srli_epi32 (bits, 23)); // the low three bits: e + 7
        __m256 p = _mm256_fmadd_ps (_mm256_set1_ps (rootGuess[4]), m, _mm256_set1_ps (rootGuess[3]));
        for (int k = 2; k >= 0; --k)
            p = _mm256_fmadd_ps (p, m, _mm256_set1_ps (rootGuess[(size_t) k]));
        const __m256 y = _mm256_mul_ps (p, octave);
        const __m256 cubeT = _mm256_mul_ps (_mm256_mul_ps (y, y), _mm256_mul_ps (y, t));
        return _mm256_fnmadd_ps (cubeT, _mm256_mul_ps (y, _mm256_set1_ps (1.0f / 3.0f)), _mm256_mul_ps (y, _mm256_set1_ps (4.0f / 3.0f)));
    }

    /** exact8 of N rows at once, each step taken for every row before the next step: the
        steps of one row wait on each other, those of different rows do not. A caller
        whose values all lie in 0 .. 1.001 (NaN never) leaves out checked. */
    template <int N, bool checked = true>
    __attribute__ ((target ("avx2,fma"), always_inline)) static inline void exactOfRows (const __m256* t, __m256* f, int* unsure) noexcept
    {
        __m256 y[N];
        for (int n = 0; n < N; ++n)
            y[n] = reciprocalRootOfEight (t[n]);
        for (int n = 0; n < N; ++n)
        {
            const __m256 yy = _mm256_mul_ps (y[n], y[n]);
            const __m256 r0 = _mm256_mul_ps (t[n], yy);
            // r0^3 - t: r0 r0 = hi + lo and hi r0 = hi2 + lo2 exactly; hi2 - t is exact (they
            // are within a factor of two), and lo r0 is far below what matters.
            const __m256 hi = _mm256_mul_ps (r0, r0), lo = _mm256_fmsub_ps (r0, r0, hi);
            const __m256 hi2 = _mm256_mul_ps (hi, r0), lo2 = _mm256_fmsub_ps (hi, r0, hi2);
            const __m256 excess = _mm256_fmadd_ps (lo, r0, _mm256_add_ps (_mm256_sub_ps (hi2, t[n]), lo2));
            const __m256 newton = _mm256_mul_ps (excess, _mm256_mul_ps (yy, _mm256_set1_ps (1.0f / 3.0f))); // over 3 r0^2
            const __m256 bend = _mm256_mul_ps (roughLogOfEight (t[n]), _mm256_set1_ps ((float) ((double) 0.33333334f - 1.0 / 3.0)));
            const __m256 e = _mm256_fmsub_ps (r0, bend, newton);
            const __m256 value = _mm256_add_ps (r0, e);
            const __m256 error = _mm256_sub_ps (e, _mm256_sub_ps (value, r0)); // both differences exact
            const __m256i valueBits = _mm256_castps_si256 (value);
            const __m256 step = _mm256_castsi256_ps (_mm256_and_si256 (valueBits, _mm256_set1_epi32 (0x7f800000))); // 2^23 float steps
            const __m256 nearMidpoint = _mm256_cmp_ps (_mm256_andnot_ps (_mm256_set1_ps (-0.0f), error),
                                                       _mm256_mul_ps (step, _mm256_set1_ps ((0.5f - 1.0f / 512.0f) / 8388608.0f)), _CMP_GE_OQ);
            const __m256 powerOfTwo = _mm256_castsi256_ps (_mm256_cmpeq_epi32 (_mm256_and_si256 (valueBits, _mm256_set1_epi32 (0x007fffff)), _mm256_setzero_si256()));
            const __m256 onToe = _mm256_cmp_ps (t[n], _mm256_set1_ps (epsilon), _CMP_NGE_UQ); // NaN too, flagged below
            const __m256 toe = _mm256_add_ps (apart (_mm256_mul_ps (t[n], _mm256_set1_ps (slope))), _mm256_set1_ps (offset));
            __m256 doubtful = _mm256_andnot_ps (onToe, _mm256_or_ps (nearMidpoint, powerOfTwo));
            if constexpr (checked)
                doubtful = _mm256_or_ps (doubtful, _mm256_or_ps (_mm256_cmp_ps (t[n], t[n], _CMP_UNORD_Q),
                                                                 _mm256_cmp_ps (t[n], _mm256_set1_ps ((float) top), _CMP_NLT_UQ)));
            unsure[n] = _mm256_movemask_ps (doubtful);
            f[n] = _mm256_blendv_ps (value, toe, onToe);
        }
    }

    /** ln t within 1e-4 for finite t > 0: the exponent plus 2 atanh (s) on the mantissa m,
        s = (m - 1) / (m + 1), from a refined reciprocal and three terms of its series. */
    __attribute__ ((target ("avx2,fma"))) static __m256 roughLogOfEight (__m256 t) noexcept
    {
        const __m256i bits = _mm256_castps_si256 (t);
        const __m256 m = _mm256_castsi256_ps (_mm256_or_si256 (_mm256_and_si256 (bits, _mm256_set1_epi32 (0x007fffff)), _mm256_set1_epi32 (0x3f800000)));
        const __m256 e = _mm256_cvtepi32_ps (_mm256_sub_epi32 (_mm256_srli_epi32 (bits, 23), _mm256_set1_epi32 (127)));
        const __m256 sum = _mm256_add_ps (m, _mm256_set1_ps (1.0f));
        __m256 inverse = _mm256_rcp_ps (sum);
        inverse = _mm256_mul_ps (inverse, _mm256_fnmadd_ps (sum, inverse, _mm256_set1_ps (2.0f)));
        const __m256 s = _mm256_mul_ps (_mm256_sub_ps (m, _mm256_set1_ps (1.0f)), inverse), ss = _mm256_mul_ps (s, s);
        const __m256 series = _mm256_fmadd_ps (_mm256_fmadd_ps (_mm256_fmadd_ps (ss, _mm256_set1_ps (2.0f / 7.0f), _mm256_set1_ps (2.0f / 5.0f)), ss,
                                                                _mm256_set1_ps (2.0f / 3.0f)),
                                               ss, _mm256_set1_ps (2.0f));
        return _mm256_fmadd_ps (e, _mm256_set1_ps (0.69314718f), _mm256_mul_ps (s, series));
    }

    /** The value as it is: a product the compiler must not fuse with the sum that follows,
        where the formula rounds each step. */
    __attribute__ ((target ("avx2"))) static __m256 apart (__m256 v) noexcept
    {
        asm ("" : "+x"(v));
        return v;
    }

    /** formula() of eight values for AVX-512 loops, toe included, with fewer steps than
        exact8: t = 2^e m with m in [1, 2) gives t^p = 2^(e p) c^p (1 + u)^p, where c is the
        centre of m's sixteenth of the octave and u = m / c - 1 lies within 1/33, so that a
        Taylor polynomial of degree six lands within 5e-13 (relative) of the exact power.
        The double's low 29 bits say how far it lies from a float rounding midpoint; a value
        within 2^20 of them (0.002 of a float step, the margin of exact()) or beyond the
        table's range or NaN comes back in unsure for formula(). */
    __attribute__ ((target ("avx512f"))) __m256 exactOfEight (__m256 t, __mmask8& unsure) const noexcept
    {
        const __m512i bits = _mm512_castpd_si512 (_mm512_cvtps_pd (t));
        const __m512d m = _mm512_castsi512_pd (_mm512_or_si512 (_mm512_and_si512 (bits, _mm512_set1_epi64 (0x000fffffffffffffll)),
                                                                _mm512_set1_epi64 (0x3ff0000000000000ll)));
        const __m512i sixteenth = _mm512_srli_epi64 (bits, 48); // the permutes read the low four bits: the mantissa's top
        const __m512i octave = _mm512_srli_epi64 (bits, 52);    // the low three bits: e + 7 for e in -7..0
        const __m512d u = _mm512_fmsub_pd (m, _mm512_permutex2var_pd (_mm512_load_pd (centreReciprocal.data()), sixteenth,
                                                                      _mm512_load_pd (centreReciprocal.data() + 8)),
                                           _mm512_set1_pd (1.0));
        const __m512d base = _mm512_mul_pd (_mm512_permutex2var_pd (_mm512_load_pd (centrePower.data()), sixteenth, _mm512_load_pd (centrePower.data() + 8)),
                                            _mm512_permutexvar_pd (octave, _mm512_load_pd (octavePower.data())));
        __m512d q = _mm512_set1_pd (binomial[6]);
        for (size_t k = 5; k >= 1; --k)
            q = _mm512_fmadd_pd (q, u, _mm512_set1_pd (binomial[k]));
        const __m512d v = _mm512_fmadd_pd (_mm512_mul_pd (base, u), q, base);

        const __m512i offMidpoint = _mm512_sub_epi64 (_mm512_and_si512 (_mm512_castpd_si512 (v), _mm512_set1_epi64 ((1ll << 29) - 1)), _mm512_set1_epi64 (1ll << 28));
        const __mmask8 nearMidpoint = _mm512_cmplt_epi64_mask (_mm512_abs_epi64 (offMidpoint), _mm512_set1_epi64 (1ll << 20));
        const __m256 f = _mm512_cvtpd_ps (v);
        const __m256 onToe = _mm256_cmp_ps (t, _mm256_set1_ps (epsilon), _CMP_NGE_UQ); // NaN too, flagged below
        const __m256 toe = _mm256_add_ps (_mm256_mul_ps (t, _mm256_set1_ps (slope)), _mm256_set1_ps (offset));
        const __m256 outside = _mm256_or_ps (_mm256_cmp_ps (t, t, _CMP_UNORD_Q), _mm256_cmp_ps (t, _mm256_set1_ps ((float) top), _CMP_NLT_UQ));
        unsure = (__mmask8) ((nearMidpoint & ~_mm256_movemask_ps (onToe)) | _mm256_movemask_ps (outside));
        return _mm256_blendv_ps (f, toe, onToe);
    }

#endif

private:
#if SX_LAB_CURVE_AVX2
    // m^(-1/3) on [1, 2) within 4.4e-5 (relative): a least-squares quartic, lowest power first.
    static constexpr std::array<float, 5> rootGuess { 1.6670205825750954f, -1.1644778737833394f, 0.6867963893154276f, -0.2173245018836694f,
                                                      0.027941968422821088f };
    // 2^(-e/3) for e = -7 .. 0, indexed by e + 7.
    alignas (32) static constexpr std::array<float, 8> octaveFactor { 5.0396842f, 4.0f, 3.1748021f, 2.5198421f, 2.0f, 1.5874011f, 1.2599211f, 1.0f };
#endif

    SxLabCurve() noexcept;

    static constexpr int steps = 16384;
    static constexpr double top = 1.001; // x / white X and z / white Z reach a hair over 1

    std::array<float, steps + 2> root {}; // cube roots on an even grid: Newton's starting points
    std::array<float, steps + 2> bend {}; // t^(0.33333334f - 1/3) - 1: the exponent is a hair over a third

    alignas (64) std::array<double, 16> centreReciprocal {}; // 1 / c for the centre c of each sixteenth of [1, 2)
    alignas (64) std::array<double, 16> centrePower {};      // c^p
    alignas (64) std::array<double, 8> octavePower {};       // 2^(e p) for e = -7..0
    std::array<double, 7> binomial {};                       // (1 + u)^p = sum of binomial[k] u^k
};
