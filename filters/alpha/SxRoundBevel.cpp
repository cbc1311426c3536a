// Cone-profile bevels around a mask's outline.
#include "filters/alpha/SxRoundBevel.h"

#include "core/SxNumeric.h"
#include "filters/alpha/SxAlphaHelpers.h"
#include "imaging/SxFractionalBlurs.h"
#include "imaging/SxCompositing.h"
#include "imaging/SxParallel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace
{
constexpr int rowsPerBand = 16;
constexpr juce::uint8 setLevel = 128;

/** cone[|dy| * (R + 1) + |dx|]. */
std::vector<juce::uint8> buildCone (int radius)
{
    const auto e = [] (int k) { return k == 0 ? 0.0f : (float) k - 0.5f; };
    const float rr = (float) radius * (float) radius;
    std::vector<juce::uint8> cone ((size_t) (radius + 1) * (size_t) (radius + 1));
    for (int dy = 0; dy <= radius; ++dy)
        for (int dx = 0; dx <= radius; ++dx)
        {
            const float q = (e (dx) * e (dx) + e (dy) * e (dy)) / rr;
            cone[(size_t) dy * (size_t) (radius + 1) + (size_t) dx] = q < 1.0f ? (juce::uint8) (int) ((1.0f - std::sqrt (q)) * 255.0f) : 0;
        }
    return cone;
}

/** One byte a pixel: 255 on the edge pixels of rows 0 .. height - 2, and the last
    row a copy of the row above it (none when the image has at most R + 1 rows). */
std::vector<juce::uint8> findBoundary (const SxImageAlphaByte& image, int radius)
{
    const int w = image.width, h = image.height;
    std::vector<juce::uint8> boundary ((size_t) w * (size_t) h, 0);
    sxParallelRows (h - 1, rowsPerBand, [&] (int first, int end)
    {
        for (int y = first; y < end; ++y)
        {
            const auto* above = image.getLine (y == 0 ? 0 : y - 1);
            const auto* row = image.getLine (y);
            const auto* below = image.getLine (y + 1);
            auto* out = boundary.data() + (size_t) y * (size_t) w;
            for (int x = 0; x < w; ++x)
            {
                if (row[x] < setLevel)
                    continue;
                const int x0 = std::max (x - 1, 0), x1 = std::min (x + 1, w - 1);
                bool edge = false;
                for (int i = x0; i <= x1 && ! edge; ++i)
                    edge = above[i] < setLevel || row[i] < setLevel || below[i] < setLevel;
                out[x] = edge ? 255 : 0;
            }
        }
    });
    if (h > radius + 1)
        std::copy_n (boundary.data() + (size_t) (h - 2) * (size_t) w, (size_t) w, boundary.data() + (size_t) (h - 1) * (size_t) w);
    return boundary;
}

/** Per pixel the vertical distance to the nearest edge pixel of its column, or
    radius + 1 when none lies within the radius. */
std::vector<juce::uint16> columnDistances (const std::vector<juce::uint8>& boundary, int w, int h, int radius)
{
    const auto far = (juce::uint16) (radius + 1);
    std::vector<juce::uint16> distance ((size_t) w * (size_t) h);
    std::vector<juce::uint16> run ((size_t) w, far);
    for (int y = 0; y < h; ++y)
    {
        const auto* b = boundary.data() + (size_t) y * (size_t) w;
        auto* d = distance.data() + (size_t) y * (size_t) w;
        for (int x = 0; x < w; ++x)
        {
            run[(size_t) x] = b[x] != 0 ? 0 : (juce::uint16) std::min<int> (run[(size_t) x] + 1, far);
            d[x] = run[(size_t) x];
        }
    }
    std::fill (run.begin(), run.end(), far);
    for (int y = h - 1; y >= 0; --y)
    {
        const auto* b = boundary.data() + (size_t) y * (size_t) w;
        auto* d = distance.data() + (size_t) y * (size_t) w;
        for (int x = 0; x < w; ++x)
        {
            run[(size_t) x] = b[x] != 0 ? 0 : (juce::uint16) std::min<int> (run[(size_t) x] + 1, far);
            d[x] = std::min (d[x], run[(size_t) x]);
        }
    }
    return distance;
}

/** Each cone row laid out symmetrically: row d holds cone (d, |k - R|) at k = 0 .. 2R,
    then zeros up to a whole number of 16-byte blocks, so that a column's cone can be
    laid over the R columns each side of it with whole-block maxima. */
struct SpreadRows
{
    SpreadRows (const std::vector<juce::uint8>& cone, int radius)
        : length ((2 * radius + 1 + 15) / 16 * 16), rows ((size_t) (radius + 1) * (size_t) length, 0)
    {
        const int stride = radius + 1;
        for (int d = 0; d <= radius; ++d)
            for (int k = 0; k <= 2 * radius; ++k)
                rows[(size_t) d * (size_t) length + (size_t) k] = cone[(size_t) d * (size_t) stride + (size_t) std::abs (k - radius)];
    }
    const juce::uint8* row (int d) const noexcept { return rows.data() + (size_t) d * (size_t) length; }

    int length;
    std::vector<juce::uint8> rows;
};

/** reach[c .. c + length) = max (itself, row): column c's cone over columns c - R .. c + R
    of a line held R columns to the right. */
inline void spreadCone (juce::uint8* reach, const juce::uint8* row, int length) noexcept
{
#if defined(__SSE2__)
    for (int k = 0; k < length; k += 16)
    {
        auto* at = reinterpret_cast<__m128i*> (reach + k);
        _mm_storeu_si128 (at, _mm_max_epu8 (_mm_loadu_si128 (at), _mm_loadu_si128 (reinterpret_cast<const __m128i*> (row + k))));
    }
#else
    for (int k = 0; k < length; ++k)
        reach[k] = std::max (reach[k], row[k]);
#endif
}

/** Steps 1 to 5 of the bevel: out (the source's size) = max (working, cone), mapped. */
void bevelInto (const SxImageAlphaByte& working, SxImageAlphaByte& out, int radius, SxBevelCallback* callback)
{
    const int w = working.width, h = working.height;
    const auto boundary = findBoundary (working, radius);
    const auto distance = columnDistances (boundary, w, h, radius);
    const SpreadRows spread (buildCone (radius), radius);

    sxParallelRows (h, rowsPerBand, [&] (int first, int end)
    {
        // The largest cone over each pixel, gathered by laying every in-reach column's
        // cone row over its neighbours; max is order-free, so this is the same value as
        // searching each pixel's neighbourhood.
        std::vector<juce::uint8> reach ((size_t) w + (size_t) spread.length);
        for (int y = first; y < end; ++y)
        {
            const auto* d = distance.data() + (size_t) y * (size_t) w;
            const auto* in = working.getLine (y);
            auto* o = out.getLine (y);

            std::fill (reach.begin(), reach.end(), (juce::uint8) 0);
            for (int c = 0; c < w; ++c)
                if (d[c] <= radius)
                    spreadCone (reach.data() + c, spread.row (d[c]), spread.length);

            const auto* best = reach.data() + radius;
            for (int x = 0; x < w; ++x)
            {
                int value = std::max (in[x], best[x]);
                if (callback != nullptr)
                {
                    const float mapped = callback->map ((float) value / 255.0f, (float) x, (float) y, 1.0f);
                    value = (int) (juce::jlimit (0.0f, 1.0f, mapped == mapped ? mapped : 0.0f) * 255.0f);
                }
                o[x] = (juce::uint8) value;
            }
        }
    });
}

/** Runs the bevel of the source's size into a result image; false for R < 1 or no pixels. */
bool bevel (const SxImageAlphaByte& source, SxImageAlphaByte& result, int radius, bool outward, SxBevelCallback* callback)
{
    radius = std::min (radius, std::max (source.width, source.height));
    radius = std::min (radius, (int) std::numeric_limits<juce::uint16>::max() - 1);
    if (radius < 1 || source.pixels == nullptr || result.pixels == nullptr)
        return false;

    SxImageAlphaByte working (source);
    if (working.pixels == nullptr)
        return false;
    if (! outward)
        invert (working);
    bevelInto (working, result, radius, callback);
    return true;
}
} // namespace

