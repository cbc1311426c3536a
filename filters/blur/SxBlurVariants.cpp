#include "filters/blur/SxBlurVariants.h"
#include "filters/blur/SxMotionRows.h"
#include "filters/blur/SxStackBlurLanes.h"

#include "core/SxNumeric.h"
#include "filters/blur/SxAlphaWeightedBlurVector.h"
#include "filters/blur/SxFloatBoxVector.h"
#include "filters/blur/SxGaussianAlphaVector.h"
#include "imaging/SxAliasedSource.h"
#include "imaging/SxPixelArea.h"
#include "imaging/SxVectorPaths.h"
#include "imaging/SxWindowSums.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

namespace
{
inline int clampIndex (int i, int last) noexcept { return i < 0 ? 0 : (i > last ? last : i); }

/** trunc (radius + 0.5) kept to 0..limit; NaN gives 0. */
int roundedRadius (float radius, int limit) noexcept
{
    return std::clamp (sxTruncate ((double) radius + 0.5), 0, std::max (0, limit));
}

//==============================================================================
/** sum / total for sums of at most 255 * total: a table for the usual radii (the
    division is the costly step), otherwise a reciprocal corrected to the exact quotient. */
class StackDivider
{
public:
    explicit StackDivider (long long t) : total (t), reciprocal (1.0 / (double) t)
    {
        constexpr long long largestTable = 1 << 20;
        if (256 * total <= largestTable)
            for (long long i = 0; i < 256 * total; ++i)
                table.push_back ((juce::uint8) (i / total));
    }

    juce::uint8 operator() (long long sum) const noexcept
    {
        if (! table.empty())
            return table[(size_t) sum];
        long long q = (long long) ((double) sum * reciprocal);
        q -= q * total > sum ? 1 : 0;
        q += (q + 1) * total <= sum ? 1 : 0;
        return (juce::uint8) q;
    }

private:
    long long total;
    double reciprocal;
    std::vector<juce::uint8> table;
};
} // namespace

namespace
{
/** Rows first, into a ring of the rows the column sums still need (2r + 2 of them, or
    every row for short images): the row pass of row k runs before any output row at or
    after k is written, so the source may be the destination, and no image-sized
    buffer has to be fetched fresh on every call. */
template <typename Sum>
void stackBlurPasses (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, int r, const StackDivider& divide)
{
    const int w = destination.width, h = destination.height;
    const size_t lanes = (size_t) w * 4;
    const int ringRows = std::min (2 * r + 2, h);
    std::vector<juce::uint8> ring ((size_t) ringRows * lanes);
    // Each row is first padded with r + 1 copies of its end pixels, so the running sums
    // step without clamping, all four bytes together.
    const int pad = r + 1;
    std::vector<juce::uint8> padded (((size_t) w + 2 * (size_t) pad) * 4);
    int done = 0;
    auto rowOf = [&] (int y) -> const juce::uint8*
    {
        for (; done <= y; ++done)
        {
            const auto* in = source.getLine (done);
            auto* out = ring.data() + (size_t) (done % ringRows) * lanes;
            for (int i = 0; i < pad; ++i)
            {
                std::memcpy (padded.data() + 4 * (size_t) i, in, 4);
                std::memcpy (padded.data() + 4 * ((size_t) (pad + w + i)), in + 4 * (w - 1), 4);
            }
            std::memcpy (padded.data() + 4 * (size_t) pad, in, lanes);
            const juce::uint8* e = padded.data() + 4 * (size_t) pad; // e[4 x + c] for x in -pad .. w + pad - 1
            if constexpr (std::is_same_v<Sum, int>)
                if (stackBlurRowLanes (e, w, r, out))
                    continue;
            Sum sum[4] = {}, sumIn[4] = {}, sumOut[4] = {};
            for (int j = -r; j <= r; ++j)
                for (int c = 0; c < 4; ++c)
                {
                    const Sum v = e[4 * j + c];
                    sum[c] += (Sum) (r + 1 - std::abs (j)) * v;
                    (j <= 0 ? sumOut : sumIn)[c] += v;
                }
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 4; ++c)
                {
                    out[4 * x + c] = divide ((long long) sum[c]);
                    const Sum entering = e[4 * (x + r + 1) + c], next = e[4 * (x + 1) + c], leaving = e[4 * (x - r) + c];
                    sum[c] += sumIn[c] + entering - sumOut[c];
                    sumOut[c] += next - leaving;
                    sumIn[c] += entering - next;
                }
        }
        return ring.data() + (size_t) (y % ringRows) * lanes;
    };

    // Columns: every column's sums advance one row at a time, so rows stay in cache;
    // the rows entering and leaving are found once per row.
    std::vector<Sum> sum (lanes), sumIn (lanes), sumOut (lanes);
    for (int j = -r; j <= r; ++j)
    {
        const auto* row = rowOf (clampIndex (j, h - 1));
        const Sum weight = (Sum) (r + 1 - std::abs (j));
        for (size_t lane = 0; lane < lanes; ++lane)
        {
            sum[lane] += weight * row[lane];
            (j <= 0 ? sumOut : sumIn)[lane] += row[lane];
        }
    }
    for (int y = 0; y < h; ++y)
    {
        const auto* entering = rowOf (clampIndex (y + r + 1, h - 1));
        const auto* next = rowOf (clampIndex (y + 1, h - 1));
        const auto* leaving = rowOf (clampIndex (y - r, h - 1));
        auto* out = destination.getLine (y);
        Sum* s = sum.data();
        Sum* in = sumIn.data();
        Sum* outSum = sumOut.data();
        if constexpr (std::is_same_v<Sum, int>)
            if (stackBlurColumnLanes (out, s, in, outSum, entering, next, leaving, lanes, r))
                continue;
        for (size_t lane = 0; lane < lanes; ++lane)
        {
            out[lane] = divide ((long long) s[lane]);
            s[lane] += in[lane] + entering[lane] - outSum[lane];
            outSum[lane] += next[lane] - leaving[lane];
            in[lane] += entering[lane] - next[lane];
        }
    }
}
} // namespace

