// Box blurs by running sums, the fractional blur and the box unsharp mask.
#include "imaging/SxBlurs.h"

#include "imaging/SxAliasedSource.h"

#include "core/SxNumeric.h"
#include "imaging/SxCompositing.h"
#include "imaging/SxImageGeometry.h"
#include "imaging/SxParallel.h"
#include "imaging/SxUnsharpCombine.h"
#include "imaging/SxPixelArea.h"
#include "imaging/SxSmallBoxBlurRgba.h"
#include "imaging/SxVectorPaths.h"
#include "imaging/SxWindowSums.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace
{
constexpr int rowsPerBand = 32;   // a band starts by summing its first window; keep that small beside the band
constexpr float largeBlurStart = 3.0f; // from this radius blurRgba makes two half-radius passes
constexpr double sharpenBoxScale = 1.75;

struct Plane
{
    const juce::uint8* source;
    size_t sourceStride;
    juce::uint8* target;
    size_t targetStride;
    int width, height;
};

/** One output row from the column sums: a running sum along the row, divided by the
    window's pixel count. Sum is 64-bit where a window can hold more than 2^31 / 255 pixels. */
template <int C, typename Sum, typename ColumnSum>
void blurRowFromColumns (const ColumnSum* columnSums, int w, int r, int rows, int x0, int x1, juce::uint8* out) noexcept
{
    Sum sum[C] = {};
    for (int i = std::max (0, x0 - r); i <= std::min (w - 1, x0 + r); ++i)
        for (int c = 0; c < C; ++c)
            sum[c] += columnSums[(size_t) i * C + c];

    // The window's size changes only near the edges: its reciprocal is worked out
    // again only then, not once a pixel.
    juce::uint64 lastCount = 0;
    SxExactDivide divide (1);
    for (int x = x0; x <= x1; ++x)
    {
        const auto count = (juce::uint64) (std::min (w - 1, x + r) - std::max (0, x - r) + 1) * (juce::uint64) rows;
        if (count != lastCount)
        {
            lastCount = count;
            divide = SxExactDivide (count);
        }
        for (int c = 0; c < C; ++c)
            out[(size_t) x * C + c] = (juce::uint8) divide (sum[c]);

        if (const int entering = x + r + 1; entering < w)
            for (int c = 0; c < C; ++c)
                sum[c] += columnSums[(size_t) entering * C + c];
        if (const int leaving = x - r; leaving >= 0)
            for (int c = 0; c < C; ++c)
                sum[c] -= columnSums[(size_t) leaving * C + c];
    }
}

#if defined(__SSE2__)
/** The four-channel row with a pixel's four sums in one register; sums stay below 2^31. */
void blurRowFromColumnsRgba (const juce::uint32* columnSums, int w, int r, int rows, int x0, int x1, juce::uint8* out) noexcept
{
    const auto column = [columnSums] (int i) { return _mm_loadu_si128 (reinterpret_cast<const __m128i*> (columnSums + (size_t) i * 4)); };
    auto sum = _mm_setzero_si128();
    for (int i = std::max (0, x0 - r); i <= std::min (w - 1, x0 + r); ++i)
        sum = _mm_add_epi32 (sum, column (i));

    int lastCount = 0;
    FourSumsDivider divide;
    for (int x = x0; x <= x1; ++x)
    {
        const int count = (std::min (w - 1, x + r) - std::max (0, x - r) + 1) * rows;
        if (count != lastCount)
        {
            lastCount = count;
            divide = FourSumsDivider ((juce::uint32) count, 0);
        }
        storeFourQuotients (divide (sum), out + (size_t) x * 4);

        if (const int entering = x + r + 1; entering < w)
            sum = _mm_add_epi32 (sum, column (entering));
        if (const int leaving = x - r; leaving >= 0)
            sum = _mm_sub_epi32 (sum, column (leaving));
    }
}
#endif

#if defined(__SSE2__)
/** The one-channel row: where the window lies wholly inside the row (the same
    pixel count everywhere) each window sum is a difference of two running
    totals, taken four at a time; the ends go the plain way. The totals wrap
    modulo 2^32, and the differences are still the exact sums, which stay
    below 2^31; the division is the same exact one. */
void blurRowFromColumnsAlpha (const juce::uint32* columnSums, juce::uint32* totals, int w, int r, int rows,
                              int x0, int x1, juce::uint8* out) noexcept
{
    const int first = std::max (x0, r), last = std::min (x1, w - 1 - r);
    if (first > last)
    {
        blurRowFromColumns<1, juce::uint32> (columnSums, w, r, rows, x0, x1, out);
        return;
    }
    if (x0 < first)
        blurRowFromColumns<1, juce::uint32> (columnSums, w, r, rows, x0, first - 1, out);
    if (last < x1)
        blurRowFromColumns<1, juce::uint32> (columnSums, w, r, rows, last + 1, x1, out);

    // totals[i] is the sum of columnSums[first - r .. first - r + i - 1].
    const int start = first - r, end = last + r + 1;
    juce::uint32 total = 0;
    totals[0] = 0;
    for (int i = start; i < end; ++i)
        totals[i - start + 1] = total += columnSums[i];

    const auto count = (juce::uint32) (2 * r + 1) * (juce::uint32) rows;
    const FourSumsDivider divide (count, 0);
    const int windowWidth = 2 * r + 1;
    int x = first;
    for (; x + 3 <= last; x += 4)
    {
        const auto* at = totals + (x - first);
        const auto sums = _mm_sub_epi32 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (at + windowWidth)),
                                         _mm_loadu_si128 (reinterpret_cast<const __m128i*> (at)));
        storeFourQuotients (divide (sums), out + x);
    }
    const SxExactDivide divideOne (count);
    for (; x <= last; ++x)
        out[x] = (juce::uint8) divideOne (totals[x - first + windowWidth] - totals[x - first]);
}
#endif

