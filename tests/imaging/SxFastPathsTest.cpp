// The vector loops of the blurs, the sharpens and Lab against the plain scalar
// loops they replaced, byte for byte: odd sizes, edges, radii 0..200, photo-like
// and random pictures, 1, 2 and 4 processors.
#include "ImagingTestHelpers.h"

#include "imaging/SxBlurs.h"
#include "imaging/SxColourSpaces.h"
#include "imaging/SxKernelSums.h"
#include "imaging/SxLabCurve.h"
#include "imaging/SxUnsharpCombine.h"
#include "imaging/SxUnsharpSharpen.h"
#include "imaging/SxVectorPaths.h"
#include "imaging/SxWindowSums.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

using namespace imagingtest;

namespace reference
{
/** The box blur as running sums divided plainly, in 64-bit so no window overflows. */
template <int C>
void boxBlurPlane (const juce::uint8* source, juce::uint8* target, int w, int h, int r, int top, int bottom, int left, int right)
{
    std::vector<juce::uint64> columnSums ((size_t) w * C, 0u);
    for (int j = std::max (0, top - r); j <= std::min (h - 1, top + r); ++j)
        for (size_t i = 0; i < columnSums.size(); ++i)
            columnSums[i] += source[(size_t) j * (size_t) w * C + i];

    for (int y = top; y <= bottom; ++y)
    {
        if (y > top)
        {
            if (const int entering = y + r; entering < h)
                for (size_t i = 0; i < columnSums.size(); ++i)
                    columnSums[i] += source[(size_t) entering * (size_t) w * C + i];
            if (const int leaving = y - r - 1; leaving >= 0)
                for (size_t i = 0; i < columnSums.size(); ++i)
                    columnSums[i] -= source[(size_t) leaving * (size_t) w * C + i];
        }
        const auto rows = (juce::uint64) (std::min (h - 1, y + r) - std::max (0, y - r) + 1);
        juce::uint64 sum[C] = {};
        for (int i = std::max (0, left - r); i <= std::min (w - 1, left + r); ++i)
            for (int c = 0; c < C; ++c)
                sum[c] += columnSums[(size_t) i * C + c];
        for (int x = left; x <= right; ++x)
        {
            const auto count = (juce::uint64) (std::min (w - 1, x + r) - std::max (0, x - r) + 1) * rows;
            for (int c = 0; c < C; ++c)
                target[((size_t) y * (size_t) w + (size_t) x) * C + (size_t) c] = (juce::uint8) (sum[c] / count);
            if (const int entering = x + r + 1; entering < w)
                for (int c = 0; c < C; ++c)
                    sum[c] += columnSums[(size_t) entering * C + c];
            if (const int leaving = x - r; leaving >= 0)
                for (int c = 0; c < C; ++c)
                    sum[c] -= columnSums[(size_t) leaving * C + c];
        }
    }
}

inline juce::uint8 kernelResult (float sum, float weight) { return sxTruncateToByte (sum / weight + 0.5f); }

/** One line through the kernel, every output its own sum over the taps inside. */
void convolveLine (const std::vector<float>& kernel, const juce::uint8* in, juce::uint8* out, int count, int bpp, size_t step)
{
    const int n = (int) kernel.size(), centre = n / 2;
    for (int x = 0; x < count; ++x)
    {
        const int first = std::max (0, centre - x), last = std::min (n - 1, count - 1 - x + centre);
        for (int c = 0; c < bpp; ++c)
        {
            float sum = 0.0f, weight = 0.0f;
            for (int k = first; k <= last; ++k)
            {
                sum += kernel[(size_t) k] * (float) in[(size_t) (x + k - centre) * step + (size_t) c];
                weight += kernel[(size_t) k];
            }
            out[(size_t) x * step + (size_t) c] = kernelResult (sum, weight);
        }
    }
}

int windowEndOffset (int window, int alignment)
{
    if (window % 2 == 1)
        return (window - 1) / 2;
    return alignment < 0 ? window / 2 : window / 2 - 1;
}

/** One box pass along a line: the rounded mean of the window's pixels inside the line. */
void boxLine (int window, int alignment, const juce::uint8* in, juce::uint8* out, int count, int bpp, size_t step)
{
    const int offset = windowEndOffset (window, alignment);
    for (int o = 0; o < count; ++o)
    {
        const int lo = std::max (0, o + offset - window + 1), hi = std::min (count - 1, o + offset);
        const auto d = (juce::uint32) std::max (1, hi - lo + 1);
        for (int c = 0; c < bpp; ++c)
        {
            juce::uint32 sum = 0;
            for (int j = lo; j <= hi; ++j)
                sum += in[(size_t) j * step + (size_t) c];
            out[(size_t) o * step + (size_t) c] = (juce::uint8) ((d / 2 + sum) / d);
        }
    }
}

void combineUnsharp (const juce::uint8* original, juce::uint8* blurred, size_t count, double amount)
{
    for (size_t i = 0; i < count; ++i)
    {
        const double v = (double) original[i] + (double) (original[i] - blurred[i]) * amount;
        blurred[i] = v <= 0.0 ? 0 : (v >= 255.0 ? 255 : (juce::uint8) (int) v);
    }
}

/** The Gaussian unsharp mask: rows, then columns, then the combine. */
SxRef<SxImageRgbaBytes> sharpenGaussian (const SxImageRgbaBytes& source, double radius, double amount)
{
    const int w = source.width, h = source.height;
    const size_t stride = (size_t) w * 4;
    std::vector<juce::uint8> rows (stride * (size_t) h), columns (stride * (size_t) h);
    std::vector<juce::uint8> a (std::max (stride, (size_t) h * stride)), b (a.size());
    if (radius < 10.0)
    {
        const auto kernel = buildGaussianKernel ((float) radius);
        for (int y = 0; y < h; ++y)
            convolveLine (kernel, source.getLine (y), rows.data() + (size_t) y * stride, w, 4, 4);
        for (size_t x = 0; x < stride; ++x)
            convolveLine (kernel, rows.data() + x, columns.data() + x, h, 1, stride);
    }
    else
    {
        const int d = sxTruncate (std::sqrt (6.2831855f) * 3.0 * radius / 4.0 + 0.5);
        const std::array<std::pair<int, int>, 3> passes = d % 2 == 1
            ? std::array<std::pair<int, int>, 3> { { { d, 0 }, { d, 0 }, { d, 0 } } }
            : std::array<std::pair<int, int>, 3> { { { d, -1 }, { d, 1 }, { d + 1, 0 } } };
        for (int y = 0; y < h; ++y)
        {
            boxLine (passes[0].first, passes[0].second, source.getLine (y), a.data(), w, 4, 4);
            boxLine (passes[1].first, passes[1].second, a.data(), b.data(), w, 4, 4);
            boxLine (passes[2].first, passes[2].second, b.data(), rows.data() + (size_t) y * stride, w, 4, 4);
        }
        for (size_t x = 0; x < stride; ++x)
        {
            boxLine (passes[0].first, passes[0].second, rows.data() + x, a.data() + x, h, 1, stride);
            boxLine (passes[1].first, passes[1].second, a.data() + x, b.data() + x, h, 1, stride);
            boxLine (passes[2].first, passes[2].second, b.data() + x, columns.data() + x, h, 1, stride);
        }
    }
    combineUnsharp (source.getLine (0), columns.data(), columns.size(), amount);
    auto out = makeSxRef<SxImageRgbaBytes> (w, h);
    std::memcpy (out->getLine (0), columns.data(), columns.size());
    return out;
}
} // namespace reference

