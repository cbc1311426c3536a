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
#include <memory>
#include <new>
#include <optional>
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

/** Per pixel the vertical distance to the nearest edge pixel of its column, or R + 1
    when none lies within R. Edge pixels are set pixels with an unset 8-neighbour (the row
    above row 0 is row 0), found on rows 0 .. height - 2; the last row's are those of the
    row above it (none when the image has at most R + 1 rows). The edges are marked
    in place (0, else R + 1) so that the two running passes need no second plane. */
template <typename Distance>
std::unique_ptr<Distance[]> columnDistances (const SxImageAlphaByte& image, int radius)
{
    const int w = image.width, h = image.height;
    const auto far = (Distance) (radius + 1);
    std::unique_ptr<Distance[]> distance (new (std::nothrow) Distance[(size_t) w * (size_t) h]);
    if (distance == nullptr)
        return distance;
    sxParallelRows (h - 1, rowsPerBand, [&] (int first, int end)
    {
        for (int y = first; y < end; ++y)
        {
            const auto* above = image.getLine (y == 0 ? 0 : y - 1);
            const auto* row = image.getLine (y);
            const auto* below = image.getLine (y + 1);
            auto* out = distance.get() + (size_t) y * (size_t) w;
            for (int x = 0; x < w; ++x)
            {
                bool edge = false;
                if (row[x] >= setLevel)
                {
                    const int x0 = std::max (x - 1, 0), x1 = std::min (x + 1, w - 1);
                    for (int i = x0; i <= x1 && ! edge; ++i)
                        edge = above[i] < setLevel || row[i] < setLevel || below[i] < setLevel;
                }
                out[x] = edge ? 0 : far;
            }
        }
    });
    {
        auto* last = distance.get() + (size_t) (h - 1) * (size_t) w;
        if (h > radius + 1)
            for (int x = 0; x < w; ++x)
                last[x] = last[x - w] == 0 ? 0 : far;
        else
            std::fill_n (last, w, far);
    }

    std::vector<Distance> run ((size_t) w, far);
    for (int y = 0; y < h; ++y)
    {
        auto* d = distance.get() + (size_t) y * (size_t) w;
        for (int x = 0; x < w; ++x)
        {
            run[(size_t) x] = d[x] == 0 ? 0 : (Distance) std::min<int> (run[(size_t) x] + 1, far);
            d[x] = run[(size_t) x];
        }
    }
    std::fill (run.begin(), run.end(), far);
    for (int y = h - 1; y >= 0; --y)
    {
        auto* d = distance.get() + (size_t) y * (size_t) w;
        for (int x = 0; x < w; ++x)
        {
            run[(size_t) x] = d[x] == 0 ? 0 : (Distance) std::min<int> (run[(size_t) x] + 1, far);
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

/** Steps 1 to 5 of the bevel: out (the source's size) = max (working, cone), mapped;
    false when the working memory cannot be had. */
template <typename Distance>
bool bevelInto (const SxImageAlphaByte& working, SxImageAlphaByte& out, int radius, SxBevelCallback* callback)
{
    const int w = working.width, h = working.height;
    const auto distances = columnDistances<Distance> (working, radius);
    if (distances == nullptr)
        return false;
    const Distance* const distance = distances.get();
    const SpreadRows spread (buildCone (radius), radius);

    sxParallelRows (h, rowsPerBand, [&] (int first, int end)
    {
        // The largest cone over each pixel, gathered by laying every in-reach column's
        // cone row over its neighbours; max is order-free, so this is the same value as
        // searching each pixel's neighbourhood.
        std::vector<juce::uint8> reach ((size_t) w + (size_t) spread.length);
        for (int y = first; y < end; ++y)
        {
            const auto* d = distance + (size_t) y * (size_t) w;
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
    return true;
}

/** Runs the bevel of the source's size into a result image; false for R < 1 or no pixels. */
bool bevel (const SxImageAlphaByte& source, SxImageAlphaByte& result, int radius, bool outward, SxBevelCallback* callback)
{
    radius = std::min (radius, std::max (source.width, source.height));
    radius = std::min (radius, (int) std::numeric_limits<juce::uint16>::max() - 1);
    if (radius < 1 || source.pixels == nullptr || result.pixels == nullptr)
        return false;

    // Outward the source is read as it is; inward its inverse.
    std::optional<SxImageAlphaByte> inverse;
    if (! outward)
    {
        inverse.emplace (source);
        if (inverse->pixels == nullptr)
            return false;
        invert (*inverse);
    }
    const auto& working = outward ? source : *inverse;
    // Distances up to R + 1 fit a byte for R up to 254: half the memory to fill and read.
    return radius < 255 ? bevelInto<juce::uint8> (working, result, radius, callback)
                        : bevelInto<juce::uint16> (working, result, radius, callback);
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

    // A separate destination of the same size takes the result directly; in place, or
    // for another size, the result goes through an image of the source's size.
    const bool direct = destination.pixels != source.pixels && destination.width == source.width && destination.height == source.height;
    SxImageAlphaByte separate (direct ? 0 : source.width, direct ? 0 : source.height);
    auto& result = direct ? destination : separate;
    if (! bevel (source, result, radius, outward, callback))
    {
        destination.copyFrom (source);
        return;
    }
    finish (result);
    if (! direct)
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
