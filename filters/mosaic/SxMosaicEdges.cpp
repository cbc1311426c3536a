#include "filters/mosaic/SxMosaicEdges.h"

#include "filters/mosaic/SxEdgeRows.h"
#include "imaging/SxBlurs.h"

#include <algorithm>
#include <cmath>

namespace
{
// A width that is not a positive number would make the taps meaningless (or overflow).
float usableSigma (float sigma) noexcept { return std::isfinite (sigma) && sigma > 0.05f ? std::min (sigma, 1000.0f) : 1.0f; }
} // namespace

EdgeKernel edgeSmoothingKernel (float sigma) noexcept
{
    sigma = usableSigma (sigma);
    EdgeKernel k;
    k.taps[3] = 255;
    for (int i = 1; i <= 3; ++i)
        k.taps[(size_t) (3 + i)] = k.taps[(size_t) (3 - i)] = (int) (std::exp (-(float) (i * i) / (2.0f * sigma * sigma)) * 255.0f);
    k.normaliser = 0;
    for (int t : k.taps)
        k.normaliser += t;
    k.normaliser = std::max (1, k.normaliser);
    return k;
}

EdgeKernel edgeDerivativeKernel (float sigma) noexcept
{
    sigma = usableSigma (sigma);
    EdgeKernel k;
    int positive = 0;
    for (int i = 1; i <= 3; ++i)
    {
        const int t = (int) (std::exp (-(float) (i * i) / (2.0f * sigma * sigma)) * (float) i / (sigma * sigma) * 255.0f);
        k.taps[(size_t) (3 + i)] = t;
        k.taps[(size_t) (3 - i)] = -t;
        positive += t;
    }
    k.normaliser = std::max (1, 2 * positive);
    return k;
}

namespace
{
/* The weighted sum's quotient, truncated toward zero. The sums stay far below 2^24 and
   the divisor below 2^11, so the correctly rounded float quotient never reaches the
   next whole number: this is the integer division, in a form that vectorises. */
inline int divideTruncated (int sum, float normaliser) noexcept
{
    return (int) ((float) sum / normaliser);
}

inline juce::uint8 toByte (int v) noexcept { return (juce::uint8) std::clamp (v, 0, 255); }

/* Filters the bytes of one image row (pixels [x0, x1), four bytes each) from in (a copy
   of the row) into out, the row's ends repeated. */
void filterRow (const juce::uint8* in, juce::uint8* out, int x0, int x1, const EdgeKernel& k, int bias)
{
    const float n = (float) k.normaliser;
    const auto at = [&] (int x, int b) { return (int) in[4 * std::clamp (x, x0, x1 - 1) + b]; };
    const auto edgePixel = [&] (int x)
    {
        for (int b = 0; b < 4; ++b)
        {
            int sum = 0;
            for (int t = -3; t <= 3; ++t)
                sum += k.taps[(size_t) (t + 3)] * at (x + t, b);
            out[4 * x + b] = toByte (divideTruncated (sum, n) + bias);
        }
    };

    const int innerFrom = std::min (x0 + 3, x1), innerTo = std::max (innerFrom, x1 - 3);
    for (int x = x0; x < innerFrom; ++x)
        edgePixel (x);
    const int k0 = k.taps[0], k1 = k.taps[1], k2 = k.taps[2], k3 = k.taps[3], k4 = k.taps[4], k5 = k.taps[5], k6 = k.taps[6];
    for (int i = 4 * innerFrom; i < 4 * innerTo; ++i)
    {
        const int sum = k0 * in[i - 12] + k1 * in[i - 8] + k2 * in[i - 4] + k3 * in[i] + k4 * in[i + 4] + k5 * in[i + 8]
                        + k6 * in[i + 12];
        out[i] = toByte (divideTruncated (sum, n) + bias);
    }
    for (int x = innerTo; x < x1; ++x)
        edgePixel (x);
}
} // namespace

