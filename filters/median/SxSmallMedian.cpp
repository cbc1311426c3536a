/*
 * Takes medians of 3 x 3 and 5 x 5 windows, on x86-64 with byte minimum and maximum operations
 * that treat a whole register of pixels at once. buildNetwork works out at compile time which
 * comparisons the middle value depends on. Each lane namespace defines the same four register
 * functions and then includes the shared row code. smallMedianBytes turns the radius into a
 * template argument and smallMedianOfRadius picks the widest lanes available; other platforms give
 * each byte its own window through plainMedianRows.
 */
#include "filters/median/SxSmallMedian.h"

#include "imaging/SxVectorPaths.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#if defined(__x86_64__)
 #include <immintrin.h>
#endif

namespace
{
struct Comparator
{
    // Wire indices with first below second: the smaller value goes to first, the larger to second.
    int first, second;
};

/** The comparators the median wire depends on in Batcher's odd-even merge sort of the
    next power of two, the missing wires padded with 255s (a comparator reaching one
    changes nothing, so it is left out). */
struct MedianNetwork
{
    Comparator pairs[256] {};
    int size = 0;
};

constexpr MedianNetwork buildNetwork (int samples)
{
    // Nine samples use the 16-wire network, 25 samples the 32-wire one.
    int n = 1;
    while (n < samples)
        n <<= 1;
    Comparator all[512] {};
    int count = 0;
    // p is the length of the runs already sorted and k the distance between compared wires. The
    // division test keeps a comparator inside one pair of runs: for p = 2, k = 1 it accepts wires
    // 1 and 2 but rejects 3 and 4, as 3 / 4 and 4 / 4 differ.
    for (int p = 1; p < n; p <<= 1)
        for (int k = p; k >= 1; k >>= 1)
            for (int j = k % p; j + k < n; j += 2 * k)
                for (int i = 0; i < std::min (k, n - j - k); ++i)
                    if ((i + j) / (p * 2) == (i + j + k) / (p * 2))
                        all[count++] = { i + j, i + j + k };

    bool needed[64] {};
    // Only the middle output matters, wire 4 of 9 or 12 of 25.
    needed[samples / 2] = true;
    MedianNetwork kept;
    // Walks from the last comparator back. One that feeds a needed wire is kept, and both its
    // inputs become needed in turn; going forward could not tell which results are used later.
    for (int c = count - 1; c >= 0; --c)
        if (all[c].second < samples && (needed[all[c].first] || needed[all[c].second]))
        {
            kept.pairs[kept.size++] = all[c];
            needed[all[c].first] = needed[all[c].second] = true;
        }
    // Collected from last to first, so the order is turned back to the one in which they must run.
    std::reverse (kept.pairs, kept.pairs + kept.size);
    return kept;
}

template <int R>
inline constexpr MedianNetwork networkFor = buildNetwork ((2 * R + 1) * (2 * R + 1));

/** The bytes of one row before first and from done on, one at a time, columns clamped. */
template <int R>
void edgeMedians (const juce::uint8* const* rows, juce::uint8* out, int width, int channels, size_t first, size_t done) noexcept
{
    constexpr int side = 2 * R + 1;
    const size_t total = (size_t) width * (size_t) channels;
    auto one = [&] (size_t at)
    {
        // With 4 channels, byte 9 is channel 1 of pixel 2.
        const int x = (int) (at / (size_t) channels), c = (int) (at % (size_t) channels);
        juce::uint8 window[side * side];
        // Columns are clamped here, but the row pointers must already be clamped by the caller.
        for (int k = 0; k < side; ++k)
            for (int d = 0; d < side; ++d)
                window[k * side + d] = rows[k][(size_t) std::clamp (x + d - R, 0, width - 1) * (size_t) channels + (size_t) c];
        // A full sort is not needed: this puts just the middle rank in its place.
        std::nth_element (window, window + side * side / 2, window + side * side);
        out[at] = window[side * side / 2];
    };
    for (size_t at = 0; at < std::min (first, total); ++at)
        one (at);
    // Starting at the larger of the two keeps bytes from being computed twice when done lies below
    // first: with first = 4, done = 0 and 12 bytes, the loops cover 0..3 and 4..11.
    for (size_t at = std::max (done, first); at < total; ++at)
        one (at);
}
} // namespace

