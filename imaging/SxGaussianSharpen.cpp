// The Gaussian unsharp mask and its line filters. Rows are filtered along the
// row; columns are filtered a whole row of outputs at a time, with exactly the
// per-pixel arithmetic of a column pass (same taps, same order), so the result
// is the column-by-column one while memory is read row by row.
#include "imaging/SxBlurs.h"

#include "imaging/SxAliasedSource.h"

#include "core/SxNumeric.h"
#include "imaging/SxBoxPassesAvx2.h"
#include "imaging/SxBoxPassesAvx512.h"
#include "imaging/SxKernelSums.h"
#include "imaging/SxParallel.h"
#include "imaging/SxUnsharpCombine.h"
#include "imaging/SxVectorPaths.h"
#include "imaging/SxWindowSums.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#if defined(__x86_64__)
 #include <immintrin.h>
#endif

namespace
{
constexpr double kernelPathLimit = 10.0;        // from this radius three box passes replace the kernel
constexpr float twoPi = 6.2831855f;
constexpr int samplesPerTap = 50;                // sub-samples integrating the Gaussian over one pixel
constexpr double sampleStep = 1.0 / samplesPerTap;
constexpr int rowsPerBand = 16;
constexpr int prefetchRows = 8; // how far ahead the kernel walk asks for its source rows

/** Output o's window ends at o + offset: (a - 1) / 2 centred, a / 2 for alignment -1, a / 2 - 1 for +1. */
int windowEndOffset (int window, int alignment) noexcept
{
    if (window % 2 == 1)
        return (window - 1) / 2;
    return alignment < 0 ? window / 2 : window / 2 - 1;
}

struct Span
{
    int first, last;
};

Span validTaps (int position, int centre, int length, int count) noexcept
{
    // Taps k with 0 <= position + k - centre < count.
    return { std::max (0, centre - position), std::min (length - 1, count - 1 - position + centre) };
}

/** Three box passes (or the kernel) down every column of a planar image of bytes,
    computed one output row at a time. */
struct VerticalPlane
{
    const juce::uint8* in;
    juce::uint8* out;
    size_t stride; // bytes per row
    int height;
};

#if defined(__x86_64__)
__attribute__ ((target ("avx512f"))) size_t widenToFloatsAvx512 (const juce::uint8* in, float* out, size_t count) noexcept
{
    size_t i = 0;
    for (; i + 16 <= count; i += 16)
        _mm512_storeu_ps (out + i, _mm512_cvtepi32_ps (_mm512_cvtepu8_epi32 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (in + i)))));
    return i;
}

__attribute__ ((target ("avx2"))) size_t widenToFloatsAvx2 (const juce::uint8* in, float* out, size_t count) noexcept
{
    size_t i = 0;
    for (; i + 8 <= count; i += 8)
        _mm256_storeu_ps (out + i, _mm256_cvtepi32_ps (_mm256_cvtepu8_epi32 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (in + i)))));
    return i;
}
#endif

/** Bytes widened to floats, so that each tap of a kernel reads them without converting. */
void widenToFloats (const juce::uint8* in, float* out, size_t count) noexcept
{
    size_t i = 0;
#if defined(__x86_64__)
    if (sxAvx512LoopsRun())
        i = widenToFloatsAvx512 (in, out, count);
    else if (sxAvx2LoopsRun())
        i = widenToFloatsAvx2 (in, out, count);
#endif
    for (; i < count; ++i)
        out[i] = (float) in[i];
}

/** One kernel pass along a line, written for pixels first .. end - 1 only (each
    exactly as a pass over the whole line gives it): to out, or where floats is given
    as floats from floats[0] on instead. wholeKernel is the kernel's SxKernelSums, made
    once by the caller rather than at every line. */
void convolveSpan (const float* kernel, int length, const SxKernelSums& wholeKernel, const juce::uint8* in, juce::uint8* out,
                   int pixelCount, int bpp, int first, int end, float* floats = nullptr) noexcept;