#if defined(__x86_64__)
/** addWindowRows eight lanes at a time; lanes may wrap on the way, the true sums fit them. */
__attribute__ ((target ("avx2"))) void addWindowRowsAvx2 (juce::uint32* sums, const juce::uint8* entering, const juce::uint8* leaving,
                                                          size_t count) noexcept
{
    const auto widen = [] (const juce::uint8* bytes) __attribute__ ((target ("avx2")))
    {
        return _mm256_cvtepu8_epi32 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (bytes)));
    };
    size_t i = 0;
    if (entering != nullptr && leaving != nullptr)
    {
        for (; i + 8 <= count; i += 8)
        {
            auto* s = reinterpret_cast<__m256i*> (sums + i);
            _mm256_storeu_si256 (s, _mm256_add_epi32 (_mm256_loadu_si256 (s), _mm256_sub_epi32 (widen (entering + i), widen (leaving + i))));
        }
    }
    else if (entering != nullptr)
    {
        for (; i + 8 <= count; i += 8)
        {
            auto* s = reinterpret_cast<__m256i*> (sums + i);
            _mm256_storeu_si256 (s, _mm256_add_epi32 (_mm256_loadu_si256 (s), widen (entering + i)));
        }
    }
    else if (leaving != nullptr)
    {
        for (; i + 8 <= count; i += 8)
        {
            auto* s = reinterpret_cast<__m256i*> (sums + i);
            _mm256_storeu_si256 (s, _mm256_sub_epi32 (_mm256_loadu_si256 (s), widen (leaving + i)));
        }
    }
    for (; i < count; ++i)
        sums[i] += (juce::uint32) (entering != nullptr ? entering[i] : 0) - (juce::uint32) (leaving != nullptr ? leaving[i] : 0);
}

/** sums[i] += a[i] + b[i] + c[i] + d[i]: four rows of a band's first window in one pass over the sums. */
__attribute__ ((target ("avx2"))) void addFourRowsAvx2 (juce::uint32* sums, const juce::uint8* a, const juce::uint8* b,
                                                        const juce::uint8* c, const juce::uint8* d, size_t count) noexcept
{
    const auto widen = [] (const juce::uint8* bytes) __attribute__ ((target ("avx2")))
    {
        return _mm256_cvtepu8_epi32 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (bytes)));
    };
    size_t i = 0;
    for (; i + 8 <= count; i += 8)
    {
        auto* s = reinterpret_cast<__m256i*> (sums + i);
        const auto four = _mm256_add_epi32 (_mm256_add_epi32 (widen (a + i), widen (b + i)), _mm256_add_epi32 (widen (c + i), widen (d + i)));
        _mm256_storeu_si256 (s, _mm256_add_epi32 (_mm256_loadu_si256 (s), four));
    }
    for (; i < count; ++i)
        sums[i] += (juce::uint32) a[i] + b[i] + c[i] + d[i];
}

