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
    /** Cube roots of eight values t >= 0 within 5e-7 (relative), and their reciprocals in
        reciprocal: t^(-1/3) from the exponent's third refined by three Newton steps. */
    __attribute__ ((target ("avx2"))) static __m256 rootOfEight (__m256 t, __m256& reciprocal) noexcept
    {
        const __m256i guess = _mm256_sub_epi32 (_mm256_set1_epi32 (0x54a2fa8c),
                                                _mm256_cvttps_epi32 (_mm256_mul_ps (_mm256_cvtepi32_ps (_mm256_castps_si256 (t)),
                                                                                    _mm256_set1_ps (1.0f / 3.0f))));
        __m256 y = _mm256_castsi256_ps (guess);
        for (int k = 0; k < 3; ++k)
        {
            const __m256 y3t = _mm256_mul_ps (_mm256_mul_ps (_mm256_mul_ps (y, y), y), t);
            y = _mm256_mul_ps (_mm256_mul_ps (y, _mm256_sub_ps (_mm256_set1_ps (4.0f), y3t)), _mm256_set1_ps (1.0f / 3.0f));
        }
        reciprocal = y;
        return _mm256_mul_ps (_mm256_mul_ps (t, y), y);
    }

    /** rootOfEight for sixteen values. */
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

    /** formula() of eight values for AVX2 loops, toe included. Above the toe rootOfEight is refined by one Newton step in
        double and bent by t^(0.33333334f - 1/3) from a float logarithm: that lands within
        1e-12 (relative) of the exact power, well inside margin, so a value clear of a
        rounding midpoint is the formula's float. Lanes that are not, and those beyond the
        table's range or NaN, come back in unsure (bit k for lane k) for formula(). */
    __attribute__ ((target ("avx2"))) static __m256 exact8 (__m256 t, int& unsure) noexcept
    {
        __m256 y;
        const __m256 root = rootOfEight (t, y);
        const __m256 slopeOfCube = _mm256_mul_ps (_mm256_mul_ps (y, y), _mm256_set1_ps (1.0f / 3.0f)); // 1 / (3 root^2)
        const __m256 bend = _mm256_mul_ps (logOfEight (t), _mm256_set1_ps ((float) ((double) 0.33333334f - 1.0 / 3.0)));

        __m128 halves[2], ups[2], downs[2];
        for (int h = 0; h < 2; ++h)
        {
            const auto wide = [h] (__m256 v) __attribute__ ((target ("avx2")))
            {
                return _mm256_cvtps_pd (h == 0 ? _mm256_castps256_ps128 (v) : _mm256_extractf128_ps (v, 1));
            };
            const __m256d td = wide (t), r0 = wide (root);
            const __m256d r = _mm256_sub_pd (r0, _mm256_mul_pd (_mm256_sub_pd (_mm256_mul_pd (_mm256_mul_pd (r0, r0), r0), td), wide (slopeOfCube)));
            const __m256d v = _mm256_add_pd (r, _mm256_mul_pd (r, wide (bend)));
            halves[h] = _mm256_cvtpd_ps (v);
            ups[h] = _mm256_cvtpd_ps (_mm256_mul_pd (v, _mm256_set1_pd (1.0 + margin)));
            downs[h] = _mm256_cvtpd_ps (_mm256_mul_pd (v, _mm256_set1_pd (1.0 - margin)));
        }
        const auto join = [&] (const __m128 (&two)[2]) __attribute__ ((target ("avx2")))
        {
            return _mm256_insertf128_ps (_mm256_castps128_ps256 (two[0]), two[1], 1);
        };
        const __m256 f = join (halves), up = join (ups), down = join (downs);
        const __m256 onToe = _mm256_cmp_ps (t, _mm256_set1_ps (epsilon), _CMP_NGE_UQ); // NaN too, flagged below
        const __m256 toe = _mm256_add_ps (_mm256_mul_ps (t, _mm256_set1_ps (slope)), _mm256_set1_ps (offset));
        const __m256 unsettled = _mm256_andnot_ps (onToe, _mm256_or_ps (_mm256_cmp_ps (up, f, _CMP_NEQ_UQ), _mm256_cmp_ps (down, f, _CMP_NEQ_UQ)));
        const __m256 outside = _mm256_or_ps (_mm256_cmp_ps (t, t, _CMP_UNORD_Q), _mm256_cmp_ps (t, _mm256_set1_ps ((float) top), _CMP_NLT_UQ));
        unsure = _mm256_movemask_ps (_mm256_or_ps (unsettled, outside));
        return _mm256_blendv_ps (f, toe, onToe);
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

    /** ln t within 1e-7 for finite t > 0 (exponent plus a polynomial on the mantissa). */
    __attribute__ ((target ("avx2"))) static __m256 logOfEight (__m256 t) noexcept
    {
        const __m256i bits = _mm256_castps_si256 (t);
        __m256 m = _mm256_castsi256_ps (_mm256_or_si256 (_mm256_and_si256 (bits, _mm256_set1_epi32 (0x007fffff)), _mm256_set1_epi32 (0x3f800000)));
        __m256 e = _mm256_cvtepi32_ps (_mm256_sub_epi32 (_mm256_srli_epi32 (bits, 23), _mm256_set1_epi32 (127)));
        const __m256 high = _mm256_cmp_ps (m, _mm256_set1_ps (1.41421356f), _CMP_GT_OQ); // the mantissa into [0.71, 1.41]
        m = _mm256_blendv_ps (m, _mm256_mul_ps (m, _mm256_set1_ps (0.5f)), high);
        e = _mm256_add_ps (e, _mm256_and_ps (high, _mm256_set1_ps (1.0f)));
        const __m256 x = _mm256_sub_ps (m, _mm256_set1_ps (1.0f)), xx = _mm256_mul_ps (x, x);
        __m256 p = _mm256_set1_ps (logCoefficients[0]);
        for (size_t k = 1; k < logCoefficients.size(); ++k)
            p = _mm256_add_ps (_mm256_mul_ps (p, x), _mm256_set1_ps (logCoefficients[k]));
        p = _mm256_sub_ps (_mm256_mul_ps (_mm256_mul_ps (p, x), xx), _mm256_mul_ps (xx, _mm256_set1_ps (0.5f)));
        return _mm256_add_ps (_mm256_add_ps (x, p), _mm256_mul_ps (e, _mm256_set1_ps (0.69314718f)));
    }
#endif

private:
#if SX_LAB_CURVE_AVX2
    // ln (1 + x) = x - x^2 / 2 + x^3 p(x) on the mantissa's range, p highest power first.
    static constexpr std::array<float, 9> logCoefficients { 7.0376836292e-2f, -1.1514610310e-1f, 1.1676998740e-1f, -1.2420140846e-1f,
                                                            1.4249322787e-1f, -1.6668057665e-1f, 2.0000714765e-1f, -2.4999993993e-1f,
                                                            3.3333331174e-1f };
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