/** Pixels a strip of the kernel walk spans. The ring of filtered rows a strip works in
    stays in a core's second-level cache (half a megabyte here) beside the rows streaming
    through; a ring of whole rows of a photograph (about 1.3 MB at 4000 wide and sigma 4)
    is read back from the shared cache at every output row. A ring of a bit over half the
    second-level cache measured quickest: narrower strips repeat more of the row pass at
    their edges and more of each row's fixed work. The sixteen-lane loops keep whole rows,
    the walk they were measured with. */
int kernelStripPixels (int width, int slots) noexcept
{
#if defined(__x86_64__)
    if (sxAvx512LoopsRun())
        return width;
#endif
    // The eight-lane walk, whose line loop widens its bytes as it goes, measured quickest
    // with strips of about a thousand pixels, a ring of about two thirds of that cache.
    const size_t ringBudget = (sxVectorWidth() == SxVectorWidth::avx2 ? 352 : 288) * (size_t) 1024;
    const int most = std::max (64, (int) (ringBudget / ((size_t) slots * 4 * sizeof (float))));
    const int strips = (width + most - 1) / most;
    return (width + strips - 1) / strips;
}

/** The whole Gaussian unsharp mask, strip by strip across the picture: each row of the
    strip through the kernel as it is first needed, widened into a ring; then the kernel
    down the columns of the ring, and each output row combined with the original's row
    while it is still in the cache. */
void sharpenThroughKernel (const std::vector<float>& kernel, const SxImageRgbaBytes& original, SxImageRgbaBytes& target, double amount)
{
    const int n = (int) kernel.size(), centre = n / 2, w = target.width;
    const VerticalPlane p { nullptr, target.getLine (0), (size_t) w * 4, target.height };
    // Row j filtered along the row, widened, lives in ring slot j % slots while outputs need it;
    // four output rows are taken at once where all their taps are inside.
    const int slots = n + 3;
    const int stripPixels = kernelStripPixels (w, slots);
    // The eight-lane line loop writes its bytes straight into the ring as floats, sparing
    // a pass that stores them and one that widens them.
    const bool floatRows = sxVectorWidth() == SxVectorWidth::avx2;
    sxParallelRows (p.height, rowsPerBand, [&] (int first, int end)
    {
        const SxKernelSums wholeKernel (kernel.data(), n);
        std::vector<juce::uint8> line (p.stride);
        std::vector<const float*> rows ((size_t) slots);
        for (int x0 = 0; x0 < w; x0 += stripPixels)
        {
            const int x1 = std::min (w, x0 + stripPixels);
            const size_t count = (size_t) (x1 - x0) * 4, at = (size_t) x0 * 4;
            // The slots start on cache lines: loads split across two lines cost twice.
            const size_t slotSize = (count + 15) / 16 * 16;
            thread_local std::vector<float> ring; // kept: fresh pages cost more than the filtering
            ring.resize ((size_t) slots * slotSize + 16);
            auto* const ringStart = ring.data() + (16 - (reinterpret_cast<uintptr_t> (ring.data()) / sizeof (float)) % 16) % 16;
            const auto slot = [&] (int j) { return ringStart + (size_t) (j % slots) * slotSize; };
            int widened = std::max (0, first - centre); // the next input row to widen
            // The strip reads each source row as a short run a whole row from the last, which
            // the processor's own prefetching barely follows: the run a few rows on is asked for
            // while this one is filtered.
            const size_t runFirst = (size_t) std::max (0, x0 - centre) * 4, runEnd = (size_t) std::min (w, x1 + centre) * 4;
            const auto prefetchRun = [&] (int y)
            {
                if (stripPixels >= w || y >= p.height)
                    return;
                const auto* row = original.getLine (y);
                for (size_t b = runFirst; b < runEnd; b += 64)
                    __builtin_prefetch (row + b, 0, 3);
                __builtin_prefetch (row + runEnd - 1, 0, 3);
            };
            const auto widenTo = [&] (int last)
            {
                for (; widened <= last; ++widened)
                {
                    prefetchRun (widened + prefetchRows);
                    if (floatRows)
                    {
                        convolveSpan (kernel.data(), n, wholeKernel, original.getLine (widened), nullptr, w, 4, x0, x1, slot (widened));
                        continue;
                    }
                    convolveSpan (kernel.data(), n, wholeKernel, original.getLine (widened), line.data(), w, 4, x0, x1);
                    widenToFloats (line.data() + at, slot (widened), count);
                }
            };
            const auto outRow = [&] (int y) { return p.out + (size_t) y * p.stride + at; };
            const auto combineRow = [&] (int y) { combineUnsharp (original.getLine (y) + at, outRow (y), count, amount); };
            for (int y = first; y < end;)
            {
                if (y >= centre && y + 3 + (n - 1 - centre) < p.height && y + 4 <= end)
                {
                    widenTo (y + 3 + (n - 1 - centre));
                    for (int k = 0; k < slots; ++k)
                        rows[(size_t) k] = slot (y - centre + k);
                    juce::uint8* const outs[4] = { outRow (y), outRow (y + 1), outRow (y + 2), outRow (y + 3) };
                    wholeKernel.fourRows (rows.data(), outs, count);
                    for (int r = 0; r < 4; ++r)
                        combineRow (y + r);
                    y += 4;
                    continue;
                }

                const auto taps = validTaps (y, centre, n, p.height);
                widenTo (y + taps.last - centre);
                float weight = 0.0f;
                for (int k = taps.first; k <= taps.last; ++k)
                {
                    rows[(size_t) (k - taps.first)] = slot (y + k - centre);
                    weight += kernel[(size_t) k];
                }
                if (taps.first == 0 && taps.last == n - 1)
                    wholeKernel (rows.data(), outRow (y), count);
                else
                    kernelSums (kernel.data() + taps.first, taps.last - taps.first + 1, rows.data(), weight, outRow (y), count);
                combineRow (y);
                ++y;
            }
        }
    });
}