namespace
{
/** A photograph-like picture: soft gradients, hard-edged shapes, fine texture and noise. */
SxRef<SxImageRgbaBytes> photoLike (int w, int h, juce::uint32 seed = 3)
{
    auto image = makeSxRef<SxImageRgbaBytes> (w, h);
    juce::uint32 state = seed;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            state = state * 1664525u + 1013904223u;
            const int noise = (int) (state >> 28) - 8;
            const bool inside = ((x / 7 + y / 5) % 3 == 0) || (x - w / 2) * (x - w / 2) + (y - h / 3) * (y - h / 3) < w * h / 9;
            const int texture = (int) (40.0 * std::sin (x * 0.7) * std::cos (y * 0.45));
            const int base = inside ? 200 : 40;
            const auto channel = [&] (int offset) { return (juce::uint32) std::clamp (base + offset + texture + noise, 0, 255); };
            image->setPixel (0xffu | channel (x * 30 / std::max (1, w)) << 8 | channel (-20 + y * 25 / std::max (1, h)) << 16 | channel (10) << 24, x, y);
        }
    return image;
}

/** Processor counts with the widest loops, then the narrower loops on one processor. */
struct Setup
{
    int cpus;
    SxVectorWidth width;
};

constexpr Setup setups[] = { { 1, SxVectorWidth::avx512 }, { 2, SxVectorWidth::avx512 }, { 4, SxVectorWidth::avx512 },
                             { 1, SxVectorWidth::avx2 }, { 1, SxVectorWidth::baseline } };

struct Size
{
    int w, h;
};

constexpr Size oddSizes[] = { { 1, 1 }, { 1, 37 }, { 41, 1 }, { 2, 3 }, { 17, 9 }, { 33, 64 }, { 101, 57 } };
// Wider than one strip of the kernel walk: two to five strips of several hundred pixels.
constexpr Size stripSizes[] = { { 1301, 23 }, { 2411, 9 } };
// 203 x 151 holds more pixels than the float division takes: larger windows divide in double.
constexpr Size boxBlurSizes[] = { { 1, 1 }, { 1, 37 }, { 41, 1 }, { 2, 3 }, { 17, 9 }, { 33, 64 }, { 101, 57 }, { 203, 151 } };

SxRef<SxImageRgbaBytes> picture (int kind, Size size)
{
    return kind == 0 ? photoLike (size.w, size.h) : noiseImage (size.w, size.h, (juce::uint32) (size.w * 31 + size.h));
}
} // namespace

// Radii up to 7 go a 16-bit path of their own where the processor has AVX2.
TEST (SxFastPaths, BoxBlurGivesThePlainLoopsBytes)
{
    for (const auto setup : setups)
    {
        const int cpus = setup.cpus;
        ScopedCpuCount scope (cpus);
        ScopedVectorWidth width (setup.width);
        for (const auto size : boxBlurSizes)
            for (int kind : { 0, 1 })
            {
                const auto source = picture (kind, size);
                for (int r : { 0, 1, 2, 3, 5, 7, 8, 16, 31, 50, 64, 100, 127, 128, 200 })
                {
                    SxImageRgbaBytes fast (size.w, size.h);
                    boxBlurRgba (*source, fast, (float) r);
                    std::vector<juce::uint8> expected = bytesOf (*source);
                    if (r >= 1)
                        reference::boxBlurPlane<4> (source->getLine (0), expected.data(), size.w, size.h, r, 0, size.h - 1, 0, size.w - 1);
                    ASSERT_EQ (bytesOf (fast), expected) << size.w << "x" << size.h << " r " << r << " cpus " << cpus << " kind " << kind;
                }
            }
    }
}

// Radii above 7 go eight pixels at a time through running totals where the processor
// has AVX2: rows whose inner part (every window whole) is 0 to 9 pixels long, and
// pictures and windows as large as a working render's, at every width and on 1, 2
// and 4 processors.
TEST (SxFastPaths, WideBoxBlurGivesThePlainLoopsBytesAtEveryWidthAndProcessorCount)
{
    struct Case
    {
        int w, h, r;
    };
    std::vector<Case> cases;
    for (int extra = 0; extra <= 9; ++extra)
        cases.push_back ({ 17 + extra, 21, 8 });
    for (int r : { 8, 9, 12, 20, 33 })
        cases.push_back ({ 203, 151, r });
    cases.push_back ({ 421, 283, 12 });
    cases.push_back ({ 421, 283, 185 });
    cases.push_back ({ 400, 9, 185 });

    for (const auto& c : cases)
        for (int kind : { 0, 1 })
        {
            const auto source = picture (kind, { c.w, c.h });
            std::vector<juce::uint8> expected = bytesOf (*source);
            reference::boxBlurPlane<4> (source->getLine (0), expected.data(), c.w, c.h, c.r, 0, c.h - 1, 0, c.w - 1);
            for (const auto limit : { SxVectorWidth::avx512, SxVectorWidth::avx2, SxVectorWidth::baseline })
                for (int cpus : { 1, 2, 4 })
                {
                    ScopedVectorWidth width (limit);
                    ScopedCpuCount scope (cpus);
                    SxImageRgbaBytes fast (c.w, c.h);
                    boxBlurRgba (*source, fast, (float) c.r);
                    ASSERT_EQ (bytesOf (fast), expected) << c.w << "x" << c.h << " r " << c.r << " kind " << kind
                                                         << " width " << (int) limit << " cpus " << cpus;
                }
        }
}

