#include "filters/colour/SxDericheVectors.h"

#include "imaging/SxVectorPaths.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
 #include <immintrin.h>
 #define SX_DERICHE_VECTORS 1
 // AVX-512 brings fused multiply-adds, which would round a product and a sum once
 // instead of twice; the wide loops must round as the plain ones do.
 #pragma GCC optimize ("fp-contract=off")
#endif

namespace
{
#if SX_DERICHE_VECTORS
/** Eight doubles, one per line, at any alignment. The code is written once and compiled
    for each width: the AVX-512 loop holds them in one register, the AVX2 loop in two.
    Only plain multiplies, adds and subtracts, in the one-at-a-time order: no fused
    multiply-adds (neither target enables them), so every lane rounds as before. */
typedef double Lanes __attribute__ ((vector_size (64), aligned (8)));

struct LaneCoefficients
{
    Lanes n[5], m[5], d[5], dCopy[5], causalBorder[5], anticausalBorder[5];
};

__attribute__ ((always_inline)) inline void fillLanes (Lanes& lanes, double v) noexcept
{
    for (int j = 0; j < 8; ++j)
        lanes[j] = v;
}

__attribute__ ((always_inline)) inline void fillCoefficients (LaneCoefficients& l, const SxDericheCoefficients& c) noexcept
{
    for (int i = 0; i < 5; ++i)
    {
        fillLanes (l.n[i], c.n[i]);
        fillLanes (l.m[i], c.m[i]);
        fillLanes (l.d[i], c.d[i]);
        fillLanes (l.dCopy[i], c.dCopy[i]);
        fillLanes (l.causalBorder[i], c.n[i] - c.borderCausal[i]);
        fillLanes (l.anticausalBorder[i], c.m[i] - c.borderAnticausal[i]);
    }
}

__attribute__ ((always_inline)) inline const Lanes& row (const double* p, ptrdiff_t k) noexcept
{
    return *reinterpret_cast<const Lanes*> (p + 8 * k);
}

/** Samples k of the eight lines, bytes widened exactly to doubles. */
__attribute__ ((always_inline)) inline void loadSamples (Lanes& out, const juce::uint8* x, ptrdiff_t k) noexcept
{
    typedef juce::uint8 EightBytes __attribute__ ((vector_size (8), aligned (1)));
    out = __builtin_convertvector (*reinterpret_cast<const EightBytes*> (x + 8 * k), Lanes);
}

/** Causal output k and anticausal output count - 1 - k, each from the t earlier outputs
    its pass has: two independent chains side by side. */
template <int t>
__attribute__ ((always_inline)) inline void stepBoth (const LaneCoefficients& l, const juce::uint8* x, double* causal, double* anticausal,
                                                     ptrdiff_t k, ptrdiff_t r, const Lanes& first, const Lanes& last) noexcept
{
    const Lanes zero {};
    Lanes y = zero;
    Lanes sample;
    loadSamples (sample, x, k);
    y += l.n[0] * sample - zero;
    for (int i = 1; i <= t; ++i)
    {
        loadSamples (sample, x, k - i);
        y += l.n[i] * sample - l.d[i] * row (causal, k - i);
    }
    for (int j = t + 1; j < 5; ++j)
        y += l.causalBorder[j] * first;
    *reinterpret_cast<Lanes*> (causal + 8 * k) = y;

    Lanes z = zero;
    for (int i = 1; i <= t; ++i)
    {
        loadSamples (sample, x, r + i);
        z += l.m[i] * sample - l.dCopy[i] * row (anticausal, r + i);
    }
    for (int j = t + 1; j < 5; ++j)
        z += l.anticausalBorder[j] * last;
    *reinterpret_cast<Lanes*> (anticausal + 8 * r) = z;
}

__attribute__ ((always_inline)) inline void filterEightLanes (const SxDericheCoefficients& c, const juce::uint8* x, double* causal,
                                                             double* anticausal, int count) noexcept
{
    LaneCoefficients l;
    fillCoefficients (l, c);
    Lanes first, last;
    loadSamples (first, x, 0);
    loadSamples (last, x, count - 1);
    const int head = std::min (count, 4);
    for (int k = 0; k < head; ++k)
    {
        const ptrdiff_t r = count - 1 - k;
        switch (k)
        {
            case 0:  stepBoth<0> (l, x, causal, anticausal, k, r, first, last); break;
            case 1:  stepBoth<1> (l, x, causal, anticausal, k, r, first, last); break;
            case 2:  stepBoth<2> (l, x, causal, anticausal, k, r, first, last); break;
            default: stepBoth<3> (l, x, causal, anticausal, k, r, first, last); break;
        }
    }
    for (ptrdiff_t k = head; k < count; ++k)
        stepBoth<4> (l, x, causal, anticausal, k, count - 1 - k, first, last);
}

__attribute__ ((target ("avx2"))) void filterEightLanesAvx2 (const SxDericheCoefficients& c, const juce::uint8* x, double* causal,
                                                              double* anticausal, int count) noexcept
{
    filterEightLanes (c, x, causal, anticausal, count);
}

__attribute__ ((target ("avx512f"))) void filterEightLanesAvx512 (const SxDericheCoefficients& c, const juce::uint8* x, double* causal,
                                                                   double* anticausal, int count) noexcept
{
    filterEightLanes (c, x, causal, anticausal, count);
}

/** dericheStoreSum's rule, eight at a time: above 255 gives 255, up to 0 (and NaN) gives 0,
    the rest truncates. max (v, 0) takes the 0 for NaN; min then truncation does the rest. */
__attribute__ ((target ("avx512f"))) size_t sumsToBytesAvx512 (const double* causal, const double* anticausal, juce::uint8* bytes,
                                                                size_t count) noexcept
{
    const __m512d zero = _mm512_setzero_pd(), top = _mm512_set1_pd (255.0);
    const auto eight = [&] (size_t at) __attribute__ ((target ("avx512f")))
    {
        const __m512d v = _mm512_add_pd (_mm512_loadu_pd (causal + at), _mm512_loadu_pd (anticausal + at));
        return _mm512_cvttpd_epi32 (_mm512_min_pd (_mm512_max_pd (v, zero), top));
    };
    size_t k = 0;
    for (; k + 16 <= count; k += 16)
    {
        const __m512i sixteen = _mm512_inserti64x4 (_mm512_castsi256_si512 (eight (k)), eight (k + 8), 1);
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (bytes + k), _mm512_cvtepi32_epi8 (sixteen));
    }
    return k;
}