/** Grows a scratch buffer to at least size bytes; false when memory runs out. */
bool reserveScratch (std::vector<juce::uint8>& buffer, size_t size) noexcept
{
    if (buffer.size() >= size)
        return true;
    try
    {
        buffer.resize (size);
        return true;
    }
    catch (const std::bad_alloc&)
    {
        buffer = {};
        return false;
    }
}

/** The three box sizes and alignments for a blur of width d. */
struct BoxPass
{
    int window, alignment;
};

std::array<BoxPass, 3> boxPasses (int d) noexcept
{
    if (d % 2 == 1)
        return { BoxPass { d, 0 }, BoxPass { d, 0 }, BoxPass { d, 0 } };
    return { BoxPass { d, -1 }, BoxPass { d, 1 }, BoxPass { d + 1, 0 } };
}

/** The three box passes of the sharpen streamed through a band of output rows: the
    passes along the rows, then each pass down the columns, make their rows in order
    as the next pass first needs them and keep only the rows its window still reads
    in a ring, so the passes work in the cache instead of over whole images. Each
    value is computed exactly as the whole-image passes compute it (the same sums,
    the same windows cut at the edges, the same division), whatever the band. */
struct BoxStages
{
    BoxStages (const SxImageRgbaBytes& originalImage, SxImageRgbaBytes& targetImage, const std::array<BoxPass, 3>& boxes,
               double combineAmount) noexcept
        : original (originalImage), target (targetImage), passes (boxes), amount (combineAmount),
          w (targetImage.width), h (targetImage.height), stride ((size_t) targetImage.width * 4)
    {
        // The ring before pass k holds its window (no more rows than the picture has) and
        // the row entering beside the one leaving.
        size_t bytes = 2 * stride;
        for (int k = 0; k < 3; ++k)
        {
            ringRows[k] = std::min (passes[(size_t) k].window, h) + 2;
            bytes += (size_t) ringRows[k] * stride + stride * sizeof (juce::uint32);
        }
        ready = reserveScratch (scratch, bytes);
        if (! ready)
            return;
        auto* at = scratch.data();
        for (int k = 0; k < 3; ++k)
        {
            rings[k] = at;
            at += (size_t) ringRows[k] * stride;
        }
        lineA = at;
        lineB = at + stride;
        at += 2 * stride;
        for (int k = 0; k < 3; ++k)
            sums[k] = reinterpret_cast<juce::uint32*> (at + (size_t) k * stride * sizeof (juce::uint32));
    }

