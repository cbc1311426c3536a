/*
 * Lays brush dabs into byte masks, float grids and RGBA images, or takes their coverage away. Each
 * stamp asks dabFootprint where the dab lands, then follows one of two paths. Mask, float and
 * alpha-erasing stamps hand forEachCoveredPixel a small function to run per pixel, while colour
 * and image stamps go through stampColourDab, which gathers a whole row of coverage for
 * blendRowOver. The functions without a row range fetch the dab from the brush and may make it
 * build one; the InRows forms take a finished dab and leave the brush alone.
 */
#include "imaging/SxBrushStamps.h"

#include "core/SxNumeric.h"
#include "core/SxPixelHelpers.h"
#include "imaging/SxCompositing.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

// Gives the dab's unclipped origin together with the clipped rectangle, since callers need the
// origin to find the matching dab pixel. A 5 x 5 dab at (10.5, 3) in a 12 x 12 target has its
// origin at (8, 0) and covers columns 8..11 and rows 0..4. The early returns hand back the default
// footprint, whose x1 of -1 makes it empty.
SxDabFootprint dabFootprint (juce::Point<float> point, int dabWidth, int dabHeight, int targetWidth, int targetHeight) noexcept
{
    SxDabFootprint f;
    if (! std::isfinite (point.x) || ! std::isfinite (point.y) || dabWidth <= 0 || dabHeight <= 0)
        return f;

    // Float arithmetic as the dab is placed; a point too far away for an int misses anyway.
    const float left = point.x - (float) dabWidth * 0.5f;
    const float top = point.y - (float) dabHeight * 0.5f;
    constexpr float reach = 1.0e9f;
    if (std::abs (left) > reach || std::abs (top) > reach)
        return f;

    // The casts cut toward zero: a left edge of -2.5 becomes -2, so target column 0 reads dab
    // column 2.
    f.left = (int) left;
    f.top = (int) top;
    f.x0 = std::max (f.left, 0);
    f.y0 = std::max (f.top, 0);
    // The sum is 64-bit because an origin near the reach plus a wide dab could pass the int range.
    // A dab wholly left of the target ends with x1 below 0, which isEmpty reports.
    f.x1 = (int) std::min<juce::int64> ((juce::int64) f.left + dabWidth - 1, (juce::int64) targetWidth - 1);
    f.y1 = (int) std::min<juce::int64> ((juce::int64) f.top + dabHeight - 1, (juce::int64) targetHeight - 1);
    return f;
}

namespace
{
bool weightFits (const SxImageAlphaByte* weight, int width, int height) noexcept
{
    // No mask at all fits; a mask without pixels does not, so the stamp is dropped rather than
    // laid down unweighted.
    return weight == nullptr || (weight->hasPixels() && weight->width == width && weight->height == height);
}

/** Calls apply (targetX, targetY, coverage) for every covered pixel of a
    same-size-weight stamp, row by row. */
template <class Apply>
void forEachCoveredPixel (const SxImageAlphaByte& dab, const SxImageAlphaByte* weight, juce::Point<float> point,
                          int targetWidth, int targetHeight, Apply&& apply,
                          int firstRow = 0, int lastRow = std::numeric_limits<int>::max())
{
    if (! weightFits (weight, targetWidth, targetHeight))
        return;
    const auto f = dabFootprint (point, dab.width, dab.height, targetWidth, targetHeight);
    if (f.isEmpty())
        return;

    // A band only narrows the rows walked. Dab rows are still counted from f.top, so a pixel gets
    // the same coverage whichever band it falls in.
    const int top = std::max (f.y0, firstRow), bottom = std::min (f.y1, lastRow);
    for (int y = top; y <= bottom; ++y)
    {
        const auto* dabRow = dab.getLine (y - f.top);
        const auto* weightRow = weight != nullptr ? weight->getLine (y) : nullptr;
        for (int x = f.x0; x <= f.x1; ++x)
        {
            const int d = dabRow[x - f.left];
            if (d == 0)
                continue;
            const int m = weightRow != nullptr ? weightRow[x] : 255;
            if (m == 0)
                continue;
            // A dab byte of 200 under a weight of 128 gives 25600 / 255, rounded to 100.
            apply (x, y, sxDivide255Rounded (d * m));
        }
    }
}
} // namespace

void stampBrushDab (SxImageAlphaByte& mask, const SxImageAlphaByte* weight, juce::Point<float> point,
                    juce::uint8 value, SxBrush& brush)
{
    stampBrushDabInRows (mask, weight, point, value, brush.getDab(), 0, mask.height - 1);
}

void stampBrushDabInRows (SxImageAlphaByte& mask, const SxImageAlphaByte* weight, juce::Point<float> point,
                          juce::uint8 value, const SxImageAlphaByte& dab, int firstRow, int lastRow)
{
    const float byteValue = (float) value;
    forEachCoveredPixel (dab, weight, point, mask.width, mask.height, [&] (int x, int y, int c)
    {
        auto& p = mask.getLine (y)[x];
        // Coverage 128 with value 200 gives s = 100, and an old byte of 100 then becomes 100 +
        // 15500 / 255 = 160. As s is at most 255, the sum cannot pass 255. The division truncates,
        // so a light stamp on a nearly full pixel may add nothing: s = 50 on 250 leaves 250.
        const int s = (int) ((float) c / 255.0f * byteValue);
        p = (juce::uint8) (p + s * (255 - p) / 255);
    }, firstRow, lastRow);
}