// Windows over more than 2^24 / 255 pixels whose sums lie one below a multiple of the
// count: the single-precision quotient comes out one too high and must be stepped back.
TEST (SxFastPaths, WideBoxBlurStepsBackQuotientsThatRoundUp)
{
    auto source = uniformImage (401, 401, 0xffffffffu);
    for (const auto [x, y] : { std::pair { 200, 200 }, std::pair { 3, 390 }, std::pair { 380, 20 } })
        for (int c = 0; c < 4; ++c)
            source->getLine (y)[4 * x + c] = (juce::uint8) (254 - c);
    std::vector<juce::uint8> expected = bytesOf (*source);
    reference::boxBlurPlane<4> (source->getLine (0), expected.data(), 401, 401, 185, 0, 400, 0, 400);
    for (const auto limit : { SxVectorWidth::avx512, SxVectorWidth::avx2, SxVectorWidth::baseline })
        for (int cpus : { 1, 2, 4 })
        {
            ScopedVectorWidth width (limit);
            ScopedCpuCount scope (cpus);
            SxImageRgbaBytes fast (401, 401);
            boxBlurRgba (*source, fast, 185.0f);
            ASSERT_EQ (bytesOf (fast), expected) << "width " << (int) limit << " cpus " << cpus;
        }
}

// The rows version hands every row over once, already written, small and wide windows alike.
TEST (SxFastPaths, BoxBlurRowsHandsOverEveryWrittenRowOnce)
{
    const int w = 203, h = 151;
    const auto source = picture (0, { w, h });
    for (int r : { 0, 3, 7, 12, 100 })
    {
        std::vector<juce::uint8> expected = bytesOf (*source);
        if (r >= 1)
            reference::boxBlurPlane<4> (source->getLine (0), expected.data(), w, h, r, 0, h - 1, 0, w - 1);
        for (const auto limit : { SxVectorWidth::avx512, SxVectorWidth::avx2, SxVectorWidth::baseline })
            for (int cpus : { 1, 2, 4 })
            {
                ScopedVectorWidth width (limit);
                ScopedCpuCount scope (cpus);
                SxImageRgbaBytes fast (w, h);
                std::vector<std::atomic<int>> handed ((size_t) h);
                std::atomic<int> wrongRows { 0 };
                const size_t rowBytes = (size_t) w * 4;
                boxBlurRgbaRows (*source, fast, (float) r, [&] (int y)
                {
                    ++handed[(size_t) y];
                    if (std::memcmp (fast.getLine (y), expected.data() + (size_t) y * rowBytes, rowBytes) != 0)
                        ++wrongRows;
                });
                for (int y = 0; y < h; ++y)
                    ASSERT_EQ (handed[(size_t) y].load(), 1) << "r " << r << " row " << y;
                EXPECT_EQ (wrongRows.load(), 0) << "r " << r << " width " << (int) limit << " cpus " << cpus;
                ASSERT_EQ (bytesOf (fast), expected) << "r " << r << " width " << (int) limit << " cpus " << cpus;
            }
    }
}

// The box sharpen combines each row as it is blurred: the bytes of the whole blur
// followed by the whole combine, in place or not.
TEST (SxFastPaths, BoxSharpenGivesTheWholeBlurThenCombineBytes)
{
    const int w = 421, h = 283;
    const auto source = picture (0, { w, h });
    for (double radius : { 0.2, 1.7, 6.9, 105.4 })
        for (double amount : { 0.0, 0.45, 1.5 })
        {
            SxImageRgbaBytes expected (w, h);
            {
                ScopedVectorWidth width (SxVectorWidth::baseline);
                ScopedCpuCount scope (1);
                boxBlurRgba (*source, expected, (float) (radius * 1.75));
                combineUnsharp (source->getLine (0), expected.getLine (0), (size_t) w * (size_t) h * 4, amount);
            }
            for (const auto limit : { SxVectorWidth::avx512, SxVectorWidth::avx2, SxVectorWidth::baseline })
                for (int cpus : { 1, 2, 4 })
                {
                    ScopedVectorWidth width (limit);
                    ScopedCpuCount scope (cpus);
                    SxImageRgbaBytes apart (w, h);
                    sharpenImage (apart, *source, radius, amount);
                    ASSERT_EQ (bytesOf (apart), bytesOf (expected)) << "radius " << radius << " amount " << amount
                                                                    << " width " << (int) limit << " cpus " << cpus;
                    auto inPlace = makeSxRef<SxImageRgbaBytes> (*source);
                    sharpenImage (*inPlace, *inPlace, radius, amount);
                    ASSERT_EQ (bytesOf (*inPlace), bytesOf (expected)) << "in place, radius " << radius << " amount " << amount;
                }
        }
}

// The blur with a scratch image gives the bytes of the one without, whatever the
// radius and whether or not the target is the source.
TEST (SxFastPaths, BlurWithScratchGivesTheBytesOfTheBlurWithout)
{
    const int w = 203, h = 151;
    const auto source = picture (1, { w, h });
    for (float radius : { 0.0f, 0.6f, 1.5f, 2.0f, 3.0f, 7.3f, 23.7f, 60.0f })
    {
        SxImageRgbaBytes expected (w, h);
        blurRgba (*source, expected, radius);
        SxImageRgbaBytes scratch (w, h), target (w, h);
        blurRgba (*source, target, radius, scratch);
        EXPECT_EQ (bytesOf (target), bytesOf (expected)) << "radius " << radius;
        auto inPlace = makeSxRef<SxImageRgbaBytes> (*source);
        blurRgba (*inPlace, *inPlace, radius, scratch);
        EXPECT_EQ (bytesOf (*inPlace), bytesOf (expected)) << "in place, radius " << radius;
        SxImageRgbaBytes wrongScratch (w - 1, h);
        blurRgba (*source, target, radius, wrongScratch);
        EXPECT_EQ (bytesOf (target), bytesOf (expected)) << "scratch of another size, radius " << radius;
    }
}