void stackBlurRgba (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float radius) noexcept
{
    const int w = destination.width, h = destination.height;
    if (! destination.hasPixels() || ! source.hasPixels() || source.width < w || source.height < h)
        return;
    const int r = std::isfinite (radius) && radius >= 1.0f ? (int) std::min (radius, (float) std::max (w, h)) : 0;
    if (r < 1)
    {
        if (&source != &destination)
            for (int y = 0; y < h; ++y)
                std::memcpy (destination.getLine (y), source.getLine (y), (size_t) w * 4);
        return;
    }
    const long long total = (long long) (r + 1) * (r + 1);
    const StackDivider divide (total);
    if (255 * total < (1LL << 31))
        stackBlurPasses<int> (source, destination, r, divide);
    else
        stackBlurPasses<long long> (source, destination, r, divide);
}

//==============================================================================
namespace
{
/** Running sums of a (2r + 1) (or 2r when even) window over a plane of n channels:
    per-column sums of the window's rows, then a running sum along the row. first and
    last are the window's offsets (-r..r, or -r + 1..r). Calls emit (x, y, sums, count). */
template <int Channels, typename Sum, typename Read, typename Emit>
void windowSums (int w, int h, int first, int last, const SxPixelArea& area, Read&& read, Emit&& emit)
{
    std::vector<Sum> columns ((size_t) w * Channels);
    auto addRow = [&] (int y, int sign)
    {
        Sum v[Channels];
        for (int x = 0; x < w; ++x)
        {
            read (x, y, v);
            for (int c = 0; c < Channels; ++c)
                columns[(size_t) x * Channels + (size_t) c] += sign * v[c];
        }
    };
    const int top = area.top;
    for (int y = std::max (0, top + first); y <= std::min (h - 1, top + last); ++y)
        addRow (y, 1);

    for (int y = area.top; y <= area.bottom; ++y)
    {
        if (y > area.top)
        {
            if (y + first - 1 >= 0)
                addRow (y + first - 1, -1);
            if (y + last <= h - 1)
                addRow (y + last, 1);
        }
        const int rowCount = std::min (h - 1, y + last) - std::max (0, y + first) + 1;

        Sum sums[Channels] = {};
        for (int x = std::max (0, area.left + first); x <= std::min (w - 1, area.left + last); ++x)
            for (int c = 0; c < Channels; ++c)
                sums[c] += columns[(size_t) x * Channels + (size_t) c];
        for (int x = area.left; x <= area.right; ++x)
        {
            if (x > area.left)
            {
                if (x + first - 1 >= 0)
                    for (int c = 0; c < Channels; ++c)
                        sums[c] -= columns[(size_t) (x + first - 1) * Channels + (size_t) c];
                if (x + last <= w - 1)
                    for (int c = 0; c < Channels; ++c)
                        sums[c] += columns[(size_t) (x + last) * Channels + (size_t) c];
            }
            const int columnCount = std::min (w - 1, x + last) - std::max (0, x + first) + 1;
            emit (x, y, sums, (long long) rowCount * columnCount);
        }
    }
}

/** The alpha-weighted box blur over whole rows: per-column sums of (a, r a, g a, b a)
    updated by the rows entering and leaving the window, then running sums along the
    row. Alpha = floor (alpha sum / count), each colour = floor (colour sum / alpha sum)
    (0 when the alpha sum is 0); SxExactDivide gives these floors exactly (quotients at
    most 255, divisors far below 2^42) from one reciprocal per pixel. */
template <typename ColumnSum>
void alphaWeightedRows (const SxImageRgbaBytes& in, SxImageRgbaBytes& destination, int w, int h, int r)
{
    std::vector<ColumnSum> columns ((size_t) w * 4, 0);
    const auto addRow = [&] (int y, bool entering)
    {
        const auto* p = in.getLine (y);
        ColumnSum* c = columns.data();
        for (int x = 0; x < w; ++x, p += 4, c += 4)
        {
            const ColumnSum a = p[0];
            const ColumnSum v[4] = { a, p[1] * a, p[2] * a, p[3] * a };
            for (int k = 0; k < 4; ++k)
                c[k] = entering ? c[k] + v[k] : c[k] - v[k];
        }
    };
    for (int y = 0; y <= std::min (h - 1, r); ++y)
        addRow (y, true);

    juce::uint64 lastCount = 0;
    SxExactDivide byCount (1);
    for (int y = 0; y < h; ++y)
    {
        if (y > 0)
        {
            if (y - r - 1 >= 0)
                addRow (y - r - 1, false);
            if (y + r <= h - 1)
                addRow (y + r, true);
        }
        const juce::uint64 rows = (juce::uint64) (std::min (h - 1, y + r) - std::max (0, y - r) + 1);
        juce::uint64 sums[4] = {};
        for (int x = 0; x <= std::min (w - 1, r); ++x)
            for (int k = 0; k < 4; ++k)
                sums[k] += columns[(size_t) x * 4 + (size_t) k];
        auto* out = destination.getLine (y);
        for (int x = 0; x < w; ++x, out += 4)
        {
            if (x > 0)
            {
                if (x - r - 1 >= 0)
                    for (int k = 0; k < 4; ++k)
                        sums[k] -= columns[(size_t) (x - r - 1) * 4 + (size_t) k];
                if (x + r <= w - 1)
                    for (int k = 0; k < 4; ++k)
                        sums[k] += columns[(size_t) (x + r) * 4 + (size_t) k];
            }
            const juce::uint64 count = rows * (juce::uint64) (std::min (w - 1, x + r) - std::max (0, x - r) + 1);
            if (count != lastCount)
            {
                byCount = SxExactDivide (count);
                lastCount = count;
            }
            out[0] = (juce::uint8) byCount (sums[0]);
            const SxExactDivide byAlpha (std::max<juce::uint64> (sums[0], 1));
            for (int c = 1; c < 4; ++c)
                out[c] = (juce::uint8) byAlpha (sums[c]);
        }
    }
}

SxPixelArea planeArea (const SxRectF* region, int w, int h) noexcept { return SxPixelArea::ofRegion (region, w, h); }

/** The plane's values, or a copy of them when source and destination are one plane. */
const float* readablePlane (const SxFloatGrid& source, const SxFloatGrid& destination, std::vector<float>& copy)
{
    if (&source != &destination)
        return source.values;
    copy.assign (source.values, source.values + (size_t) source.width * (size_t) source.height);
    return copy.data();
}
} // namespace