    /** Output rows first .. end - 1, sharpened into the target. */
    void run (int first, int end) noexcept
    {
        // The first row each stage makes: the lowest its follower's first window reads.
        int from[4];
        from[3] = first;
        for (int k = 2; k >= 0; --k)
            from[k] = windowOf (k + 1, from[k + 1]).first;
        made[0] = from[0] - 1;
        for (int k = 1; k <= 3; ++k)
        {
            made[k] = from[k] - 1;
            const auto window = windowOf (k, from[k]);
            ensure (k - 1, window.last);
            std::fill (sums[k - 1], sums[k - 1] + stride, 0u);
            for (int j = window.first; j <= window.last; ++j)
                addWindowRows (sums[k - 1], rowOf (k - 1, j), nullptr, stride);
            lo[k] = window.first;
            hi[k] = window.last;
        }
        ensure (3, end - 1);
    }

    bool ready = false;

private:
    /** Rows of stage k - 1 that output o of stage k (1..3) sums, cut to the image. */
    Span windowOf (int k, int o) const noexcept
    {
        const auto& pass = passes[(size_t) (k - 1)];
        const int offset = windowEndOffset (pass.window, pass.alignment);
        return { std::max (0, o + offset - pass.window + 1), std::min (h - 1, o + offset) };
    }

    juce::uint8* rowOf (int k, int j) const noexcept { return rings[k] + (size_t) (j % ringRows[k]) * stride; }

    /** Makes the rows of stage k (0: along the rows, 1..3: down the columns) up to last. */
    void ensure (int k, int last) noexcept
    {
        for (; made[k] < last;)
        {
            const int o = made[k] + 1;
            if (k == 0)
            {
                boxFilterLine (passes[0].window, passes[0].alignment, original.getLine (o), lineA, w, 4);
                boxFilterLine (passes[1].window, passes[1].alignment, lineA, lineB, w, 4);
                boxFilterLine (passes[2].window, passes[2].alignment, lineB, rowOf (0, o), w, 4);
                made[0] = o;
                continue;
            }
            const auto window = windowOf (k, o);
            ensure (k - 1, window.last);
            // Rows entering and leaving in pairs, one pass over the sums for both; the last divides too.
            auto* const out = k == 3 ? target.getLine (o) : rowOf (k, o);
            auto* const s = sums[k - 1];
            int entering = hi[k] + 1, leaving = lo[k];
            const auto next = [&] (const juce::uint8*& in, const juce::uint8*& gone)
            {
                in = entering <= window.last ? rowOf (k - 1, entering) : nullptr;
                gone = leaving < window.first ? rowOf (k - 1, leaving) : nullptr;
                ++entering;
                ++leaving;
            };
            const juce::uint8 *in = nullptr, *gone = nullptr;
            if (entering <= window.last || leaving < window.first)
                next (in, gone);
            while (entering <= window.last || leaving < window.first)
            {
                addWindowRows (s, in, gone, stride);
                next (in, gone);
            }
            lo[k] = window.first;
            hi[k] = std::max (hi[k], window.last);
            const auto divisor = (juce::uint32) std::max (1, hi[k] - lo[k] + 1);
#if defined(__x86_64__)
            if (wide)
                addRowsAndDivideWide (s, in, gone, divisor / 2, divisor, out, stride);
            else if (eightLanes)
                addRowsAndDivideEightLanes (s, in, gone, divisor / 2, divisor, out, stride);
            else
#endif
                addRowsAndDivide (s, in, gone, divisor / 2, divisor, out, stride);
            if (k == 3)
                combineUnsharp (original.getLine (o), out, stride, amount);
            made[k] = o;
        }
    }