// The mask rows take their inner windows as differences of running totals, four at
// a time: every size, with windows that fit the row, just fit, and do not fit.
// Radii up to 7 go a 16-bit path of their own (SSE2 or AVX2), the rest the 32-bit one.
TEST (SxFastPaths, MaskBoxBlurGivesThePlainLoopsBytes)
{
    struct WidestAfterwards
    {
        ~WidestAfterwards() { resetVectorWidthLimitForTesting(); }
    } restore;
    for (const auto limit : { SxVectorWidth::avx512, SxVectorWidth::avx2, SxVectorWidth::baseline })
    for (int cpus : { 1, 2, 4 })
    {
        setVectorWidthLimitForTesting (limit);
        ScopedCpuCount scope (cpus);
        for (const auto size : boxBlurSizes)
        {
            const auto mask = noiseMask (size.w, size.h);
            for (int r : { 1, 2, 3, 4, 6, 7, 8, 16, 50, 100, 101, 200 })
            {
                SxImageAlphaByte fast (size.w, size.h), expected (size.w, size.h);
                boxBlurAlpha (*mask, fast, (float) r);
                reference::boxBlurPlane<1> (mask->getLine (0), expected.getLine (0), size.w, size.h, r, 0, size.h - 1, 0, size.w - 1);
                ASSERT_EQ (0, std::memcmp (fast.getLine (0), expected.getLine (0), (size_t) size.w * (size_t) size.h))
                    << size.w << "x" << size.h << " r " << r << " cpus " << cpus << " width " << (int) limit;
            }
        }
    }

    // White and black windows: the largest 16-bit sums and every quotient up to 255.
    for (const auto limit : { SxVectorWidth::avx512, SxVectorWidth::baseline })
    {
        setVectorWidthLimitForTesting (limit);
        SxImageAlphaByte extremes (67, 45);
        for (int y = 0; y < 45; ++y)
            for (int x = 0; x < 67; ++x)
                extremes.getLine (y)[x] = (juce::uint8) ((x / 20 + y / 15) % 2 == 0 ? 255 : (x * y) % 7);
        for (int r = 1; r <= 8; ++r)
        {
            SxImageAlphaByte fast (67, 45), expected (67, 45);
            boxBlurAlpha (extremes, fast, (float) r);
            reference::boxBlurPlane<1> (extremes.getLine (0), expected.getLine (0), 67, 45, r, 0, 44, 0, 66);
            ASSERT_EQ (0, std::memcmp (fast.getLine (0), expected.getLine (0), 67 * 45)) << "r " << r;
        }
    }
}

// The mask sharpen combines each row as soon as it is blurred: the same bytes as
// blurring the whole mask first, in place or not.
TEST (SxFastPaths, MaskSharpenGivesTheBlurThenCombineBytes)
{
    struct WidestAfterwards
    {
        ~WidestAfterwards() { resetVectorWidthLimitForTesting(); }
    } restore;
    const auto mask = noiseMask (203, 151);
    for (const auto limit : { SxVectorWidth::avx512, SxVectorWidth::avx2, SxVectorWidth::baseline })
    for (int cpus : { 1, 2, 4 })
    {
        setVectorWidthLimitForTesting (limit);
        ScopedCpuCount scope (cpus);
        for (double radius : { 0.3, 0.6, 2.0, 4.0, 5.0, 30.0 })
            for (double amount : { 0.8, 3.5, -1.2 })
            {
                const int r = std::clamp ((int) ((float) (radius * 1.75) + 0.5f), 0, 1 << 20);
                SxImageAlphaByte expected (203, 151);
                if ((float) (radius * 1.75) >= 1.0f) // a blur radius below 1 copies
                    reference::boxBlurPlane<1> (mask->getLine (0), expected.getLine (0), 203, 151, r, 0, 150, 0, 202);
                else
                    std::memcpy (expected.getLine (0), mask->getLine (0), 203 * 151);
                reference::combineUnsharp (mask->getLine (0), expected.getLine (0), 203 * 151, amount);

                SxImageAlphaByte fast (203, 151), inPlace (203, 151);
                sharpenAlpha (fast, *mask, radius, amount);
                std::memcpy (inPlace.getLine (0), mask->getLine (0), 203 * 151);
                sharpenAlpha (inPlace, inPlace, radius, amount);
                ASSERT_EQ (0, std::memcmp (fast.getLine (0), expected.getLine (0), 203 * 151)) << radius << " " << amount << " cpus " << cpus;
                ASSERT_EQ (0, std::memcmp (inPlace.getLine (0), expected.getLine (0), 203 * 151)) << radius << " " << amount;
            }
    }
}

TEST (SxFastPaths, MaskBoxBlurGivesThePlainLoopsBytesInsideARegion)
{
    const auto mask = noiseMask (45, 31);
    const SxRectF region { 3.0f, 2.0f, 40.0f, 29.0f };
    for (int cpus : { 1, 4 })
    {
        ScopedCpuCount scope (cpus);
        for (int r : { 1, 4, 7, 13, 60, 200 })
        {
            SxImageAlphaByte fast (45, 31), expected (45, 31);
            boxBlurAlpha (*mask, fast, (float) r, &region);
            reference::boxBlurPlane<1> (mask->getLine (0), expected.getLine (0), 45, 31, r, 2, 29, 3, 40);
            for (int y = 0; y < 31; ++y)
                ASSERT_EQ (0, std::memcmp (fast.getLine (y), expected.getLine (y), 45)) << "r " << r << " row " << y;
        }
    }
}

TEST (SxFastPaths, PhotoSizedBoxBlurAndSharpenGiveThePlainLoopsBytes)
{
    ScopedCpuCount scope (2);
    const auto source = photoLike (4000, 3000);
    SxImageRgbaBytes fast (4000, 3000);
    boxBlurRgba (*source, fast, 10.0f);
    std::vector<juce::uint8> expected (bytesOf (*source).size());
    reference::boxBlurPlane<4> (source->getLine (0), expected.data(), 4000, 3000, 10, 0, 2999, 0, 3999);
    EXPECT_TRUE (bytesOf (fast) == expected);

    // The plain sharpen walks columns across the whole image: a band of the width keeps it quick.
    const auto band = photoLike (4000, 200);
    SxImageRgbaBytes sharpened (4000, 200);
    for (const auto limit : { SxVectorWidth::avx512, SxVectorWidth::avx2, SxVectorWidth::baseline })
    {
        ScopedVectorWidth width (limit);
        for (double radius : { 3.0, 20.0 })
        {
            sharpenImageGaussian (sharpened, *band, radius, 1.0);
            EXPECT_TRUE (bytesOf (sharpened) == bytesOf (*reference::sharpenGaussian (*band, radius, 1.0)))
                << "radius " << radius << " width " << (int) limit;
        }
    }
}

