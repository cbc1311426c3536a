// Kernel sums over rows of floats: the exact ones (each tap a separate multiply and
// add, in ascending order), and the quick symmetric ones that are checked against a
// bound on their distance from the exact ones.
#include "imaging/SxKernelSums.h"

#include "imaging/SxVectorPaths.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <type_traits>
#include <vector>

#if defined(__x86_64__)
 #include <immintrin.h>
#endif

namespace
{
#if defined(__SSE2__)
/** Bytes (sum / weight + 0.5) truncated and clamped as kernelResult does, sixteen at a time. */
inline void storeKernelResults (const __m128 (&sums)[4], __m128 weight, juce::uint8* out) noexcept
{
    const auto half = _mm_set1_ps (0.5f), zero = _mm_setzero_ps(), top = _mm_set1_ps (255.0f);
    __m128i q[4];
    for (int j = 0; j < 4; ++j) // max (v, 0) turns a NaN into 0 like kernelResult
        q[j] = _mm_cvttps_epi32 (_mm_min_ps (_mm_max_ps (_mm_add_ps (_mm_div_ps (sums[j], weight), half), zero), top));
    const auto bytes = _mm_packus_epi16 (_mm_packs_epi32 (q[0], q[1]), _mm_packs_epi32 (q[2], q[3]));
    _mm_storeu_si128 (reinterpret_cast<__m128i*> (out), bytes);
}
#endif

/** One output of kernelSums. */
inline juce::uint8 exactSum (const float* kernel, int taps, const float* const* rows, float weight, size_t i) noexcept
{
    float sum = 0.0f;
    for (int k = 0; k < taps; ++k)
        sum += kernel[k] * rows[k][i];
    return kernelResult (sum, weight);
}

#if defined(__x86_64__)
/** The kernel loop eight floats a lane group (AVX), the same operations lane by lane;
    returns how many outputs it wrote. */
__attribute__ ((target ("avx"))) size_t kernelSumsAvx (const float* kernel, int taps, const float* const* rows, float weight,
                                                       juce::uint8* out, size_t count) noexcept
{
    const auto weights = _mm256_set1_ps (weight), half = _mm256_set1_ps (0.5f);
    const auto zero = _mm256_setzero_ps(), top = _mm256_set1_ps (255.0f);
    size_t i = 0;
    for (; i + 32 <= count; i += 32)
    {
        __m256 sums[4] = { zero, zero, zero, zero };
        for (int k = 0; k < taps; ++k)
        {
            const auto w = _mm256_set1_ps (kernel[k]);
            const float* row = rows[k] + i;
            for (int j = 0; j < 4; ++j)
                sums[j] = _mm256_add_ps (sums[j], _mm256_mul_ps (w, _mm256_loadu_ps (row + 8 * j)));
        }
        __m128i q[8];
        for (int j = 0; j < 4; ++j)
        {
            const auto v = _mm256_cvttps_epi32 (_mm256_min_ps (_mm256_max_ps (_mm256_add_ps (_mm256_div_ps (sums[j], weights), half), zero), top));
            q[2 * j] = _mm256_castsi256_si128 (v);
            q[2 * j + 1] = _mm256_extractf128_si256 (v, 1);
        }
        for (int j = 0; j < 2; ++j)
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (out + i + 16 * (size_t) j),
                              _mm_packus_epi16 (_mm_packs_epi32 (q[4 * j], q[4 * j + 1]), _mm_packs_epi32 (q[4 * j + 2], q[4 * j + 3])));
    }
    return i;
}

/** The same with sixteen floats a lane group (AVX-512). */
__attribute__ ((target ("avx512f"))) size_t kernelSumsAvx512 (const float* kernel, int taps, const float* const* rows, float weight,
                                                              juce::uint8* out, size_t count) noexcept
{
    const auto weights = _mm512_set1_ps (weight), half = _mm512_set1_ps (0.5f);
    const auto zero = _mm512_setzero_ps(), top = _mm512_set1_ps (255.0f);
    size_t i = 0;
    for (; i + 64 <= count; i += 64)
    {
        __m512 sums[4] = { zero, zero, zero, zero };
        for (int k = 0; k < taps; ++k)
        {
            const auto w = _mm512_set1_ps (kernel[k]);
            const float* row = rows[k] + i;
            for (int j = 0; j < 4; ++j)
                sums[j] = _mm512_add_ps (sums[j], _mm512_mul_ps (w, _mm512_loadu_ps (row + 16 * j)));
        }
        for (int j = 0; j < 4; ++j)
        {
            // Clamped to 0..255 first, so narrowing each lane to a byte keeps its value.
            const auto v = _mm512_cvttps_epi32 (_mm512_min_ps (_mm512_max_ps (_mm512_add_ps (_mm512_div_ps (sums[j], weights), half), zero), top));
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (out + i + 16 * (size_t) j), _mm512_cvtepi32_epi8 (v));
        }
    }
    return i;
}