    const SxImageRgbaBytes& original;
    SxImageRgbaBytes& target;
    const std::array<BoxPass, 3>& passes;
    double amount;
    int w, h;
    size_t stride;
    int ringRows[3] {};
    juce::uint8* rings[3] {};
    juce::uint8 *lineA = nullptr, *lineB = nullptr;
    juce::uint32* sums[3] {};
    int made[4] {}, lo[4] {}, hi[4] {};
    [[maybe_unused]] const bool wide = sxAvx512LoopsRun(); // the sixteen-lane column loop
    [[maybe_unused]] const bool eightLanes = ! wide && sxAvx2LoopsRun();
    // Kept by each thread for its next band: first writes to fresh pages cost as much as the filtering.
    static thread_local std::vector<juce::uint8> scratch;
};

thread_local std::vector<juce::uint8> BoxStages::scratch;
} // namespace

//==============================================================================
std::vector<float> buildGaussianKernel (float radius)
{
    const double sigma = std::abs ((double) radius) + 1.0;
    const double reach = 2.0 * sigma;
    const double twoSigmaSquared = 2.0 * sigma * sigma;
    const int length = std::max (2 * (int) std::ceil (reach - 0.5) + 1, 1);
    const int centre = length / 2;

    std::vector<double> values ((size_t) length, 0.0);
    for (int i = centre + 1; i < length; ++i)
    {
        const double x0 = (double) (i - centre) - 0.5;
        double sum = 0.0;
        for (int k = 1; k <= samplesPerTap; ++k)
        {
            const double x = x0 + sampleStep * k;
            if (x <= reach)
                sum += std::exp (-(x * x) / twoSigmaSquared);
        }
        values[(size_t) i] = sum / samplesPerTap;
        values[(size_t) (2 * centre - i)] = values[(size_t) i];
    }

    double centreSum = 0.0;
    for (int k = 0; k <= samplesPerTap; ++k)
    {
        const double x = sampleStep * k - 0.5;
        centreSum += std::exp (-(x * x) / twoSigmaSquared);
    }
    values[(size_t) centre] = centreSum / (samplesPerTap + 1);

    double total = 0.0;
    for (auto v : values)
        total += v;

    std::vector<float> kernel ((size_t) length);
    for (size_t i = 0; i < values.size(); ++i)
        kernel[i] = (float) (values[i] / total);
    return kernel;
}

void convolveLine (const float* kernel, int length, const juce::uint8* in, juce::uint8* out, int pixelCount, int bpp) noexcept
{
    if (kernel == nullptr || length <= 0)
        return;
    convolveSpan (kernel, length, SxKernelSums (kernel, length), in, out, pixelCount, bpp, 0, pixelCount);
}