// The dab already carries the brush's own strength; the strength given here multiplies it once
// more.
void eraseBrushDab (SxImageAlphaByte& mask, const SxImageAlphaByte* weight, juce::Point<float> point,
                    SxBrush& brush, float strength)
{
    eraseBrushDabInRows (mask, weight, point, brush.getDab(), strength, 0, mask.height - 1);
}

void eraseBrushDabInRows (SxImageAlphaByte& mask, const SxImageAlphaByte* weight, juce::Point<float> point,
                          const SxImageAlphaByte& dab, float strength, int firstRow, int lastRow)
{
    forEachCoveredPixel (dab, weight, point, mask.width, mask.height, [&] (int x, int y, int c)
    {
        auto& p = mask.getLine (y)[x];
        // An old byte of 200 with coverage 100 and strength 0.5 becomes 150. An old byte of 30
        // would reach -20, which the clamp turns into 0 before the cast could wrap it.
        p = (juce::uint8) std::clamp (sxTruncate ((float) p - (float) c * strength), 0, 255);
    }, firstRow, lastRow);
}

float eraseBrushDab (SxImageRgbaBytes& image, const SxImageAlphaByte* weight, juce::Point<float> point, SxBrush& brush)
{
    const auto& dab = brush.getDab();
    forEachCoveredPixel (dab, weight, point, image.width, image.height, [&] (int x, int y, int c)
    {
        // Alpha is the first of a pixel's four bytes.
        auto& alpha = image.getLine (y)[4 * x];
        alpha = (juce::uint8) std::max ((int) alpha - c, 0);
    });
    // The edge is returned before truncation, and also when nothing was stamped.
    return point.x - (float) dab.width * 0.5f;
}

void stampBrushDabFloat (SxFloatGrid& grid, const SxImageAlphaByte* weight, juce::Point<float> point,
                         float value, SxBrush& brush)
{
    forEachCoveredPixel (brush.getDab(), weight, point, grid.width, grid.height, [&] (int x, int y, int c)
    {
        auto& p = grid.getLine (y)[x];
        // Nothing is rounded to bytes here, so faint stamps keep adding up. Full coverage with
        // value 0.5 takes 0.5 to 0.75, and values within 0..1 stay there.
        p = p + (1.0f - p) * ((float) c / 255.0f) * value;
    });
}

namespace
{
/** The weight of a colour stamp at target pixel (x, y): in place for a mask of
    the target's width (and enough rows), sampled at the mask's scale otherwise. */
struct ColourStampWeight
{
    // A mask without pixels is stored as null, just like no mask; usable tells the two apart by
    // the pointer first asked for. The target width must not be 0, because the ratio divides by
    // it.
    ColourStampWeight (const SxImageAlphaByte* w, int targetWidth, int targetHeight)
        : weight (w != nullptr && w->hasPixels() ? w : nullptr),
          inPlace (weight != nullptr && weight->width == targetWidth && weight->height >= targetHeight),
          ratio (weight != nullptr ? (float) weight->width / (float) targetWidth : 0.0f)
    {
    }

    bool usable (const SxImageAlphaByte* requested) const noexcept { return requested == nullptr || weight != nullptr; }

    int at (int x, int y) const noexcept
    {
        if (weight == nullptr)
            return 255;
        if (inPlace)
            return weight->getLine (y)[x];
        juce::uint8 value = 0;
        constexpr int bilinear = 1;
        // The width ratio serves both axes: a 100-wide mask on a 400-wide target has ratio 0.25,
        // so pixel (200, 80) reads the mask at (50, 20).
        return weight->sample (value, (float) x * ratio, (float) y * ratio, bilinear);
    }

