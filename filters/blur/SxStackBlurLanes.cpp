/*
 * Blurs rows and columns of 8-bit pixels with triangular weights, by stepping three running sums
 * from one output to the next instead of adding up the window again. The two public loops first
 * ask stackBlurLanesRun and, on false, return with nothing written or stepped, so the caller can
 * do the same work its own way. The row loop seeds its sums itself from the padded row. The column
 * loop keeps no state: the sums live in the caller's arrays, which must be seeded before the first
 * row and passed in row order.
 */
#include "filters/blur/SxStackBlurLanes.h"

#include "imaging/SxVectorPaths.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__)
 #include <immintrin.h>
#endif

namespace
{
/** (r + 1)^2 at most 2^16: sums (below 255 times that) are exact in float and so are
    the quotients' truncations (see quotientBytes). */
bool sumsFitFloat (int r) noexcept { return r >= 1 && r < 256; }

#if defined(__x86_64__)
/** trunc (s / t) of eight sums. Sums are exact in float and t = (r + 1)^2 is at most
    2^16, so a quotient below 256 that is not a whole number lies at least 2^-16 under
    the next one, more than float's half step of 2^-17 there: the rounded quotient
    truncates to the exact one. */
__attribute__ ((target ("avx2"))) inline __m128i quotientBytes (__m256i s, __m256 divisor) noexcept
{
    const auto q = _mm256_cvttps_epi32 (_mm256_div_ps (_mm256_cvtepi32_ps (s), divisor));
    // Packing the two halves separately keeps the lanes in order; quotients are at most 255, so
    // neither saturating pack changes a value.
    const auto words = _mm_packus_epi32 (_mm256_castsi256_si128 (q), _mm256_extracti128_si256 (q, 1));
    return _mm_packus_epi16 (words, words);
}

__attribute__ ((target ("avx2"))) inline __m128i widenPixel (const juce::uint8* p) noexcept
{
    int bytes;
    // Copies exactly four bytes, so the last padded pixel can be read without touching what
    // follows it.
    std::memcpy (&bytes, p, 4);
    return _mm_cvtepu8_epi32 (_mm_cvtsi32_si128 (bytes));
}

/** The running sums go four channels at a time into a block of sums, which is then
    divided eight lanes at a time. */
__attribute__ ((target ("avx2"))) void stackBlurRowAvx2 (const juce::uint8* e, int w, int r, juce::uint8* out) noexcept
{
    const int total = (r + 1) * (r + 1);
    const auto divisor = _mm256_set1_ps ((float) total);
    auto sum = _mm_setzero_si128(), sumIn = _mm_setzero_si128(), sumOut = _mm_setzero_si128();
    // Seeds the sums for x = 0; the centre counts in sumOut. With r = 1 and pixels 10, 20, 30 at
    // -1, 0, 1: sum = 10 + 40 + 30 = 80, sumOut = 30, sumIn = 30, and 80 / 4 gives 20.
    for (int j = -r; j <= r; ++j)
    {
        const auto v = widenPixel (e + 4 * j);
        sum = _mm_add_epi32 (sum, _mm_mullo_epi32 (v, _mm_set1_epi32 (r + 1 - std::abs (j))));
        if (j <= 0)
            sumOut = _mm_add_epi32 (sumOut, v);
        else
            sumIn = _mm_add_epi32 (sumIn, v);
    }
    constexpr int block = 64;
    // The aligned loads below need the 32-byte alignment: an even i puts sums + 4 i on a 32-byte
    // boundary.
    alignas (32) juce::int32 sums[4 * block];
    for (int x0 = 0; x0 < w; x0 += block)
    {
        const int n = std::min (block, w - x0);
        for (int i = 0; i < n; ++i)
        {
            const int x = x0 + i;
            _mm_store_si128 (reinterpret_cast<__m128i*> (sums + 4 * i), sum);
            const auto entering = widenPixel (e + 4 * (x + r + 1)), next = widenPixel (e + 4 * (x + 1)), leaving = widenPixel (e + 4 * (x - r));
            // Uses sumIn and sumOut before they change: weights ahead of the centre rise by one,
            // those at and behind it fall by one. Continuing the example with 40 entering, sum =
            // 80 + 30 + 40 - 30 = 120, which is 10 * 0 + 20 + 2 * 30 + 40.
            sum = _mm_add_epi32 (sum, _mm_sub_epi32 (_mm_add_epi32 (sumIn, entering), sumOut));
            sumOut = _mm_add_epi32 (sumOut, _mm_sub_epi32 (next, leaving));
            sumIn = _mm_add_epi32 (sumIn, _mm_sub_epi32 (entering, next));
        }
        auto* o = out + 4 * (size_t) x0;
        int i = 0;
        for (; i + 2 <= n; i += 2)
            _mm_storel_epi64 (reinterpret_cast<__m128i*> (o + 4 * i),
                              quotientBytes (_mm256_load_si256 (reinterpret_cast<const __m256i*> (sums + 4 * i)), divisor));
        if (i < n)
        {
            // An odd w leaves one pixel in the last block. The upper lanes are zeroed, and only
            // four bytes are written, so nothing past the row is touched.
            const auto bytes = quotientBytes (_mm256_zextsi128_si256 (_mm_load_si128 (reinterpret_cast<const __m128i*> (sums + 4 * i))), divisor);
            const int word = _mm_cvtsi128_si32 (bytes);
            std::memcpy (o + 4 * i, &word, 4);
        }
    }
}

__attribute__ ((target ("avx2"))) inline __m256i bytesAt (const juce::uint8* p) noexcept
{
    return _mm256_cvtepu8_epi32 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (p)));
}