// A window over more than 2^32 / 255 pixels used to wrap its 32-bit sums: white came out grey.
TEST (SxFastPaths, WindowsLargerThanSixteenMegapixelsKeepTheirMean)
{
    ScopedCpuCount scope (4);
    const auto white = uniformImage (6000, 4000, 0xffffffffu);
    SxImageRgbaBytes blurred (6000, 4000);
    boxBlurRgba (*white, blurred, 100000.0f);
    EXPECT_TRUE (bytesOf (blurred) == bytesOf (*white));

    SxImageAlphaByte mask (4500, 3800), maskBlurred (4500, 3800);
    std::memset (mask.getLine (0), 255, (size_t) 4500 * 3800);
    boxBlurAlpha (mask, maskBlurred, 5000.0f);
    EXPECT_EQ (0, std::memcmp (mask.getLine (0), maskBlurred.getLine (0), (size_t) 4500 * 3800));
}

// The sharpen reads the original's rows while it writes the target's: in place it must
// read a copy.
TEST (SxFastPaths, GaussianSharpenInPlaceGivesTheSameBytes)
{
    ScopedCpuCount scope (2);
    for (double radius : { 3.0, 20.0 })
    {
        auto image = photoLike (203, 67);
        SxImageRgbaBytes apart (203, 67);
        sharpenImageGaussian (apart, *image, radius, 2.0);
        sharpenImageGaussian (*image, *image, radius, 2.0);
        EXPECT_EQ (bytesOf (*image), bytesOf (apart)) << "radius " << radius;
    }
}

TEST (SxFastPaths, GaussianSharpenGivesThePlainLoopsBytes)
{
    for (const auto setup : setups)
    {
        ScopedCpuCount scope (setup.cpus);
        ScopedVectorWidth width (setup.width);
        const int cpus = setup.cpus;
        for (const auto size : oddSizes)
            for (int kind : { 0, 1 })
            {
                const auto source = picture (kind, size);
                for (double radius : { 0.0, 0.5, 1.0, 2.0, 3.0, 4.0, 5.0, 7.5, 9.99, 10.0, 13.0, 20.0, 45.0, 120.0, 200.0 })
                    for (double amount : { 1.0, 4.5 })
                    {
                        SxImageRgbaBytes fast (size.w, size.h);
                        sharpenImageGaussian (fast, *source, radius, amount);
                        ASSERT_EQ (bytesOf (fast), bytesOf (*reference::sharpenGaussian (*source, radius, amount)))
                            << size.w << "x" << size.h << " radius " << radius << " amount " << amount << " cpus " << cpus << " width " << (int) setup.width;
                    }
            }
    }
}

// Below the sixteen-lane loops the kernel walks the picture in strips a few hundred
// pixels wide, so that its ring of filtered rows stays in the cache: strips meeting
// inside the picture, a last strip narrower than the others and the kernel's own
// pixels at both ends of a row must give the bytes of one pass over whole rows.
TEST (SxFastPaths, GaussianSharpenInStripsGivesThePlainLoopsBytes)
{
    for (const auto setup : setups)
    {
        ScopedCpuCount scope (setup.cpus);
        ScopedVectorWidth width (setup.width);
        for (const auto size : stripSizes)
            for (int kind : { 0, 1 })
            {
                const auto source = picture (kind, size);
                for (double radius : { 0.0, 3.0, 9.99 })
                {
                    SxImageRgbaBytes fast (size.w, size.h);
                    sharpenImageGaussian (fast, *source, radius, 1.5);
                    ASSERT_EQ (bytesOf (fast), bytesOf (*reference::sharpenGaussian (*source, radius, 1.5)))
                        << size.w << "x" << size.h << " radius " << radius << " cpus " << setup.cpus << " width " << (int) setup.width;
                }
            }
    }
}

// The box passes stream through bands of rows, each band making again the rows its first
// outputs reach back to: tall pictures split into several bands must give the bytes of one
// pass over the whole picture, at the top and bottom edges and between the bands.
TEST (SxFastPaths, BandedBoxSharpenGivesThePlainLoopsBytes)
{
    const auto source = picture (0, { 23, 1300 });
    for (int cpus : { 1, 3, 8 })
    {
        ScopedCpuCount scope (cpus);
        for (double radius : { 10.0, 11.0, 20.0, 33.0 })
        {
            SxImageRgbaBytes fast (23, 1300);
            sharpenImageGaussian (fast, *source, radius, 1.5);
            ASSERT_EQ (bytesOf (fast), bytesOf (*reference::sharpenGaussian (*source, radius, 1.5))) << "radius " << radius << " cpus " << cpus;
        }
    }
}