/** floor (sum / count) in eight 32-bit lanes for sums of bytes below 2^31. Below
    floatExactDivisorLimit the single-precision product with the half added is exact,
    as in FourSumsDivider. From there the float quotient is within one of the true one
    (its relative error is a few 2^-24 and the quotient is below 256), and the
    remainder sum - q * count tells which way to step; the products wrap modulo 2^32
    and the remainder is small, so it comes out exact. */
struct EightSumsDivider
{
    __attribute__ ((target ("avx2"))) explicit EightSumsDivider (int count) noexcept
        : exactInFloat ((juce::uint32) count < floatExactDivisorLimit), reciprocal (_mm256_set1_ps (1.0f / (float) count)),
          half (_mm256_set1_ps (0.5f)), divisor (_mm256_set1_epi32 (count)), largestRemainder (_mm256_set1_epi32 (count - 1))
    {
    }

    __attribute__ ((target ("avx2"))) __m256i operator() (__m256i sums) const noexcept
    {
        if (exactInFloat)
            return _mm256_cvttps_epi32 (_mm256_mul_ps (_mm256_add_ps (_mm256_cvtepi32_ps (sums), half), reciprocal));
        auto q = _mm256_cvttps_epi32 (_mm256_mul_ps (_mm256_cvtepi32_ps (sums), reciprocal));
        const auto rest = _mm256_sub_epi32 (sums, _mm256_mullo_epi32 (q, divisor));
        q = _mm256_add_epi32 (q, _mm256_cmpgt_epi32 (_mm256_setzero_si256(), rest)); // one less
        return _mm256_sub_epi32 (q, _mm256_cmpgt_epi32 (rest, largestRemainder));  // one more
    }

    bool exactInFloat;
    __m256 reciprocal, half;
    __m256i divisor, largestRemainder;
};

/** blurRowFromColumnsRgba with the pixels whose window lies wholly inside the row (the
    same count everywhere) taken as differences of running totals of the column sums,
    eight at a time; the ends go the four-lane way. The totals wrap modulo 2^32 and the
    differences are still the exact sums, which stay below 2^31. */
__attribute__ ((target ("avx2"))) void blurRowFromColumnsRgbaAvx2 (const juce::uint32* columnSums, juce::uint32* totals, int w, int r,
                                                                   int rows, int x0, int x1, juce::uint8* out) noexcept
{
    const int first = std::max (x0, r), last = std::min (x1, w - 1 - r);
    if (first > last)
    {
        blurRowFromColumnsRgba (columnSums, w, r, rows, x0, x1, out);
        return;
    }
    if (x0 < first)
        blurRowFromColumnsRgba (columnSums, w, r, rows, x0, first - 1, out);
    if (last < x1)
        blurRowFromColumnsRgba (columnSums, w, r, rows, last + 1, x1, out);

    // totals[4 i + c] is channel c's sum of the column sums of pixels first - r .. first - r + i - 1.
    const int start = first - r, end = last + r + 1;
    auto total = _mm_setzero_si128();
    _mm_storeu_si128 (reinterpret_cast<__m128i*> (totals), total);
    for (int i = start; i < end; ++i)
    {
        total = _mm_add_epi32 (total, _mm_loadu_si128 (reinterpret_cast<const __m128i*> (columnSums + (size_t) i * 4)));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (totals + (size_t) (i - start + 1) * 4), total);
    }

    const int count = (2 * r + 1) * rows;
    const EightSumsDivider divide (count);
    const size_t window = (size_t) (2 * r + 1) * 4;
    const auto pixelOrder = _mm256_setr_epi32 (0, 4, 1, 5, 2, 6, 3, 7);
    const auto twoPixels = [&] (const juce::uint32* at) __attribute__ ((target ("avx2")))
    {
        const auto sums = _mm256_sub_epi32 (_mm256_loadu_si256 (reinterpret_cast<const __m256i*> (at + window)),
                                            _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (at)));
        return divide (sums);
    };
    int x = first;
    for (; x + 7 <= last; x += 8)
    {
        const auto* at = totals + (size_t) (x - first) * 4;
        const auto q01 = twoPixels (at), q23 = twoPixels (at + 8), q45 = twoPixels (at + 16), q67 = twoPixels (at + 24);
        // Packing works within 128-bit halves: pixel words come out as x, x+2, x+4, x+6, x+1, x+3, x+5, x+7.
        const auto bytes = _mm256_packus_epi16 (_mm256_packs_epi32 (q01, q23), _mm256_packs_epi32 (q45, q67));
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (out + (size_t) x * 4), _mm256_permutevar8x32_epi32 (bytes, pixelOrder));
    }
    const SxExactDivide divideOne ((juce::uint64) count);
    for (; x <= last; ++x)
    {
        const auto* at = totals + (size_t) (x - first) * 4;
        for (int c = 0; c < 4; ++c)
            out[(size_t) x * 4 + (size_t) c] = (juce::uint8) divideOne (at[window + (size_t) c] - at[c]);
    }
}
#endif

