// The edge maps' row loops: sixteen bytes a step on AVX2, eight on SSE2, the plain
// steps for what is left of a row. Every lane gives the plain step's byte.
#include "filters/mosaic/SxEdgeRows.h"

#include "imaging/SxVectorPaths.h"

#include <algorithm>
#include <array>
#include <cmath>

#if defined(__x86_64__) || defined(__i386__)
 #include <immintrin.h>
 #define SX_EDGE_ROWS_VECTOR 1
#endif

namespace
{
inline juce::uint8 filteredByte (const juce::uint8* const rows[7], int i, const EdgeKernel& k, int bias) noexcept
{
    int sum = 0;
    for (size_t t = 0; t < 7; ++t)
        sum += k.taps[t] * rows[t][i];
    return (juce::uint8) std::clamp ((int) ((float) sum / (float) k.normaliser) + bias, 0, 255);
}

inline juce::uint8 strongestByte (const juce::uint8* pixel) noexcept
{
    int best = 128, distance = 0;
    for (int b = 0; b < 4; ++b)
        if (std::abs (pixel[b] - 128) > distance)
        {
            distance = std::abs (pixel[b] - 128);
            best = pixel[b];
        }
    return (juce::uint8) best;
}

inline juce::uint8 edgeLength (int gx, int gy) noexcept
{
    gx -= 128;
    gy -= 128;
    return (juce::uint8) std::min (255, (int) std::sqrt ((float) (gx * gx + gy * gy)));
}

#if SX_EDGE_ROWS_VECTOR
/* The quotients without a division: the sums s are whole numbers below 2^20 in size
   and the normaliser N is below 4096, so s / N lies at least 1 / N from the next whole
   number unless it is one. (s + 0.5 toward s's sign) / N, exact in float before the
   product, then lies at least 0.5 / N (over 2^-13) from every whole number, while the
   float product with 1 / N strays by under 2^-22 of itself (under 2^-14 for quotients
   below 256): truncating it gives trunc (s / N), as the plain step's float division
   does. */
constexpr int largestNormaliser = 4095;

/** A pair of taps for _mm_madd_epi16: the first in the low word. */
inline int tapPair (int first, int second) noexcept
{
    return (int) ((juce::uint32) (juce::uint16) first | ((juce::uint32) (juce::uint16) second << 16));
}

/* The kernels are symmetric (smoothing) or antisymmetric with a zero middle tap
   (derivative): pairing the samples that share a tap first halves the products. */
enum class TapForm
{
    any,
    even, // k[6 - t] == k[t]
    odd,  // k[6 - t] == -k[t], k[3] == 0
};

TapForm formOf (const EdgeKernel& k) noexcept
{
    bool even = true, odd = k.taps[3] == 0;
    for (size_t t = 0; t < 3; ++t)
    {
        even = even && k.taps[6 - t] == k.taps[t];
        odd = odd && k.taps[6 - t] == -k.taps[t];
    }
    return even ? TapForm::even : odd ? TapForm::odd : TapForm::any;
}

/** The word pairs' taps for each form: any (k0, k1) (k2, k3) (k4, k5) (k6, 0); even
    (k0, k1) (k2, k3) on (w0 + w6, w1 + w5) (w2 + w4, w3); odd (k6, k5) (k4, 0) on
    (w6 - w0, w5 - w1) (w4 - w2, 0). */
std::array<int, 4> tapPairsOf (const EdgeKernel& k, TapForm form) noexcept
{
    const auto& t = k.taps;
    if (form == TapForm::odd)
        return { tapPair (t[6], t[5]), tapPair (t[4], 0), 0, 0 };
    return { tapPair (t[0], t[1]), tapPair (t[2], t[3]), tapPair (t[4], t[5]), tapPair (t[6], 0) };
}

//==============================================================================
// The filter and length loops' lane operations, a namespace a tier, and the loops
// themselves once in each (SX_LANES_TARGET, SX_LANES_INLINE, also read by the included
// loops): clang ignores GCC's target pragma.
#define SX_LANES_TARGET
#define SX_LANES_INLINE
namespace sse2Lanes
{
using W = __m128i;
using F = __m128;
constexpr int wordLanes = 8;
inline W wordsOf (const juce::uint8* p) noexcept
{
    return _mm_unpacklo_epi8 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (p)), _mm_setzero_si128());
}
inline W splatWords (short v) noexcept { return _mm_set1_epi16 (v); }
inline W splatPairs (int v) noexcept { return _mm_set1_epi32 (v); }
inline F splatFloats (float v) noexcept { return _mm_set1_ps (v); }
inline W addWords (W a, W b) noexcept { return _mm_add_epi16 (a, b); }
inline W subtractWords (W a, W b) noexcept { return _mm_sub_epi16 (a, b); }
inline W addWordsSaturated (W a, W b) noexcept { return _mm_adds_epi16 (a, b); }
inline W interleaveLow (W a, W b) noexcept { return _mm_unpacklo_epi16 (a, b); }
inline W interleaveHigh (W a, W b) noexcept { return _mm_unpackhi_epi16 (a, b); }
inline W dot (W pairs, W taps) noexcept { return _mm_madd_epi16 (pairs, taps); }
inline W addSums (W a, W b) noexcept { return _mm_add_epi32 (a, b); }
inline W narrow (W low, W high) noexcept { return _mm_packs_epi32 (low, high); }
inline W quotients (W sums, F reciprocal) noexcept
{
    const auto f = _mm_cvtepi32_ps (sums);
    const auto half = _mm_or_ps (_mm_and_ps (f, _mm_set1_ps (-0.0f)), _mm_set1_ps (0.5f));
    return _mm_cvttps_epi32 (_mm_mul_ps (_mm_add_ps (f, half), reciprocal));
}
inline W truncatedRoots (W squares) noexcept { return _mm_cvttps_epi32 (_mm_sqrt_ps (_mm_cvtepi32_ps (squares))); }
inline void storeBytes (juce::uint8* out, W low, W high) noexcept
{
    _mm_storeu_si128 (reinterpret_cast<__m128i*> (out), _mm_packus_epi16 (low, high));
}
inline void storeHalf (juce::uint8* out, W words) noexcept
{
    _mm_storel_epi64 (reinterpret_cast<__m128i*> (out), _mm_packus_epi16 (words, words));
}
#include "filters/mosaic/SxEdgeRowsLoops.inc"
} // namespace sse2Lanes
#undef SX_LANES_INLINE
#undef SX_LANES_TARGET

