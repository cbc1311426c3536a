// The Gaussian unsharp mask and its line filters. Rows are filtered along the
// row; columns are filtered a whole row of outputs at a time, with exactly the
// per-pixel arithmetic of a column pass (same taps, same order), so the result
// is the column-by-column one while memory is read row by row.
#include "imaging/SxBlurs.h"

#include "imaging/SxAliasedSource.h"

#include "core/SxNumeric.h"
#include "imaging/SxParallel.h"
#include "imaging/SxUnsharpCombine.h"
#include "imaging/SxVectorPaths.h"
#include "imaging/SxWindowSums.h"

#include <algorithm>
#include <array>
#include <cmath>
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

/** The byte result of a kernel sum, renormalised by the taps that were inside. */
inline juce::uint8 kernelResult (float sum, float weight) noexcept { return sxTruncateToByte (sum / weight + 0.5f); }

/** Three box passes (or the kernel) down every column of a planar image of bytes,
    computed one output row at a time. */
struct VerticalPlane
{
    const juce::uint8* in;
    juce::uint8* out;
    size_t stride; // bytes per row
    int height;
};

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

/** Bytes widened to floats, so that each tap of a kernel reads them without converting. */
void widenToFloats (const juce::uint8* in, float* out, size_t count) noexcept
{
    for (size_t i = 0; i < count; ++i)
        out[i] = (float) in[i];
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
#endif

/** out[i] = kernelResult (sum over taps k of kernel[k] * rows[k][i], weight), the taps
    added in ascending order, each a separate multiply and add. */
void kernelSums (const float* kernel, int taps, const float* const* rows, float weight, juce::uint8* out, size_t count) noexcept
{
    size_t i = 0;
#if defined(__x86_64__)
    const auto width = sxVectorWidth();
    if (width == SxVectorWidth::avx512)
        i = kernelSumsAvx512 (kernel, taps, rows, weight, out, count);
    else if (width == SxVectorWidth::avx)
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
    {
        float sum = 0.0f;
        for (int k = 0; k < taps; ++k)
            sum += kernel[k] * rows[k][i];
        out[i] = kernelResult (sum, weight);
    }
}

void convolveColumns (const std::vector<float>& kernel, const VerticalPlane& p)
{
    const int n = (int) kernel.size(), centre = n / 2;
    sxParallelRows (p.height, rowsPerBand, [&] (int first, int end)
    {
        // Row j of the input, widened, lives in ring slot j % n while outputs need it.
        std::vector<float> ring ((size_t) n * p.stride);
        const auto slot = [&] (int j) { return ring.data() + (size_t) (j % n) * p.stride; };
        int widened = std::max (0, first - centre); // the next input row to widen
        std::vector<const float*> rows ((size_t) n);
        for (int y = first; y < end; ++y)
        {
            const auto taps = validTaps (y, centre, n, p.height);
            for (const int last = y + taps.last - centre; widened <= last; ++widened)
                widenToFloats (p.in + (size_t) widened * p.stride, slot (widened), p.stride);

            float weight = 0.0f;
            for (int k = taps.first; k <= taps.last; ++k)
            {
                rows[(size_t) (k - taps.first)] = slot (y + k - centre);
                weight += kernel[(size_t) k];
            }
            kernelSums (kernel.data() + taps.first, taps.last - taps.first + 1, rows.data(), weight,
                        p.out + (size_t) y * p.stride, p.stride);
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
    float fullWeight = 0.0f;
    for (int k = 0; k < length; ++k)
        fullWeight += kernel[k];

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
        kernelSums (kernel, length, rows.data(), fullWeight, out + (size_t) firstInner * (size_t) bpp, innerCount);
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
    const bool useKernel = radius < kernelPathLimit;
    // Two whole-image scratch buffers, kept by the calling thread for its next sharpen:
    // first writes to fresh pages cost as much as the filtering itself.
    thread_local std::vector<juce::uint8> rowsDoneBuffer, spareBuffer;
    const auto bytes = stride * (size_t) h;
    if (! reserveScratch (rowsDoneBuffer, bytes) || ! reserveScratch (spareBuffer, useKernel ? 0 : bytes))
        return;
    // Plain pointers: inside the row bands a thread_local name would be the worker's own buffer.
    auto* const rowsDone = rowsDoneBuffer.data();
    auto* const spare = spareBuffer.data();
    const auto rowsLine = [rowsDone, stride] (int y) { return rowsDone + (size_t) y * stride; };

    const auto kernel = useKernel ? buildGaussianKernel ((float) radius) : std::vector<float>();
    const int d = useKernel ? 0 : sxTruncate (std::sqrt (twoPi) * 3.0 * radius / 4.0 + 0.5);
    const auto passes = boxPasses (std::max (d, 1));

    sxParallelRows (h, rowsPerBand, [&] (int first, int end)
    {
        std::vector<juce::uint8> a (stride), b (stride);
        for (int y = first; y < end; ++y)
        {
            if (useKernel)
            {
                convolveLine (kernel.data(), (int) kernel.size(), original->getLine (y), rowsLine (y), w, 4);
                continue;
            }
            boxFilterLine (passes[0].window, passes[0].alignment, original->getLine (y), a.data(), w, 4);
            boxFilterLine (passes[1].window, passes[1].alignment, a.data(), b.data(), w, 4);
            boxFilterLine (passes[2].window, passes[2].alignment, b.data(), rowsLine (y), w, 4);
        }
    });

    if (useKernel)
    {
        convolveColumns (kernel, { rowsLine (0), target.getLine (0), stride, h });
    }
    else
    {
        boxColumns (passes[0].window, passes[0].alignment, { rowsLine (0), spare, stride, h });
        boxColumns (passes[1].window, passes[1].alignment, { spare, rowsLine (0), stride, h });
        boxColumns (passes[2].window, passes[2].alignment, { rowsLine (0), target.getLine (0), stride, h });
    }

    combineUnsharp (original->getLine (0), target.getLine (0), (size_t) target.width * (size_t) target.height * 4, amount);
}