void alphaWeightedBoxBlurRgba (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float radius) noexcept
{
    if (! source.hasPixels() || ! destination.hasPixels())
        return;
    const int w = std::min (source.width, destination.width), h = std::min (source.height, destination.height);
    SxRef<SxImageRgbaBytes> copy;
    const auto* in = readableSource (source, destination, copy);
    if (in == nullptr)
        return;
    if (! (radius >= 1.0f))
    {
        if (in != &destination)
            for (int y = 0; y < h; ++y)
                std::memcpy (destination.getLine (y), in->getLine (y), (size_t) w * 4);
        return;
    }
    const int r = roundedRadius (radius, std::max (w, h));
    if (alphaWeightedBoxBlurVector (*in, destination, w, h, r))
        return;
    // Column sums of alpha and alpha-weighted colour fit 32 bits while the window holds
    // fewer than 2^32 / 65025 rows; the sums along a row are 64-bit. All sums are whole
    // numbers, so their order does not matter.
    const bool narrowColumns = (juce::uint64) std::min (h, 2 * r + 1) * 65025u < ((juce::uint64) 1 << 32);
    if (narrowColumns)
        alphaWeightedRows<juce::uint32> (*in, destination, w, h, r);
    else
        alphaWeightedRows<juce::uint64> (*in, destination, w, h, r);
}

void copyPlane (const SxImage16& source, SxImage16& destination) noexcept
{
    if (source.pixels == nullptr || destination.pixels == nullptr)
        return;
    const int w = std::min (source.width, destination.width), h = std::min (source.height, destination.height);
    for (int y = 0; y < h; ++y)
        std::memmove (destination.getLine (y), source.getLine (y), (size_t) w * sizeof (juce::uint16));
}

void boxBlurUint16Plane (const SxImage16& source, SxImage16& destination, float radius, const SxRectF* region) noexcept
{
    if (source.pixels == nullptr || destination.pixels == nullptr)
        return;
    if (! (radius >= 1.0f))
    {
        copyPlane (source, destination);
        return;
    }
    const int w = std::min (source.width, destination.width), h = std::min (source.height, destination.height);
    std::vector<juce::uint16> copy;
    const juce::uint16* in = source.pixels;
    const int inStride = source.width;
    if (&source == &destination)
    {
        copy.assign (source.pixels, source.pixels + (size_t) source.width * (size_t) source.height);
        in = copy.data();
    }
    const int r = roundedRadius (radius, std::max (w, h));
    windowSums<1, long long> (w, h, -r, r, planeArea (region, w, h),
                   [&] (int x, int y, long long* v) { v[0] = in[(size_t) y * (size_t) inStride + (size_t) x]; },
                   [&] (int x, int y, const long long* sums, long long count)
                   { destination.getLine (y)[x] = (juce::uint16) (sums[0] / count); });
}

namespace
{
/** The float box blur's window sums, four rows at a time: each row's column sums are
    the previous row's less the row leaving and plus the row entering, and each row's
    running sum along x takes the same double steps as one row alone would; four
    rows only keep four independent sums in flight. first and last are the window's
    offsets (-r + 1 and r). */
class FloatBoxRows
{
public:
    FloatBoxRows (const float* in, size_t inStride, SxFloatGrid& out, int w, int h, int first, int last)
        : in (in), inStride (inStride), out (out), w (w), h (h), first (first), last (last),
          current ((size_t) w, 0.0), slots ((size_t) w * batch, 0.0)
    {
    }