#if defined(__x86_64__)
// Each lane set's functions carry their instruction set as a function attribute
// (SX_LANES_TARGET, also read by the included rows): clang ignores GCC's target pragma.
#define SX_LANES_TARGET
namespace sse2Lanes
{
using V = __m128i;
// Unaligned access, since a neighbouring pixel may start at any byte. SSE2 belongs to every x86-64
// processor, so this set needs no target attribute.
SX_LANES_TARGET inline V loadBytes (const juce::uint8* p) noexcept { return _mm_loadu_si128 (reinterpret_cast<const __m128i*> (p)); }
SX_LANES_TARGET inline void storeBytes (juce::uint8* p, V v) noexcept { _mm_storeu_si128 (reinterpret_cast<__m128i*> (p), v); }
SX_LANES_TARGET inline V lower (V a, V b) noexcept { return _mm_min_epu8 (a, b); }
SX_LANES_TARGET inline V upper (V a, V b) noexcept { return _mm_max_epu8 (a, b); }
#include "SxSmallMedianRows.inc"
} // namespace sse2Lanes
#undef SX_LANES_TARGET

#define SX_LANES_TARGET __attribute__ ((target ("avx2")))
namespace avx2Lanes
{
using V = __m256i;
SX_LANES_TARGET inline V loadBytes (const juce::uint8* p) noexcept { return _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (p)); }
SX_LANES_TARGET inline void storeBytes (juce::uint8* p, V v) noexcept { _mm256_storeu_si256 (reinterpret_cast<__m256i*> (p), v); }
SX_LANES_TARGET inline V lower (V a, V b) noexcept { return _mm256_min_epu8 (a, b); }
SX_LANES_TARGET inline V upper (V a, V b) noexcept { return _mm256_max_epu8 (a, b); }
#include "SxSmallMedianRows.inc"
} // namespace avx2Lanes
#undef SX_LANES_TARGET

// The byte minimum and maximum on 512-bit registers belong to avx512bw; avx512f alone lacks them.
#define SX_LANES_TARGET __attribute__ ((target ("avx512f,avx512bw")))
namespace avx512Lanes
{
using V = __m512i;
SX_LANES_TARGET inline V loadBytes (const juce::uint8* p) noexcept { return _mm512_loadu_si512 (p); }
SX_LANES_TARGET inline void storeBytes (juce::uint8* p, V v) noexcept { _mm512_storeu_si512 (p, v); }
SX_LANES_TARGET inline V lower (V a, V b) noexcept { return _mm512_min_epu8 (a, b); }
SX_LANES_TARGET inline V upper (V a, V b) noexcept { return _mm512_max_epu8 (a, b); }
#include "SxSmallMedianRows.inc"
} // namespace avx512Lanes
#undef SX_LANES_TARGET
#endif

namespace
{
/** The plain form: every byte through its own window. */
template <int R>
void plainMedianRows (const juce::uint8* source, juce::uint8* destination, int width, int height, int sourceStride,
                      int destinationStride, int channels) noexcept
{
    constexpr int side = 2 * R + 1;
    for (int y = 0; y < height; ++y)
    {
        const juce::uint8* rows[side];
        // For y = 0 and R = 1 the rows are 0, 0 and 1, so the edge row is repeated.
        for (int k = 0; k < side; ++k)
            rows[k] = source + (size_t) std::clamp (y + k - R, 0, height - 1) * (size_t) sourceStride;
        // With first and done both 0, the edge routine covers the entire row.
        edgeMedians<R> (rows, destination + (size_t) y * (size_t) destinationStride, width, channels, 0, 0);
    }
}

template <int R>
void smallMedianOfRadius (const juce::uint8* source, juce::uint8* destination, int width, int height, int sourceStride,
                          int destinationStride, int channels) noexcept
{
#if defined(__x86_64__)
    // Widest first, as a processor with AVX-512 also passes the AVX2 test; SSE2 is left as the
    // fallback without a test.
    if (sxAvx512LoopsRun())
        avx512Lanes::medianRows<R> (source, destination, width, height, sourceStride, destinationStride, channels);
    else if (sxAvx2LoopsRun())
        avx2Lanes::medianRows<R> (source, destination, width, height, sourceStride, destinationStride, channels);
    else
        sse2Lanes::medianRows<R> (source, destination, width, height, sourceStride, destinationStride, channels);
#else
    plainMedianRows<R> (source, destination, width, height, sourceStride, destinationStride, channels);
#endif
}
} // namespace

bool smallMedianBytes (const juce::uint8* source, juce::uint8* destination, int width, int height, int sourceStride,
                       int destinationStride, int radius, int channels) noexcept
{
    if (radius == 1)
        smallMedianOfRadius<1> (source, destination, width, height, sourceStride, destinationStride, channels);
    else if (radius == 2)
        smallMedianOfRadius<2> (source, destination, width, height, sourceStride, destinationStride, channels);
    // False means nothing was written and the caller still has to filter, which includes radius 0.
    return radius == 1 || radius == 2;
}
