#include "filters/regions/SxMaskRegions.h"

#include "filters/alpha/SxAlphaHelpers.h"
#include "filters/median/SxMedianFilter.h"
#include "filters/tone/SxPosterise.h"
#include "imaging/SxImageGeometry.h"

#include <algorithm>
#include <cmath>

namespace
{
/* Scan-line fill shared by the labelling and graded forms, over the mask's rows and a
   mark map of the same size (label map or target mask): a pixel is open when it
   qualifies and its mark is 0, and filling stores mark (value) in it. Seeds are
   pushed at the first open pixel of each open run above and below a filled run. */
template <class Mark, class MarkOf>
SxRectF scanlineFill (const SxImageAlphaByte& mask, Mark* marks, int threshold, int x, int y, MarkOf markOf)
{
    const int width = mask.width, height = mask.height;
    SxRectF bounds ((float) x, (float) y, (float) x, (float) y);
    if (x < 0 || y < 0 || x >= width || y >= height)
        return bounds;

    // Runs are long in big regions: blocks of 16 pixels are tested at once (a loop the
    // compiler turns into vector compares) before the pixel-by-pixel ends.
    constexpr int block = 16;
    const auto allOpen = [threshold] (const juce::uint8* m, const Mark* k) noexcept
    {
        bool open = true;
        for (int j = 0; j < block; ++j)
            open &= ((int) m[j] >= threshold) & (k[j] == 0);
        return open;
    };
    const auto noneOpen = [threshold] (const juce::uint8* m, const Mark* k) noexcept
    {
        bool any = false;
        for (int j = 0; j < block; ++j)
            any |= ((int) m[j] >= threshold) & (k[j] == 0);
        return ! any;
    };

    const auto maskRow = [&] (int row) { return mask.pixels + (size_t) row * (size_t) width; };
    const auto markRow = [&] (int row) { return marks + (size_t) row * (size_t) width; };

    int minX = x, maxX = x, minY = y, maxY = y;
    std::vector<juce::Point<int>> stack;
    stack.push_back ({ x, y });

    const auto pushSeeds = [&] (int row, int from, int to)
    {
        if (row < 0 || row >= height)
            return;
        const auto* m = maskRow (row);
        const auto* k = markRow (row);
        for (int i = from; i < to;)
        {
            while (i + block <= to && noneOpen (m + i, k + i))
                i += block;
            while (i < to && (k[i] != 0 || (int) m[i] < threshold))
                ++i;
            if (i == to)
                break;
            stack.push_back ({ i, row });
            while (i + block <= to && allOpen (m + i, k + i))
                i += block;
            while (i < to && k[i] == 0 && (int) m[i] >= threshold)
                ++i;
        }
    };

    // Every pop that fills something fills at least one pixel, so width x height pops
    // cover any region; the limit only ends fills fed duplicate seeds without end.
    const auto limit = (juce::int64) width * (juce::int64) height;
    juce::int64 steps = 0;

    while (! stack.empty() && steps++ < limit)
    {
        const auto p = stack.back();
        stack.pop_back();
        minY = std::min (minY, p.y);
        maxY = std::max (maxY, p.y);

        const auto* m = maskRow (p.y);
        auto* k = markRow (p.y);
        int end = p.x;
        for (; end + block <= width && allOpen (m + end, k + end); end += block)
            for (int j = 0; j < block; ++j)
                k[end + j] = markOf (m[end + j]);
        for (; end < width && (int) m[end] >= threshold && k[end] == 0; ++end)
            k[end] = markOf (m[end]);
        int start = p.x;
        for (; start > 0 && (int) m[start - 1] >= threshold && k[start - 1] == 0; --start)
            k[start - 1] = markOf (m[start - 1]);

        if (end > p.x)
            maxX = std::max (maxX, end - 1);
        if (start < p.x)
            minX = std::min (minX, start);
        // The two runs meet at p.x (or leave it out when it was not open), so seeds
        // are looked for over each filled stretch.
        const auto seedsAround = [&] (int from, int to)
        {
            if (to > from)
            {
                pushSeeds (p.y - 1, from, to);
                pushSeeds (p.y + 1, from, to);
            }
        };
        if (end > p.x && start < p.x)
            seedsAround (start, end);
        else
        {
            seedsAround (p.x, end);
            seedsAround (start, p.x);
        }
    }

    return { (float) minX, (float) minY, (float) maxX, (float) maxY };
}
} // namespace

void floodFillLabel (const SxImageAlphaByte& mask, SxImage16& labels, int threshold, SxRectF& bounds, int x, int y,
                     juce::uint16 label) noexcept
{
    bounds = SxRectF ((float) x, (float) y, (float) x, (float) y);
    if (label == 0 || ! mask.hasPixels() || labels.pixels == nullptr || labels.width != mask.width || labels.height != mask.height)
        return;

    bounds = scanlineFill (mask, labels.pixels, threshold, x, y, [label] (juce::uint8) { return label; });
}