#define SX_LANES_TARGET __attribute__ ((target ("avx2")))
#define SX_LANES_INLINE __attribute__ ((target ("avx2"), always_inline))
namespace avx2Lanes
{
using W = __m256i;
using F = __m256;
constexpr int wordLanes = 16;
SX_LANES_INLINE inline W wordsOf (const juce::uint8* p) noexcept
{
    return _mm256_cvtepu8_epi16 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (p)));
}
SX_LANES_INLINE inline W splatWords (short v) noexcept { return _mm256_set1_epi16 (v); }
SX_LANES_INLINE inline W splatPairs (int v) noexcept { return _mm256_set1_epi32 (v); }
SX_LANES_INLINE inline F splatFloats (float v) noexcept { return _mm256_set1_ps (v); }
SX_LANES_INLINE inline W addWords (W a, W b) noexcept { return _mm256_add_epi16 (a, b); }
SX_LANES_INLINE inline W subtractWords (W a, W b) noexcept { return _mm256_sub_epi16 (a, b); }
SX_LANES_INLINE inline W addWordsSaturated (W a, W b) noexcept { return _mm256_adds_epi16 (a, b); }
SX_LANES_INLINE inline W interleaveLow (W a, W b) noexcept { return _mm256_unpacklo_epi16 (a, b); }
SX_LANES_INLINE inline W interleaveHigh (W a, W b) noexcept { return _mm256_unpackhi_epi16 (a, b); }
SX_LANES_INLINE inline W dot (W pairs, W taps) noexcept { return _mm256_madd_epi16 (pairs, taps); }
SX_LANES_INLINE inline W addSums (W a, W b) noexcept { return _mm256_add_epi32 (a, b); }
SX_LANES_INLINE inline W narrow (W low, W high) noexcept { return _mm256_packs_epi32 (low, high); }
SX_LANES_INLINE inline W quotients (W sums, F reciprocal) noexcept
{
    const auto f = _mm256_cvtepi32_ps (sums);
    const auto half = _mm256_or_ps (_mm256_and_ps (f, _mm256_set1_ps (-0.0f)), _mm256_set1_ps (0.5f));
    return _mm256_cvttps_epi32 (_mm256_mul_ps (_mm256_add_ps (f, half), reciprocal));
}
SX_LANES_INLINE inline W truncatedRoots (W squares) noexcept
{
    return _mm256_cvttps_epi32 (_mm256_sqrt_ps (_mm256_cvtepi32_ps (squares)));
}
/** The packs work within 128-bit halves: the 64-bit quarters are put back in order. */
SX_LANES_INLINE inline void storeBytes (juce::uint8* out, W low, W high) noexcept
{
    _mm256_storeu_si256 (reinterpret_cast<__m256i*> (out), _mm256_permute4x64_epi64 (_mm256_packus_epi16 (low, high), 0xd8));
}
SX_LANES_INLINE inline void storeHalf (juce::uint8* out, W words) noexcept
{
    const auto bytes = _mm256_permute4x64_epi64 (_mm256_packus_epi16 (words, words), 0x08);
    _mm_storeu_si128 (reinterpret_cast<__m128i*> (out), _mm256_castsi256_si128 (bytes));
}
#include "filters/mosaic/SxEdgeRowsLoops.inc"
} // namespace avx2Lanes
#undef SX_LANES_INLINE
#undef SX_LANES_TARGET

