#include "filters/regions/SxMaskRegions.h"

#include "filters/alpha/SxAlphaHelpers.h"
#include "filters/median/SxMedianFilter.h"
#include "filters/tone/SxPosterise.h"
#include "imaging/SxImageGeometry.h"

#include <algorithm>
#include <bit>
#include <cmath>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace
{
/* Run-based fill shared by the labelling and graded forms, over the mask's rows and a
   mark map of the same size (label map or target mask): a pixel is open when it
   qualifies and its mark is 0, and filling stores mark (value) in it.

   Each stacked span is a filled stretch of one row and the direction to look in. The
   open runs of the next row that touch it are filled at once, extended both ways, and
   stacked in turn; the row it came from is looked at again only where a run reaches past
   the span. So each pixel is read and written about once, which matters because the
   mark map is as large as the mask or twice it. */
template <class Mark>
class RunFiller
{
public:
    RunFiller (const SxImageAlphaByte& m, Mark* k, int t) noexcept
        : mask (m.pixels), marks (k), width (m.width), threshold (std::max (0, t))
    {
#if defined(__SSE2__)
        thresholdBytes = _mm_set1_epi8 ((char) (juce::uint8) std::min (255, threshold));
#endif
    }

    bool open (size_t i) const noexcept { return (int) mask[i] >= threshold && marks[i] == 0; }

    /** One bit per pixel of the 16 from i (bit j for i + j), set where the pixel is open. */
    unsigned openBits (size_t i) const noexcept
    {
#if defined(__SSE2__)
        const auto m = _mm_loadu_si128 ((const __m128i*) (mask + i));
        const auto qualifies = _mm_cmpeq_epi8 (_mm_max_epu8 (m, thresholdBytes), m);
        __m128i unmarked;
        if constexpr (sizeof (Mark) == 2)
        {
            const auto zero = _mm_setzero_si128();
            unmarked = _mm_packs_epi16 (_mm_cmpeq_epi16 (_mm_loadu_si128 ((const __m128i*) (marks + i)), zero),
                                        _mm_cmpeq_epi16 (_mm_loadu_si128 ((const __m128i*) (marks + i + 8)), zero));
        }
        else
        {
            unmarked = _mm_cmpeq_epi8 (_mm_loadu_si128 ((const __m128i*) (marks + i)), _mm_setzero_si128());
        }
        return (unsigned) _mm_movemask_epi8 (_mm_and_si128 (qualifies, unmarked));
#else
        unsigned bits = 0;
        for (unsigned j = 0; j < block; ++j)
            bits |= (open (i + j) ? 1u : 0u) << j;
        return bits;
#endif
    }

    /** Fills the open pixels from x rightwards in row (start index rowStart) and returns
        the end of the run (x itself when x is not open). */
    template <class MarkOf>
    int fillRight (size_t rowStart, int x, MarkOf markOf) noexcept
    {
        for (; x + (int) block <= width; x += (int) block)
        {
            const auto i = rowStart + (size_t) x;
            const unsigned bits = openBits (i);
            const int n = bits == fullBlock ? (int) block : std::countr_one (bits);
            for (int j = 0; j < n; ++j)
                marks[i + (size_t) j] = markOf (mask[i + (size_t) j]);
            if (n < (int) block)
                return x + n;
        }
        for (; x < width && open (rowStart + (size_t) x); ++x)
            marks[rowStart + (size_t) x] = markOf (mask[rowStart + (size_t) x]);
        return x;
    }

    /** Fills the open pixels from x - 1 leftwards and returns the run's first pixel. */
    template <class MarkOf>
    int fillLeft (size_t rowStart, int x, MarkOf markOf) noexcept
    {
        for (; x >= (int) block; x -= (int) block)
        {
            const auto i = rowStart + (size_t) (x - (int) block);
            const unsigned bits = openBits (i);
            const int n = bits == fullBlock ? (int) block : std::countl_one ((juce::uint16) bits);
            for (int j = (int) block - n; j < (int) block; ++j)
                marks[i + (size_t) j] = markOf (mask[i + (size_t) j]);
            if (n < (int) block)
                return x - n;
        }
        for (; x > 0 && open (rowStart + (size_t) (x - 1)); --x)
            marks[rowStart + (size_t) (x - 1)] = markOf (mask[rowStart + (size_t) (x - 1)]);
        return x;
    }

    /** The first open pixel of row at or after x, or a value >= to when none is before to. */
    int nextOpen (size_t rowStart, int x, int to) const noexcept
    {
        while (x < to)
        {
            if (x + (int) block > width)
            {
                for (; x < to && ! open (rowStart + (size_t) x); ++x) {}
                return x;
            }
            const unsigned bits = openBits (rowStart + (size_t) x);
            if (bits != 0)
                return x + std::countr_zero (bits);
            x += (int) block;
        }
        return x;
    }

    static constexpr unsigned block = 16, fullBlock = 0xffffu;

private:
    const juce::uint8* mask;
    Mark* marks;
    int width, threshold;
#if defined(__SSE2__)
    __m128i thresholdBytes;
#endif
};

template <class Mark, class MarkOf>
SxRectF scanlineFill (const SxImageAlphaByte& mask, Mark* marks, int threshold, int x, int y, MarkOf markOf)
{
    const int width = mask.width, height = mask.height;
    SxRectF bounds ((float) x, (float) y, (float) x, (float) y);
    // Above 255 nothing qualifies.
    if (x < 0 || y < 0 || x >= width || y >= height || threshold > 255)
        return bounds;

    RunFiller<Mark> filler (mask, marks, threshold);
    const auto rowStart = [width] (int row) { return (size_t) row * (size_t) width; };

    const int end = filler.fillRight (rowStart (y), x, markOf);
    const int start = filler.fillLeft (rowStart (y), x, markOf);
    if (start == end)
        return bounds;

    int minX = std::min (x, start), maxX = std::max (x, end - 1), minY = y, maxY = y;

    struct Span
    {
        int row, left, right, step; // [left, right] of row is filled; look at row + step
    };
    std::vector<Span> stack { { y, start, end - 1, 1 }, { y, start, end - 1, -1 } };

    while (! stack.empty())
    {
        const auto span = stack.back();
        stack.pop_back();
        const int row = span.row + span.step;
        if (row < 0 || row >= height)
            continue;

        const auto at = rowStart (row);
        for (int i = filler.nextOpen (at, span.left, span.right + 1); i <= span.right;
             i = filler.nextOpen (at, i, span.right + 1))
        {
            const int runEnd = filler.fillRight (at, i, markOf);
            const int runStart = filler.fillLeft (at, i, markOf);
            minX = std::min (minX, runStart);
            maxX = std::max (maxX, runEnd - 1);
            minY = std::min (minY, row);
            maxY = std::max (maxY, row);

            stack.push_back ({ row, runStart, runEnd - 1, span.step });
            // Where the run reaches past the span, the row it came from is looked at there.
            if (runStart < span.left)
                stack.push_back ({ row, runStart, span.left - 1, -span.step });
            if (runEnd - 1 > span.right)
                stack.push_back ({ row, span.right + 1, runEnd - 1, -span.step });
            i = runEnd + 1; // runEnd is not open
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