void floodFillGraded (const SxImageAlphaByte& source, SxImageAlphaByte& target, int threshold, SxRectF& bounds, int x,
                      int y) noexcept
{
    bounds = SxRectF ((float) x, (float) y, (float) x, (float) y);
    if (! source.hasPixels() || ! target.hasPixels() || target.width != source.width || target.height != source.height)
        return;

    // Threshold 255 leaves one qualifying value, which takes the top of the range
    // (the stretch would divide by zero).
    juce::uint8 stretched[256] {};
    for (int v = std::max (0, threshold); v < 256; ++v)
        stretched[v] = threshold >= 255 ? 255
                                        : (juce::uint8) std::min (255, (int) ((float) (v - threshold) / (float) (255 - threshold) * 255.0f) + 1);

    bounds = scanlineFill (source, target.pixels, threshold, x, y, [&stretched] (juce::uint8 v) { return stretched[v]; });
}

void findMaskRegions (const SxImageAlphaByte& mask, SxImage16* labels, std::vector<SxRectF>& regions,
                      std::vector<juce::Point<float>>& seeds, int threshold, bool floodMode, const SxRectF* area)
{
    if (labels != nullptr && labels->pixels != nullptr)
        std::fill (labels->pixels, labels->pixels + (size_t) labels->width * (size_t) labels->height, (juce::uint16) 0);

    if (! mask.hasPixels())
        return;

    int left = 0, top = 0, right = mask.width - 1, bottom = mask.height - 1;
    if (area != nullptr && ! area->isEmpty())
    {
        left = std::max (left, (int) std::clamp (area->left, -1.0f, 1.0e9f));
        top = std::max (top, (int) std::clamp (area->top, -1.0f, 1.0e9f));
        right = std::min (right, (int) std::clamp (area->right, -1.0f, 1.0e9f));
        bottom = std::min (bottom, (int) std::clamp (area->bottom, -1.0f, 1.0e9f));
    }

    const bool labelsFit = labels != nullptr && labels->pixels != nullptr && labels->width == mask.width
                           && labels->height == mask.height;

    if (floodMode)
    {
        std::unique_ptr<SxImage16> own;
        if (! labelsFit)
            own = std::make_unique<SxImage16> (mask.width, mask.height);
        auto& map = labelsFit ? *labels : *own;
        if (map.pixels == nullptr)
            return;

        int found = 0;
        for (int y = top; y <= bottom && found < maxMaskRegions; ++y)
        {
            const auto* row = mask.getLine (y);
            const auto* labelRow = map.getLine (y);
            for (int x = left; x <= right && found < maxMaskRegions; ++x)
            {
                if ((int) row[x] < threshold || labelRow[x] != 0)
                    continue;
                SxRectF bounds;
                floodFillLabel (mask, map, threshold, bounds, x, y, (juce::uint16) (found + 1));
                regions.push_back (bounds);
                seeds.push_back ({ (float) x, (float) y });
                ++found;
            }
        }
        return;
    }

    int minX = right + 1, maxX = -1, minY = bottom + 1, maxY = -1;
    for (int y = top; y <= bottom; ++y)
    {
        const auto* row = mask.getLine (y);
        auto* labelRow = labelsFit ? labels->getLine (y) : nullptr;
        for (int x = left; x <= right; ++x)
        {
            if ((int) row[x] < threshold)
                continue;
            if (labelRow != nullptr)
                labelRow[x] = 1;
            minX = std::min (minX, x);
            maxX = std::max (maxX, x);
            minY = std::min (minY, y);
            maxY = std::max (maxY, y);
        }
    }
    if (maxX >= 0)
        regions.push_back ({ (float) minX, (float) minY, (float) maxX, (float) maxY });
}

bool cleanMaskRegions (SxImageAlphaByte& mask, int maxRegions)
{
    if (! mask.hasPixels())
        return false;

    maxRegions = std::max (0, maxRegions);
    const float scale = (float) std::max (mask.width, mask.height) / 1024.0f;

    SxImageAlphaByte work (mask);
    if (! work.hasPixels())
        return false;
    posterizeAlpha (work, 2);

    const auto lit = getBoundsAbove (work, 200);
    if (lit == SxRectF (0.0f, 0.0f, (float) (mask.width - 1), (float) (mask.height - 1)))
        invert (work);

    SxImage16 labels (work.width, work.height);
    std::vector<SxRectF> regions;
    std::vector<juce::Point<float>> seeds;
    findMaskRegions (work, &labels, regions, seeds, 200, true);

    if ((int) regions.size() > maxRegions)
    {
        medianFilterAlpha (work, work, (int) (scale * 5.0f));
        regions.clear();
        seeds.clear();
        findMaskRegions (work, &labels, regions, seeds, 200, true);
    }

    const int count = (int) regions.size();
    if (count < 1 || count > maxRegions)
        return false;

    mask.copyFrom (work);
    return true;
}