    // The order of these members matters: inPlace and ratio are initialised from weight, so it has
    // to come first.
    const SxImageAlphaByte* weight;
    bool inPlace;
    float ratio;
};

/** The rows a stamp may write: all, or one band of a banded replay. */
struct RowRange
{
    int first = 0, last = std::numeric_limits<int>::max();
};

/** Stamps the dab; sourceRow (x, y) gives the source of pixel (x, y) and the step
    to the next pixel's (4 for an image row, 0 for one colour). The coverage of a
    row is gathered first (the dab row itself without a weight, d x 255 rounded
    back to d), then laid over by blendRowOver. */
template <class SourceRow>
void stampColourDab (SxImageRgbaBytes& image, const SxImageAlphaByte* weightMask, juce::Point<float> point,
                     const SxImageAlphaByte& dab, const SxRectF* clip, RowRange rows, SourceRow&& sourceRow)
{
    // This has to come before the weight is set up, which divides by the image width.
    if (! image.hasPixels())
        return;
    const ColourStampWeight weight (weightMask, image.width, image.height);
    if (! weight.usable (weightMask))
        return;

    auto f = dabFootprint (point, dab.width, dab.height, image.width, image.height);
    // An empty clip counts as no clip and limits nothing.
    if (clip != nullptr && ! clip->isEmpty())
    {
        auto box = *clip;
        box.clipTo (SxRectF::wholeImage (image.width, image.height));
        // Only the visited rectangle shrinks; f.left and f.top stay, so clipping hides part of the
        // dab without shifting it.
        f.x0 = std::max (f.x0, sxTruncate (box.left));
        f.y0 = std::max (f.y0, sxTruncate (box.top));
        f.x1 = std::min (f.x1, sxTruncate (box.right));
        f.y1 = std::min (f.y1, sxTruncate (box.bottom));
    }
    f.y0 = std::max (f.y0, rows.first);
    f.y1 = std::min (f.y1, rows.last);
    if (f.isEmpty())
        return;

    const int count = f.x1 - f.x0 + 1;
    // The buffer only grows and is kept between stamps, which saves an allocation per stamp. Each
    // thread has its own, so bands stamped at the same time do not overwrite each other's
    // coverage.
    thread_local std::vector<juce::uint8> coverageRow;
    if (weight.weight != nullptr && coverageRow.size() < (size_t) count)
        coverageRow.resize ((size_t) count);

    for (int y = f.y0; y <= f.y1; ++y)
    {
        const auto* dabRow = dab.getLine (y - f.top) + (f.x0 - f.left);
        const juce::uint8* coverage = dabRow;
        if (weight.weight != nullptr)
        {
            auto* c = coverageRow.data();
            if (weight.inPlace)
            {
                const auto* m = weight.weight->getLine (y) + f.x0;
                for (int i = 0; i < count; ++i)
                    c[i] = (juce::uint8) sxDivide255Rounded (dabRow[i] * m[i]);
            }
            else
            {
                // Where the dab is 0 the coverage is 0 whatever the mask holds, so the costlier
                // sampling is skipped.
                for (int i = 0; i < count; ++i)
                    c[i] = dabRow[i] == 0 ? (juce::uint8) 0 : (juce::uint8) sxDivide255Rounded (dabRow[i] * weight.at (f.x0 + i, y));
            }
            coverage = c;
        }
        const auto [source, step] = sourceRow (f.x0, y);
        blendRowOver (image.getLine (y) + 4 * f.x0, source, step, coverage, count);
    }
}
} // namespace

void stampBrushDabColour (SxImageRgbaBytes& image, const SxImageAlphaByte* weight, juce::Point<float> point,
                          juce::uint32 colour, SxBrush& brush, float scale)
{
    // The checks stampColourDab makes anyway come first here, so a stamp that would draw nothing
    // does not make the brush resample its dab.
    if (image.hasPixels() && ColourStampWeight (weight, image.width, image.height).usable (weight))
        stampBrushDabColourInRows (image, weight, point, colour, brush.getScaledDab (scale), 0, image.height - 1);
}

void stampBrushDabColourInRows (SxImageRgbaBytes& image, const SxImageAlphaByte* weight, juce::Point<float> point,
                                juce::uint32 colour, const SxImageAlphaByte& dab, int firstRow, int lastRow)
{
    // The bytes stand in the pixel's own order, alpha first. The step of 0 makes the blend read
    // these same four bytes for the whole row.
    const juce::uint8 colourBytes[4] = { sxAlpha (colour), sxRed (colour), sxGreen (colour), sxBlue (colour) };
    stampColourDab (image, weight, point, dab, nullptr, { firstRow, lastRow },
                    [&] (int, int) { return std::pair<const juce::uint8*, int> (colourBytes, 0); });
}

void stampBrushDabFromImage (SxImageRgbaBytes& image, const SxImageRgbaBytes& source, const SxImageAlphaByte* weight,
                             juce::Point<float> point, SxBrush& brush, const SxRectF* clip, float scale)
{
    if (! source.hasPixels() || source.width != image.width || source.height != image.height
        || ! ColourStampWeight (weight, image.width, image.height).usable (weight))
        return;
    stampBrushDabFromImageInRows (image, source, weight, point, brush.getScaledDab (scale), clip, 0, image.height - 1);
}

void stampBrushDabFromImageInRows (SxImageRgbaBytes& image, const SxImageRgbaBytes& source, const SxImageAlphaByte* weight,
                                   juce::Point<float> point, const SxImageAlphaByte& dab, const SxRectF* clip,
                                   int firstRow, int lastRow)
{
    // Repeated from the caller above because bands call this directly. Equal sizes are what let
    // the target's x and y index the source below.
    if (! source.hasPixels() || source.width != image.width || source.height != image.height)
        return;
    stampColourDab (image, weight, point, dab, clip, { firstRow, lastRow },
                    [&] (int x, int y) { return std::pair<const juce::uint8*, int> (source.getLine (y) + 4 * x, 4); });
}
