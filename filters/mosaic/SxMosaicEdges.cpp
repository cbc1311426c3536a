#include "filters/mosaic/SxMosaicEdges.h"

#include "filters/tone/SxPixelScatter.h"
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
/* Filters count pixels of a line (four bytes each) from in to out, the ends repeated. */
void filterLine (const juce::uint8* in, juce::uint8* out, int count, const EdgeKernel& k, int bias)
{
    for (int i = 0; i < count; ++i)
        for (int b = 0; b < 4; ++b)
        {
            int sum = 0;
            for (int t = -3; t <= 3; ++t)
                sum += k.taps[(size_t) (t + 3)] * in[4 * std::clamp (i + t, 0, count - 1) + b];
            out[4 * i + b] = (juce::uint8) std::clamp (sum / k.normaliser + bias, 0, 255);
        }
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

    const auto longest = (size_t) std::max (source.width, source.height);
    std::vector<juce::uint32> line (longest), filtered (longest);

    for (int x = x0; x < x1; ++x)
    {
        copyColumnSafe (source, line.data(), x);
        filtered = line;
        filterLine (reinterpret_cast<const juce::uint8*> (line.data() + y0), reinterpret_cast<juce::uint8*> (filtered.data() + y0),
                    y1 - y0, columnKernel, direction == 1 ? 128 : 0);
        setColumnUnchecked (target, filtered.data(), x);
    }

    for (int y = y0; y < y1; ++y)
    {
        copyLine (target, reinterpret_cast<juce::uint8*> (line.data()), y);
        filtered = line;
        filterLine (reinterpret_cast<const juce::uint8*> (line.data() + x0), reinterpret_cast<juce::uint8*> (filtered.data() + x0),
                    x1 - x0, rowKernel, direction == 1 ? 0 : 128);
        setLine (target, reinterpret_cast<const juce::uint8*> (filtered.data()), y);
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

void buildEdgeMaps (const SxImageRgbaBytes& image, int x0, int y0, int w, int h, float sigma, MosaicContext& context)
{
    w = std::max (0, w);
    h = std::max (0, h);
    const auto size = (size_t) w * (size_t) h;
    context.gradientX.assign (size, 128);
    context.gradientY.assign (size, 128);
    context.magnitude.assign (size, 0);
    if (size == 0 || x0 < 0 || y0 < 0 || x0 + w > image.width || y0 + h > image.height)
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
                context.magnitude[i] = 5;
                continue;
            }
            const int gx = context.gradientX[i] - 128, gy = context.gradientY[i] - 128;
            context.magnitude[i] = (juce::uint8) std::min (255, (int) std::sqrt ((float) (gx * gx + gy * gy)));
        }
}