/** The square-window mean of a plane of C interleaved channels, rows area.top..bottom
    and columns area.left..right written. Each band restarts its column sums, which
    are exact integers, so a band's rows do not depend on where it starts. */
template <int C>
void boxBlurPlane (const Plane& p, int r, const SxPixelArea& area, const std::function<void (int)>* rowDone = nullptr)
{
    const int w = p.width, h = p.height;
    // A window wider than the image holds no more pixels than the whole image.
    r = std::min (r, std::max (w, h));
    const auto largestWindow = (juce::uint64) std::min (w, 2 * r + 1) * (juce::uint64) std::min (h, 2 * r + 1);
    const bool wideSums = largestWindow * 255 >= ((juce::uint64) 1 << 31);
#if defined(__x86_64__)
    const bool avx2 = C == 4 && ! wideSums && sxAvx2LoopsRun();
#else
    const bool avx2 = false;
#endif

    sxParallelRows (area.getHeight(), rowsPerBand, [&] (int first, int end)
    {
        const size_t rowValues = (size_t) w * C;
        const int yStart = area.top + first;
        std::vector<juce::uint32> columnSums;
        std::vector<juce::uint64> wideColumnSums;
        std::vector<juce::uint32> totals;
        if (C == 1 && ! wideSums)
            totals.resize ((size_t) w + 1);
        if (avx2)
            totals.resize ((size_t) (w + 1) * 4);
        if (wideSums)
            wideColumnSums.assign (rowValues, 0u);
        else
            columnSums.assign (rowValues, 0u);

        const auto addRows = [&] (const juce::uint8* entering, const juce::uint8* leaving)
        {
            if (! wideSums)
            {
#if defined(__x86_64__)
                if (avx2)
                {
                    addWindowRowsAvx2 (columnSums.data(), entering, leaving, rowValues);
                    return;
                }
#endif
                addWindowRows (columnSums.data(), entering, leaving, rowValues);
                return;
            }
            for (size_t i = 0; i < rowValues; ++i)
                wideColumnSums[i] += (juce::uint64) (entering != nullptr ? entering[i] : 0) - (juce::uint64) (leaving != nullptr ? leaving[i] : 0);
        };
        const auto row = [&] (int j) { return p.source + (size_t) j * p.sourceStride; };

        int j = std::max (0, yStart - r);
        const int windowEnd = std::min (h - 1, yStart + r);
#if defined(__x86_64__)
        if (avx2)
            for (; j + 3 <= windowEnd; j += 4)
                addFourRowsAvx2 (columnSums.data(), row (j), row (j + 1), row (j + 2), row (j + 3), rowValues);
#endif
        for (; j <= windowEnd; ++j)
            addRows (row (j), nullptr);

        for (int y = yStart; y < area.top + end; ++y)
        {
            if (y > yStart)
            {
                const int entering = y + r, leaving = y - r - 1;
                if (entering < h || leaving >= 0)
                    addRows (entering < h ? row (entering) : nullptr, leaving >= 0 ? row (leaving) : nullptr);
            }

            const int rows = std::min (h - 1, y + r) - std::max (0, y - r) + 1;
            auto* out = p.target + (size_t) y * p.targetStride;
            if (wideSums)
                blurRowFromColumns<C, juce::uint64> (wideColumnSums.data(), w, r, rows, area.left, area.right, out);
#if defined(__x86_64__)
            else if (avx2)
                blurRowFromColumnsRgbaAvx2 (columnSums.data(), totals.data(), w, r, rows, area.left, area.right, out);
#endif
#if defined(__SSE2__)
            else if constexpr (C == 4)
                blurRowFromColumnsRgba (columnSums.data(), w, r, rows, area.left, area.right, out);
            else if constexpr (C == 1)
                blurRowFromColumnsAlpha (columnSums.data(), totals.data(), w, r, rows, area.left, area.right, out);
#endif
            else
                blurRowFromColumns<C, juce::uint32> (columnSums.data(), w, r, rows, area.left, area.right, out);
            if (rowDone != nullptr)
                (*rowDone) (y);
        }
    });
}