/** The loop for the kernel's form at the tier that runs. */
int filterEdgeBytesVector (const juce::uint8* const rows[7], juce::uint8* out, int count, const EdgeKernel& k, int bias) noexcept
{
    const auto form = formOf (k);
    if (sxAvx2LoopsRun())
        return form == TapForm::even  ? avx2Lanes::filterBytes<TapForm::even> (rows, out, count, k, bias)
             : form == TapForm::odd   ? avx2Lanes::filterBytes<TapForm::odd> (rows, out, count, k, bias)
                                      : avx2Lanes::filterBytes<TapForm::any> (rows, out, count, k, bias);
    return form == TapForm::even  ? sse2Lanes::filterBytes<TapForm::even> (rows, out, count, k, bias)
         : form == TapForm::odd   ? sse2Lanes::filterBytes<TapForm::odd> (rows, out, count, k, bias)
                                  : sse2Lanes::filterBytes<TapForm::any> (rows, out, count, k, bias);
}

//==============================================================================
/** Eight pixels' strongest bytes, each in the low byte of its 32-bit lane: the winner
    of bytes 0 and 1 and that of 2 and 3 (a later byte only when strictly farther), then
    the winner of those two. */
__attribute__ ((target ("avx2"), always_inline)) inline __m256i strongest8 (const juce::uint8* pixels) noexcept
{
    const auto v = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (pixels));
    const auto zero = _mm256_setzero_si256();
    const auto d = _mm256_abs_epi8 (_mm256_xor_si256 (v, _mm256_set1_epi8 ((char) 0x80))); // 0 reads 128, unsigned
    const auto v1 = _mm256_srli_epi32 (v, 8), d1 = _mm256_srli_epi32 (d, 8);
    const auto pair = _mm256_blendv_epi8 (v1, v, _mm256_cmpeq_epi8 (_mm256_subs_epu8 (d1, d), zero));
    const auto pairDistance = _mm256_max_epu8 (d, d1);
    const auto v2 = _mm256_srli_epi32 (pair, 16), d2 = _mm256_srli_epi32 (pairDistance, 16);
    const auto best = _mm256_blendv_epi8 (v2, pair, _mm256_cmpeq_epi8 (_mm256_subs_epu8 (d2, pairDistance), zero));
    return _mm256_and_si256 (best, _mm256_set1_epi32 (0xff));
}