void gradientFilter (const SxImageRgbaBytes& source, SxImageRgbaBytes& target, int direction, float sigma, int x0,
                     int y0, int x1, int y1)
{
    if (source.width != target.width || source.height != target.height || ! source.hasPixels())
        return;
    x0 = std::max (0, x0);
    y0 = std::max (0, y0);
    x1 = std::min (source.width, x1);
    y1 = std::min (source.height, y1);
    if (x1 <= x0 || y1 <= y0)
        return;

    const auto smoothing = edgeSmoothingKernel (sigma);
    const auto derivative = edgeDerivativeKernel (sigma);
    const auto& columnKernel = direction == 1 ? derivative : smoothing;
    const auto& rowKernel = direction == 1 ? smoothing : derivative;

    // The pass along the columns runs over whole rows at a time (seven source rows give
    // one target row), which reads the image in memory order; each column still sees
    // only its own samples, its ends repeated at y0 and y1 - 1.
    const float n = (float) columnKernel.normaliser;
    const int bias = direction == 1 ? 128 : 0;
    const int k0 = columnKernel.taps[0], k1 = columnKernel.taps[1], k2 = columnKernel.taps[2], k3 = columnKernel.taps[3],
              k4 = columnKernel.taps[4], k5 = columnKernel.taps[5], k6 = columnKernel.taps[6];
    for (int y = y0; y < y1; ++y)
    {
        const auto row = [&] (int t) { return source.getLine (std::clamp (y + t, y0, y1 - 1)); };
        const juce::uint8 *r0 = row (-3), *r1 = row (-2), *r2 = row (-1), *r3 = row (0), *r4 = row (1), *r5 = row (2), *r6 = row (3);
        auto* out = target.getLine (y);
        for (int i = 4 * x0; i < 4 * x1; ++i)
        {
            const int sum = k0 * r0[i] + k1 * r1[i] + k2 * r2[i] + k3 * r3[i] + k4 * r4[i] + k5 * r5[i] + k6 * r6[i];
            out[i] = toByte (divideTruncated (sum, n) + bias);
        }
    }

    std::vector<juce::uint8> line ((size_t) source.width * 4);
    for (int y = y0; y < y1; ++y)
    {
        copyLine (target, line.data(), y);
        filterRow (line.data(), target.getLine (y), x0, x1, rowKernel, direction == 1 ? 0 : 128);
    }
}

void maxDeviationChannel (const SxImageRgbaBytes& filtered, std::vector<juce::uint8>& out)
{
    out.assign ((size_t) filtered.width * (size_t) filtered.height, 128);
    for (int y = 0; y < filtered.height; ++y)
    {
        const auto* row = filtered.getLine (y);
        auto* o = out.data() + (size_t) y * (size_t) filtered.width;
        for (int x = 0; x < filtered.width; ++x)
        {
            int best = 128, distance = 0;
            for (int b = 0; b < 4; ++b)
            {
                const int v = row[4 * x + b];
                if (std::abs (v - 128) > distance)
                {
                    distance = std::abs (v - 128);
                    best = v;
                }
            }
            o[x] = (juce::uint8) best;
        }
    }
}

namespace
{
/** Sizes the maps to the region; false when there is nothing to fill (an empty region or
    one that leaves the image), the maps then flat: gradients 128, magnitudes 0. Maps
    about to be filled whole are only cleared when asked (clearing three maps of the
    picture's size costs a tenth of the work). */
bool prepareEdgeMaps (const SxImageRgbaBytes& image, int x0, int y0, int& w, int& h, MosaicContext& context, bool clear)
{
    w = std::max (0, w);
    h = std::max (0, h);
    const auto size = (size_t) w * (size_t) h;
    const bool inside = size != 0 && x0 >= 0 && y0 >= 0 && w <= image.width - x0 && h <= image.height - y0 && image.hasPixels();
    if (inside && ! clear)
    {
        context.gradientX.resize (size);
        context.gradientY.resize (size);
        context.magnitude.resize (size);
        return true;
    }
    context.gradientX.assign (size, 128);
    context.gradientY.assign (size, 128);
    context.magnitude.assign (size, 0);
    return inside;
}

/** The magnitude is 5 on the region's rim: below the tiles' edge threshold. */
constexpr juce::uint8 rimMagnitude = 5;
} // namespace