/** What the quick loops need: the halved kernel, and the exact one for the outputs they redo. */
struct QuickPlan
{
    const float* halfTaps; // tap k divided by the weight, k = 0 .. taps / 2 (the centre tap last when taps is odd)
    int taps;
    float margin;
    const float* kernel;
    float weight;
};

/** The outputs of one lane group whose quick value lay within the margin of a byte boundary, redone exactly. */
template <typename Out>
inline void redo (const QuickPlan& p, const float* const* rows, Out* out, size_t first, unsigned lanes) noexcept
{
    for (; lanes != 0; lanes &= lanes - 1)
    {
        const auto i = first + (size_t) __builtin_ctz (lanes);
        out[i] = (Out) exactSum (p.kernel, p.taps, rows, p.weight, i);
    }
}

/** sum + 0.5 truncated (its floor, sum being at least 0), and which lanes lay within
    the margin (limit = 0.5 - margin) of a byte boundary. */
__attribute__ ((target ("avx512f"))) inline __m512i truncateChecked (__m512 sum, __m512 limit, unsigned& nearBoundary) noexcept
{
    const auto half = _mm512_set1_ps (0.5f);
    const auto v = _mm512_add_ps (sum, half);
    const auto q = _mm512_cvttps_epi32 (v);
    const auto fraction = _mm512_sub_ps (v, _mm512_cvtepi32_ps (q));
    const auto fromMiddle = _mm512_castsi512_ps (_mm512_and_si512 (_mm512_castps_si512 (_mm512_sub_ps (fraction, half)),
                                                                   _mm512_set1_epi32 (0x7fffffff)));
    nearBoundary = (unsigned) _mm512_cmp_ps_mask (fromMiddle, limit, _CMP_GT_OQ);
    return q;
}

__attribute__ ((target ("avx"))) inline __m256i truncateChecked (__m256 sum, __m256 limit, unsigned& nearBoundary) noexcept
{
    const auto half = _mm256_set1_ps (0.5f);
    const auto v = _mm256_add_ps (sum, half);
    const auto q = _mm256_cvttps_epi32 (v);
    const auto fraction = _mm256_sub_ps (v, _mm256_cvtepi32_ps (q));
    const auto fromMiddle = _mm256_and_ps (_mm256_sub_ps (fraction, half), _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff)));
    nearBoundary = (unsigned) _mm256_movemask_ps (_mm256_cmp_ps (fromMiddle, limit, _CMP_GT_OQ));
    return q;
}

/** The quick sums sixteen floats a lane group (AVX-512); returns how many outputs it wrote. */
__attribute__ ((target ("avx512f"))) size_t quickSumsAvx512 (const QuickPlan& p, const float* const* rows, juce::uint8* out,
                                                             size_t count) noexcept
{
    constexpr int groups = 4;
    const auto limit = _mm512_set1_ps (0.5f - p.margin);
    const int pairs = p.taps / 2;
    size_t i = 0;
    for (; i + 16 * groups <= count; i += 16 * groups)
    {
        __m512 sums[groups];
        for (int j = 0; j < groups; ++j)
            sums[j] = (p.taps & 1) != 0 ? _mm512_mul_ps (_mm512_set1_ps (p.halfTaps[pairs]), _mm512_loadu_ps (rows[pairs] + i + 16 * j))
                                        : _mm512_setzero_ps();
        for (int k = 0; k < pairs; ++k)
        {
            const auto w = _mm512_set1_ps (p.halfTaps[k]);
            const float *a = rows[k] + i, *b = rows[p.taps - 1 - k] + i;
            for (int j = 0; j < groups; ++j)
                sums[j] = _mm512_fmadd_ps (w, _mm512_add_ps (_mm512_loadu_ps (a + 16 * j), _mm512_loadu_ps (b + 16 * j)), sums[j]);
        }
        for (int j = 0; j < groups; ++j)
        {
            unsigned nearBoundary;
            const auto q = truncateChecked (sums[j], limit, nearBoundary);
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (out + i + 16 * (size_t) j), _mm512_cvtusepi32_epi8 (q)); // 255 at most
            if (nearBoundary != 0)
                redo (p, rows, out, i + 16 * (size_t) j, nearBoundary);
        }
    }
    return i;
}

