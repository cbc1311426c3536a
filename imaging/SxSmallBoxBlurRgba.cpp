// The small-radius box blur of four-channel pixels, chosen at run time where AVX2 is there.
#include "imaging/SxSmallBoxBlurRgba.h"

#include "imaging/SxParallel.h"
#include "imaging/SxVectorPaths.h"

#include <algorithm>
#include <vector>

#if defined(__x86_64__)
 #include <immintrin.h>
#endif

#if defined(__x86_64__)
// The target attribute lets this one function use AVX2 while the rest of the program is built for
// any x86-64 processor, so a caller must check sxAvx2LoopsRun first, as boxBlurRgbaSmallWindow
// does.
__attribute__ ((target ("avx2"))) void addByteRowsToWordSumsAvx2 (juce::uint16* sums, const juce::uint8* entering,
                                                                  const juce::uint8* leaving, int count) noexcept
{
    int i = 0;
    for (; i + 16 <= count; i += 16)
    {
        auto* s = reinterpret_cast<__m256i*> (sums + i);
        auto v = _mm256_loadu_si256 (s);
        if (entering != nullptr)
            v = _mm256_add_epi16 (v, _mm256_cvtepu8_epi16 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (entering + i))));
        if (leaving != nullptr)
            v = _mm256_sub_epi16 (v, _mm256_cvtepu8_epi16 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (leaving + i))));
        _mm256_storeu_si256 (s, v);
    }
    // Lanes left over when count is no multiple of 16: a row 5 pixels wide has 20 lanes, 16 done
    // above and 4 here.
    for (; i < count; ++i)
        sums[i] = (juce::uint16) (sums[i] + (entering != nullptr ? entering[i] : 0) - (leaving != nullptr ? leaving[i] : 0));
}
#else
void addByteRowsToWordSumsAvx2 (juce::uint16*, const juce::uint8*, const juce::uint8*, int) noexcept {}
#endif

namespace
{
#if defined(__x86_64__)
constexpr int rowsPerBand = 32; // a band starts by summing its first window; keep that small beside the band

/** Pixel x the plain way: the clipped window's sum and its quotient, per channel. */
void plainPixel (const juce::uint16* sums, int w, int r, int rows, int x, juce::uint8* out) noexcept
{
    // Near an edge the window shrinks and the divisor with it, so edges don't darken: with w = 10,
    // r = 3 and x = 1 it spans columns 0 to 4, and count is 5 * rows.
    const int lo = std::max (0, x - r), hi = std::min (w - 1, x + r);
    const unsigned count = (unsigned) ((hi - lo + 1) * rows);
    for (int c = 0; c < 4; ++c)
    {
        unsigned sum = 0;
        for (int i = lo; i <= hi; ++i)
            sum += sums[4 * i + c];
        out[4 * x + c] = (juce::uint8) (sum / count);
    }
}

/** One row: pixels whose window lies inside the row four at a time, the rest one by one.
    floor (n / d) for n < 2^16 and d < 2^15 is n * floor (2^16 / d) >> 16 or one more,
    and the remainder tells which. */
__attribute__ ((target ("avx2"))) void blurRow (const juce::uint16* sums, int w, int r, int rows, juce::uint8* out) noexcept
{
    // In a row no wider than 2r the inner range is empty: w = 5 and r = 3 give innerFirst 3 and
    // innerLast 1, so the vector block is skipped and the last loop does pixels 3 and 4.
    const int innerFirst = std::min (r, w), innerLast = w - 1 - r;
    int x = 0;
    for (; x < innerFirst; ++x)
        plainPixel (sums, w, r, rows, x, out);
    if (x <= innerLast)
    {
        // With r from 1 to 7 the divisor runs from 3 to 225, so the multiplier is at most 21845
        // and fits a signed 16-bit lane. A divisor of 1 would not, as 65536 needs 17 bits.
        const int divisor = (2 * r + 1) * rows;
        const auto d = _mm256_set1_epi16 ((short) divisor), m = _mm256_set1_epi16 ((short) (65536 / divisor));
        const auto below = _mm256_set1_epi16 ((short) (divisor - 1));
        for (; x + 3 <= innerLast; x += 4)
        {
            // Sixteen lanes hold four pixels, and each step of k moves the load by one pixel. The
            // last load ends at pixel x + 3 + r, which the loop condition keeps inside the row.
            const auto* first = sums + 4 * (x - r);
            auto sum = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (first));
            for (int k = 1; k <= 2 * r; ++k)
                sum = _mm256_add_epi16 (sum, _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (first + 4 * k)));
            // For a sum of 450 and a divisor of 225 the multiplier is 291: 450 * 291 >> 16 gives
            // 1, the rest is 225, above 224, and subtracting the comparison's -1 makes it 2.
            auto q = _mm256_mulhi_epu16 (sum, m);
            const auto rest = _mm256_sub_epi16 (sum, _mm256_mullo_epi16 (q, d));
            q = _mm256_sub_epi16 (q, _mm256_cmpgt_epi16 (rest, below));
            const auto bytes = _mm256_packus_epi16 (q, q); // quotients are below 256
            // The pack works within each 128-bit half, so the wanted bytes sit in quarters 0 and
            // 2; 0x08 brings them together in the low half.
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (out + 4 * x), _mm256_castsi256_si128 (_mm256_permute4x64_epi64 (bytes, 0x08)));
        }
    }
    for (; x < w; ++x)
        plainPixel (sums, w, r, rows, x, out);
}
#endif
} // namespace

bool boxBlurRgbaSmallWindow (const juce::uint8* source, size_t sourceStride, juce::uint8* target, size_t targetStride,
                             int w, int h, int r, const std::function<void (int)>& rowDone)
{
#if defined(__x86_64__)
    // Radius 7 is the last that fits: 15 * 15 * 255 is 57375, while radius 8 would reach 73695 and
    // overflow a 16-bit lane.
    if (! sxAvx2LoopsRun() || r < 1 || r > smallRgbaWindowLimit
        || w < 1 || h < 1)
        return false;
    sxParallelRows (h, rowsPerBand, [&] (int first, int end)
    {
        const int lanes = 4 * w;
        // Each band owns its column sums, so bands share nothing they write and their order
        // doesn't matter.
        std::vector<juce::uint16> sums ((size_t) lanes, 0);
        const auto row = [&] (int j) { return source + (size_t) j * sourceStride; };
        for (int j = std::max (0, first - r); j <= std::min (h - 1, first + r); ++j)
            addByteRowsToWordSumsAvx2 (sums.data(), row (j), nullptr, lanes);
        for (int y = first; y < end; ++y)
        {
            if (y > first)
            {
                // Going from row 32 to row 33 with r = 3, row 36 enters and row 29 leaves. Past
                // the top or bottom edge there is no such row, and null stands in for it.
                const int entering = y + r, leaving = y - r - 1;
                if (entering < h || leaving >= 0)
                    addByteRowsToWordSumsAvx2 (sums.data(), entering < h ? row (entering) : nullptr, leaving >= 0 ? row (leaving) : nullptr, lanes);
            }
            // This must count exactly the rows now in sums, clipped at both edges: y = 0 with r =
            // 3 in a tall image gives 4.
            const int rows = std::min (h - 1, y + r) - std::max (0, y - r) + 1;
            blurRow (sums.data(), w, r, rows, target + (size_t) y * targetStride);
            rowDone (y);
        }
    });
    return true;
#else
    (void) source;
    (void) sourceStride;
    (void) target;
    (void) targetStride;
    (void) w;
    (void) h;
    (void) r;
    (void) rowDone;
    return false;
#endif
}