    void run (const SxPixelArea& area)
    {
        for (int y = std::max (0, area.top + first); y <= std::min (h - 1, area.top + last); ++y)
            for (int x = 0; x < w; ++x)
                current[(size_t) x] += (double) row (y)[x];

        const bool vector = floatBoxFourRowsAvailable();
        for (int y = area.top; y <= area.bottom; y += batch)
        {
            const int rows = std::min (batch, area.bottom - y + 1);
            if (vector && rows == batch)
            {
                sumFourRowsInVectors (y, area);
                continue;
            }
            for (int k = 0; k < rows; ++k)
            {
                const double* from = k == 0 ? current.data() : slot (k - 1);
                if (y + k == area.top)
                    std::copy (from, from + w, slot (k));
                else
                    advance (from, slot (k), y + k);
            }
            if (rows == batch)
                sumRows<batch> (y, area, 0);
            else
                for (int k = 0; k < rows; ++k)
                    sumRows<1> (y + k, area, k);
            std::copy (slot (rows - 1), slot (rows - 1) + w, current.data());
        }
    }

private:
    static constexpr int batch = 4;

    const float* row (int y) const noexcept { return in + (size_t) y * inStride; }
    double* slot (int k) noexcept { return slots.data() + (size_t) k * (size_t) w; }

    /** The column sums of row y from those of row y - 1. */
    void advance (const double* from, double* to, int y) const noexcept
    {
        const float* leaving = y + first - 1 >= 0 ? row (y + first - 1) : nullptr;
        const float* entering = y + last <= h - 1 ? row (y + last) : nullptr;
        for (int x = 0; x < w; ++x)
        {
            double v = from[x];
            if (leaving != nullptr)
                v -= (double) leaving[x];
            if (entering != nullptr)
                v += (double) entering[x];
            to[x] = v;
        }
    }

    void sumFourRowsInVectors (int y, const SxPixelArea& area) noexcept
    {
        const float* leaving[batch];
        const float* entering[batch];
        float* dst[batch];
        long long rowCount[batch];
        for (int k = 0; k < batch; ++k)
        {
            const int yk = y + k;
            leaving[k] = yk + first - 1 >= 0 ? row (yk + first - 1) : nullptr;
            entering[k] = yk + last <= h - 1 ? row (yk + last) : nullptr;
            dst[k] = out.getLine (yk);
            rowCount[k] = std::min (h - 1, yk + last) - std::max (0, yk + first) + 1;
        }
        floatBoxFourRows (current.data(), leaving, entering, y == area.top, w, dst, rowCount, area.left, area.right, first, last,
                          slots.data());
    }

    template <int R>
    void sumRows (int y, const SxPixelArea& area, int firstSlot) noexcept
    {
        const double* col[R];
        float* dst[R];
        long long rowCount[R], lastCount[R];
        double sums[R], scale[R];
        for (int k = 0; k < R; ++k)
        {
            col[k] = slot (firstSlot + k);
            dst[k] = out.getLine (y + k);
            rowCount[k] = std::min (h - 1, y + k + last) - std::max (0, y + k + first) + 1;
            lastCount[k] = 0;
            scale[k] = 0.0;
            sums[k] = 0.0;
            for (int x = std::max (0, area.left + first); x <= std::min (w - 1, area.left + last); ++x)
                sums[k] += col[k][x];
        }
        for (int x = area.left; x <= area.right; ++x)
        {
            if (x > area.left)
            {
                if (x + first - 1 >= 0)
                    for (int k = 0; k < R; ++k)
                        sums[k] -= col[k][x + first - 1];
                if (x + last <= w - 1)
                    for (int k = 0; k < R; ++k)
                        sums[k] += col[k][x + last];
            }
            const long long columnCount = std::min (w - 1, x + last) - std::max (0, x + first) + 1;
            for (int k = 0; k < R; ++k)
            {
                // The same quotient as (1 / count) * sum, the reciprocal kept while the count holds.
                const long long count = rowCount[k] * columnCount;
                if (count != lastCount[k])
                {
                    scale[k] = 1.0 / (double) count;
                    lastCount[k] = count;
                }
                dst[k][x] = (float) (scale[k] * sums[k]);
            }
        }
    }

    const float* in;
    size_t inStride;
    SxFloatGrid& out;
    int w, h, first, last;
    std::vector<double> current, slots;
};
} // namespace

void boxBlurFloatPlane (const SxFloatGrid& source, SxFloatGrid& destination, float radius, const SxRectF* region) noexcept
{
    if (! source.hasValues() || ! destination.hasValues())
        return;
    const int w = std::min (source.width, destination.width), h = std::min (source.height, destination.height);
    std::vector<float> copy;
    const float* in = readablePlane (source, destination, copy);
    const int r = std::max (1, roundedRadius (radius, std::max (w, h)));
    const auto area = planeArea (region, w, h);
    if (area.isEmpty())
        return;
    FloatBoxRows (in, (size_t) source.width, destination, w, h, -r + 1, r).run (area);
}