//==============================================================================
// Small mask windows: (2r + 1)^2 * 255 fits 16 bits, so the column sums and the
// window sums are 16-bit lanes (twice as many a register as 32-bit ones), each
// window sum is taken straight from the 2r + 1 column sums around it, and the
// quotient floor (sum / count) comes from a 16-bit multiply and one correction.
// Every quotient is the exact one, as in the wider path.
constexpr int smallWindowLimit = 7; // 15 * 15 * 255 < 2^16

/** floor (n / d) for n < 2^16 and 3 <= d < 2^15: q = n * floor (2^16 / d) >> 16 is
    the quotient or one less, and the remainder n - q d tells which. */
struct SmallQuotient
{
    explicit SmallQuotient (int divisor) noexcept : d ((juce::uint16) divisor), m ((juce::uint16) (65536 / divisor)) {}
    juce::uint16 d, m;
};

#if defined(__x86_64__)
/** Quotients of the inner columns x0..x1 (every window whole), sixteen at a time. */
__attribute__ ((target ("avx2"))) int smallWindowQuotientsAvx2 (const juce::uint16* sums, int r, int x0, int x1,
                                                                 SmallQuotient divide, juce::uint8* out) noexcept
{
    const auto d = _mm256_set1_epi16 ((short) divide.d), m = _mm256_set1_epi16 ((short) divide.m);
    const auto below = _mm256_set1_epi16 ((short) (divide.d - 1));
    int x = x0;
    for (; x + 15 <= x1; x += 16)
    {
        const auto* first = sums + x - r;
        auto sum = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (first));
        for (int k = 1; k <= 2 * r; ++k)
            sum = _mm256_add_epi16 (sum, _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (first + k)));
        auto q = _mm256_mulhi_epu16 (sum, m);
        const auto rest = _mm256_sub_epi16 (sum, _mm256_mullo_epi16 (q, d));
        q = _mm256_sub_epi16 (q, _mm256_cmpgt_epi16 (rest, below));
        const auto bytes = _mm256_packus_epi16 (q, q); // quotients are below 256
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (out + x),
                          _mm256_castsi256_si128 (_mm256_permute4x64_epi64 (bytes, 0x08)));
    }
    return x;
}
#endif

void addSmallWindowRows (juce::uint16* sums, const juce::uint8* entering, const juce::uint8* leaving, int w, bool avx2) noexcept
{
#if defined(__x86_64__)
    if (avx2)
    {
        addByteRowsToWordSumsAvx2 (sums, entering, leaving, w);
        return;
    }
#endif
    int i = 0;
#if defined(__SSE2__)
    const auto zero = _mm_setzero_si128();
    for (; i + 16 <= w; i += 16)
    {
        auto* s = reinterpret_cast<__m128i*> (sums + i);
        auto lo = _mm_loadu_si128 (s), hi = _mm_loadu_si128 (s + 1);
        if (entering != nullptr)
        {
            const auto in = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (entering + i));
            lo = _mm_add_epi16 (lo, _mm_unpacklo_epi8 (in, zero));
            hi = _mm_add_epi16 (hi, _mm_unpackhi_epi8 (in, zero));
        }
        if (leaving != nullptr)
        {
            const auto out = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (leaving + i));
            lo = _mm_sub_epi16 (lo, _mm_unpacklo_epi8 (out, zero));
            hi = _mm_sub_epi16 (hi, _mm_unpackhi_epi8 (out, zero));
        }
        _mm_storeu_si128 (s, lo);
        _mm_storeu_si128 (s + 1, hi);
    }