/** The same eight floats a lane group (AVX with fused multiply-add). */
__attribute__ ((target ("avx,fma"))) size_t quickSumsAvx (const QuickPlan& p, const float* const* rows, juce::uint8* out,
                                                          size_t count) noexcept
{
    constexpr int groups = 4;
    const auto limit = _mm256_set1_ps (0.5f - p.margin);
    const int pairs = p.taps / 2;
    size_t i = 0;
    for (; i + 8 * groups <= count; i += 8 * groups)
    {
        __m256 sums[groups];
        for (int j = 0; j < groups; ++j)
            sums[j] = (p.taps & 1) != 0 ? _mm256_mul_ps (_mm256_set1_ps (p.halfTaps[pairs]), _mm256_loadu_ps (rows[pairs] + i + 8 * j))
                                        : _mm256_setzero_ps();
        for (int k = 0; k < pairs; ++k)
        {
            const auto w = _mm256_set1_ps (p.halfTaps[k]);
            const float *a = rows[k] + i, *b = rows[p.taps - 1 - k] + i;
            for (int j = 0; j < groups; ++j)
                sums[j] = _mm256_fmadd_ps (w, _mm256_add_ps (_mm256_loadu_ps (a + 8 * j), _mm256_loadu_ps (b + 8 * j)), sums[j]);
        }
        __m128i q[2 * groups];
        unsigned nearBoundary[groups];
        for (int j = 0; j < groups; ++j)
        {
            const auto whole = truncateChecked (sums[j], limit, nearBoundary[j]);
            q[2 * j] = _mm256_castsi256_si128 (whole);
            q[2 * j + 1] = _mm256_extractf128_si256 (whole, 1);
        }
        for (int j = 0; j < 2; ++j) // packs saturate: 256 and above become 255, as the clamp does
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (out + i + 16 * (size_t) j),
                              _mm_packus_epi16 (_mm_packs_epi32 (q[4 * j], q[4 * j + 1]), _mm_packs_epi32 (q[4 * j + 2], q[4 * j + 3])));
        for (int j = 0; j < groups; ++j)
            if (nearBoundary[j] != 0)
                redo (p, rows, out, i + 8 * (size_t) j, nearBoundary[j]);
    }
    return i;
}

/** The quick sums along one line of four-channel pixels, where tap k reads the line
    4 k floats on. The sixteen lanes of tap k + 4 are those of tap k one lane group on,
    so each group loads only four new vectors and keeps the rest in registers. */
template <int taps>
__attribute__ ((target ("avx512f"))) size_t quickLineAvx512 (const QuickPlan& p, const float* const* rows, juce::uint8* out,
                                                             size_t count) noexcept
{
    static_assert (taps % 2 == 1 && taps > 4);
    constexpr int pairs = taps / 2;
    const auto limit = _mm512_set1_ps (0.5f - p.margin);
    const float* const line = rows[0];
    __m512 w[pairs + 1], v[taps];
    for (int k = 0; k <= pairs; ++k)
        w[k] = _mm512_set1_ps (p.halfTaps[k]);
    if (count < 16)
        return 0;
    for (int k = 0; k < taps - 4; ++k)
        v[k] = _mm512_loadu_ps (line + 4 * k);
    size_t i = 0;
    for (;;)
    {
        for (int k = taps - 4; k < taps; ++k)
            v[k] = _mm512_loadu_ps (line + i + 4 * (size_t) k);
        auto sum = _mm512_mul_ps (w[pairs], v[pairs]);
        for (int k = 0; k < pairs; ++k)
            sum = _mm512_fmadd_ps (w[k], _mm512_add_ps (v[k], v[taps - 1 - k]), sum);

        unsigned nearBoundary;
        const auto q = truncateChecked (sum, limit, nearBoundary);
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (out + i), _mm512_cvtusepi32_epi8 (q));
        if (nearBoundary != 0)
            redo (p, rows, out, i, nearBoundary);

        i += 16;
        if (i + 16 > count)
            return i;
        for (int k = 0; k < taps - 4; ++k)
            v[k] = v[k + 4];
    }
}

/** kernelSums' results for the eight outputs from first on (AVX): the same multiply
    and add tap by tap in ascending order, the same division, + 0.5 and clamp, lane by
    lane. A lane group with any output near a byte boundary is redone whole this way: one
    pass over the taps for all eight costs about what one output costs summed alone. */
