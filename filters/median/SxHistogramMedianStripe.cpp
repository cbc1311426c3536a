/*
 * Filters one stripe of the histogram median with all 16 bins of a histogram in one 256-bit
 * register. The stripe loop is included as text in each namespace and builds on the register
 * functions defined ahead of it, so these must keep the same names and meaning in both.
 * vectorHistogramMedianStripe checks radius and channel count, then runs the widest set the
 * processor offers; on false the caller has to filter the stripe by other means.
 */
#include "filters/median/SxHistogramMedianStripe.h"

#include "imaging/SxVectorPaths.h"

#include <climits>
#include <cstddef>

#if defined(__x86_64__)
 #include <immintrin.h>
#endif

namespace
{
constexpr int binCount = 16;

/** Row b has ones in the lanes above b: added to a cumulative histogram it counts one value of bin b. */
struct LanesAbove
{
    alignas (64) juce::uint16 lanes[binCount][binCount] {};
};

constexpr LanesAbove makeLanesAbove()
{
    LanesAbove table;
    // Lane k of a cumulative histogram counts the values in bins below k, so a value in bin 13
    // raises lanes 14 and 15, and row 15 stays zero.
    for (int b = 0; b < binCount; ++b)
        for (int k = b + 1; k < binCount; ++k)
            table.lanes[b][k] = 1;
    return table;
}

constexpr LanesAbove lanesAbove = makeLanesAbove();

inline int clampIndex (int i, int last) noexcept { return i < 0 ? 0 : (i > last ? last : i); }
} // namespace

#if defined(__x86_64__)
// Each set's functions carry their instruction set as a function attribute
// (SX_LANES_TARGET, also read by the included stripe loop): clang ignores GCC's
// target pragma.
#define SX_LANES_TARGET __attribute__ ((target ("avx2,popcnt")))
namespace avx2Histograms
{
using H = __m256i;
SX_LANES_TARGET inline H load (const juce::uint16* p) noexcept { return _mm256_load_si256 (reinterpret_cast<const __m256i*> (p)); }
SX_LANES_TARGET inline void store (juce::uint16* p, H h) noexcept { _mm256_store_si256 (reinterpret_cast<__m256i*> (p), h); }
SX_LANES_TARGET inline H add (H a, H b) noexcept { return _mm256_add_epi16 (a, b); }
SX_LANES_TARGET inline H subtract (H a, H b) noexcept { return _mm256_sub_epi16 (a, b); }
SX_LANES_TARGET inline H zero() noexcept { return _mm256_setzero_si256(); }
SX_LANES_TARGET inline H splat (int v) noexcept { return _mm256_set1_epi16 ((short) v); }
/** Lanes whose count is at most the limit's, counts read unsigned. */
SX_LANES_TARGET inline int lanesAtMost (H counts, H limit) noexcept
{
    // AVX2 orders 16-bit lanes only as signed numbers, where a count of 40000 reads as negative;
    // the unsigned minimum equals the count exactly where it is within the limit.
    const H atMost = _mm256_cmpeq_epi16 (_mm256_min_epu16 (counts, limit), counts);
    // The byte mask has two bits per 16-bit lane: five matching lanes give ten bits, halved to 5.
    return _mm_popcnt_u32 ((unsigned) _mm256_movemask_epi8 (atMost)) >> 1;
}
SX_LANES_TARGET inline int laneOf (H h, int lane) noexcept
{
    alignas (32) juce::uint16 lanes[binCount];
    store (lanes, h);
    return lanes[lane];
}
#include "SxHistogramMedianRows.inc"
} // namespace avx2Histograms
#undef SX_LANES_TARGET

#define SX_LANES_TARGET __attribute__ ((target ("avx2,popcnt,avx512f,avx512bw,avx512vl")))
namespace avx512Histograms
{
using H = __m256i;
SX_LANES_TARGET inline H load (const juce::uint16* p) noexcept { return _mm256_load_si256 (reinterpret_cast<const __m256i*> (p)); }
SX_LANES_TARGET inline void store (juce::uint16* p, H h) noexcept { _mm256_store_si256 (reinterpret_cast<__m256i*> (p), h); }
SX_LANES_TARGET inline H add (H a, H b) noexcept { return _mm256_add_epi16 (a, b); }
SX_LANES_TARGET inline H subtract (H a, H b) noexcept { return _mm256_sub_epi16 (a, b); }
SX_LANES_TARGET inline H zero() noexcept { return _mm256_setzero_si256(); }
SX_LANES_TARGET inline H splat (int v) noexcept { return _mm256_set1_epi16 ((short) v); }
SX_LANES_TARGET inline int lanesAtMost (H counts, H limit) noexcept { return _mm_popcnt_u32 (_mm256_cmple_epu16_mask (counts, limit)); }
SX_LANES_TARGET inline int laneOf (H h, int lane) noexcept
{
    // The cast drops the neighbouring lane that shares the extracted 32 bits.
    return (juce::uint16) _mm_cvtsi128_si32 (_mm256_castsi256_si128 (_mm256_permutexvar_epi16 (_mm256_set1_epi16 ((short) lane), h)));
}
#include "SxHistogramMedianRows.inc"
} // namespace avx512Histograms
#undef SX_LANES_TARGET
#endif

bool vectorHistogramMedianStripe (const HistogramMedianStripe& stripe) noexcept
{
#if defined(__x86_64__)
    // At radius 127 a window holds 255 x 255 = 65025 values, which fits 16 bits; radius 128 would
    // give 66049 and wrap.
    if (stripe.r < 1 || stripe.r > widestVectorMedianRadius || stripe.channels < 1 || stripe.channels > 4)
        return false;
    // Processors with AVX-512 run AVX2 too, so the wider set has to be asked first.
    if (sxAvx512LoopsRun())
        avx512Histograms::filterStripe (stripe);
    else if (sxAvx2LoopsRun())
        avx2Histograms::filterStripe (stripe);
    else
        return false;
    return true;
#else
    (void) stripe;
    return false;
#endif
}
