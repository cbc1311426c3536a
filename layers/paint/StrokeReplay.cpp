// Replaying recorded strokes and building colour-selection masks.
#include "layers/paint/StrokeReplay.h"

#include "imaging/SxBandedCopies.h"
#include "imaging/SxBlurs.h"
#include "imaging/SxBrush.h"
#include "imaging/SxBrushStamps.h"
#include "imaging/SxColourSpaces.h"
#include "imaging/SxCompositing.h"
#include "imaging/SxImageGeometry.h"
#include "imaging/SxParallel.h"
#include "imaging/SxPixelArea.h"
#include "layers/paint/PaintBlend.h"
#include "layers/paint/PaintBlendKernels.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
/** The longer side of a selection mask: small enough to select in a few milliseconds. */
constexpr int selectionSide = 750;
/** The replay brush: every dab is this brush scaled to the point's diameter. */
constexpr float replayBrushDiameter = 250.0f;
/** 0, or the fuzz harness's smaller side for selection masks. */
std::atomic<int> longestSideOverride { 0 };
/** A stroke's box reaches this far past each dab's radius. */
constexpr float strokeBoxMargin = 3.0f;
/** The selection blur: max (w, h) / 1024 times this, applied twice. */
constexpr float selectionBlurFactor = 1.75f;

bool sameSize (const SxImageRgbaBytes* a, const SxImageRgbaBytes& b) noexcept
{
    return a != nullptr && a->hasPixels() && a->width == b.width && a->height == b.height;
}

/** The diameter of a stroke's point j: its own, else the stroke's. */
float diameterAt (const SxCorvellaStroke& stroke, int j) noexcept
{
    return j < stroke.brushDiameterList.size() ? stroke.brushDiameterList[j] : stroke.mDiameter;
}

/** The box a stroke's replay fades, lays down and clears: every dab's reach plus a margin, inside the picture. */
SxRectF strokeBox (const SxCorvellaStroke& stroke, const SxRectF& whole) noexcept
{
    SxRectF box;
    const auto& points = stroke.mLine.points;
    for (int j = 0; j < points.size(); ++j)
    {
        const float half = diameterAt (stroke, j) * 0.5f + strokeBoxMargin;
        box.unionWith ({ points[j].x - half, points[j].y - half, points[j].x + half, points[j].y + half });
    }
    box.clipTo (whole);
    return box;
}
} // namespace

void ColourSelectionBuilder::setLongestSideForTesting (int side) noexcept
{
    longestSideOverride = std::clamp (side, 0, selectionSide);
}

juce::Point<int> ColourSelectionBuilder::fittedSize (int photographWidth, int photographHeight) noexcept
{
    const int side = longestSideOverride > 0 ? longestSideOverride.load() : selectionSide;
    SxRectF fitted (0.0f, 0.0f, (float) photographWidth - 1.0f, (float) photographHeight - 1.0f);
    fitted.fitCentred ({ 0.0f, 0.0f, (float) side - 1.0f, (float) side - 1.0f });
    const int w = (int) (fitted.right - fitted.left) + 1, h = (int) (fitted.bottom - fitted.top) + 1;
    return { std::clamp (w, 1, side), std::clamp (h, 1, side) };
}