// The quick kernel sums are trusted only away from byte boundaries. Columns whose exact
// value lies a hair from one are found by search; each must come out as the plain sum
// gives it, and without the margin some would not.
TEST (SxFastPaths, KernelSumsNearByteBoundariesGiveThePlainBytes)
{
    const bool quickSumsRun = sxProcessorVectorWidth() != SxVectorWidth::baseline;
    juce::uint32 state = 15u;
    const auto randomByte = [&state]
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return (float) (state >> 24);
    };
    for (float radius : { 1.0f, 3.0f, 6.5f })
    {
        const auto kernel = buildGaussianKernel (radius);
        const int n = (int) kernel.size();
        float weight = 0.0f;
        for (auto k : kernel)
            weight += k;

        std::vector<std::vector<float>> rows ((size_t) n);
        std::vector<juce::uint8> expected;
        std::vector<float> column ((size_t) n);
        for (int tries = 0; tries < 3000000 && expected.size() < 200; ++tries)
        {
            for (auto& value : column)
                value = randomByte();
            float sum = 0.0f;
            for (int k = 0; k < n; ++k)
                sum += kernel[(size_t) k] * column[(size_t) k];
            const float v = sum / weight + 0.5f, fraction = v - std::floor (v);
            if (std::min (fraction, 1.0f - fraction) >= 1.0f / 16384.0f)
                continue;
            for (int k = 0; k < n; ++k)
                rows[(size_t) k].push_back (column[(size_t) k]);
            expected.push_back (reference::kernelResult (sum, weight));
        }
        ASSERT_GE (expected.size(), 100u) << "radius " << radius;

        // Three more rows for the four-row sums: rows r .. r + n - 1 give output row r.
        for (int extra = 0; extra < 3; ++extra)
        {
            rows.emplace_back();
            for (size_t i = 0; i < expected.size(); ++i)
                rows.back().push_back (randomByte());
        }
        std::vector<const float*> rowStarts;
        for (const auto& row : rows)
            rowStarts.push_back (row.data());
        std::vector<std::vector<juce::uint8>> expectedRows (4, std::vector<juce::uint8> (expected.size()));
        for (int r = 0; r < 4; ++r)
            for (size_t i = 0; i < expected.size(); ++i)
            {
                float sum = 0.0f;
                for (int k = 0; k < n; ++k)
                    sum += kernel[(size_t) k] * rows[(size_t) (r + k)][i];
                expectedRows[(size_t) r][i] = reference::kernelResult (sum, weight);
            }
        ASSERT_EQ (expectedRows[0], expected);

        std::vector<juce::uint8> out (expected.size());
        std::vector<std::vector<juce::uint8>> outRows (4, out);
        juce::uint8* const outs[4] = { outRows[0].data(), outRows[1].data(), outRows[2].data(), outRows[3].data() };
        for (const auto limit : { SxVectorWidth::avx512, SxVectorWidth::avx2, SxVectorWidth::baseline })
        {
            ScopedVectorWidth width (limit);
            SxKernelSums (kernel.data(), n) (rowStarts.data(), out.data(), out.size());
            EXPECT_EQ (out, expected) << "radius " << radius << " width " << (int) limit;
            kernelSums (kernel.data(), n, rowStarts.data(), weight, out.data(), out.size());
            EXPECT_EQ (out, expected) << "radius " << radius << " width " << (int) limit;
            SxKernelSums (kernel.data(), n).fourRows (rowStarts.data(), outs, out.size());
            EXPECT_EQ (outRows, expectedRows) << "radius " << radius << " width " << (int) limit;
        }

        SxKernelSums unchecked (kernel.data(), n);
        unchecked.setMarginForTesting (0.0f);
        unchecked (rowStarts.data(), out.data(), out.size());
        unchecked.fourRows (rowStarts.data(), outs, out.size());
        if (quickSumsRun)
        {
            EXPECT_NE (out, expected) << "radius " << radius;
            EXPECT_NE (outRows[0], expected) << "radius " << radius;
        }
    }
}

// Long lines of random pixels: among their million sums some lie a hair from a byte
// boundary, where only the exact sum gives the right byte.
TEST (SxFastPaths, LongLinesThroughTheKernelGiveThePlainLoopsBytes)
{
    const auto source = noiseImage (4001, 48);
    for (const auto limit : { SxVectorWidth::avx512, SxVectorWidth::avx2 })
        for (float radius : { 2.0f, 3.0f })
        {
            ScopedVectorWidth width (limit);
            const auto kernel = buildGaussianKernel (radius);
            std::vector<juce::uint8> fast ((size_t) 4001 * 4), expected (fast.size());
            for (int y = 0; y < 48; ++y)
            {
                convolveLine (kernel.data(), (int) kernel.size(), source->getLine (y), fast.data(), 4001, 4);
                reference::convolveLine (kernel, source->getLine (y), expected.data(), 4001, 4, 4);
                ASSERT_EQ (fast, expected) << "row " << y << " radius " << radius << " width " << (int) limit;
            }
            // The sharpen's line pass, which may write its bytes straight into its ring as floats.
            SxImageRgbaBytes sharpened (4001, 48);
            sharpenImageGaussian (sharpened, *source, radius, 1.0);
            ASSERT_EQ (bytesOf (sharpened), bytesOf (*reference::sharpenGaussian (*source, radius, 1.0)))
                << "radius " << radius << " width " << (int) limit;
        }
}

TEST (SxFastPaths, LineFiltersGiveThePlainLoopsBytes)
{
    const auto source = noiseImage (203, 1);
    const auto* in = source->getLine (0);
    for (const auto limit : { SxVectorWidth::avx512, SxVectorWidth::avx2, SxVectorWidth::baseline })
    for (int bpp : { 1, 3, 4 })
    {
        ScopedVectorWidth width (limit);
        const int count = 203 * 4 / bpp;
        for (float radius : { 0.0f, 1.0f, 2.0f, 2.5f, 3.0f, 9.0f, 40.0f })
        {
            const auto kernel = buildGaussianKernel (radius);
            std::vector<juce::uint8> fast ((size_t) count * (size_t) bpp), expected (fast.size());
            convolveLine (kernel.data(), (int) kernel.size(), in, fast.data(), count, bpp);
            reference::convolveLine (kernel, in, expected.data(), count, bpp, (size_t) bpp);
            EXPECT_EQ (fast, expected) << "bpp " << bpp << " radius " << radius << " width " << (int) limit;
        }
        for (int window : { 1, 2, 3, 8, 25, 400 })
            for (int alignment : { -1, 0, 1 })
            {
                if (window % 2 == 0 && alignment == 0)
                    continue;
                std::vector<juce::uint8> fast ((size_t) count * (size_t) bpp), expected (fast.size());
                boxFilterLine (window, alignment, in, fast.data(), count, bpp);
                reference::boxLine (window, alignment, in, expected.data(), count, bpp, (size_t) bpp);
                EXPECT_EQ (fast, expected) << "bpp " << bpp << " window " << window << " alignment " << alignment;
            }
    }
}