namespace
{
void convolveSpan (const float* kernel, int length, const SxKernelSums& wholeKernel, const juce::uint8* in, juce::uint8* out,
                   int pixelCount, int bpp, int first, int end, float* floats) noexcept
{
    if (kernel == nullptr || length <= 0 || pixelCount <= 0 || bpp <= 0)
        return;
    first = std::max (first, 0);
    end = std::min (end, pixelCount);

    const int centre = length / 2;

    // Pixels whose every tap is inside: the sums run over the whole span at once,
    // tap by tap in ascending order (the order the edge pixels use too).
    const int firstInner = std::max (first, centre), lastInner = std::min (end - 1, pixelCount - 1 - (length - 1 - centre));
    if (lastInner >= firstInner)
    {
        const size_t innerCount = (size_t) (lastInner - firstInner + 1) * (size_t) bpp;
        thread_local std::vector<float> widened;
        thread_local std::vector<const float*> rows;
        widened.resize (innerCount + (size_t) (length - 1) * (size_t) bpp);
        // Rows of floats for the ring: the eight-lane line loop widens the bytes itself, just
        // ahead of its sums; elsewhere the line is widened first.
        if (floats == nullptr || bpp != 4
            || ! wholeKernel.toFloatsWidening (in + (size_t) (firstInner - centre) * 4, widened.data(),
                                               floats + (size_t) (firstInner - first) * 4, innerCount))
        {
            widenToFloats (in + (size_t) (firstInner - centre) * (size_t) bpp, widened.data(), widened.size());
            rows.resize ((size_t) length);
            for (int k = 0; k < length; ++k)
                rows[(size_t) k] = widened.data() + (size_t) k * (size_t) bpp;
            if (floats != nullptr)
                wholeKernel.toFloats (rows.data(), floats + (size_t) (firstInner - first) * (size_t) bpp, innerCount);
            else
                wholeKernel (rows.data(), out + (size_t) firstInner * (size_t) bpp, innerCount);
        }
    }

    for (int x = first; x < end; ++x)
    {
        if (x >= firstInner && x <= lastInner)
        {
            x = lastInner;
            continue;
        }
        const auto taps = validTaps (x, centre, length, pixelCount);
#if defined(__SSE2__)
        // A four-channel pixel's channels side by side in one register: each lane is the
        // loop below's multiply and add, tap by tap in the same order, so the same floats,
        // without four chains of dependent adds one after another.
        if (bpp == 4)
        {
            auto sums = _mm_setzero_ps();
            float weight = 0.0f;
            for (int k = taps.first; k <= taps.last; ++k)
            {
                int word;
                std::memcpy (&word, in + (size_t) (x + k - centre) * 4, 4);
                const auto zero = _mm_setzero_si128();
                const auto pixel = _mm_cvtepi32_ps (_mm_unpacklo_epi16 (_mm_unpacklo_epi8 (_mm_cvtsi32_si128 (word), zero), zero));
                sums = _mm_add_ps (sums, _mm_mul_ps (_mm_set1_ps (kernel[k]), pixel));
                weight += kernel[k];
            }
            float sum[4];
            _mm_storeu_ps (sum, sums);
            for (int c = 0; c < 4; ++c)
            {
                if (floats != nullptr)
                    floats[(size_t) (x - first) * 4 + (size_t) c] = (float) kernelResult (sum[c], weight);
                else
                    out[(size_t) x * 4 + (size_t) c] = kernelResult (sum[c], weight);
            }
            continue;
        }
#endif
        for (int c = 0; c < bpp; ++c)
        {
            float sum = 0.0f, weight = 0.0f;
            for (int k = taps.first; k <= taps.last; ++k)
            {
                sum += kernel[k] * (float) in[(size_t) (x + k - centre) * (size_t) bpp + (size_t) c];
                weight += kernel[k];
            }
            if (floats != nullptr)
                floats[(size_t) (x - first) * (size_t) bpp + (size_t) c] = (float) kernelResult (sum, weight);
            else
                out[(size_t) x * (size_t) bpp + (size_t) c] = kernelResult (sum, weight);
        }
    }
}
} // namespace