void ColourSelectionBuilder::buildSelectionMask (SxRef<SxImageAlphaByte>& mask, const SxImageRgbaBytes& photograph,
                                                 const std::vector<juce::uint32>& colours, float tolerance)
{
    if (! photograph.hasPixels())
        return;

    const auto size = fittedSize (photograph.width, photograph.height);
    if (mask == nullptr || ! mask->hasPixels())
        mask = makeSxRef<SxImageAlphaByte> (size.x, size.y);
    if (! mask->hasPixels())
        return;

    if (colours.empty())
    {
        std::memset (mask->pixels, 255, (size_t) mask->width * (size_t) mask->height);
    }
    else
    {
        const std::lock_guard<std::mutex> guard (lock);
        if (labImage == nullptr || labImage->width != size.x || labImage->height != size.y)
        {
            SxImageRgbaBytes scaled (size.x, size.y);
            drawScaled (scaled, photograph, SxRectF::wholeImage (photograph.width, photograph.height),
                        SxRectF::wholeImage (size.x, size.y), 1);
            labImage = makeSxRef<SxImageRgbaFloat> (size.x, size.y);
            toLab (scaled, *labImage);
        }

        std::memset (mask->pixels, 0, (size_t) mask->width * (size_t) mask->height);
        if (labImage->width == mask->width && labImage->height == mask->height)
            selectColourRangeLab (*labImage, *mask, colours, tolerance);
    }

    const float radius = (float) std::max (mask->width, mask->height) / 1024.0f * selectionBlurFactor;
    SxImageAlphaByte blurred (mask->width, mask->height);
    boxBlurAlpha (*mask, blurred, radius);
    boxBlurAlpha (blurred, *mask, radius);
}

void ColourSelectionBuilder::dropLabImage()
{
    const std::lock_guard<std::mutex> guard (lock);
    labImage.reset();
}

bool ColourSelectionBuilder::hasLabImage() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return labImage != nullptr;
}

//==============================================================================
void replayStrokesOneAtATime (SxImageRgbaBytes& target, const std::vector<SxCorvellaStroke>& strokes,
                              const SxImageRgbaBytes* photograph, ColourSelectionBuilder& selection)
{
    target.clear();
    if (! target.hasPixels())
        return;

    SxImageRgbaBytes scratch (target.width, target.height);
    if (! scratch.hasPixels())
        return;

    SxBrush brush (replayBrushDiameter, 1.0f, 1.0f);
    brush.buildDab();
    SxRef<SxImageAlphaByte> strokeMask;
    const bool photographFits = sameSize (photograph, target);
    const auto whole = SxRectF::wholeImage (target.width, target.height);

    for (const auto& stroke : strokes)
    {
        const SxImageAlphaByte* weight = nullptr;
        if (! stroke.colorMaskColors.isEmpty() && photograph != nullptr)
        {
            const std::vector<juce::uint32> colours (stroke.colorMaskColors.begin(), stroke.colorMaskColors.end());
            selection.buildSelectionMask (strokeMask, *photograph, colours,
                                          ColourSelectionBuilder::toleranceForVariance (stroke.hueVariance));
            weight = strokeMask.get();
        }

        const auto& points = stroke.mLine.points;
        for (int j = 0; j < points.size(); ++j)
        {
            const float diameter = diameterAt (stroke, j);
            const float scale = diameter / replayBrushDiameter;
            const juce::Point<float> p { points[j].x, points[j].y };

            if (stroke.strokeStyle == 2)
            {
                if (photographFits)
                    stampBrushDabFromImage (scratch, *photograph, weight, p, brush, nullptr, scale);
            }
            else
            {
                stampBrushDabColour (scratch, weight, p, stroke.strokeStyle == 1 ? 0xffffffffu : stroke.mColor, brush, scale);
            }
        }

        const auto box = strokeBox (stroke, whole);
        fadeAlpha (scratch, 1.0f - stroke.mOpacity, &box);
        if (stroke.strokeStyle == 1)
            subtractAlpha (target, scratch, 1.0f, &box);
        else
            compositeOver (target, scratch, &box);
        clearRect (scratch, box);
    }
}