void hannBlurFloatPlane (const SxFloatGrid& source, SxFloatGrid& destination, float radius, const SxRectF* region) noexcept
{
    if (! source.hasValues() || ! destination.hasValues())
        return;
    const int w = std::min (source.width, destination.width), h = std::min (source.height, destination.height);
    std::vector<float> copy;
    const float* in = readablePlane (source, destination, copy);
    const int r = roundedRadius (radius, std::max (w, h));
    const auto area = planeArea (region, w, h);
    if (area.isEmpty())
        return;
    constexpr float pi = 3.141592f;
    std::vector<float> weights ((size_t) (2 * r + 1));
    for (int i = -r; i <= r; ++i)
        weights[(size_t) (i + r)] = (std::cos ((float) i / (float) (r + 1) * pi) + 1.0f) * 0.5f;

    std::vector<float> columnSum ((size_t) w), columnWeight ((size_t) w);
    for (int y = area.top; y <= area.bottom; ++y)
    {
        for (int x = std::max (0, area.left - r); x <= std::min (w - 1, area.right + r); ++x)
        {
            float s = 0.0f, k = 0.0f;
            for (int j = std::max (-r, -y); j <= std::min (r, h - 1 - y); ++j)
            {
                s += weights[(size_t) (j + r)] * in[(size_t) (y + j) * (size_t) source.width + (size_t) x];
                k += weights[(size_t) (j + r)];
            }
            columnSum[(size_t) x] = s;
            columnWeight[(size_t) x] = k;
        }
        auto* out = destination.getLine (y);
        for (int x = area.left; x <= area.right; ++x)
        {
            float s = 0.0f, k = 0.0f;
            for (int i = std::max (-r, -x); i <= std::min (r, w - 1 - x); ++i)
            {
                s += weights[(size_t) (i + r)] * columnSum[(size_t) (x + i)];
                k += weights[(size_t) (i + r)] * columnWeight[(size_t) (x + i)];
            }
            out[x] = s / k;
        }
    }
}

//==============================================================================
std::vector<int> gaussianKernel (double sigma, int& halfWidth)
{
    const double twoSigmaSquared = 2.0 * sigma * sigma;
    halfWidth = (int) std::ceil (std::sqrt (-std::log (1.0 / 255.0) * twoSigmaSquared));
    std::vector<int> w ((size_t) (2 * halfWidth + 1));
    for (int i = -halfWidth; i <= halfWidth; ++i)
        w[(size_t) (i + halfWidth)] = i == 0 ? 255 : (int) (255.0 * std::exp (-(double) i * i / twoSigmaSquared));
    return w;
}

