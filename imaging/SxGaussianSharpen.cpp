// The Gaussian unsharp mask and its line filters. Rows are filtered along the
// row; columns are filtered a whole row of outputs at a time, with exactly the
// per-pixel arithmetic of a column pass (same taps, same order), so the result
// is the column-by-column one while memory is read row by row.
#include "imaging/SxBlurs.h"

#include "imaging/SxAliasedSource.h"

#include "core/SxNumeric.h"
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
    const auto width = sxVectorWidth();
    if (width == SxVectorWidth::avx512)
        i = widenToFloatsAvx512 (in, out, count);
    else if (sxAvx2LoopsRun())
        i = widenToFloatsAvx2 (in, out, count);
#endif
    for (; i < count; ++i)
        out[i] = (float) in[i];
}

/** The whole Gaussian unsharp mask: each row through the kernel as it is first needed,
    widened into a ring; then the kernel down the columns of the ring, and each output
    row combined with the original's row while it is still in the cache. */
void sharpenThroughKernel (const std::vector<float>& kernel, const SxImageRgbaBytes& original, SxImageRgbaBytes& target, double amount)
{
    const int n = (int) kernel.size(), centre = n / 2, w = target.width;
    const VerticalPlane p { nullptr, target.getLine (0), (size_t) w * 4, target.height };
    sxParallelRows (p.height, rowsPerBand, [&] (int first, int end)
    {
        // Row j filtered along the row, widened, lives in ring slot j % slots while outputs need it;
        // four output rows are taken at once where all their taps are inside. The slots
        // start on cache lines: loads split across two lines cost twice.
        const int slots = n + 3;
        const size_t slotSize = (p.stride + 15) / 16 * 16;
        thread_local std::vector<float> ring; // kept: fresh pages cost more than the filtering
        ring.resize ((size_t) slots * slotSize + 16);
        auto* const ringStart = ring.data() + (16 - (reinterpret_cast<uintptr_t> (ring.data()) / sizeof (float)) % 16) % 16;
        const auto slot = [&] (int j) { return ringStart + (size_t) (j % slots) * slotSize; };
        int widened = std::max (0, first - centre); // the next input row to widen
        std::vector<juce::uint8> line (p.stride);
        const auto widenTo = [&] (int last)
        {
            for (; widened <= last; ++widened)
            {
                convolveLine (kernel.data(), n, original.getLine (widened), line.data(), w, 4);
                widenToFloats (line.data(), slot (widened), p.stride);
            }
        };
        const auto combineRow = [&] (int y) { combineUnsharp (original.getLine (y), p.out + (size_t) y * p.stride, p.stride, amount); };
        std::vector<const float*> rows ((size_t) slots);
        const SxKernelSums wholeKernel (kernel.data(), n);
        for (int y = first; y < end;)
        {
            if (y >= centre && y + 3 + (n - 1 - centre) < p.height && y + 4 <= end)
            {
                widenTo (y + 3 + (n - 1 - centre));
                for (int k = 0; k < slots; ++k)
                    rows[(size_t) k] = slot (y - centre + k);
                juce::uint8* const outs[4] = { p.out + (size_t) y * p.stride, p.out + (size_t) (y + 1) * p.stride,
                                               p.out + (size_t) (y + 2) * p.stride, p.out + (size_t) (y + 3) * p.stride };
                wholeKernel.fourRows (rows.data(), outs, p.stride);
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
            auto* const out = p.out + (size_t) y * p.stride;
            if (taps.first == 0 && taps.last == n - 1)
                wholeKernel (rows.data(), out, p.stride);
            else
                kernelSums (kernel.data() + taps.first, taps.last - taps.first + 1, rows.data(), weight, out, p.stride);
            combineRow (y);
            ++y;
        }
    });
}

void boxColumns (int window, int alignment, const VerticalPlane& p)
{
    const int offset = windowEndOffset (window, alignment);
    sxParallelRows (p.height, rowsPerBand, [&] (int first, int end)
    {
        std::vector<juce::uint32> sums (p.stride, 0u);
        const auto row = [&] (int j) { return p.in + (size_t) j * p.stride; };
        using RowPair = std::pair<const juce::uint8*, const juce::uint8*>; // entering, leaving
        std::vector<RowPair> updates;

        int lo = std::max (0, first + offset - window + 1), hi = std::min (p.height - 1, first + offset);
        for (int j = lo; j <= hi; ++j)
            addWindowRows (sums.data(), row (j), nullptr, p.stride);

        for (int o = first; o < end; ++o)
        {
            const int newLo = std::max (0, o + offset - window + 1), newHi = std::min (p.height - 1, o + offset);
            // Rows entering and leaving are taken in pairs, one pass over the sums for
            // both; the last pass divides as well.
            updates.clear();
            for (int entering = hi + 1, leaving = lo; entering <= newHi || leaving < newLo; ++entering, ++leaving)
                updates.push_back ({ entering <= newHi ? row (entering) : nullptr, leaving < newLo ? row (leaving) : nullptr });
            lo = newLo;
            hi = std::max (hi, newHi);

            for (size_t u = 0; u + 1 < updates.size(); ++u)
                addWindowRows (sums.data(), updates[u].first, updates[u].second, p.stride);
            const auto last = updates.empty() ? RowPair { nullptr, nullptr } : updates.back();
            const auto d = (juce::uint32) std::max (1, hi - lo + 1);
            addRowsAndDivide (sums.data(), last.first, last.second, d / 2, d, p.out + (size_t) o * p.stride, p.stride);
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
    if (kernel == nullptr || length <= 0 || pixelCount <= 0 || bpp <= 0)
        return;

    const int centre = length / 2;
    const SxKernelSums wholeKernel (kernel, length);

    // Pixels whose every tap is inside: the sums run over the whole line at once,
    // tap by tap in ascending order (the order the edge pixels use too).
    const int firstInner = centre, lastInner = pixelCount - 1 - (length - 1 - centre);
    if (lastInner >= firstInner)
    {
        const size_t innerCount = (size_t) (lastInner - firstInner + 1) * (size_t) bpp;
        thread_local std::vector<float> widened;
        thread_local std::vector<const float*> rows;
        widened.resize ((size_t) pixelCount * (size_t) bpp);
        widenToFloats (in, widened.data(), widened.size());
        rows.resize ((size_t) length);
        for (int k = 0; k < length; ++k)
            rows[(size_t) k] = widened.data() + (size_t) k * (size_t) bpp;
        wholeKernel (rows.data(), out + (size_t) firstInner * (size_t) bpp, innerCount);
    }

    for (int x = 0; x < pixelCount; ++x)
    {
        if (x >= firstInner && x <= lastInner)
        {
            x = lastInner;
            continue;
        }
        const auto taps = validTaps (x, centre, length, pixelCount);
        for (int c = 0; c < bpp; ++c)
        {
            float sum = 0.0f, weight = 0.0f;
            for (int k = taps.first; k <= taps.last; ++k)
            {
                sum += kernel[k] * (float) in[(size_t) (x + k - centre) * (size_t) bpp + (size_t) c];
                weight += kernel[k];
            }
            out[(size_t) x * (size_t) bpp + (size_t) c] = kernelResult (sum, weight);
        }
    }
}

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

    const int w = target.width, h = target.height;
    const auto stride = (size_t) w * 4;
    if (radius < kernelPathLimit)
    {
        sharpenThroughKernel (buildGaussianKernel ((float) radius), *original, target, amount);
        return;
    }

    // Two whole-image scratch buffers, kept by the calling thread for its next sharpen:
    // first writes to fresh pages cost as much as the filtering itself.
    thread_local std::vector<juce::uint8> rowsDoneBuffer, spareBuffer;
    const auto bytes = stride * (size_t) h;
    if (! reserveScratch (rowsDoneBuffer, bytes) || ! reserveScratch (spareBuffer, bytes))
        return;
    // Plain pointers: inside the row bands a thread_local name would be the worker's own buffer.
    auto* const rowsDone = rowsDoneBuffer.data();
    auto* const spare = spareBuffer.data();
    const auto rowsLine = [rowsDone, stride] (int y) { return rowsDone + (size_t) y * stride; };

    const int d = sxTruncate (std::sqrt (twoPi) * 3.0 * radius / 4.0 + 0.5);
    const auto passes = boxPasses (std::max (d, 1));

    sxParallelRows (h, rowsPerBand, [&] (int first, int end)
    {
        std::vector<juce::uint8> a (stride), b (stride);
        for (int y = first; y < end; ++y)
        {
            boxFilterLine (passes[0].window, passes[0].alignment, original->getLine (y), a.data(), w, 4);
            boxFilterLine (passes[1].window, passes[1].alignment, a.data(), b.data(), w, 4);
            boxFilterLine (passes[2].window, passes[2].alignment, b.data(), rowsLine (y), w, 4);
        }
    });

    boxColumns (passes[0].window, passes[0].alignment, { rowsLine (0), spare, stride, h });
    boxColumns (passes[1].window, passes[1].alignment, { spare, rowsLine (0), stride, h });
    boxColumns (passes[2].window, passes[2].alignment, { rowsLine (0), target.getLine (0), stride, h });
    combineUnsharp (original->getLine (0), target.getLine (0), (size_t) target.width * (size_t) target.height * 4, amount);
}