void buildEdgeMapsPlain (const SxImageRgbaBytes& image, int x0, int y0, int w, int h, float sigma, MosaicContext& context)
{
    if (! prepareEdgeMaps (image, x0, y0, w, h, context, true))
        return;

    auto filtered = image.clone();
    if (filtered == nullptr || ! filtered->hasPixels())
        return;

    std::vector<juce::uint8> whole;
    const auto cropInto = [&] (std::vector<juce::uint8>& map)
    {
        for (int y = 0; y < h; ++y)
            std::copy_n (whole.data() + (size_t) (y0 + y) * (size_t) image.width + (size_t) x0, (size_t) w,
                         map.data() + (size_t) y * (size_t) w);
    };

    gradientFilter (image, *filtered, 0, sigma, x0, y0, x0 + w, y0 + h);
    maxDeviationChannel (*filtered, whole);
    cropInto (context.gradientX);
    gradientFilter (image, *filtered, 1, sigma, x0, y0, x0 + w, y0 + h);
    maxDeviationChannel (*filtered, whole);
    cropInto (context.gradientY);

    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto i = (size_t) y * (size_t) w + (size_t) x;
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
            {
                context.magnitude[i] = rimMagnitude;
                continue;
            }
            const int gx = context.gradientX[i] - 128, gy = context.gradientY[i] - 128;
            context.magnitude[i] = (juce::uint8) std::min (255, (int) std::sqrt ((float) (gx * gx + gy * gy)));
        }
}

void buildEdgeMaps (const SxImageRgbaBytes& image, int x0, int y0, int w, int h, float sigma, MosaicContext& context)
{
    // Every row below writes all its bytes of the three maps.
    if (! prepareEdgeMaps (image, x0, y0, w, h, context, false))
        return;

    // gradientFilter's two passes and maxDeviationChannel, a row at a time: the pass
    // across seven source rows fills one padded row, whose ends are then repeated three
    // pixels out so that the pass along it needs no clamping; its pixels' strongest
    // bytes go straight into the map. No full-size image is made or walked again.
    const EdgeKernel kernels[2] = { edgeSmoothingKernel (sigma), edgeDerivativeKernel (sigma) };
    constexpr int reach = 3, pad = 4 * reach;
    const int rowBytes = 4 * w;
    std::vector<juce::uint8> across ((size_t) rowBytes + 2 * pad), along ((size_t) rowBytes);
    auto* middle = across.data() + pad;
    const juce::uint8* shifted[7];
    for (int t = 0; t < 7; ++t)
        shifted[t] = middle + 4 * (t - reach);

    for (int y = 0; y < h; ++y)
    {
        const juce::uint8* sourceRows[7];
        for (int t = 0; t < 7; ++t)
            sourceRows[t] = image.getLine (y0 + std::clamp (y + t - reach, 0, h - 1)) + 4 * (size_t) x0;
        const auto at = (size_t) y * (size_t) w;
        for (int direction : { 0, 1 })
        {
            // Direction 0 smooths across the rows and differentiates along them; 1 the reverse.
            const auto& acrossKernel = kernels[direction];
            const auto& alongKernel = kernels[1 - direction];
            filterEdgeBytes (sourceRows, middle, rowBytes, acrossKernel, direction == 1 ? 128 : 0);
            for (int b = 0; b < pad; ++b)
            {
                middle[b - pad] = middle[b % 4];
                middle[rowBytes + b] = middle[rowBytes - 4 + b % 4];
            }
            filterEdgeBytes (shifted, along.data(), rowBytes, alongKernel, direction == 1 ? 0 : 128);
            strongestEdgeBytes (along.data(), (direction == 0 ? context.gradientX : context.gradientY).data() + at, w);
        }

        auto* magnitude = context.magnitude.data() + at;
        if (y == 0 || y == h - 1)
        {
            std::fill_n (magnitude, w, rimMagnitude);
            continue;
        }
        edgeLengths (context.gradientX.data() + at, context.gradientY.data() + at, magnitude, w);
        magnitude[0] = magnitude[w - 1] = rimMagnitude;
    }
}