namespace
{
/** Every value a banded replay computes with is finite: the plain replay takes any other list. */
bool allFinite (const std::vector<SxCorvellaStroke>& strokes) noexcept
{
    for (const auto& stroke : strokes)
    {
        if (! std::isfinite (stroke.mOpacity) || ! std::isfinite (stroke.mDiameter))
            return false;
        for (const auto& p : stroke.mLine.points)
            if (! std::isfinite (p.x) || ! std::isfinite (p.y))
                return false;
        for (auto d : stroke.brushDiameterList)
            if (! std::isfinite (d))
                return false;
    }
    return true;
}

/** The strokes of one banded pass and what each needs, made in stroke order on
    the calling thread: the selection mask it paints through and its box. */
struct StrokeGroup
{
    size_t begin = 0, end = 0;
    std::vector<const SxImageAlphaByte*> weights;
    std::vector<SxPixelArea> areas;
};

/** A group holds at most this many distinct selection masks (each up to 750 x 750). */
constexpr size_t masksPerGroup = 8;
/** Bands of at least this many rows: a small picture stays on fewer threads. */
constexpr int replayRowsPerBand = 16;

/** Rows whose scratch pixels may be non-zero: columns left..right per row (empty: right < left). */
struct RowSpans
{
    explicit RowSpans (int height) : left ((size_t) height, std::numeric_limits<int>::max()), right ((size_t) height, -1) {}

    void add (int y, int x0, int x1) noexcept
    {
        left[(size_t) y] = std::min (left[(size_t) y], x0);
        right[(size_t) y] = std::max (right[(size_t) y], x1);
    }

    std::vector<int> left, right;
};
} // namespace

