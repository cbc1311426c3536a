/*
 * Draws the lines of a picture into an alpha mask, and separately gives a picture an oil-paint
 * look with a matching edge mask. sketchLineMask does the line work; sketchLineImage and
 * sketchLineMaskFromImage turn a picture into grey and hand it on. oilPaintSketch asks
 * oilPaintSketchWorkSize for a working size, paints and finds edges at that size, then scales both
 * paint and mask back to the picture's own size.
 */
#include "drawing/pencil/SxSketchLineMasks.h"

#include "core/SxPixelHelpers.h"
#include "filters/alpha/SxAlphaHelpers.h"
#include "filters/edges/SxSketchFilters.h"
#include "filters/oilpaint/SxOilPaint.h"
#include "filters/tone/SxPixelScatter.h"
#include "filters/tone/SxToneAdjustments.h"
#include "imaging/SxCompositing.h"
#include "imaging/SxFractionalBlurs.h"
#include "imaging/SxImageGeometry.h"

#include <algorithm>

namespace
{
constexpr float lineBrightness = 0.4f, lineContrast = 0.985f;
constexpr float limitedSide = 1500.0f;
constexpr juce::uint32 backingGrey = makeSxColour (255, 127, 127, 127);
constexpr int bilinear = 1;

bool sameSize (const SxImageAlphaByte& a, const SxImageAlphaByte& b) noexcept
{
    return a.width == b.width && a.height == b.height;
}
} // namespace

void sketchLineMask (const SxImageAlphaByte& source, SxImageAlphaByte& destination, const SxImageAlphaByte* restriction,
                     float radius, float blur, float strength)
{
    if (! source.hasPixels() || ! destination.hasPixels() || ! sameSize (source, destination))
        return;
    if (restriction != nullptr && (! restriction->hasPixels() || ! sameSize (*restriction, destination)))
        return;
    // All steps run on this scratch mask and the destination is written last, so the destination
    // may be the same image as the source or the restriction.
    SxImageAlphaByte lines (destination.width, destination.height);
    if (! lines.hasPixels())
        return;
    sketchLines (source, lines, radius, 0.0f, 0.0f, strength);
    invert (lines);
    applyContrastCurve (lines, lines, lineBrightness, lineContrast);
    if (blur > 0.0f)
        blurAlpha (lines, lines, blur);
    // Comes after the blur, which would otherwise spread lines back into the parts the restriction
    // blanks out.
    if (restriction != nullptr)
        multiplyBy (lines, *restriction);
    destination.copyFrom (lines);
}

void sketchLineImage (const SxImageRgbaBytes& picture, SxImageRgbaBytes& destination, const SxImageAlphaByte* restriction,
                      float radius, float blur, float strength)
{
    if (! picture.hasPixels())
        return;
    const SxImageAlphaByte grey (picture);
    SxImageAlphaByte out (picture.width, picture.height);
    if (! grey.hasPixels() || ! out.hasPixels())
        return;
    sketchLineMask (grey, out, restriction, radius, blur, strength);
    setFromAlpha (destination, out);
}

void sketchLineMaskFromImage (const SxImageRgbaBytes& picture, SxImageAlphaByte& destination, const SxImageAlphaByte* restriction,
                              float radius, float blur, float strength)
{
    if (! picture.hasPixels())
        return;
    const SxImageAlphaByte grey (picture);
    // The size check is left to sketchLineMask: a destination of another size than the picture
    // stays as it was.
    sketchLineMask (grey, destination, restriction, radius, blur, strength);
}

juce::Point<int> oilPaintSketchWorkSize (int W, int H, bool limit) noexcept
{
    if (W <= 0 || H <= 0)
        return {};
    // Single-precision throughout: the limited scale of a 3000-pixel width comes
    // out just under 1501 / 3000 and so gives 1500, not 1501.
    const float side = limit ? limitedSide : (float) W;
    SxRectF fitted (0.0f, 0.0f, (float) W, (float) H);
    fitted.fitCentred (SxRectF (0.0f, 0.0f, side, side));
    // For 3000 x 2000 with limit the fitted width is 1500, so g is 1501 / 3000 and the height is
    // 2000 * g = 1000.67, cut to 1000. A 3000 x 1 strip would get height 0.5, cut to 0, which the
    // lower bound raises to 1.
    const float g = (float) sxTruncate (fitted.right - fitted.left + 1.0f) / (float) W;
    return { std::max (sxTruncate ((float) W * g), 1), std::max (sxTruncate ((float) H * g), 1) };
}

void oilPaintSketch (SxImageRgbaBytes& picture, SxRef<SxImageAlphaByte>& result, const SxImageAlphaByte& brushMask,
                     float detail, float strength, float smoothness, float scatter, bool limit)
{
    // Cleared before any check, so each early return hands back an empty result.
    result = nullptr;
    const int W = picture.width, H = picture.height;
    if (! picture.hasPixels() || W <= 0 || H <= 0)
        return;

    // Must be chosen as in oilPaintSketchWorkSize, because m below compares the size returned
    // there with this side.
    const float side = limit ? limitedSide : (float) W;
    const auto size = oilPaintSketchWorkSize (W, H, limit);
    const int w = size.x, h = size.y;

    SxImageRgbaBytes work (w, h);
    if (! work.hasPixels())
        return;
    drawScaled (work, picture, SxRectF::wholeImage (W, H), SxRectF::wholeImage (w, h), bilinear);
    {
        // Transparent parts of the picture become the grey the paint lies on.
        const SxImageRgbaBytes painted (work);
        fill (work, backingGrey);
        compositeOver (work, painted);
    }

    const float m = (float) std::max (w, h) / side;
    // At m = 1 the last argument runs from 19 at smoothness 0 down to 9 at smoothness 1.
    applyWeightedMask (work, brushMask, ((1.0f - smoothness) * 10.0f + 9.0f) * m);

    // Taken from the painted copy, not from the picture, so the edges follow the brush marks.
    SxImageAlphaByte edge (work);
    auto mask = makeSxRef<SxImageAlphaByte> (edge);
    if (! edge.hasPixels() || ! mask->hasPixels())
        return;
    constexpr float noSpread = 0.0f;
    // Strength 0 to 1 becomes 0.1 to 0.55; detail runs the other way, from 1.0 at detail 0 to 0.1
    // at detail 1.
    sketchEdgeMask (edge, *mask, 0.45f * strength + 0.1f, 0.9f * (1.0f - detail) + 0.1f, noSpread, true, m);
    // The edge mask comes out bright along the edges (its Sobel magnitude); this
    // sketch hands back the drawing's paper look instead, white where the painted
    // copy is flat and dark along its edges, as the pencil strokes expect.
    invert (*mask);
    resize (*mask, W, H, bilinear);
    // Scattering after the resize keeps the displaced pixels from being enlarged and smoothed with
    // the mask. At smoothness 1 the amount is 0.
    scatterPixels (*mask, (1.0f - smoothness) * scatter, 0);
    // The picture is first written here, past the last early return, so a failed allocation above
    // leaves it unchanged.
    drawScaled (picture, work, SxRectF::wholeImage (w, h), SxRectF::wholeImage (W, H), bilinear);
    result = std::move (mask);
}