namespace
{
/** s[x] += a[x] wa + b[x] wb + c[x] wc + d[x] wd. The sums are whole numbers held
    exactly, so every tier (the AVX2 twin where the vector tier allows it) gives the
    same bits. The twins are the same loop compiled twice and chosen per call rather than
    by the loader, so that the tier cap holds here too. */
#if defined(__x86_64__) && defined(__GNUC__)
 #define SX_TWIN_OF(name, params, args) \
     template <typename Sum> __attribute__ ((target ("avx2"))) void name##Avx2 params noexcept { name##Loop<Sum> args; } \
     template <typename Sum> void name params noexcept { if (sxAvx2LoopsRun()) name##Avx2<Sum> args; else name##Loop<Sum> args; }
#else
 #define SX_TWIN_OF(name, params, args) \
     template <typename Sum> void name params noexcept { name##Loop<Sum> args; }
#endif
template <typename Sum>
[[gnu::always_inline]] inline void addFourWeightedLinesLoop (Sum* __restrict s, const Sum* a, const Sum* b, const Sum* c, const Sum* d,
                                                             Sum wa, Sum wb, Sum wc, Sum wd, int n) noexcept
{
    for (int x = 0; x < n; ++x)
        s[x] += (a[x] * wa + b[x] * wb) + (c[x] * wc + d[x] * wd);
}
SX_TWIN_OF (addFourWeightedLines, (Sum* __restrict s, const Sum* a, const Sum* b, const Sum* c, const Sum* d, Sum wa, Sum wb, Sum wc, Sum wd, int n),
            (s, a, b, c, d, wa, wb, wc, wd, n))

template <typename Sum>
[[gnu::always_inline]] inline void widenBytesLoop (Sum* __restrict to, const juce::uint8* __restrict from, int n) noexcept
{
    for (int x = 0; x < n; ++x)
        to[x] = (Sum) from[x];
}
SX_TWIN_OF (widenBytes, (Sum* __restrict to, const juce::uint8* __restrict from, int n), (to, from, n))

/** trunc (s / divisor) for quotients known to lie in 0..255. */
template <typename Sum>
[[gnu::always_inline]] inline void storeQuotientsLoop (juce::uint8* __restrict out, const Sum* __restrict s, Sum divisor, int n) noexcept
{
    for (int x = 0; x < n; ++x)
        out[x] = (juce::uint8) (int) (s[x] / divisor);
}
SX_TWIN_OF (storeQuotients, (juce::uint8* __restrict out, const Sum* __restrict s, Sum divisor, int n), (out, s, divisor, n))
#undef SX_TWIN_OF

/** The Gaussian's two passes over whole rows, so the inner loops run along memory and
    vectorise. The sums are of byte products and stay below 2^24 (float) or 2^53
    (double) for the totals each type is picked for, so they are exact; the one
    rounded division then truncates to the same byte as the integer quotient. */
template <typename Sum>
class GaussianRows
{
public:
    GaussianRows (const std::vector<int>& tapWeights, int halfWidth, long long total)
        : f (halfWidth), divisor ((Sum) total)
    {
        for (int k = 0; k < 2 * f; ++k)
            if (tapWeights[(size_t) k] != 0)
                taps.push_back ({ k, (Sum) tapWeights[(size_t) k] });
    }

    void run (SxImageAlphaByte& image)
    {
        const int w = image.width, h = image.height;
        sums.assign ((size_t) std::max (w, h), (Sum) 0);
        columns (image, w, h);
        line.resize ((size_t) w + 2 * (size_t) f);
        for (int y = 0; y < h; ++y)
            filterRow (image.getLine (y), w);
    }

private:
    struct Tap
    {
        int offset;
        Sum weight;
    };

    int f;
    Sum divisor;
    std::vector<Tap> taps;
    std::vector<Sum> sums, line, ring;

    /** Four taps a pass, so the sums go through memory a quarter as often. */
    template <typename Source>
    void addTaps (Source&& source, int n) noexcept
    {
        size_t k = 0;
        for (; k + 4 <= taps.size(); k += 4)
            addFourWeightedLines (sums.data(), source (taps[k].offset), source (taps[k + 1].offset), source (taps[k + 2].offset),
                                  source (taps[k + 3].offset), taps[k].weight, taps[k + 1].weight, taps[k + 2].weight,
                                  taps[k + 3].weight, n);
        for (; k < taps.size(); ++k)
            addFourWeightedLines (sums.data(), source (taps[k].offset), source (taps[k].offset), source (taps[k].offset),
                                  source (taps[k].offset), taps[k].weight, (Sum) 0, (Sum) 0, (Sum) 0, n);
    }

    void store (juce::uint8* out, int n) noexcept { storeQuotients (out, sums.data(), divisor, n); }

    /** Rows of the source live in a ring as they are read, so the image can take the
        results in place: a row is copied in before any output row overwrites it. */
    void columns (SxImageAlphaByte& image, int w, int h)
    {
        // Strips of columns keep the rows a set of taps reads inside the first-level cache.
        constexpr int stripWidth = 256;
        const int ringRows = std::min (2 * f, h);
        ring.resize ((size_t) ringRows * (size_t) stripWidth);
        auto ringRow = [&] (int y) { return ring.data() + (size_t) (y % ringRows) * (size_t) stripWidth; };
        for (int left = 0; left < w; left += stripWidth)
        {
            const int n = std::min (stripWidth, w - left);
            int loaded = 0;
            for (int y = 0; y < h; ++y)
            {
                for (; loaded <= std::min (h - 1, y + f - 1); ++loaded)
                    widenBytes (ringRow (loaded), image.getLine (loaded) + left, n);
                std::fill (sums.begin(), sums.begin() + n, (Sum) 0);
                addTaps ([&] (int offset) { return ringRow (clampIndex (y + offset - f, h - 1)); }, n);
                store (image.getLine (y) + left, n);
            }
        }
    }

    void filterRow (juce::uint8* row, int n) noexcept
    {
        Sum* e = line.data();
        std::fill (e, e + f, (Sum) row[0]);
        widenBytes (e + f, row, n);
        std::fill (e + f + n, e + n + 2 * f, (Sum) row[n - 1]);
        std::fill (sums.begin(), sums.begin() + n, (Sum) 0);
        addTaps ([e] (int offset) { return e + offset; }, n);
        store (row, n);
    }
};
} // namespace

void gaussianBlurAlpha (SxImageAlphaByte& image, double radius) noexcept
{
    if (! image.hasPixels() || ! (radius > 0.0))
        return;
    const auto taps = gaussianAlphaTaps (radius, image.width, image.height);
    const auto& weights = taps.weights;
    const int f = taps.f;
    const long long total = taps.total;
    if (total <= 0 || gaussianBlurAlphaVector (image, image, taps))
        return;
    // float holds every sum exactly, and tells quotients just below a whole number from
    // it, while 255 * total stays under 2^23.
    if (255 * total < (1LL << 23))
        GaussianRows<float> (weights, f, total).run (image);
    else
        GaussianRows<double> (weights, f, total).run (image);
}

//==============================================================================
namespace
{
/** The Bresenham walk every pixel of a motion blur takes, as offsets from the pixel,
    and for each column and row how many steps stay inside the source (the offsets
    move one way on each axis, so the steps inside are always a leading run). */
struct MotionWalk
{
    std::vector<int> ox, oy;
    std::vector<int> insideX, insideY;
    int stepX;

    MotionWalk (int n, int stepX_, int stepY, bool xMajor, int major, int m, int o, int sourceW, int sourceH, int w, int h)
        : stepX (stepX_)
    {
        int px = 0, py = 0, error = o - major;
        for (int i = 0; i < n; ++i)
        {
            ox.push_back (px);
            oy.push_back (py);
            while (error >= 0 && m != 0)
            {
                if (xMajor)
                    py += stepY;
                else
                    px += stepX;
                error -= m;
            }
            if (xMajor)
                px += stepX;
            else
                py += stepY;
            error += o;
        }
        insideX = leadingRuns (ox, w, sourceW);
        insideY = leadingRuns (oy, h, sourceH);
    }

    static std::vector<int> leadingRuns (const std::vector<int>& offsets, int count, int limit)
    {
        std::vector<int> runs ((size_t) count);
        const int n = (int) offsets.size();
        int i = n;
        if (n > 0 && offsets.back() > 0)
        {
            for (int x = 0; x < count; ++x) // the run shrinks as x nears the limit
            {
                while (i > 0 && x + offsets[(size_t) i - 1] >= limit)
                    --i;
                runs[(size_t) x] = i;
            }
        }
        else
        {
            for (int x = count - 1; x >= 0; --x) // the run shrinks as x nears 0
            {
                while (i > 0 && x + offsets[(size_t) i - 1] < 0)
                    --i;
                runs[(size_t) x] = i;
            }
        }
        return runs;
    }

    /** The walk's stretches along one row: steps [first, end) sit on row oy from ox. */
    struct Stretch
    {
        int first, end, ox, oy;
    };

    std::vector<Stretch> stretches() const
    {
        std::vector<Stretch> out;
        for (int i = 0; i < (int) oy.size(); ++i)
            if (out.empty() || oy[(size_t) i] != out.back().oy)
                out.push_back ({ i, i + 1, ox[(size_t) i], oy[(size_t) i] });
            else
                out.back().end = i + 1;
        return out;
    }
};

struct MotionSums
{
    long long count = 0, alpha = 0, colour[3] = {};
};

/** Writes alpha = sum / count and, unless that is 0, colour = sum / alpha sum, truncated.
    Up to 128 samples the quotients come from multiplying by ceil (2^40 / d), which is
    exact while n d < 2^40 (n at most 255 d here, d at most 255 * 128); longer walks
    divide in double, also exact for sums this size. */
class MotionDivider
{
public:
    explicit MotionDivider (long long maxCount)
    {
        if (maxCount <= 128)
        {
            reciprocals.resize ((size_t) (255 * maxCount + 1));
            for (size_t d = 1; d < reciprocals.size(); ++d)
                reciprocals[d] = ((1ULL << 40) + d - 1) / d;
        }
    }

    void store (juce::uint8* p, const MotionSums& s) const noexcept
    {
        if (! reciprocals.empty())
        {
            const int alpha = (int) (((unsigned long long) s.alpha * reciprocals[(size_t) s.count]) >> 40);
            p[0] = (juce::uint8) alpha;
            if (alpha != 0)
            {
                const auto m = reciprocals[(size_t) s.alpha];
                for (int c = 0; c < 3; ++c)
                    p[c + 1] = (juce::uint8) (((unsigned long long) s.colour[c] * m) >> 40);
            }
            return;
        }
        p[0] = (juce::uint8) (int) ((double) s.alpha / (double) s.count);
        if (p[0] != 0)
            for (int c = 0; c < 3; ++c)
                p[c + 1] = (juce::uint8) (int) ((double) s.colour[c] / (double) s.alpha);
    }

private:
    std::vector<unsigned long long> reciprocals;
};

/** Mostly-horizontal walks: each stretch along a row is a difference of that row's
    prefix sums (alpha and alpha-weighted colour), kept for the rows the walks reach.
    With 32-bit prefixes (walks of at most 128 samples in all) the differences are
    exact modulo 2^32, and pixels whose walks stay inside go through the vector loop. */
template <typename Prefix>
void motionBlurAlongRows (const SxImageRgbaBytes& in, SxImageRgbaBytes& destination, const std::vector<MotionWalk>& walks,
                          const MotionDivider& divide)
{
    constexpr bool narrow = std::is_same_v<Prefix, juce::uint32>;
    const int w = destination.width, h = destination.height, sourceW = in.width, sourceH = in.height;
    std::vector<std::vector<MotionWalk::Stretch>> stretches;
    int reach = 0;
    for (const auto& walk : walks)
    {
        stretches.push_back (walk.stretches());
        for (int v : walk.oy)
            reach = std::max (reach, std::abs (v));
    }
    const int ringRows = std::min (2 * reach + 1, sourceH);
    const size_t rowLength = ((size_t) sourceW + 1) * 4;
    std::vector<Prefix> prefix ((size_t) ringRows * rowLength);
    auto prefixRow = [&] (int y) { return prefix.data() + (size_t) (y % ringRows) * rowLength; };
    int loaded = 0;
    struct RowStretch
    {
        MotionWalk::Stretch stretch;
        const Prefix* prefix;
        int walk;
    };
    std::vector<RowStretch> rowStretches;
    std::vector<MotionTap> taps;
    // The columns where every walk keeps all its samples inside (a run, as the walks
    // move one way); a still walk (no step along x) stays with the plain loop.
    int fullFirst = 0, fullEnd = w, length = 0;
    for (const auto& walk : walks)
    {
        length += (int) walk.ox.size();
        const int n = (int) walk.ox.size();
        int first = 0, end = w;
        while (first < end && walk.insideX[(size_t) first] < n)
            ++first;
        while (end > first && walk.insideX[(size_t) end - 1] < n)
            --end;
        fullFirst = std::max (fullFirst, first);
        fullEnd = walk.stepX == 0 ? fullFirst : std::min (fullEnd, end);
    }

    for (int y = 0; y < h; ++y)
    {
        for (; loaded <= std::min (sourceH - 1, y + reach); ++loaded)
        {
            const auto* p = in.getLine (loaded);
            Prefix* q = prefixRow (loaded);
            if constexpr (narrow)
            {
                motionPrefixRow (p, q, sourceW);
                continue;
            }
            q[0] = q[1] = q[2] = q[3] = 0;
            for (int x = 0; x < sourceW; ++x, p += 4, q += 4)
            {
                const long long a = p[0];
                q[4] = q[0] + a;
                q[5] = q[1] + a * p[1];
                q[6] = q[2] + a * p[2];
                q[7] = q[3] + a * p[3];
            }
        }
        // This row's stretches with their prefix rows found once (the ring's modulo is slow).
        rowStretches.clear();
        for (size_t d = 0; d < walks.size(); ++d)
            for (const auto& stretch : stretches[d])
                if (stretch.first < walks[d].insideY[(size_t) y])
                    rowStretches.push_back ({ stretch, prefixRow (y + stretch.oy), (int) d });
        auto* out = destination.getLine (y);
        int vectorFirst = w, vectorEnd = w;
        if constexpr (narrow)
        {
            bool rowInside = fullFirst < fullEnd;
            for (const auto& walk : walks)
                rowInside = rowInside && walk.insideY[(size_t) y] == (int) walk.oy.size();
            if (rowInside)
            {
                taps.clear();
                for (const auto& row : rowStretches)
                {
                    const int last = walks[(size_t) row.walk].stepX * (row.stretch.end - 1 - row.stretch.first);
                    taps.push_back ({ row.prefix, 4 * (row.stretch.ox + std::min (0, last)), 4 * (row.stretch.ox + std::max (0, last) + 1) });
                }
                vectorFirst = fullFirst;
                vectorEnd = fullFirst + motionWindowPixels (out, fullFirst, fullEnd, taps.data(), (int) taps.size(), length);
            }
        }
        for (int x = 0; x < w; ++x)
        {
            if (x == vectorFirst && vectorEnd > vectorFirst)
            {
                x = vectorEnd - 1;
                continue;
            }
            MotionSums s;
            int inside[2] = {};
            for (size_t d = 0; d < walks.size(); ++d)
            {
                inside[d] = std::min (walks[d].insideX[(size_t) x], walks[d].insideY[(size_t) y]);
                s.count += inside[d];
            }
            for (const auto& row : rowStretches)
            {
                const auto& stretch = row.stretch;
                const int stepX = walks[(size_t) row.walk].stepX;
                const int steps = std::min (stretch.end, inside[row.walk]) - stretch.first;
                if (steps <= 0)
                    continue;
                // A still walk (length under one step) samples its pixel every time.
                const int a = x + stretch.ox, b = a + stepX * (steps - 1);
                const int lo = 4 * std::min (a, b), hi = 4 * (std::max (a, b) + 1);
                const long long times = stepX == 0 ? steps : 1;
                const Prefix* q = row.prefix;
                s.alpha += times * (Prefix) (q[hi] - q[lo]);
                s.colour[0] += times * (Prefix) (q[hi + 1] - q[lo + 1]);
                s.colour[1] += times * (Prefix) (q[hi + 2] - q[lo + 2]);
                s.colour[2] += times * (Prefix) (q[hi + 3] - q[lo + 3]);
            }
            divide.store (out + 4 * x, s);
        }
    }
}

/** Mostly-vertical walks: sample by sample along the offsets. */
void motionBlurBySteps (const SxImageRgbaBytes& in, SxImageRgbaBytes& destination, const std::vector<MotionWalk>& walks,
                        const MotionDivider& divide)
{
    const int w = destination.width, h = destination.height;
    const ptrdiff_t stride = in.getLineStride();
    std::vector<std::vector<ptrdiff_t>> steps;
    for (const auto& walk : walks)
    {
        steps.emplace_back();
        for (size_t i = 0; i < walk.ox.size(); ++i)
            steps.back().push_back ((ptrdiff_t) walk.oy[i] * stride + 4 * (ptrdiff_t) walk.ox[i]);
    }
    for (int y = 0; y < h; ++y)
    {
        auto* out = destination.getLine (y);
        const auto* row = in.getLine (y);
        for (int x = 0; x < w; ++x)
        {
            MotionSums s;
            const auto* centre = row + 4 * x;
            for (size_t d = 0; d < walks.size(); ++d)
            {
                const int inside = std::min (walks[d].insideX[(size_t) x], walks[d].insideY[(size_t) y]);
                s.count += inside;
                const ptrdiff_t* offsets = steps[d].data();
                for (int i = 0; i < inside; ++i)
                {
                    const auto* p = centre + offsets[i];
                    s.alpha += p[0];
                    for (int c = 0; c < 3; ++c)
                        s.colour[c] += p[c + 1] * p[0];
                }
            }
            divide.store (out + 4 * x, s);
        }
    }
}
} // namespace

void motionBlurRgba (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float length, float angle, bool bothWays) noexcept
{
    const int w = destination.width, h = destination.height;
    if (! destination.hasPixels() || ! source.hasPixels() || source.width < w || source.height < h)
        return;
    SxRef<SxImageRgbaBytes> copy;
    const auto* in = readableSource (source, destination, copy);
    if (in == nullptr)
        return;
    const int n = std::isfinite (length) ? (int) std::clamp (length, 0.0f, 2.0f * (float) std::max (w, h)) : 0;
    if (n <= 0 || ! std::isfinite (angle))
        return;
    const int dx = (int) (std::cos (angle) * (float) n), dy = (int) (std::sin (angle) * (float) n);
    const int adx = std::abs (dx), ady = std::abs (dy);
    const bool xMajor = adx >= ady;
    const int major = std::max (adx, ady), m = 2 * major, o = 2 * std::min (adx, ady);
    const int sx = (dx > 0) - (dx < 0), sy = (dy > 0) - (dy < 0);

    std::vector<MotionWalk> walks;
    for (int direction = 0; direction < (bothWays ? 2 : 1); ++direction)
        walks.emplace_back (n, direction == 0 ? sx : -sx, direction == 0 ? sy : -sy, xMajor, major, m, o, in->width, in->height, w, h);
    const long long samples = (long long) n * (long long) walks.size();
    const MotionDivider divide (samples);
    if (xMajor && samples <= 128)
        motionBlurAlongRows<juce::uint32> (*in, destination, walks, divide);
    else if (xMajor)
        motionBlurAlongRows<long long> (*in, destination, walks, divide);
    else
        motionBlurBySteps (*in, destination, walks, divide);
}