#endif
    for (; i < w; ++i)
        sums[i] = (juce::uint16) (sums[i] + (entering != nullptr ? entering[i] : 0) - (leaving != nullptr ? leaving[i] : 0));
}

/** One output row from the 16-bit column sums: inner columns in vectors, the rest one by one. */
void smallWindowRow (const juce::uint16* sums, int w, int r, int rows, int x0, int x1, juce::uint8* out, bool avx2) noexcept
{
    const int innerFirst = std::max (x0, r), innerLast = std::min (x1, w - 1 - r);
    int x = x0;
    const auto plain = [&] (int column)
    {
        const int lo = std::max (0, column - r), hi = std::min (w - 1, column + r);
        unsigned sum = 0;
        for (int i = lo; i <= hi; ++i)
            sum += sums[i];
        out[column] = (juce::uint8) (sum / (unsigned) ((hi - lo + 1) * rows));
    };
    for (; x <= x1 && x < innerFirst; ++x)
        plain (x);
    if (innerFirst <= innerLast)
    {
        const SmallQuotient divide ((2 * r + 1) * rows);
#if defined(__x86_64__)
        if (avx2)
            x = smallWindowQuotientsAvx2 (sums, r, x, innerLast, divide, out);
#endif
#if defined(__SSE2__)
        const auto d = _mm_set1_epi16 ((short) divide.d), m = _mm_set1_epi16 ((short) divide.m);
        const auto below = _mm_set1_epi16 ((short) (divide.d - 1));
        for (; x + 7 <= innerLast; x += 8)
        {
            const auto* first = sums + x - r;
            auto sum = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (first));
            for (int k = 1; k <= 2 * r; ++k)
                sum = _mm_add_epi16 (sum, _mm_loadu_si128 (reinterpret_cast<const __m128i*> (first + k)));
            auto q = _mm_mulhi_epu16 (sum, m);
            const auto rest = _mm_sub_epi16 (sum, _mm_mullo_epi16 (q, d));
            q = _mm_sub_epi16 (q, _mm_cmpgt_epi16 (rest, below));
            _mm_storel_epi64 (reinterpret_cast<__m128i*> (out + x), _mm_packus_epi16 (q, q));
        }
#endif
    }
    for (; x <= x1; ++x)
        plain (x);
}

/** boxBlurPlane<1> for radii up to smallWindowLimit; rowDone (y) follows each finished row. */
void boxBlurSmallWindowPlane (const Plane& p, int r, const SxPixelArea& area, const std::function<void (int)>* rowDone)
{
    const int w = p.width, h = p.height;
#if defined(__x86_64__)
    const bool avx2 = sxAvx2LoopsRun();
#else
    const bool avx2 = false;
#endif
    sxParallelRows (area.getHeight(), rowsPerBand, [&] (int first, int end)
    {
        std::vector<juce::uint16> sums ((size_t) w, 0);
        const auto row = [&] (int j) { return p.source + (size_t) j * p.sourceStride; };
        const int yStart = area.top + first;
        for (int j = std::max (0, yStart - r); j <= std::min (h - 1, yStart + r); ++j)
            addSmallWindowRows (sums.data(), row (j), nullptr, w, avx2);
        for (int y = yStart; y < area.top + end; ++y)
        {
            if (y > yStart)
            {
                const int entering = y + r, leaving = y - r - 1;
                if (entering < h || leaving >= 0)
                    addSmallWindowRows (sums.data(), entering < h ? row (entering) : nullptr, leaving >= 0 ? row (leaving) : nullptr, w, avx2);
            }
            const int rows = std::min (h - 1, y + r) - std::max (0, y - r) + 1;
            smallWindowRow (sums.data(), w, r, rows, area.left, area.right, p.target + (size_t) y * p.targetStride, avx2);
            if (rowDone != nullptr)
                (*rowDone) (y);
        }
    });
}