__attribute__ ((target ("avx"))) inline __m256i exactGroup (const QuickPlan& p, const float* const* rows, size_t first) noexcept
{
    auto sum = _mm256_setzero_ps();
    for (int k = 0; k < p.taps; ++k)
        sum = _mm256_add_ps (sum, _mm256_mul_ps (_mm256_set1_ps (p.kernel[k]), _mm256_loadu_ps (rows[k] + first)));
    const auto v = _mm256_add_ps (_mm256_div_ps (sum, _mm256_set1_ps (p.weight)), _mm256_set1_ps (0.5f));
    // max (v, 0) turns a NaN into 0 like kernelResult.
    return _mm256_cvttps_epi32 (_mm256_min_ps (_mm256_max_ps (v, _mm256_setzero_ps()), _mm256_set1_ps (255.0f)));
}

__attribute__ ((target ("avx"))) inline void redoGroup (const QuickPlan& p, const float* const* rows, juce::uint8* out, size_t first) noexcept
{
    const auto q = exactGroup (p, rows, first);
    const auto words = _mm_packs_epi32 (_mm256_castsi256_si128 (q), _mm256_extractf128_si256 (q, 1));
    _mm_storel_epi64 (reinterpret_cast<__m128i*> (out + first), _mm_packus_epi16 (words, words));
}

__attribute__ ((target ("avx"))) inline void redoGroup (const QuickPlan& p, const float* const* rows, float* out, size_t first) noexcept
{
    _mm256_storeu_ps (out + first, _mm256_cvtepi32_ps (exactGroup (p, rows, first)));
}

/** The quick check in eight lanes (AVX2): sum + (0.5 - m) and sum + (0.5 + m)
    truncated, m the margin widened by 2^-16, more than these two adds round by below
    256. Where both truncate alike, sum + 0.5 (which lies between them) truncates to the
    same byte and lies at least the margin from a byte boundary, as truncateChecked
    requires; the lanes where they differ are redone. A margin of 0 (tests) checks nothing. */
struct QuickBounds
{
    __m256 below, above;
};

__attribute__ ((target ("avx"))) inline QuickBounds quickBounds (float margin) noexcept
{
    const float m = margin > 0.0f ? margin + 1.0f / 65536.0f : 0.0f;
    return { _mm256_set1_ps (0.5f - m), _mm256_set1_ps (0.5f + m) };
}

__attribute__ ((target ("avx2"))) inline __m256i truncateBounded (__m256 sum, const QuickBounds& bounds, __m256i& differ) noexcept
{
    const auto low = _mm256_cvttps_epi32 (_mm256_add_ps (sum, bounds.below));
    differ = _mm256_xor_si256 (low, _mm256_cvttps_epi32 (_mm256_add_ps (sum, bounds.above)));
    return low;
}

/** The quick sums along one line of four-channel pixels, where tap k reads the line
    4 k floats on, twenty-four outputs a step in three lane groups (AVX2 with fused
    multiply-add). Group g's tap k is the first group's tap k + 2 g, so each step loads
    every vector once for all three groups instead of once a group and tap, and the
    three sums are independent chains of multiply-adds. fixedTaps, where not 0, is
    p.taps known when compiling, so that the taps unroll. Out is juce::uint8 for the
    bytes, or float for the same bytes as floats, ready for a pass down the columns. */