TEST (SxFastPaths, UnsharpCombineGivesThePlainLoopsBytesForEveryBytePair)
{
    // Every (original, blurred) pair, then a ragged tail the vector loop leaves to the scalar one.
    std::vector<juce::uint8> original, blurred;
    for (int o = 0; o < 256; ++o)
        for (int b = 0; b < 256; ++b)
        {
            original.push_back ((juce::uint8) o);
            blurred.push_back ((juce::uint8) b);
        }
    for (int i = 0; i < 13; ++i)
    {
        original.push_back ((juce::uint8) (i * 37));
        blurred.push_back ((juce::uint8) (i * 91));
    }
    for (const auto limit : { SxVectorWidth::avx512, SxVectorWidth::avx2, SxVectorWidth::baseline })
    // Whole amounts up to 127 either way take the exact 16-bit lanes; 128 and beyond the doubles.
    for (double amount : { 0.0, -0.0, 1.0, 0.5, 1.0 / 3.0, 2.7, -1.0, -0.25, 1e6, -1e6, 2.0, 5.0, 127.0, -127.0, 128.0, -128.0, 126.99999999 })
    {
        ScopedVectorWidth width (limit);
        auto fast = blurred, expected = blurred;
        combineUnsharp (original.data(), fast.data(), fast.size(), amount);
        reference::combineUnsharp (original.data(), expected.data(), expected.size(), amount);
        EXPECT_EQ (fast, expected) << "amount " << amount << " width " << (int) limit;
    }
}

// The division by a multiply (float for small windows, double for large) against integer
// division, over every sum a window of d bytes can hold plus the rounding bias.
TEST (SxFastPaths, WindowDivisionIsExactForEveryWindowSum)
{
    for (juce::uint32 d : { 1u, 2u, 3u, 7u, 255u, 256u, 1001u, 4097u, 9999u, 15999u, 16000u, 16001u, 65537u, 1000003u })
        for (juce::uint32 bias : { 0u, d / 2 })
        {
            const juce::uint64 most = 255ull * d, step = most > 4000000 ? 97 : 1;
            std::vector<juce::uint32> sums;
            for (juce::uint64 n = 0; n <= most; n += step)
                sums.push_back ((juce::uint32) n);
            sums.push_back ((juce::uint32) most);
            std::vector<juce::uint8> out (sums.size());
            const auto expected = sums;
            addRowsAndDivide (sums.data(), nullptr, nullptr, bias, d, out.data(), sums.size());
            for (size_t i = 0; i < sums.size(); ++i)
                ASSERT_EQ (out[i], (juce::uint8) ((expected[i] + bias) / d)) << "d " << d << " n " << expected[i];
        }
}

// The curve's table form against the power call: every 127th float it is ever given
// plus runs of consecutive floats at both ends and around the toe, where a wrong
// rounding would show first. (Every float from the toe to 1.01 was checked once.)
TEST (SxFastPaths, LabCurveGivesThePowerCallsFloats)
{
    const auto& curve = SxLabCurve::instance();
    const auto expectSame = [&curve] (float t)
    {
        ASSERT_EQ (std::bit_cast<juce::uint32> (curve.exact (t)), std::bit_cast<juce::uint32> (SxLabCurve::formula (t))) << t;
    };
    for (float t = 0.0f; t < 1.01f; t = std::bit_cast<float> (std::bit_cast<juce::uint32> (t) + 127u))
        expectSame (t);
    for (float centre : { SxLabCurve::epsilon, 0.5f, 1.0f, 1.001f })
        for (juce::uint32 i = 0; i < 4000; ++i)
            expectSame (std::bit_cast<float> (std::bit_cast<juce::uint32> (centre) - 2000u + i));
    for (float t : { -1.0f, -0.0f, 1.5f, 100.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() })
        EXPECT_EQ (std::isnan (curve.exact (t)), std::isnan (SxLabCurve::formula (t))) << t;
}

#if SX_LAB_CURVE_AVX2
/** SxLabCurve::exact8 of t[0..7] into f; returns the unsure lanes. */
__attribute__ ((target ("avx2"))) int exactOfEight (const float* t, float* f)
{
    int unsure = 0;
    _mm256_storeu_ps (f, SxLabCurve::exact8 (_mm256_loadu_ps (t), unsure));
    return unsure;
}

/** The same through the AVX-512 curve, SxLabCurve::exactOfEight. */
__attribute__ ((target ("avx512f"))) int exactOfEightWide (const float* t, float* f)
{
    __mmask8 unsure = 0;
    _mm256_storeu_ps (f, SxLabCurve::instance().exactOfEight (_mm256_loadu_ps (t), unsure));
    return (int) unsure;
}

// The AVX2 and AVX-512 curves trust their double steps only away from rounding midpoints:
// every float from the toe to the table's end, and strided below it and beyond; where
// either is sure it gives the power call's float.
TEST (SxFastPaths, WideLabCurvesGiveThePowerCallsFloatsWhereTheyAreSure)
{
    if (sxProcessorVectorWidth() == SxVectorWidth::baseline)
        return;
    const bool wide = sxProcessorVectorWidth() == SxVectorWidth::avx512;
    long long unsureCount = 0, unsureWideCount = 0, count = 0;
    const auto check = [&] (juce::uint32 first, juce::uint32 last, juce::uint32 step)
    {
        float t[8], f[8], fWide[8];
        for (juce::uint32 bits = first; bits <= last; bits += 8 * step)
        {
            for (juce::uint32 k = 0; k < 8; ++k)
                t[k] = std::bit_cast<float> (std::min (last, bits + k * step));
            const int unsure = exactOfEight (t, f);
            const int unsureWide = wide ? exactOfEightWide (t, fWide) : 0xff;
            for (int k = 0; k < 8; ++k)
            {
                ++count;
                const auto expected = std::bit_cast<juce::uint32> (SxLabCurve::formula (t[k]));
                if ((unsure >> k & 1) != 0)
                    ++unsureCount;
                else
                    ASSERT_EQ (std::bit_cast<juce::uint32> (f[k]), expected) << t[k];
                if ((unsureWide >> k & 1) != 0)
                    ++unsureWideCount;
                else
                    ASSERT_EQ (std::bit_cast<juce::uint32> (fWide[k]), expected) << "AVX-512 " << t[k];
            }
        }
    };
    check (0u, std::bit_cast<juce::uint32> (SxLabCurve::epsilon), 101u);
    check (std::bit_cast<juce::uint32> (SxLabCurve::epsilon), std::bit_cast<juce::uint32> (1.001f), 1u);
    check (std::bit_cast<juce::uint32> (1.001f), std::bit_cast<juce::uint32> (2.0f), 1001u);
    EXPECT_LT ((double) unsureCount / (double) count, 0.02);
    if (wide)
    {
        EXPECT_LT ((double) unsureWideCount / (double) count, 0.01);
    }

    const float odd[8] { -1.0f, -0.0f, 1.5f, 100.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), 0.5f, 0.0f };
    float f[8];
    EXPECT_EQ (exactOfEight (odd, f) & 0x3c, 0x3c); // beyond the table and NaN go to the power call
    if (wide)
    {
        EXPECT_EQ (exactOfEightWide (odd, f) & 0x3c, 0x3c);
    }
}
#endif