bool sameSize (const SxImageRgbaBytes& a, const SxImageRgbaBytes& b) noexcept
{
    return a.pixels != nullptr && b.pixels != nullptr && a.width == b.width && a.height == b.height;
}

/** The radius of the box blurs: (int) (radius + 0.5), kept to what an image can use. */
int boxRadius (float radius) noexcept
{
    constexpr int largestUsefulRadius = 1 << 20; // wider than any image: the window is the whole image
    return std::clamp (sxTruncate (radius + 0.5f), 0, largestUsefulRadius);
}

void boxBlurAlphaArea (const SxImageAlphaByte& source, SxImageAlphaByte& target, float radius, const SxPixelArea& area,
                       const std::function<void (int)>* rowDone) noexcept
{
    const auto finishRows = [&]
    {
        if (rowDone != nullptr)
            for (int y = area.top; y <= area.bottom; ++y)
                (*rowDone) (y);
    };
    if (! (radius >= 1.0f))
    {
        if (&source != &target)
            for (int y = area.top; y <= area.bottom; ++y)
                std::memcpy (target.getLine (y) + area.left, source.getLine (y) + area.left, (size_t) area.getWidth());
        finishRows();
        return;
    }

    SxRef<SxImageAlphaByte> copy;
    const auto* from = readableSource (source, target, copy);
    if (from == nullptr)
        return;

    const int w = std::min (source.width, target.width), h = std::min (source.height, target.height);
    const Plane plane { from->getLine (0), (size_t) from->width, target.getLine (0), (size_t) target.width, w, h };
    const int r = boxRadius (radius);
    if (r <= smallWindowLimit)
    {
        boxBlurSmallWindowPlane (plane, r, area, rowDone);
        return;
    }
    boxBlurPlane<1> (plane, r, area);
    finishRows();
}
} // namespace

namespace
{
/** boxBlurRgba over the whole shared size; rowDone (y), when given, follows each
    written row on the thread that wrote it. */
void boxBlurRgbaWhole (const SxImageRgbaBytes& source, SxImageRgbaBytes& target, float radius,
                       const std::function<void (int)>* rowDone) noexcept
{
    if (source.pixels == nullptr || target.pixels == nullptr)
        return;

    const int w = std::min (source.width, target.width), h = std::min (source.height, target.height);
    const auto finishRows = [&]
    {
        if (rowDone != nullptr)
            for (int y = 0; y < h; ++y)
                (*rowDone) (y);
    };
    if (! (radius >= 1.0f))
    {
        if (&source != &target)
            copyRect (target, source, SxRectF::wholeImage (w, h), { 0.0f, 0.0f });
        finishRows();
        return;
    }

    SxRef<SxImageRgbaBytes> copy;
    const auto* from = readableSource (source, target, copy);
    if (from == nullptr)
        return;

    const Plane plane { from->getLine (0), (size_t) from->width * 4, target.getLine (0), (size_t) target.width * 4, w, h };
    const int r = boxRadius (radius);
    static const std::function<void (int)> nothing = [] (int) {};
    if (! boxBlurRgbaSmallWindow (plane.source, plane.sourceStride, plane.target, plane.targetStride, w, h, r,
                                  rowDone != nullptr ? *rowDone : nothing))
        boxBlurPlane<4> (plane, r, SxPixelArea::whole (w, h), rowDone);
}
} // namespace

//==============================================================================
void boxBlurRgba (const SxImageRgbaBytes& source, SxImageRgbaBytes& target, float radius) noexcept
{
    boxBlurRgbaWhole (source, target, radius, nullptr);
}

void boxBlurRgbaRows (const SxImageRgbaBytes& source, SxImageRgbaBytes& target, float radius,
                      const std::function<void (int)>& rowDone) noexcept
{
    boxBlurRgbaWhole (source, target, radius, &rowDone);
}

void boxBlurAlpha (const SxImageAlphaByte& source, SxImageAlphaByte& target, float radius, const SxRectF* region) noexcept
{
    if (source.pixels == nullptr || target.pixels == nullptr)
        return;

    const int w = std::min (source.width, target.width), h = std::min (source.height, target.height);
    const auto area = SxPixelArea::ofRegion (region, w, h);
    if (area.isEmpty())
        return;
    boxBlurAlphaArea (source, target, radius, area, nullptr);
}

