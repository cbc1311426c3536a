// Replaying recorded strokes and building colour-selection masks.
#include "layers/paint/StrokeReplay.h"

#include "imaging/SxBlurs.h"
#include "imaging/SxBrush.h"
#include "imaging/SxBrushStamps.h"
#include "imaging/SxColourSpaces.h"
#include "imaging/SxCompositing.h"
#include "imaging/SxImageGeometry.h"
#include "layers/paint/PaintBlend.h"

#include <algorithm>
#include <cstring>

namespace
{
/** The longer side of a selection mask: small enough to select in a few milliseconds. */
constexpr int selectionSide = 750;
/** The replay brush: every dab is this brush scaled to the point's diameter. */
constexpr float replayBrushDiameter = 250.0f;
/** A stroke's box reaches this far past each dab's radius. */
constexpr float strokeBoxMargin = 3.0f;
/** The selection blur: max (w, h) / 1024 times this, applied twice. */
constexpr float selectionBlurFactor = 1.75f;

bool sameSize (const SxImageRgbaBytes* a, const SxImageRgbaBytes& b) noexcept
{
    return a != nullptr && a->hasPixels() && a->width == b.width && a->height == b.height;
}
} // namespace

juce::Point<int> ColourSelectionBuilder::fittedSize (int photographWidth, int photographHeight) noexcept
{
    SxRectF fitted (0.0f, 0.0f, (float) photographWidth - 1.0f, (float) photographHeight - 1.0f);
    fitted.fitCentred ({ 0.0f, 0.0f, (float) selectionSide - 1.0f, (float) selectionSide - 1.0f });
    const int w = (int) (fitted.right - fitted.left) + 1, h = (int) (fitted.bottom - fitted.top) + 1;
    return { std::clamp (w, 1, selectionSide), std::clamp (h, 1, selectionSide) };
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
void replayStrokes (SxImageRgbaBytes& target, const std::vector<SxCorvellaStroke>& strokes,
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
        SxRectF box;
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
            const float diameter = j < stroke.brushDiameterList.size() ? stroke.brushDiameterList[j] : stroke.mDiameter;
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

            const float half = diameter * 0.5f + strokeBoxMargin;
            box.unionWith ({ p.x - half, p.y - half, p.x + half, p.y + half });
        }

        box.clipTo (whole);
        fadeAlpha (scratch, 1.0f - stroke.mOpacity, &box);
        if (stroke.strokeStyle == 1)
            subtractAlpha (target, scratch, 1.0f, &box);
        else
            compositeOver (target, scratch, &box);
        clearRect (scratch, box);
    }
}