template <int fixedTaps, typename Out>
__attribute__ ((target ("avx2,fma"))) size_t quickLineAvx (const QuickPlan& p, const float* const* rows, Out* out, size_t count,
                                                           const juce::uint8* bytes = nullptr, float* widenInto = nullptr) noexcept
{
    constexpr int groups = 3;
    const float* const line = rows[0];
    const auto bounds = quickBounds (p.margin);
    const int taps = fixedTaps != 0 ? fixedTaps : p.taps, pairs = taps / 2;
    // Where bytes is given, the line (rows[0], writable as widenInto) is widened from it here,
    // a little ahead of the step that reads it, rather than in a pass before: the reads of the
    // bytes from memory then overlap the arithmetic instead of stalling a loop that does
    // nothing else. A step at i reads (its redo too) the floats before i + 4 taps + 20.
    const size_t total = count + 4 * (size_t) (taps - 1);
    constexpr size_t widenLead = 256; // floats widened beyond what the step needs
    size_t widened = bytes != nullptr ? 0 : total;
    const auto widenTo = [&] (size_t need) __attribute__ ((target ("avx2")))
    {
        need = std::min (need, total);
        for (; widened + 8 <= need; widened += 8)
            _mm256_storeu_ps (widenInto + widened,
                              _mm256_cvtepi32_ps (_mm256_cvtepu8_epi32 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (bytes + widened)))));
        if (need == total)
            for (; widened < total; ++widened)
                widenInto[widened] = (float) bytes[widened];
    };
    widenTo (4 * (size_t) taps + 20 + widenLead);
    // A last step where fewer than 24 outputs remain ends at count instead, writing some
    // outputs again with the same bytes, rather than leaving them to the scalar sums.
    size_t next = 0;
    while (next + 8 * groups <= count || (next < count && count >= 8 * groups))
    {
        const size_t i = std::min (next, count - 8 * groups);
        widenTo (i + 4 * (size_t) taps + 20 + widenLead);
        // at (m): the vector of tap m for group 0, of tap m - 2 g for group g.
        const auto at = [&] (int m) __attribute__ ((target ("avx"))) { return _mm256_loadu_ps (line + i + 4 * (size_t) m); };
        __m256 sums[groups];
        for (int g = 0; g < groups; ++g)
            sums[g] = (taps & 1) != 0 ? _mm256_mul_ps (_mm256_set1_ps (p.halfTaps[pairs]), at (pairs + 2 * g)) : _mm256_setzero_ps();
        // Ascending k: the low taps k .. k + 3 and the high taps taps - k .. taps + 3 - k in registers.
        auto low0 = at (0), low1 = at (1), low2 = at (2), low3 = at (3);
        auto high1 = at (taps), high2 = at (taps + 1), high3 = at (taps + 2), high4 = at (taps + 3);
        for (int k = 0; k < pairs; ++k)
        {
            const auto low4 = at (k + 4), high0 = at (taps - 1 - k);
            const auto w = _mm256_set1_ps (p.halfTaps[k]);
            sums[0] = _mm256_fmadd_ps (w, _mm256_add_ps (low0, high0), sums[0]);
            sums[1] = _mm256_fmadd_ps (w, _mm256_add_ps (low2, high2), sums[1]);
            sums[2] = _mm256_fmadd_ps (w, _mm256_add_ps (low4, high4), sums[2]);
            low0 = low1;
            low1 = low2;
            low2 = low3;
            low3 = low4;
            high4 = high3;
            high3 = high2;
            high2 = high1;
            high1 = high0;
        }
        __m256i q[groups], differ[groups];
        for (int g = 0; g < groups; ++g)
            q[g] = truncateBounded (sums[g], bounds, differ[g]);
        if constexpr (std::is_same_v<Out, float>)
        {
            const auto top = _mm256_set1_epi32 (255); // the sums are at least 0: only the top clamps
            for (int g = 0; g < groups; ++g)
                _mm256_storeu_ps (out + i + 8 * (size_t) g, _mm256_cvtepi32_ps (_mm256_min_epi32 (q[g], top)));
        }
        else
        {
            // Packs saturate: 256 and above become 255, as the clamp does.
            const auto words01 = _mm256_packs_epi32 (q[0], q[1]), words2 = _mm256_packs_epi32 (q[2], q[2]);
            // The packs work within 128-bit halves: the permute puts the four-byte runs back in order.
            const auto bytes = _mm256_permutevar8x32_epi32 (_mm256_packus_epi16 (words01, words2), _mm256_setr_epi32 (0, 4, 1, 5, 2, 6, 3, 7));
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (out + i), _mm256_castsi256_si128 (bytes));
            _mm_storel_epi64 (reinterpret_cast<__m128i*> (out + i + 16), _mm256_extracti128_si256 (bytes, 1));
        }
        const auto any = _mm256_or_si256 (_mm256_or_si256 (differ[0], differ[1]), differ[2]);
        if (! _mm256_testz_si256 (any, any))
            for (int g = 0; g < groups; ++g)
                if (! _mm256_testz_si256 (differ[g], differ[g]))
                    redoGroup (p, rows, out, i + 8 * (size_t) g);
        next = i + 8 * groups;
    }
    widenTo (total);
    return next;
}

/** quickLineAvx with the common kernels' taps unrolled: 17 (radius 3) and 13. */
template <typename Out>
size_t quickLine (const QuickPlan& p, const float* const* rows, Out* out, size_t count, const juce::uint8* bytes = nullptr,
                  float* widenInto = nullptr) noexcept
{
    return p.taps == 17 ? quickLineAvx<17> (p, rows, out, count, bytes, widenInto)
                        : (p.taps == 13 ? quickLineAvx<13> (p, rows, out, count, bytes, widenInto)
                                        : quickLineAvx<0> (p, rows, out, count, bytes, widenInto));
}