inline __m256i* at (juce::int32* p) noexcept { return reinterpret_cast<__m256i*> (p); }

__attribute__ ((target ("avx2"))) void stackBlurColumnAvx2 (juce::uint8* out, juce::int32* s, juce::int32* in, juce::int32* outSum,
                                                            const juce::uint8* entering, const juce::uint8* next,
                                                            const juce::uint8* leaving, size_t lanes, int r) noexcept
{
    const int total = (r + 1) * (r + 1);
    const auto divisor = _mm256_set1_ps ((float) total);
    size_t lane = 0;
    for (; lane + 8 <= lanes; lane += 8)
    {
        const auto sum = _mm256_loadu_si256 (at (s + lane)), sumIn = _mm256_loadu_si256 (at (in + lane)),
                   sumOut = _mm256_loadu_si256 (at (outSum + lane));
        // Written before the sums step, and before the source bytes are read: a source row sharing
        // memory with out would be read already blurred.
        _mm_storel_epi64 (reinterpret_cast<__m128i*> (out + lane), quotientBytes (sum, divisor));
        const auto e = bytesAt (entering + lane), n = bytesAt (next + lane), l = bytesAt (leaving + lane);
        _mm256_storeu_si256 (at (s + lane), _mm256_add_epi32 (sum, _mm256_sub_epi32 (_mm256_add_epi32 (sumIn, e), sumOut)));
        _mm256_storeu_si256 (at (outSum + lane), _mm256_add_epi32 (sumOut, _mm256_sub_epi32 (n, l)));
        _mm256_storeu_si256 (at (in + lane), _mm256_add_epi32 (sumIn, _mm256_sub_epi32 (e, n)));
    }
    for (; lane < lanes; ++lane) // lanes is a multiple of 4: at most one pixel left
    {
        out[lane] = (juce::uint8) (s[lane] / total);
        // The same order as above: s takes the old in and outSum, so it must be stepped first.
        s[lane] += in[lane] + entering[lane] - outSum[lane];
        outSum[lane] += next[lane] - leaving[lane];
        in[lane] += entering[lane] - next[lane];
    }
}
#endif
} // namespace

// Radius 0 is refused as well as 256 and above: at r = 256 the largest sum, 255 * 257 * 257 =
// 16842495, would pass 2^24.
bool stackBlurLanesRun (int r) noexcept
{
#if defined(__x86_64__)
    return sumsFitFloat (r) && sxAvx2LoopsRun();
#else
    juce::ignoreUnused (r);
    return false;
#endif
}

bool stackBlurRowLanes (const juce::uint8* e, int w, int r, juce::uint8* out) noexcept
{
    if (! stackBlurLanesRun (r))
        return false;
#if defined(__x86_64__)
    stackBlurRowAvx2 (e, w, r, out);
#endif
    // Where the loop is not compiled in, the check above has already returned false, so true
    // always means the row was written.
    juce::ignoreUnused (e, w, out);
    return true;
}

bool stackBlurColumnLanes (juce::uint8* out, juce::int32* sum, juce::int32* sumIn, juce::int32* sumOut, const juce::uint8* entering,
                           const juce::uint8* next, const juce::uint8* leaving, size_t lanes, int r) noexcept
{
    if (! stackBlurLanesRun (r))
        return false;
#if defined(__x86_64__)
    stackBlurColumnAvx2 (out, sum, sumIn, sumOut, entering, next, leaving, lanes, r);
#endif
    juce::ignoreUnused (out, sum, sumIn, sumOut, entering, next, leaving, lanes);
    return true;
}