namespace
{
/** Runs the bevel and hands its result to finish before it reaches the destination;
    R < 1 copies the source. */
template <typename Finish>
void bevelThen (const SxImageAlphaByte& source, SxImageAlphaByte& destination, int radius, bool outward,
                SxBevelCallback* callback, Finish&& finish) noexcept
{
    if (source.pixels == nullptr || destination.pixels == nullptr)
        return;

    SxImageAlphaByte result (source.width, source.height);
    if (! bevel (source, result, radius, outward, callback))
    {
        destination.copyFrom (source);
        return;
    }
    finish (result);
    destination.copyFrom (result);
}
} // namespace

void roundBevelAlpha (const SxImageAlphaByte& source, SxImageAlphaByte& destination, int radius, bool outward,
                      SxBevelCallback* callback) noexcept
{
    bevelThen (source, destination, radius, outward, callback, [outward] (SxImageAlphaByte& result)
    {
        if (! outward)
            invert (result);
    });
}

void roundBevelAlphaMasked (const SxImageAlphaByte& source, SxImageAlphaByte& destination, int radius, bool outward,
                            SxBevelCallback* callback) noexcept
{
    bevelThen (source, destination, radius, outward, callback, [&source, outward] (SxImageAlphaByte& result)
    {
        if (outward)
        {
            SxImageAlphaByte outside (source);
            invert (outside);
            multiplyBy (result, outside);
        }
        else
        {
            multiplyBy (result, source);
            invert (result);
        }
    });
}

void blurBevelAlpha (const SxImageAlphaByte& source, SxImageAlphaByte& destination, int radius, SxBevelCallback* callback) noexcept
{
    if (source.pixels == nullptr || destination.pixels == nullptr)
        return;
    if (radius < 1)
    {
        destination.copyFrom (source);
        return;
    }

    SxImageAlphaByte result (source.width, source.height);
    if (result.pixels == nullptr)
        return;
    blurAlpha (source, result, (float) radius);
    sxParallelRows (result.height, rowsPerBand, [&] (int first, int end)
    {
        for (int y = first; y < end; ++y)
        {
            auto* row = result.getLine (y);
            for (int x = 0; x < result.width; ++x)
            {
                if (callback == nullptr)
                    row[x] = row[x] > 0 ? 255 : 0;
                else if (row[x] > 0 && row[x] < 255)
                    row[x] = sxTruncateToByte (callback->map ((float) row[x] / 255.0f, (float) x, (float) y, 1.0f) * 255.0f);
            }
        }
    });
    destination.copyFrom (result);
}
