// The alpha-weighted box blur in vectors, chosen at run time where AVX2 is there.
#include "filters/blur/SxAlphaWeightedBlurVector.h"

#include "imaging/SxVectorPaths.h"
#include "imaging/SxWindowSums.h"

#include <algorithm>
#include <vector>

#if defined(__x86_64__)
 #include <immintrin.h>
#endif

namespace
{
#if defined(__x86_64__)
/** (a, r a, g a, b a) of four pixels as sixteen 16-bit lanes (each product at most 65025). */
__attribute__ ((target ("avx2"))) inline __m256i weightedFour (const juce::uint8* p) noexcept
{
    // Each pixel fills four neighbouring 16-bit lanes in the byte order a, r, g, b, so one 128-bit
    // half holds two whole pixels.
    const auto v = _mm256_cvtepu8_epi16 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (p)));
    const auto alpha = _mm256_shufflehi_epi16 (_mm256_shufflelo_epi16 (v, 0), 0);
    // Blend mask 0x11 puts 1 in each pixel's alpha lane, so alpha stays a instead of becoming a *
    // a. The low 16 bits of a product are all of it, since 65025 is below 65536.
    return _mm256_mullo_epi16 (v, _mm256_blend_epi16 (alpha, _mm256_set1_epi16 (1), 0x11));
}

/** columns += the weighted row entering, -= the one leaving (either may be null). The
    lanes wrap modulo 2^32 on the way, but every true sum fits them. */
__attribute__ ((target ("avx2"))) void updateColumns (juce::uint32* columns, const juce::uint8* entering, const juce::uint8* leaving,
                                                      int w) noexcept
{
    int x = 0;
    // Zero extension matters here: products above 32767 would turn negative if the words were
    // widened as signed.
    const auto widen = [] (__m256i words, __m256i& lo, __m256i& hi) __attribute__ ((target ("avx2")))
    {
        lo = _mm256_cvtepu16_epi32 (_mm256_castsi256_si128 (words));
        hi = _mm256_cvtepu16_epi32 (_mm256_extracti128_si256 (words, 1));
    };
    for (; x + 4 <= w; x += 4)
    {
        auto* c = reinterpret_cast<__m256i*> (columns + 4 * (size_t) x);
        auto lo = _mm256_loadu_si256 (c), hi = _mm256_loadu_si256 (c + 1);
        __m256i a, b;
        if (entering != nullptr)
        {
            widen (weightedFour (entering + 4 * (size_t) x), a, b);
            lo = _mm256_add_epi32 (lo, a);
            hi = _mm256_add_epi32 (hi, b);
        }
        if (leaving != nullptr)
        {
            widen (weightedFour (leaving + 4 * (size_t) x), a, b);
            lo = _mm256_sub_epi32 (lo, a);
            hi = _mm256_sub_epi32 (hi, b);
        }
        _mm256_storeu_si256 (c, lo);
        _mm256_storeu_si256 (c + 1, hi);
    }
    // The last w % 4 columns go one at a time, as a 16-byte load there would run past the row's w
    // pixels.
    for (; x < w; ++x)
        for (int k = 0; k < 4; ++k)
        {
            const auto weighted = [k] (const juce::uint8* p) { return k == 0 ? (juce::uint32) p[0] : (juce::uint32) p[k] * p[0]; };
            if (entering != nullptr)
                columns[4 * (size_t) x + (size_t) k] += weighted (entering + 4 * (size_t) x);
            if (leaving != nullptr)
                columns[4 * (size_t) x + (size_t) k] -= weighted (leaving + 4 * (size_t) x);
        }
}

/** Four pixels' window sums (a, r a, g a, b a each) -> four pixels: alpha by the count's
    reciprocal, colour by that of max (alpha sum, 1), each (n + 0.5) * reciprocal truncated
    in double, as SxExactDivide does. */