/** Whether tap k reads the same line 4 k floats on, for every k. */
bool fourChannelLine (const float* const* rows, int taps) noexcept
{
    for (int k = 1; k < taps; ++k)
        if (rows[k] != rows[0] + 4 * k)
            return false;
    return true;
}

/** Four output rows at once from taps + 3 input rows, each input vector loaded once for
    all four: row r sums rows r .. r + taps - 1. */
__attribute__ ((target ("avx512f"))) size_t quickFourRowsAvx512 (const QuickPlan& p, const float* const* rows, juce::uint8* const* outs,
                                                                 size_t count) noexcept
{
    constexpr int groups = 2, block = 4;
    const auto limit = _mm512_set1_ps (0.5f - p.margin);
    const int pairs = p.taps / 2, last = p.taps - 1;
    size_t i = 0;
    for (; i + 16 * groups <= count; i += 16 * groups)
    {
        __m512 sums[block][groups], a[block][groups], b[block][groups];
        // Row r's pair k is rows k + r and last - k + r: a holds the first, b the second.
        for (int r = 0; r < block; ++r)
            for (int j = 0; j < groups; ++j)
            {
                sums[r][j] = _mm512_setzero_ps();
                a[r][j] = _mm512_loadu_ps (rows[r] + i + 16 * j);
                b[r][j] = _mm512_loadu_ps (rows[last + r] + i + 16 * j);
            }
        for (int k = 0; k < pairs; ++k)
        {
            const auto w = _mm512_set1_ps (p.halfTaps[k]);
            for (int r = 0; r < block; ++r)
                for (int j = 0; j < groups; ++j)
                    sums[r][j] = _mm512_fmadd_ps (w, _mm512_add_ps (a[r][j], b[r][j]), sums[r][j]);
            for (int j = 0; j < groups; ++j)
            {
                for (int r = 0; r < block - 1; ++r)
                    a[r][j] = a[r + 1][j];
                a[block - 1][j] = _mm512_loadu_ps (rows[k + block] + i + 16 * j);
                for (int r = block - 1; r > 0; --r)
                    b[r][j] = b[r - 1][j];
                b[0][j] = _mm512_loadu_ps (rows[last - k - 1] + i + 16 * j);
            }
        }
        if ((p.taps & 1) != 0) // a now holds each row's centre
        {
            const auto w = _mm512_set1_ps (p.halfTaps[pairs]);
            for (int r = 0; r < block; ++r)
                for (int j = 0; j < groups; ++j)
                    sums[r][j] = _mm512_fmadd_ps (w, a[r][j], sums[r][j]);
        }
        for (int r = 0; r < block; ++r)
            for (int j = 0; j < groups; ++j)
            {
                unsigned nearBoundary;
                const auto q = truncateChecked (sums[r][j], limit, nearBoundary);
                _mm_storeu_si128 (reinterpret_cast<__m128i*> (outs[r] + i + 16 * (size_t) j), _mm512_cvtusepi32_epi8 (q));
                if (nearBoundary != 0)
                    redo (p, rows + r, outs[r], i + 16 * (size_t) j, nearBoundary);
            }
    }
    return i;
}