// One pixel's (alpha, L, a, b) by rgbToXyz and xyzToLab: what toLab must give bit for bit.
static void plainLabOf (juce::uint32 pixel, float* out)
{
    float x, y, z;
    rgbToXyz ((float) sxRed (pixel) / 255.0f, (float) sxGreen (pixel) / 255.0f, (float) sxBlue (pixel) / 255.0f, x, y, z);
    out[0] = (float) sxAlpha (pixel);
    xyzToLab (x, y, z, out[1], out[2], out[3]);
}

// Each pixel of lab against rgbToXyz and xyzToLab of the same pixel of image, bit for bit.
static void expectPlainLab (const SxImageRgbaBytes& image, const SxImageRgbaFloat& lab, const std::string& context)
{
    for (int i = 0; i < image.width * image.height; ++i)
    {
        const auto p = image.pixels[i];
        std::array<float, 4> expected;
        plainLabOf (p, expected.data());
        const float* out = lab.pixels + 4 * (size_t) i;
        const std::array<float, 4> got { out[0], out[1], out[2], out[3] };
        ASSERT_EQ (std::memcmp (expected.data(), got.data(), sizeof (expected)), 0)
            << "colour " << std::hex << (p >> 8) << std::dec << " at pixel " << i << " " << context;
    }
}

// Every colour of the cube through toLab against the plain formula, a million colours at
// a time, on every vector tier the processor has, the baseline included. Each block also
// holds rows that repeat a few colours (greys, a photograph's flat areas), so that the
// colour memo and the vector rows both run and hand over between rows. The Lab image is large enough to be written
// past the caches, and its odd width starts the rows at every alignment.
TEST (SxFastPaths, LabOfEveryColourEqualsThePlainFormula)
{
    constexpr int width = 4099, rowsPerBlock = 256, height = rowsPerBlock + rowsPerBlock / 8 + 1; // every ninth row repeats
    SxImageRgbaBytes image (width, height);
    SxImageRgbaFloat lab (width, height), expected (width, height);
    ScopedCpuCount count (2);
    // The baseline runs on every processor: no run goes without a check.
    std::vector<SxVectorWidth> tiers;
    for (const auto tier : { SxVectorWidth::baseline, SxVectorWidth::avx2, SxVectorWidth::avx512 })
        if (tier <= sxProcessorVectorWidth())
            tiers.push_back (tier);
    for (juce::uint32 firstColour = 0; firstColour < (1u << 24); firstColour += (juce::uint32) (width * rowsPerBlock))
    {
        for (int y = 0, row = 0; y < image.height; ++y)
        {
            auto* line = reinterpret_cast<juce::uint32*> (image.getLine (y));
            if (y % 9 == 4)
            {
                for (int x = 0; x < width; ++x)
                    line[x] = makeSxColour (255, (juce::uint8) (x / 16), (juce::uint8) (x / 16), (juce::uint8) (x / 16 + y));
                continue;
            }
            for (int x = 0; x < width; ++x)
            {
                const auto c = firstColour + (juce::uint32) (row * width + x);
                line[x] = makeSxColour ((juce::uint8) x, (juce::uint8) c, (juce::uint8) (c >> 8), (juce::uint8) (c >> 16));
            }
            ++row;
        }
        for (int i = 0; i < width * height; ++i)
            plainLabOf (image.pixels[i], expected.pixels + 4 * (size_t) i);
        for (const auto tier : tiers)
        {
            ScopedVectorWidth limit (tier);
            toLab (image, lab);
            ASSERT_EQ (std::memcmp (lab.pixels, expected.pixels, sizeof (float) * 4 * (size_t) (width * height)), 0)
                << "from colour " << firstColour << " on " << sxVectorWidthName (tier);
        }
    }
}

// toLab with the cache and the table curve against rgbToXyz and xyzToLab per pixel:
// random colours (the cache misses), a lattice through the colour cube and every grey.
TEST (SxFastPaths, LabEqualsThePlainPerPixelConversion)
{
    SxImageRgbaBytes image (259, 600); // an odd width leaves pixels beyond the last four
    juce::Random random (15);
    for (int i = 0; i < image.width * 256; ++i)
        image.pixels[i] = (juce::uint32) random.nextInt();
    // Random colours each met three times in a row: the memo knows enough of them to go on,
    // and sends the rest (some near a rounding midpoint of the curve) eight at a time.
    for (int y = 128; y < 256; ++y)
        for (int x = 0; x < image.width; ++x)
            image.pixels[y * image.width + x] = image.pixels[y * image.width + x / 3];
    for (int i = 0; i < image.width * 343; ++i)
        image.pixels[image.width * 256 + i] = makeSxColour ((juce::uint8) i, (juce::uint8) (i % 7 * 42), (juce::uint8) (i / 7 % 7 * 42), (juce::uint8) (i / 49 % 7 * 42));
    for (int i = 0; i < 256; ++i)
        image.pixels[image.width * 599 + i] = makeSxColour (255, (juce::uint8) i, (juce::uint8) i, (juce::uint8) i);

    for (const auto limit : { SxVectorWidth::avx512, SxVectorWidth::avx2, SxVectorWidth::baseline })
    for (int threads : { 1, 2, 4 })
    {
        ScopedVectorWidth width (limit);
        ScopedCpuCount count (threads);
        SxImageRgbaFloat lab (image.width, image.height);
        toLab (image, lab);
        ASSERT_NO_FATAL_FAILURE (expectPlainLab (image, lab, "threads " + std::to_string (threads) + " width " + std::to_string ((int) limit)));
    }
}