__attribute__ ((target ("avx2"))) inline void storeFour (const __m128i* sums, __m256d byCount, juce::uint8* out) noexcept
{
    // A 4 x 4 transpose: t0 becomes a0 a1 r0 r1 and t1 a2 a3 r2 r3, so joining their low halves
    // gives four alphas and their high halves four reds; t2 and t3 do the same for green and blue.
    const auto t0 = _mm_unpacklo_epi32 (sums[0], sums[1]), t1 = _mm_unpacklo_epi32 (sums[2], sums[3]);
    const auto t2 = _mm_unpackhi_epi32 (sums[0], sums[1]), t3 = _mm_unpackhi_epi32 (sums[2], sums[3]);
    // The conversion reads signed 32-bit lanes, hence the caller's limit of 2^31 on a window's
    // sums.
    const auto alpha = _mm256_cvtepi32_pd (_mm_unpacklo_epi64 (t0, t1));
    const auto half = _mm256_set1_pd (0.5);
    // Where the alpha sum is 0 the colour sums are 0 too, and (0 + 0.5) * 1 truncates to 0.
    const auto byAlpha = _mm256_div_pd (_mm256_set1_pd (1.0), _mm256_max_pd (alpha, _mm256_set1_pd (1.0)));
    // The half keeps exact multiples from rounding to just below their quotient, without reaching
    // the next one: 765 / 3 gives 255.17, so 255, and 764 / 3 gives 254.83, so 254.
    const auto quotient = [&] (__m128i n, __m256d reciprocal) __attribute__ ((target ("avx2")))
    {
        return _mm256_cvttpd_epi32 (_mm256_mul_pd (_mm256_add_pd (_mm256_cvtepi32_pd (n), half), reciprocal));
    };
    const auto a = _mm256_cvttpd_epi32 (_mm256_mul_pd (_mm256_add_pd (alpha, half), byCount));
    const auto r = quotient (_mm_unpackhi_epi64 (t0, t1), byAlpha);
    const auto g = quotient (_mm_unpacklo_epi64 (t2, t3), byAlpha);
    const auto b = quotient (_mm_unpackhi_epi64 (t2, t3), byAlpha);
    // The quotients lie in 0..255, so neither saturating pack alters them; the bytes come out as
    // four alphas, four reds, four greens, four blues.
    const auto planar = _mm_packus_epi16 (_mm_packs_epi32 (a, r), _mm_packs_epi32 (g, b));
    const auto interleave = _mm_setr_epi8 (0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    _mm_storeu_si128 (reinterpret_cast<__m128i*> (out), _mm_shuffle_epi8 (planar, interleave));
}

/** One row from the column sums: a running sum along it, four pixels stored at a time. */
__attribute__ ((target ("avx2"))) void blurRow (const juce::uint32* columns, int w, int r, const double* byColumns,
                                                juce::uint8* out) noexcept
{
    const auto column = [columns] (int i) { return _mm_loadu_si128 (reinterpret_cast<const __m128i*> (columns + 4 * (size_t) i)); };
    auto sum = _mm_setzero_si128();
    for (int i = 0; i <= std::min (w - 1, r); ++i)
        sum = _mm_add_epi32 (sum, column (i));
    // Moves the window from centre x to x + 1, skipping columns outside the row. With r = 2, x = 2
    // adds column 5 and drops column 0, leaving 1..5.
    const auto advance = [&] (int x)
    {
        if (x + r + 1 < w)
            sum = _mm_add_epi32 (sum, column (x + r + 1));
        if (x - r >= 0)
            sum = _mm_sub_epi32 (sum, column (x - r));
    };
    // Columns in the window after clipping: for w = 10 and r = 2, x = 0 gives 3 and x = 5 gives 5.
    const auto columnsAt = [&] (int x) { return std::min (w - 1, x + r) - std::max (0, x - r) + 1; };

    __m128i four[4];
    int x = 0;
    for (; x + 4 <= w; x += 4)
    {
        for (int k = 0; k < 4; ++k)
        {
            four[k] = sum;
            advance (x + k);
        }
        // When no window of the four is clipped they share one reciprocal; the test also implies w
        // > 2r + 1, so that index exists.
        const auto byCount = x >= r && x + 3 + r <= w - 1 ? _mm256_set1_pd (byColumns[2 * r + 1])
                                                           : _mm256_setr_pd (byColumns[columnsAt (x)], byColumns[columnsAt (x + 1)],
                                                                             byColumns[columnsAt (x + 2)], byColumns[columnsAt (x + 3)]);
        storeFour (four, byCount, out + 4 * (size_t) x);
    }
    // The lanes past the row's end are computed but dropped. Their column index is clamped to w -
    // 1, because with r = 1 an unclamped w + 2 would give a count of -1.
    if (x < w)
    {
        const int left = w - x;
        for (int k = 0; k < 4; ++k)
        {
            four[k] = sum;
            if (k < left)
                advance (x + k);
        }
        // storeFour writes 16 bytes, more than the row has left.
        juce::uint8 tail[16];
        storeFour (four, _mm256_setr_pd (byColumns[columnsAt (x)], byColumns[columnsAt (std::min (x + 1, w - 1))],
                                         byColumns[columnsAt (std::min (x + 2, w - 1))], byColumns[columnsAt (std::min (x + 3, w - 1))]),
                   tail);
        std::copy (tail, tail + 4 * left, out + 4 * (size_t) x);
    }
}
#endif
} // namespace