/** The same eight floats a lane group (AVX2 with fused multiply-add); fixedTaps as for quickLineAvx. */
template <int fixedTaps>
__attribute__ ((target ("avx2,fma"))) size_t quickFourRowsAvx (const QuickPlan& p, const float* const* rows, juce::uint8* const* outs,
                                                               size_t count) noexcept
{
    constexpr int block = 4;
    const auto bounds = quickBounds (p.margin);
    const int taps = fixedTaps != 0 ? fixedTaps : p.taps, pairs = taps / 2, last = taps - 1;
    // The last step ends at count, as in quickLineAvx.
    size_t next = 0;
    while (next + 8 <= count || (next < count && count >= 8))
    {
        const size_t i = std::min (next, count - 8);
        __m256 sums[block], a[block], b[block];
        for (int r = 0; r < block; ++r)
        {
            a[r] = _mm256_loadu_ps (rows[r] + i);
            b[r] = _mm256_loadu_ps (rows[last + r] + i);
        }
        for (int k = 0; k < pairs; ++k)
        {
            const auto w = _mm256_set1_ps (p.halfTaps[k]);
            for (int r = 0; r < block; ++r)
                sums[r] = k == 0 ? _mm256_mul_ps (w, _mm256_add_ps (a[r], b[r])) : _mm256_fmadd_ps (w, _mm256_add_ps (a[r], b[r]), sums[r]);
            for (int r = 0; r < block - 1; ++r)
                a[r] = a[r + 1];
            a[block - 1] = _mm256_loadu_ps (rows[k + block] + i);
            for (int r = block - 1; r > 0; --r)
                b[r] = b[r - 1];
            b[0] = _mm256_loadu_ps (rows[last - k - 1] + i);
        }
        if ((taps & 1) != 0)
        {
            const auto w = _mm256_set1_ps (p.halfTaps[pairs]);
            for (int r = 0; r < block; ++r)
                sums[r] = _mm256_fmadd_ps (w, a[r], sums[r]);
        }
        __m256i differ[block], any = _mm256_setzero_si256();
        for (int r = 0; r < block; ++r)
        {
            const auto q = truncateBounded (sums[r], bounds, differ[r]);
            any = _mm256_or_si256 (any, differ[r]);
            const auto words = _mm_packs_epi32 (_mm256_castsi256_si128 (q), _mm256_extracti128_si256 (q, 1));
            _mm_storel_epi64 (reinterpret_cast<__m128i*> (outs[r] + i), _mm_packus_epi16 (words, words));
        }
        if (! _mm256_testz_si256 (any, any))
            for (int r = 0; r < block; ++r)
                if (! _mm256_testz_si256 (differ[r], differ[r]))
                    redoGroup (p, rows + r, outs[r], i);
        next = i + 8;
    }
    return next;
}
#endif
} // namespace

void kernelSums (const float* kernel, int taps, const float* const* rows, float weight, juce::uint8* out, size_t count) noexcept
{
    size_t i = 0;
#if defined(__x86_64__)
    const auto width = sxVectorWidth();
    if (width == SxVectorWidth::avx512)
        i = kernelSumsAvx512 (kernel, taps, rows, weight, out, count);
    else if (width == SxVectorWidth::avx2)
        i = kernelSumsAvx (kernel, taps, rows, weight, out, count);
#endif
#if defined(__SSE2__)
    const auto weights = _mm_set1_ps (weight);
    for (; i + 16 <= count; i += 16)
    {
        __m128 sums[4] = { _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps() };
        for (int k = 0; k < taps; ++k)
        {
            const auto w = _mm_set1_ps (kernel[k]);
            const float* row = rows[k] + i;
            for (int j = 0; j < 4; ++j)
                sums[j] = _mm_add_ps (sums[j], _mm_mul_ps (w, _mm_loadu_ps (row + 4 * j)));
        }
        storeKernelResults (sums, weights, out + i);
    }
#endif
    for (; i < count; ++i)
        out[i] = exactSum (kernel, taps, rows, weight, i);
}

//==============================================================================
SxKernelSums::SxKernelSums (const float* k, int n) noexcept : kernel (k), taps (n)
{
    for (int i = 0; i < taps; ++i)
        fullWeight += kernel[i];

    // The bound below holds for taps that are zero or normal floats, with no sum or
    // product able to overflow or fall into the subnormals.
    quick = taps > 1 && taps <= maxQuickTaps && fullWeight >= FLT_MIN && fullWeight < 1.0e30f;
    for (int i = 0; quick && i < taps; ++i)
        quick = kernel[i] == kernel[taps - 1 - i] && (kernel[i] == 0.0f || (kernel[i] >= FLT_MIN && kernel[i] < 1.0e30f));
    for (int i = 0; quick && i <= taps / 2; ++i)
    {
        halfTaps[(size_t) i] = (float) ((double) kernel[i] / (double) fullWeight);
        quick = halfTaps[(size_t) i] == 0.0f || halfTaps[(size_t) i] >= FLT_MIN;
    }

    // How far the quick value v' = sum' + 0.5 can be from the exact v = sum / weight + 0.5,
    // with u = 2^-24 and every value below 256, so that u |x| <= 2^-16 =: d. The exact sum
    // of n products, added in order, is within n u of the true sum relative (at most 255 d
    // apart as the true sum / weight is at most 255); the division and the + 0.5 round once
    // each: v is within (n + 2) d of the true value + 0.5. The quick sum adds each mirrored
    // pair exactly (whole numbers up to 510), rounds each tap / weight once and each of its
    // n / 2 + 1 fused multiply-adds once, and the + 0.5 once: within (n / 2 + 3) d. Both
    // apart by less than (2 n + 8) d: a quick v' at least that far from a whole number
    // truncates to the exact byte. The n / 2 + 3 d to spare cover what the first-order
    // count leaves out: n u is really n u / (1 - n u), and tap / weight is rounded twice
    // (to double, then to float), each under 1.00001 times the count. The pairs are exact
    // only because the rows hold whole numbers 0 .. 255 (bytes widened, or a pass's bytes
    // as floats); fractional rows would add a rounding per pair that this does not count.
    boundaryMargin = (float) (2 * taps + 8) / 65536.0f;
}

