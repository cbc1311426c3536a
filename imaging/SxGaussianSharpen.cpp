// The Gaussian unsharp mask and its line filters. Rows are filtered along the
// row; columns are filtered a whole row of outputs at a time, with exactly the
// per-pixel arithmetic of a column pass (same taps, same order), so the result
// is the column-by-column one while memory is read row by row.
#include "imaging/SxBlurs.h"

#include "imaging/SxAliasedSource.h"

#include "core/SxNumeric.h"
#include "imaging/SxParallel.h"
#include "imaging/SxUnsharpCombine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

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

void convolveColumns (const std::vector<float>& kernel, const VerticalPlane& p)
{
    const int n = (int) kernel.size(), centre = n / 2;
    sxParallelRows (p.height, rowsPerBand, [&] (int first, int end)
    {
        std::vector<float> sums (p.stride);
        for (int y = first; y < end; ++y)
        {
            const auto taps = validTaps (y, centre, n, p.height);
            std::fill (sums.begin(), sums.end(), 0.0f);
            float weight = 0.0f;
            for (int k = taps.first; k <= taps.last; ++k)
            {
                const float w = kernel[(size_t) k];
                const auto* row = p.in + (size_t) (y + k - centre) * p.stride;
                for (size_t i = 0; i < p.stride; ++i)
                    sums[i] += w * (float) row[i];
                weight += w;
            }
            auto* out = p.out + (size_t) y * p.stride;
            for (size_t i = 0; i < p.stride; ++i)
                out[i] = kernelResult (sums[i], weight);
        }
    });
}

void boxColumns (int window, int alignment, const VerticalPlane& p)
{
    const int offset = windowEndOffset (window, alignment);
    sxParallelRows (p.height, rowsPerBand, [&] (int first, int end)
    {
        std::vector<juce::uint32> sums (p.stride, 0u);
        const auto addRow = [&] (int row, bool add)
        {
            const auto* in = p.in + (size_t) row * p.stride;
            if (add)
                for (size_t i = 0; i < p.stride; ++i)
                    sums[i] += in[i];
            else
                for (size_t i = 0; i < p.stride; ++i)
                    sums[i] -= in[i];
        };

        int lo = std::max (0, first + offset - window + 1), hi = std::min (p.height - 1, first + offset);
        for (int j = lo; j <= hi; ++j)
            addRow (j, true);

        for (int o = first; o < end; ++o)
        {
            const int newLo = std::max (0, o + offset - window + 1), newHi = std::min (p.height - 1, o + offset);
            for (int j = hi + 1; j <= newHi; ++j)
                addRow (j, true);
            for (int j = lo; j < newLo; ++j)
                addRow (j, false);
            lo = newLo;
            hi = std::max (hi, newHi);

            const auto d = (juce::uint32) std::max (1, hi - lo + 1);
            auto* out = p.out + (size_t) o * p.stride;
            for (size_t i = 0; i < p.stride; ++i)
                out[i] = (juce::uint8) ((d / 2 + sums[i]) / d);
        }
    });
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
        thread_local std::vector<float> sums;
        sums.assign (innerCount, 0.0f);
        for (int k = 0; k < length; ++k)
        {
            const float w = kernel[k];
            const auto* src = in + (size_t) (firstInner + k - centre) * (size_t) bpp;
            for (size_t i = 0; i < innerCount; ++i)
                sums[i] += w * (float) src[i];
        }
        auto* dst = out + (size_t) firstInner * (size_t) bpp;
        for (size_t i = 0; i < innerCount; ++i)
            dst[i] = kernelResult (sums[i], fullWeight);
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
    for (int c = 0; c < bpp; ++c)
    {
        juce::uint32 sum = 0;
        int lo = std::max (0, offset - window + 1), hi = std::min (pixelCount - 1, offset);
        for (int j = lo; j <= hi; ++j)
            sum += in[(size_t) j * (size_t) bpp + (size_t) c];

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
            out[(size_t) o * (size_t) bpp + (size_t) c] = (juce::uint8) ((d / 2 + sum) / d);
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
    SxImageRgbaBytes rowsDone (w, h), spare (w, h);
    if (! rowsDone.hasPixels() || ! spare.hasPixels())
        return;

    const bool useKernel = radius < kernelPathLimit;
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
                convolveLine (kernel.data(), (int) kernel.size(), original->getLine (y), rowsDone.getLine (y), w, 4);
                continue;
            }
            boxFilterLine (passes[0].window, passes[0].alignment, original->getLine (y), a.data(), w, 4);
            boxFilterLine (passes[1].window, passes[1].alignment, a.data(), b.data(), w, 4);
            boxFilterLine (passes[2].window, passes[2].alignment, b.data(), rowsDone.getLine (y), w, 4);
        }
    });

    if (useKernel)
    {
        convolveColumns (kernel, { rowsDone.getLine (0), target.getLine (0), stride, h });
    }
    else
    {
        boxColumns (passes[0].window, passes[0].alignment, { rowsDone.getLine (0), spare.getLine (0), stride, h });
        boxColumns (passes[1].window, passes[1].alignment, { spare.getLine (0), rowsDone.getLine (0), stride, h });
        boxColumns (passes[2].window, passes[2].alignment, { rowsDone.getLine (0), target.getLine (0), stride, h });
    }

    combineUnsharp (original->getLine (0), target.getLine (0), (size_t) target.width * (size_t) target.height * 4, amount);
}
