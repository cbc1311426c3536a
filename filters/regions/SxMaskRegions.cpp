/*
 * Finds, labels and cleans up connected bright regions of an 8-bit mask. Both flood fills wrap
 * mask and marks in a MarkRule and pass it to fillOpenRuns, which asks it for open pixels and has
 * it store the marks. findMaskRegions starts floodFillLabel at each qualifying pixel still
 * unmarked, or in scan mode only measures one box. cleanMaskRegions counts regions that way on a
 * copy and writes the mask only on success.
 */
#include "filters/regions/SxMaskRegions.h"

#include "filters/alpha/SxAlphaHelpers.h"
#include "filters/median/SxMedianFilter.h"
#include "filters/regions/SxRunFill.h"
#include "filters/tone/SxPosterise.h"
#include "imaging/SxImageGeometry.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace
{
/* The open pixels of the labelling and graded fills: a pixel is open when it qualifies
   and its mark (label map or target mask, the mask's size) is 0; filling stores
   mark (value) in it. */
template <class Mark, class MarkOf>
class MarkRule
{
public:
    MarkRule (const SxImageAlphaByte& m, Mark* k, int t, MarkOf f) noexcept
        : mask (m.pixels), marks (k), threshold (std::max (0, t)), markOf (f)
    {
#if defined(__SSE2__)
        // The cap only fits the value into a byte. scanlineFill turns away thresholds above 255
        // first, as this compare would accept 255 where open would not.
        thresholdBytes = _mm_set1_epi8 ((char) (juce::uint8) std::min (255, threshold));
#endif
    }

    bool open (size_t i) const noexcept { return (int) mask[i] >= threshold && marks[i] == 0; }

    // All 16 pixels from i have to lie inside the image, since mask and marks are both read in
    // full.
    unsigned openBits (size_t i) const noexcept
    {
#if defined(__SSE2__)
        const auto m = _mm_loadu_si128 ((const __m128i*) (mask + i));
        // SSE2 has no unsigned >= for bytes, but the larger of value and threshold equals the
        // value exactly when it qualifies. With threshold 200, 210 stays 210 and passes; 150
        // becomes 200 and fails.
        const auto qualifies = _mm_cmpeq_epi8 (_mm_max_epu8 (m, thresholdBytes), m);
        __m128i unmarked;
        if constexpr (sizeof (Mark) == 2)
        {
            // 16-bit marks need two loads of eight. The compares give 0 or -1, which the signed
            // pack keeps as 0x00 or 0xff in pixel order.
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
        return openBitsOneByOne (*this, i);
#endif
    }

    // markOf must not return 0 for an open pixel: it would stay open and the fill could return to
    // it again and again.
    void fill (size_t i, int count) noexcept
    {
        for (int j = 0; j < count; ++j)
            marks[i + (size_t) j] = markOf (mask[i + (size_t) j]);
    }

private:
    const juce::uint8* mask;
    Mark* marks;
    int threshold;
    MarkOf markOf;
#if defined(__SSE2__)
    __m128i thresholdBytes;
#endif
};

template <class Mark, class MarkOf>
SxRectF scanlineFill (const SxImageAlphaByte& mask, Mark* marks, int threshold, int x, int y, MarkOf markOf)
{
    // Above 255 nothing qualifies.
    if (threshold > 255)
        return { (float) x, (float) y, (float) x, (float) y };
    MarkRule<Mark, MarkOf> rule (mask, marks, threshold, markOf);
    return fillOpenRuns (rule, mask.width, mask.height, x, y);
}
} // namespace

void floodFillLabel (const SxImageAlphaByte& mask, SxImage16& labels, int threshold, SxRectF& bounds, int x, int y,
                     juce::uint16 label) noexcept
{
    // Set before the checks, so a call that fills nothing still reports the start pixel. The sizes
    // have to agree because one index addresses both images.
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
    // For threshold 200, value 200 gives 1, 227 gives 126, and 255 gives 256, cut to 255. The + 1
    // keeps the lowest value from storing 0, which would leave its pixel open.
    for (int v = std::max (0, threshold); v < 256; ++v)
        stretched[v] = threshold >= 255 ? 255
                                        : (juce::uint8) std::min (255, (int) ((float) (v - threshold) / (float) (255 - threshold) * 255.0f) + 1);

    bounds = scanlineFill (source, target.pixels, threshold, x, y, [&stretched] (juce::uint8 v) { return stretched[v]; });
}

// A given label map is cleared in full, whatever the area. regions and seeds are only appended to,
// so a caller that scans again has to clear them.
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
        // Clamped before the cast, because converting a float beyond the int range is undefined. A
        // right or bottom of -1 leaves nothing to scan. Fractions are cut: 10.7 becomes 10.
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
        // The area limits only where regions are looked for. The fill knows no area, so boxes and
        // labels can reach outside it, and parts joined out there count as one region.
        for (int y = top; y <= bottom && found < maxMaskRegions; ++y)
        {
            const auto* row = mask.getLine (y);
            const auto* labelRow = map.getLine (y);
            for (int x = left; x <= right && found < maxMaskRegions; ++x)
            {
                if ((int) row[x] < threshold || labelRow[x] != 0)
                    continue;
                SxRectF bounds;
                // Labels run from 1 to 1000 at most, which fits 16 bits, and 0 stays free for
                // unmarked pixels.
                floodFillLabel (mask, map, threshold, bounds, x, y, (juce::uint16) (found + 1));
                regions.push_back (bounds);
                seeds.push_back ({ (float) x, (float) y });
                ++found;
            }
        }
        return;
    }

    // The first qualifying pixel replaces all four starting values; maxX still at -1 afterwards
    // means there was none.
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
    // Reach decides, not the amount of white: lit pixels touching all four edges are enough to
    // invert.
    if (lit == SxRectF (0.0f, 0.0f, (float) (mask.width - 1), (float) (mask.height - 1)))
        invert (work);

    SxImage16 labels (work.width, work.height);
    std::vector<SxRectF> regions;
    std::vector<juce::Point<float>> seeds;
    findMaskRegions (work, &labels, regions, seeds, 200, true);

    if ((int) regions.size() > maxRegions)
    {
        // The size follows the longer side: 2048 pixels give 10, 300 give 1 (1.46 truncated).
        medianFilterAlpha (work, work, (int) (scale * 5.0f));
        // Without clearing, the first scan's regions would be counted together with the second's.
        regions.clear();
        seeds.clear();
        findMaskRegions (work, &labels, regions, seeds, 200, true);
    }

    const int count = (int) regions.size();
    // With maxRegions 0 or below, no count can pass.
    if (count < 1 || count > maxRegions)
        return false;

    mask.copyFrom (work);
    return true;
}