void SxKernelSums::operator() (const float* const* rows, juce::uint8* out, size_t count) const noexcept
{
    size_t i = 0;
#if defined(__x86_64__)
    if (quick)
    {
        const QuickPlan plan { halfTaps.data(), taps, boundaryMargin, kernel, fullWeight };
        const auto width = sxVectorWidth();
        if (width == SxVectorWidth::avx512 && fourChannelLine (rows, taps) && (taps == 13 || taps == 17))
            i = taps == 13 ? quickLineAvx512<13> (plan, rows, out, count) : quickLineAvx512<17> (plan, rows, out, count);
        else if (width == SxVectorWidth::avx512)
            i = quickSumsAvx512 (plan, rows, out, count);
        else if (width == SxVectorWidth::avx2)
        {
            if (! fourChannelLine (rows, taps))
                i = quickSumsAvx (plan, rows, out, count);
            else
                i = quickLine (plan, rows, out, count);
        }
    }
#endif
    if (i == 0)
    {
        kernelSums (kernel, taps, rows, fullWeight, out, count);
        return;
    }
    for (; i < count; ++i)
        out[i] = exactSum (kernel, taps, rows, fullWeight, i);
}

void SxKernelSums::toFloats (const float* const* rows, float* out, size_t count) const noexcept
{
    size_t i = 0;
#if defined(__x86_64__)
    if (quick && sxVectorWidth() == SxVectorWidth::avx2 && fourChannelLine (rows, taps))
        i = quickLine (QuickPlan { halfTaps.data(), taps, boundaryMargin, kernel, fullWeight }, rows, out, count);
#endif
    if (i == 0 && count > 0)
    {
        thread_local std::vector<juce::uint8> bytes;
        bytes.resize (count);
        (*this) (rows, bytes.data(), count);
        for (; i < count; ++i)
            out[i] = (float) bytes[i];
        return;
    }
    for (; i < count; ++i)
        out[i] = (float) exactSum (kernel, taps, rows, fullWeight, i);
}

bool SxKernelSums::toFloatsWidening (const juce::uint8* bytes, float* line, float* out, size_t count) const noexcept
{
#if defined(__x86_64__)
    if (quick && sxVectorWidth() == SxVectorWidth::avx2)
    {
        thread_local std::vector<const float*> rows;
        rows.resize ((size_t) taps);
        for (int k = 0; k < taps; ++k)
            rows[(size_t) k] = line + 4 * k;
        size_t i = quickLine (QuickPlan { halfTaps.data(), taps, boundaryMargin, kernel, fullWeight }, rows.data(), out, count, bytes, line);
        for (; i < count; ++i)
            out[i] = (float) exactSum (kernel, taps, rows.data(), fullWeight, i);
        return true;
    }
#endif
    return false;
}

void SxKernelSums::fourRows (const float* const* rows, juce::uint8* const* outs, size_t count) const noexcept
{
    size_t i = 0;
#if defined(__x86_64__)
    if (quick)
    {
        const QuickPlan plan { halfTaps.data(), taps, boundaryMargin, kernel, fullWeight };
        const auto width = sxVectorWidth();
        if (width == SxVectorWidth::avx512)
            i = quickFourRowsAvx512 (plan, rows, outs, count);
        else if (width == SxVectorWidth::avx2)
            i = taps == 17 ? quickFourRowsAvx<17> (plan, rows, outs, count)
                           : (taps == 13 ? quickFourRowsAvx<13> (plan, rows, outs, count) : quickFourRowsAvx<0> (plan, rows, outs, count));
    }
#endif
    if (i == 0)
    {
        for (int r = 0; r < 4; ++r)
            (*this) (rows + r, outs[r], count);
        return;
    }
    for (int r = 0; r < 4; ++r)
        for (size_t j = i; j < count; ++j)
            outs[r][j] = exactSum (kernel, taps, rows + r, fullWeight, j);
}