void replayStrokes (SxImageRgbaBytes& target, const std::vector<SxCorvellaStroke>& strokes,
                    const SxImageRgbaBytes* photograph, ColourSelectionBuilder& selection)
{
    if (! allFinite (strokes))
    {
        replayStrokesOneAtATime (target, strokes, photograph, selection);
        return;
    }

    clearInBands (target);
    if (! target.hasPixels())
        return;

    // The stroke image, and per row the columns where it may hold anything: a
    // stroke's box is faded, laid down and cleared only there, since everything
    // else in it is 0 and each of those steps leaves a 0 pixel as it is.
    SxImageRgbaBytes scratch (target.width, target.height);
    if (! scratch.hasPixels())
        return;
    RowSpans spans (target.height);
    const std::vector<juce::uint8> fullCoverage ((size_t) target.width, 255);

    SxBrush measure (replayBrushDiameter, 1.0f, 1.0f);
    const int baseWidth = measure.getDab().width, baseHeight = measure.getDab().height;
    const bool photographFits = sameSize (photograph, target);
    const auto whole = SxRectF::wholeImage (target.width, target.height);

    // Masks exactly as one stroke after another builds them: a stroke without
    // colours paints everywhere, and a mask is kept while the colours are unchanged.
    SxRef<SxImageAlphaByte> currentMask;
    std::vector<juce::uint32> currentColours;
    float currentTolerance = -1.0f;
    std::vector<SxRef<SxImageAlphaByte>> groupMasks;

    size_t next = 0;
    while (next < strokes.size())
    {
        StrokeGroup group;
        group.begin = next;
        groupMasks.clear();
        if (currentMask != nullptr)
            groupMasks.push_back (currentMask);

        for (; next < strokes.size(); ++next)
        {
            const auto& stroke = strokes[next];
            const SxImageAlphaByte* weight = nullptr;
            if (! stroke.colorMaskColors.isEmpty() && photograph != nullptr)
            {
                const std::vector<juce::uint32> colours (stroke.colorMaskColors.begin(), stroke.colorMaskColors.end());
                const float tolerance = ColourSelectionBuilder::toleranceForVariance (stroke.hueVariance);
                if (photograph->hasPixels()
                    && (currentMask == nullptr || colours != currentColours || tolerance != currentTolerance))
                {
                    if (groupMasks.size() >= masksPerGroup)
                        break;
                    SxRef<SxImageAlphaByte> mask;
                    selection.buildSelectionMask (mask, *photograph, colours, tolerance);
                    currentMask = mask;
                    currentColours = colours;
                    currentTolerance = tolerance;
                    groupMasks.push_back (mask);
                }
                weight = currentMask.get();
            }

            group.weights.push_back (weight);
            group.areas.push_back (SxPixelArea::ofRegion (strokeBox (stroke, whole), target.width, target.height));
        }
        group.end = next;

        sxParallelRows (target.height, replayRowsPerBand, [&] (int firstRow, int endRow)
        {
            const int lastRow = endRow - 1;
            SxBrush brush (replayBrushDiameter, 1.0f, 1.0f);
            brush.buildDab();

            for (size_t i = group.begin; i < group.end; ++i)
            {
                const auto& stroke = strokes[i];
                const auto* weight = group.weights[i - group.begin];
                const bool fromPhotograph = stroke.strokeStyle == 2;
                // Without a photograph of the picture's size such a stroke stamps nothing; its box is still laid down.
                const bool stamps = ! fromPhotograph || photographFits;
                const juce::uint32 colour = stroke.strokeStyle == 1 ? 0xffffffffu : stroke.mColor;

                const auto& points = stroke.mLine.points;
                for (int j = 0; stamps && j < points.size(); ++j)
                {
                    const float scale = diameterAt (stroke, j) / replayBrushDiameter;
                    const juce::Point<float> p { points[j].x, points[j].y };
                    // The scaled dab's size as the brush works it out, to skip dabs outside this band unbuilt.
                    const int w = std::max (sxTruncate ((float) baseWidth * scale), 1);
                    const int h = std::max (sxTruncate ((float) baseHeight * scale), 1);
                    const auto f = dabFootprint (p, w, h, target.width, target.height);
                    if (f.isEmpty() || f.y1 < firstRow || f.y0 > lastRow)
                        continue;

                    const auto& dab = brush.getScaledDab (scale);
                    if (fromPhotograph)
                        stampBrushDabFromImageInRows (scratch, *photograph, weight, p, dab, nullptr, firstRow, lastRow);
                    else
                        stampBrushDabColourInRows (scratch, weight, p, colour, dab, firstRow, lastRow);
                    for (int y = std::max (f.y0, firstRow); y <= std::min (f.y1, lastRow); ++y)
                        spans.add (y, f.x0, f.x1);
                }

                // fadeAlpha, then the over (or the alpha subtraction of an erase), then
                // clearing, row by row: the bytes of the three passes over the box. The
                // over of a stroke pixel is blendRowOver at full coverage (k = its alpha).
                const auto& area = group.areas[i - group.begin];
                const float keep = 1.0f - (1.0f - stroke.mOpacity);
                const bool erase = stroke.strokeStyle == 1;
                for (int y = std::max (area.top, firstRow); y <= std::min (area.bottom, lastRow); ++y)
                {
                    const int x0 = std::max (spans.left[(size_t) y], area.left);
                    const int x1 = std::min (spans.right[(size_t) y], area.right);
                    if (x1 >= x0)
                    {
                        const int count = x1 - x0 + 1;
                        auto* s = scratch.getLine (y) + 4 * x0;
                        auto* d = target.getLine (y) + 4 * x0;
                        if (keep != 1.0f)
                            for (int x = 0; x < count; ++x)
                                s[4 * x] = sxTruncateToByte ((float) s[4 * x] * keep);
                        if (erase)
                        {
                            for (int x = 0; x < count; ++x)
                                if (s[4 * x] != 0)
                                    paintblend::subtractAlphaPixel (d + 4 * x, s + 4 * x, 1.0f);
                        }
                        else
                        {
                            blendRowOver (d, s, 4, fullCoverage.data(), count);
                        }
                        std::memset (s, 0, (size_t) count * 4);
                    }
                    // A span reaching outside the box keeps its pixels there for a later stroke.
                    if (spans.left[(size_t) y] >= area.left && spans.right[(size_t) y] <= area.right)
                    {
                        spans.left[(size_t) y] = std::numeric_limits<int>::max();
                        spans.right[(size_t) y] = -1;
                    }
                }
            }
        });
    }
}