__attribute__ ((target ("avx2"))) size_t sumsToBytesAvx2 (const double* causal, const double* anticausal, juce::uint8* bytes,
                                                           size_t count) noexcept
{
    const __m256d zero = _mm256_setzero_pd(), top = _mm256_set1_pd (255.0);
    const __m128i pick = _mm_setr_epi8 (0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    size_t k = 0;
    for (; k + 4 <= count; k += 4)
    {
        const __m256d v = _mm256_add_pd (_mm256_loadu_pd (causal + k), _mm256_loadu_pd (anticausal + k));
        const __m128i whole = _mm256_cvttpd_epi32 (_mm256_min_pd (_mm256_max_pd (v, zero), top));
        const int four = _mm_cvtsi128_si32 (_mm_shuffle_epi8 (whole, pick));
        __builtin_memcpy (bytes + k, &four, 4);
    }
    return k;
}
#endif
} // namespace

bool sxDericheFilterEightLanesWide (const SxDericheCoefficients& c, const juce::uint8* x, double* causal, double* anticausal, int count) noexcept
{
#if SX_DERICHE_VECTORS
    if (count <= 0 || ! sxAvx2LoopsRun())
        return false;
    const auto width = sxVectorWidth();
    if (width == SxVectorWidth::avx512)
        filterEightLanesAvx512 (c, x, causal, anticausal, count);
    else if (width == SxVectorWidth::avx2)
        filterEightLanesAvx2 (c, x, causal, anticausal, count);
    else
        return false;
    return true;
#else
    juce::ignoreUnused (c, x, causal, anticausal, count);
    return false;
#endif
}

void sxDericheSumsToBytes (const double* causal, const double* anticausal, juce::uint8* bytes, size_t count) noexcept
{
    size_t done = 0;
#if SX_DERICHE_VECTORS
    if (sxAvx2LoopsRun())
    {
        const auto width = sxVectorWidth();
        if (width == SxVectorWidth::avx512)
            done = sumsToBytesAvx512 (causal, anticausal, bytes, count);
        else if (width == SxVectorWidth::avx2)
            done = sumsToBytesAvx2 (causal, anticausal, bytes, count);
    }
#endif
    dericheStoreSum (causal + done, anticausal + done, bytes + done, 1, (int) (count - done));
}