void boxBlurAlphaRows (const SxImageAlphaByte& source, SxImageAlphaByte& target, float radius,
                       const std::function<void (int)>& rowDone) noexcept
{
    if (source.pixels == nullptr || target.pixels == nullptr)
        return;
    const auto area = SxPixelArea::whole (std::min (source.width, target.width), std::min (source.height, target.height));
    if (! area.isEmpty())
        boxBlurAlphaArea (source, target, radius, area, &rowDone);
}

void blurRgba (const SxImageRgbaBytes& source, SxImageRgbaBytes& target, float radius) noexcept
{
    if (! sameSize (source, target))
        return;

    if (! (radius > 0.0f))
    {
        boxBlurRgba (source, target, 0.0f); // a copy
        return;
    }

    if (radius >= largeBlurStart)
    {
        boxBlurRgba (source, target, radius * 0.5f);
        boxBlurRgba (target, target, radius * 0.5f); // works from a copy of the first pass
        return;
    }

    const float whole = std::floor (radius), ceiling = std::ceil (radius);
    const float fraction = 1.0f - (ceiling - radius);
    if (fraction == 1.0f)
    {
        boxBlurRgba (source, target, whole);
        return;
    }

    SxImageRgbaBytes wider (source.width, source.height);
    if (! wider.hasPixels())
        return;
    boxBlurRgba (source, wider, ceiling); // first, while source is intact when it is also the target
    boxBlurRgba (source, target, whole);
    mixWith (target, wider, fraction);
}

void blurRgba (const SxImageRgbaBytes& source, SxImageRgbaBytes& target, float radius, SxImageRgbaBytes& scratch) noexcept
{
    // Only the two half-radius passes have an intermediate image to keep in the scratch.
    if (! (radius >= largeBlurStart) || ! sameSize (source, target) || ! sameSize (source, scratch)
        || &scratch == &source || &scratch == &target)
    {
        blurRgba (source, target, radius);
        return;
    }
    boxBlurRgba (source, scratch, radius * 0.5f);
    boxBlurRgba (scratch, target, radius * 0.5f);
}

void sharpenImage (SxImageRgbaBytes& target, const SxImageRgbaBytes& source, double radius, double amount) noexcept
{
    if (! sameSize (source, target))
        return;

    if (amount == 0.0)
    {
        // o + (o - blurred) * 0 is o for every blurred byte.
        if (&source != &target)
            copyFrom (target, source);
        return;
    }

    SxRef<SxImageRgbaBytes> copy;
    const auto* original = readableSource (source, target, copy);
    if (original == nullptr)
        return;

    // Each row is combined as soon as it is blurred, on the thread that blurred it.
    const auto rowBytes = (size_t) target.width * 4;
    boxBlurRgbaRows (*original, target, (float) (radius * sharpenBoxScale), [&] (int y)
    {
        combineUnsharp (original->getLine (y), target.getLine (y), rowBytes, amount);
    });
}

//==============================================================================
void setLine (SxImageRgbaBytes& image, const juce::uint8* row, int y) noexcept { std::memcpy (image.getLine (y), row, (size_t) image.width * 4); }
void copyLine (const SxImageRgbaBytes& image, juce::uint8* row, int y) noexcept { std::memcpy (row, image.getLine (y), (size_t) image.width * 4); }
void setLine (SxImageAlphaByte& image, const juce::uint8* row, int y) noexcept { std::memcpy (image.getLine (y), row, (size_t) image.width); }
void copyLine (const SxImageAlphaByte& image, juce::uint8* row, int y) noexcept { std::memcpy (row, image.getLine (y), (size_t) image.width); }

void copyColumn (const SxImageRgbaBytes& image, juce::uint32* column, int x) noexcept
{
    for (int y = 0; y < image.height; ++y)
        column[y] = image.getPixel (x, y);
}

void setColumn (SxImageRgbaBytes& image, const juce::uint32* column, int x) noexcept
{
    if (x < 0 || x >= image.width)
        return;
    for (int y = 0; y < image.height; ++y)
        image.setPixel (column[y], x, y);
}