__attribute__ ((target ("avx2"))) int strongestEdgeBytesAvx2 (const juce::uint8* filtered, juce::uint8* out, int pixels) noexcept
{
    const auto order = _mm256_setr_epi32 (0, 4, 1, 5, 2, 6, 3, 7);
    int x = 0;
    for (; x + 32 <= pixels; x += 32)
    {
        const auto* p = filtered + 4 * x;
        const auto words0 = _mm256_packus_epi32 (strongest8 (p), strongest8 (p + 32));
        const auto words1 = _mm256_packus_epi32 (strongest8 (p + 64), strongest8 (p + 96));
        const auto bytes = _mm256_permutevar8x32_epi32 (_mm256_packus_epi16 (words0, words1), order);
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (out + x), bytes);
    }
    return x;
}

inline __m128i choose (__m128i mask, __m128i whereSet, __m128i elsewhere) noexcept
{
    return _mm_or_si128 (_mm_and_si128 (mask, whereSet), _mm_andnot_si128 (mask, elsewhere));
}

/** Four pixels' strongest bytes, each in the low byte of its 32-bit lane (as strongest8). */
inline __m128i strongest4 (const juce::uint8* pixels) noexcept
{
    const auto v = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (pixels));
    const auto zero = _mm_setzero_si128(), middle = _mm_set1_epi8 ((char) 0x80);
    const auto d = _mm_or_si128 (_mm_subs_epu8 (v, middle), _mm_subs_epu8 (middle, v));
    const auto v1 = _mm_srli_epi32 (v, 8), d1 = _mm_srli_epi32 (d, 8);
    const auto pair = choose (_mm_cmpeq_epi8 (_mm_subs_epu8 (d1, d), zero), v, v1);
    const auto pairDistance = _mm_max_epu8 (d, d1);
    const auto v2 = _mm_srli_epi32 (pair, 16), d2 = _mm_srli_epi32 (pairDistance, 16);
    const auto best = choose (_mm_cmpeq_epi8 (_mm_subs_epu8 (d2, pairDistance), zero), pair, v2);
    return _mm_and_si128 (best, _mm_set1_epi32 (0xff));
}

int strongestEdgeBytesSse2 (const juce::uint8* filtered, juce::uint8* out, int pixels) noexcept
{
    int x = 0;
    for (; x + 16 <= pixels; x += 16)
    {
        const auto* p = filtered + 4 * x;
        // The lanes hold bytes, so the signed packing to words never saturates.
        const auto words0 = _mm_packs_epi32 (strongest4 (p), strongest4 (p + 16));
        const auto words1 = _mm_packs_epi32 (strongest4 (p + 32), strongest4 (p + 48));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (out + x), _mm_packus_epi16 (words0, words1));
    }
    return x;
}
#endif
} // namespace

void filterEdgeBytes (const juce::uint8* const rows[7], juce::uint8* out, int count, const EdgeKernel& k, int bias) noexcept
{
    int i = 0;
#if SX_EDGE_ROWS_VECTOR
    // Larger taps or divisors (no kernel of ours has them) take the plain steps.
    const bool fits = k.normaliser >= 1 && k.normaliser <= largestNormaliser
                   && std::all_of (k.taps.begin(), k.taps.end(), [] (int t) { return std::abs (t) <= 255; });
    if (fits)
        i = filterEdgeBytesVector (rows, out, count, k, bias);
#endif
    for (; i < count; ++i)
        out[i] = filteredByte (rows, i, k, bias);
}

void strongestEdgeBytes (const juce::uint8* filtered, juce::uint8* out, int pixels) noexcept
{
    int x = 0;
#if SX_EDGE_ROWS_VECTOR
    x = sxAvx2LoopsRun() ? strongestEdgeBytesAvx2 (filtered, out, pixels) : strongestEdgeBytesSse2 (filtered, out, pixels);
#endif
    for (; x < pixels; ++x)
        out[x] = strongestByte (filtered + 4 * x);
}

void edgeLengths (const juce::uint8* gx, const juce::uint8* gy, juce::uint8* out, int count) noexcept
{
    int i = 0;
#if SX_EDGE_ROWS_VECTOR
    i = sxAvx2LoopsRun() ? avx2Lanes::lengths (gx, gy, out, count) : sse2Lanes::lengths (gx, gy, out, count);
#endif
    for (; i < count; ++i)
        out[i] = edgeLength (gx[i], gy[i]);
}