bool alphaWeightedBoxBlurVector (const SxImageRgbaBytes& in, SxImageRgbaBytes& destination, int w, int h, int r)
{
#if defined(__x86_64__)
    if (! sxAvx2LoopsRun() || w < 1 || h < 1 || r < 1)
        return false;
    // The clipped window's pixel count times 65025 bounds every sum. At most 33025 pixels pass: in
    // a large image r = 90 (181 x 181 = 32761) does, r = 91 (33489) does not.
    const auto largestWindow = (juce::uint64) std::min (w, 2 * r + 1) * (juce::uint64) std::min (h, 2 * r + 1);
    if (largestWindow * 65025u >= ((juce::uint64) 1 << 31))
        return false;

    std::vector<juce::uint32> columns ((size_t) w * 4 + 4, 0);
    // Indexed by the window's column count; entry 0 is unused.
    std::vector<double> byColumns ((size_t) std::min (w, 2 * r + 1) + 1);
    // Loads the window of row 0, which is why the loop below updates the columns only from y = 1.
    for (int y = 0; y <= std::min (h - 1, r); ++y)
        updateColumns (columns.data(), in.getLine (y), nullptr, w);
    int lastRows = 0;
    for (int y = 0; y < h; ++y)
    {
        // Row y - r - 1 is read a second time to be subtracted, after destination rows up to y - 1
        // are written, so the two images must be distinct.
        if (y > 0)
            updateColumns (columns.data(), y + r <= h - 1 ? in.getLine (y + r) : nullptr, y - r - 1 >= 0 ? in.getLine (y - r - 1) : nullptr, w);
        const int rows = std::min (h - 1, y + r) - std::max (0, y - r) + 1;
        // The table changes only where the window is clipped differently: with h = 10 and r = 2
        // the row counts run 3, 4, then 5 for y = 2..7, then 4, 3.
        if (rows != lastRows)
        {
            // The reciprocal of each pixel count a window of this row can hold, as the plain loop takes it.
            for (size_t c = 1; c < byColumns.size(); ++c)
                byColumns[c] = SxExactDivide ((juce::uint64) rows * c).reciprocal;
            lastRows = rows;
        }
        blurRow (columns.data(), w, r, byColumns.data(), destination.getLine (y));
    }
    return true;
#else
    (void) in;
    (void) destination;
    (void) w;
    (void) h;
    (void) r;
    // False sends alphaWeightedBoxBlurRgba on to its plain loop.
    return false;
#endif
}