void boxFilterLine (int window, int alignment, const juce::uint8* in, juce::uint8* out, int pixelCount, int bpp) noexcept
{
    if (window <= 0 || pixelCount <= 0 || bpp <= 0 || (window % 2 == 0 && alignment == 0))
        return;

    const int offset = windowEndOffset (window, alignment);
#if defined(__SSE2__)
    // A pixel's four sums in one register; they stay below 2^31 on any line shorter than 2^23.
    if (bpp == 4 && pixelCount < (1 << 23))
    {
        const auto pixel = [in] (int j)
        {
            int word;
            std::memcpy (&word, in + (size_t) j * 4, 4);
            const auto zero = _mm_setzero_si128();
            return _mm_unpacklo_epi16 (_mm_unpacklo_epi8 (_mm_cvtsi32_si128 (word), zero), zero);
        };
        auto sum = _mm_setzero_si128();
        for (int j = std::max (0, offset - window + 1); j <= std::min (pixelCount - 1, offset); ++j)
            sum = _mm_add_epi32 (sum, pixel (j));

        // Output o's window is o + offset - window + 1 .. o + offset, cut to the line:
        // moving on by one, at most one pixel enters and one leaves.
        int lastD = 0;
        FourSumsDivider divide;
        const auto step = [&] (int o)
        {
            if (o > 0)
            {
                if (const int entering = o + offset; entering < pixelCount)
                    sum = _mm_add_epi32 (sum, pixel (entering));
                if (const int leaving = o + offset - window; leaving >= 0)
                    sum = _mm_sub_epi32 (sum, pixel (leaving));
            }
            const int d = std::max (1, std::min (pixelCount - 1, o + offset) - std::max (0, o + offset - window + 1) + 1);
            if (d != lastD)
            {
                lastD = d;
                divide = FourSumsDivider ((juce::uint32) d, (juce::uint32) (d / 2));
            }
            storeFourQuotients (divide (sum), out + (size_t) o * 4);
        };

        // Away from the ends one pixel enters, one leaves and the window is whole.
        const int interiorFirst = std::max (1, window - offset), interiorLast = pixelCount - 1 - offset;
        int o = 0;
        for (; o < std::min (interiorFirst, pixelCount); ++o)
            step (o);
        if (o <= interiorLast)
        {
            const FourSumsDivider whole ((juce::uint32) window, (juce::uint32) (window / 2));
 #if defined(__x86_64__)
            if (sxAvx512LoopsRun())
                o = boxLineInnerAvx512 (in, out, window, offset, o, interiorLast, sum);
            else if (sxAvx2LoopsRun())
                o = boxLineInnerAvx2 (in, out, window, offset, o, interiorLast, sum);
 #endif
            for (; o <= interiorLast; ++o)
            {
                sum = _mm_sub_epi32 (_mm_add_epi32 (sum, pixel (o + offset)), pixel (o + offset - window));
                storeFourQuotients (whole (sum), out + (size_t) o * 4);
            }
            lastD = 0;
        }
        for (; o < pixelCount; ++o)
            step (o);
        return;
    }
#endif

    for (int c = 0; c < bpp; ++c)
    {
        juce::uint32 sum = 0;
        int lo = std::max (0, offset - window + 1), hi = std::min (pixelCount - 1, offset);
        for (int j = lo; j <= hi; ++j)
            sum += in[(size_t) j * (size_t) bpp + (size_t) c];

        juce::uint32 lastD = 0;
        SxExactDivide divide (1);
        for (int o = 0; o < pixelCount; ++o)
        {
            const int newLo = std::max (0, o + offset - window + 1), newHi = std::min (pixelCount - 1, o + offset);
            for (int j = hi + 1; j <= newHi; ++j)
                sum += in[(size_t) j * (size_t) bpp + (size_t) c];
            for (int j = lo; j < newLo; ++j)
                sum -= in[(size_t) j * (size_t) bpp + (size_t) c];
            lo = newLo;
            hi = std::max (hi, newHi);
            const auto d = (juce::uint32) std::max (1, hi - lo + 1);
            if (d != lastD)
            {
                lastD = d;
                divide = SxExactDivide (d);
            }
            out[(size_t) o * (size_t) bpp + (size_t) c] = (juce::uint8) divide ((juce::uint64) (d / 2) + sum);
        }
    }
}

void sharpenImageGaussian (SxImageRgbaBytes& target, const SxImageRgbaBytes& source, double radius, double amount) noexcept
{
    if (source.pixels == nullptr || target.pixels == nullptr || source.width != target.width || source.height != target.height)
        return;

    SxRef<SxImageRgbaBytes> copy;
    const auto* original = readableSource (source, target, copy);
    if (original == nullptr)
        return;

    const int h = target.height;
    if (radius < kernelPathLimit)
    {
        sharpenThroughKernel (buildGaussianKernel ((float) radius), *original, target, amount);
        return;
    }

    const int d = sxTruncate (std::sqrt (twoPi) * 3.0 * radius / 4.0 + 0.5);
    const auto passes = boxPasses (std::max (d, 1));
    // A band recomputes the rows its first outputs reach back to: bands of at least a few
    // reaches keep that extra work small.
    const int reach = passes[0].window + passes[1].window + passes[2].window;
    sxParallelRows (h, std::max (rowsPerBand, 4 * reach), [&] (int first, int end)
    {
        BoxStages stages (*original, target, passes, amount);
        if (stages.ready)
            stages.run (first, end);
    });
}
