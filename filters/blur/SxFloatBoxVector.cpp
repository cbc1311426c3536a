// Four rows of the float box blur in the lanes of one register, chosen at run time.
#include "filters/blur/SxFloatBoxVector.h"

#include "imaging/SxVectorPaths.h"

#include <algorithm>

#if defined(__x86_64__)
 #include <immintrin.h>
#endif

// Advances a box blur by four rows at once: a vertical pass updates running column sums and stores
// the four rows' sums side by side, then a horizontal pass slides one window over all four in
// parallel and writes their means. The second pass reads only the stored sums, so the source rows
// are no longer needed once output begins. The loop uses AVX2 instructions, so the availability
// check must return true before it is called; on other processor families the check is false and
// the loop is an empty stub.
bool floatBoxFourRowsAvailable() noexcept
{
#if defined(__x86_64__)
    return sxAvx2LoopsRun();
#else
    return false;
#endif
}

#if defined(__x86_64__)
namespace
{
/** Four registers of four lanes, rows to columns. */
__attribute__ ((target ("avx2"))) inline void transpose (__m256d& a, __m256d& b, __m256d& c, __m256d& d) noexcept
{
    // Unpacking works within 128-bit halves, so ab0 is a0 b0 a2 b2 and cd0 is c0 d0 c2 d2; joining
    // their low halves gives a0 b0 c0 d0, their high halves a2 b2 c2 d2.
    const auto ab0 = _mm256_unpacklo_pd (a, b), ab1 = _mm256_unpackhi_pd (a, b);
    const auto cd0 = _mm256_unpacklo_pd (c, d), cd1 = _mm256_unpackhi_pd (c, d);
    a = _mm256_permute2f128_pd (ab0, cd0, 0x20);
    b = _mm256_permute2f128_pd (ab1, cd1, 0x20);
    c = _mm256_permute2f128_pd (ab0, cd0, 0x31);
    d = _mm256_permute2f128_pd (ab1, cd1, 0x31);
}
} // namespace

// current holds w column sums and is left at the fourth row's, ready for the next call; copyFirst
// takes it as already right for row 0. columns needs room for 4 w doubles, and out is indexed by
// image column, not from left.
__attribute__ ((target ("avx2"))) void floatBoxFourRows (double* current, const float* const* leaving, const float* const* entering,
                                                         bool copyFirst, int w, float* const* out, const long long* rowCount,
                                                         int left, int right, int first, int last, double* columns) noexcept
{
    // Column sums of the four rows, stored lane by lane: columns[4 x + k] for row k.
    int x = 0;
    for (; x + 4 <= w; x += 4)
    {
        auto v = _mm256_loadu_pd (current + x);
        __m256d c[4];
        for (int k = 0; k < 4; ++k)
        {
            if (k > 0 || ! copyFirst)
            {
                if (leaving[k] != nullptr)
                    v = _mm256_sub_pd (v, _mm256_cvtps_pd (_mm_loadu_ps (leaving[k] + x)));
                if (entering[k] != nullptr)
                    v = _mm256_add_pd (v, _mm256_cvtps_pd (_mm_loadu_ps (entering[k] + x)));
            }
            c[k] = v;
        }
        _mm256_storeu_pd (current + x, v);
        transpose (c[0], c[1], c[2], c[3]);
        for (int j = 0; j < 4; ++j)
            _mm256_storeu_pd (columns + 4 * (size_t) (x + j), c[j]);
    }
    for (; x < w; ++x)
    {
        double v = current[x];
        for (int k = 0; k < 4; ++k)
        {
            if (k > 0 || ! copyFirst)
            {
                if (leaving[k] != nullptr)
                    v -= (double) leaving[k][x];
                if (entering[k] != nullptr)
                    v += (double) entering[k][x];
            }
            columns[4 * (size_t) x + (size_t) k] = v;
        }
        current[x] = v;
    }

    // The running sums along the row, the four rows' in the four lanes.
    const auto column = [columns] (int i) __attribute__ ((target ("avx2"))) { return _mm256_loadu_pd (columns + 4 * (size_t) i); };
    auto sums = _mm256_setzero_pd();
    // Seeds the window for x = left, clipped to the row; the loop below then only slides it.
    for (int i = std::max (0, left + first); i <= std::min (w - 1, left + last); ++i)
        sums = _mm256_add_pd (sums, column (i));
    long long lastColumns = 0;
    auto scale = _mm256_setzero_pd();
    __m128 done[4];
    int held = 0, heldFrom = left;
    const auto flush = [&] (int count)
    {
        // A short last batch is padded so the transpose reads no unset register; only count values
        // per row are copied, so nothing beyond right is written.
        for (int k = count; k < 4; ++k)
            done[k] = _mm_setzero_ps();
        _MM_TRANSPOSE4_PS (done[0], done[1], done[2], done[3]);
        for (int k = 0; k < 4; ++k)
        {
            alignas (16) float lanes[4];
            _mm_store_ps (lanes, done[k]);
            std::copy (lanes, lanes + count, out[k] + heldFrom);
        }
    };
    for (x = left; x <= right; ++x)
    {
        if (x > left)
        {
            if (x + first - 1 >= 0)
                sums = _mm256_sub_pd (sums, column (x + first - 1));
            if (x + last <= w - 1)
                sums = _mm256_add_pd (sums, column (x + last));
        }
        // Only columns inside the row count: with first = -1, last = 2 and w = 10, x = 0 gives 3,
        // x = 1 gives 4 and x = 8 gives 3.
        const long long columnCount = std::min (w - 1, x + last) - std::max (0, x + first) + 1;
        if (columnCount != lastColumns)
        {
            // The same quotient as (1 / count) * sum, the reciprocal kept while the count holds.
            lastColumns = columnCount;
            scale = _mm256_div_pd (_mm256_set1_pd (1.0),
                                   _mm256_setr_pd ((double) (rowCount[0] * columnCount), (double) (rowCount[1] * columnCount),
                                                   (double) (rowCount[2] * columnCount), (double) (rowCount[3] * columnCount)));
        }
        done[held++] = _mm256_cvtpd_ps (_mm256_mul_pd (scale, sums));
        if (held == 4)
        {
            flush (4);
            held = 0;
            heldFrom = x + 1;
        }
    }
    if (held > 0)
        flush (held);
}
#else
void floatBoxFourRows (double*, const float* const*, const float* const*, bool, int, float* const*, const long long*, int, int, int,
                       int, double*) noexcept
{
}
#endif
