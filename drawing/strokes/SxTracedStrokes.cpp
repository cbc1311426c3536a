/*
 * Turns a picture or a mask into coloured strokes: a one-channel image is traced into Bezier
 * curves, the curves are cleaned, and the result is flattened into point lists. The two picture
 * builders derive the traced image from blurred copies, while the mask builders trace what they
 * are given, and the band builder skips the cleaning. Tracing appends to a shared CurveList, so
 * two traces can feed one cleaning pass. Stroke colours are read from the picture passed in, not
 * from the blurred copies.
 */
#include "drawing/strokes/SxTracedStrokes.h"

#include "drawing/strokes/SxSketchLines.h"
#include "drawing/trace/SxMaskTracing.h"
#include "filters/alpha/SxAlphaHelpers.h"
#include "filters/colour/SxDeriche.h"
#include "filters/tone/SxBlendModes.h"
#include "filters/tone/SxToneAdjustments.h"
#include "imaging/SxBlurs.h"
#include "imaging/SxCompositing.h"
#include "imaging/SxRandom.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int sketchTurdSize = 10;
constexpr int maskTurdSize = 5;
constexpr float pieceLength = 20.0f;
constexpr float cutLength = 200.0f;
/** The sketch radius grows with the width, 24 pixels per 1024. */
constexpr float sketchRadiusPerPixel = 24.0f / 1024.0f;
constexpr int maximumCopies = 10;
constexpr float jitterReach = 2.5f;
constexpr float jitterFullDistance = 30.0f;
constexpr float jitterLeastScale = 0.125f;

using CurveList = juce::OwnedArray<SxBezierCurve>;

// Thinning runs first, so the length test and the smoothing see the reduced anchors, and no
// smoothing is spent on curves that are dropped. Removing from an OwnedArray deletes the curve;
// the loop counts down so that the shift after a removal skips no element.
void clean (CurveList& curves, float thinDistance, float minimumLength, float smoothing, bool thin = true)
{
    if (thin && thinDistance != 0.0f)
        for (auto* c : curves)
            c->thinAnchors (thinDistance);
    if (minimumLength != 0.0f)
        for (int i = curves.size(); --i >= 0;)
            if (curves[i]->isWithinLength (minimumLength))
                curves.remove (i);
    if (smoothing != 0.0f)
        for (auto* c : curves)
            c->smoothHandles (smoothing);
}

juce::uint32 colourAt (const SxImageRgbaBytes& picture, const SxPointList& line, bool clamped)
{
    if (line.isEmpty())
        return 0;
    // The middle by index, not by length: both four and five points give index 2.
    const auto p = line.points[(int) (line.size() * 0.5)];
    // Written as a negated "less than" so that NaN, which fails both comparisons, is rejected
    // together with huge values. Casting either to int would be undefined.
    if (! (std::abs (p.x) < 1.0e9f && std::abs (p.y) < 1.0e9f))
        return 0;
    int x = (int) std::trunc (p.x), y = (int) std::trunc (p.y);
    if (clamped)
    {
        // std::clamp needs an upper bound no smaller than the lower one, so an empty picture has
        // to leave before it.
        if (picture.width <= 0 || picture.height <= 0)
            return 0;
        x = std::clamp (x, 0, picture.width - 1);
        y = std::clamp (y, 0, picture.height - 1);
    }
    return picture.getPixel (x, y);
}

void addStroke (juce::Array<SxStroke>& strokes, const SxImageRgbaBytes& picture, SxPointList&& line, bool clamped)
{
    // The colour must be read before the line is moved into the stroke.
    const auto colour = colourAt (picture, line, clamped);
    strokes.add (SxStroke (std::move (line), colour, 1.0f));
}

void addFlattened (const SxImageRgbaBytes& picture, const CurveList& curves, float steps, juce::Array<SxStroke>& strokes)
{
    for (auto* c : curves)
    {
        SxPointList line;
        c->appendFlattened (line, steps);
        addStroke (strokes, picture, std::move (line), false);
    }
}

void addPieces (const SxImageRgbaBytes& picture, const CurveList& curves, juce::Array<SxStroke>& strokes)
{
    constexpr float pieceSteps = 5.0f;
    for (auto* c : curves)
    {
        juce::Array<SxPointList> pieces;
        c->splitFlattenedByLength (pieces, pieceLength, pieceSteps);
        for (auto& piece : pieces)
            addStroke (strokes, picture, std::move (piece), true);
    }
}


} // namespace

void buildTracedStrokes (const SxImageRgbaBytes& picture, juce::Array<SxStroke>& strokes, float thinDistance,
                         float smoothing, float minimumLength)
{
    if (! hasArea (picture))
        return;
    SxImageAlphaByte grey (picture);
    dericheBlurRgbaMasked (picture, grey, (float) picture.width * sketchRadiusPerPixel, 0.95f, 0.05f);
    applyContrastCurve (grey, grey, -0.25f, 0.95f);
    CurveList curves;
    traceAlphaToBezier (curves, grey, sketchTurdSize, -1, -1);
    clean (curves, thinDistance, minimumLength, smoothing);

    CurveList pieces;
    for (auto* c : curves)
    {
        auto cut = c->splitByAnchorLength (cutLength);
        // Taking from the front hands over ownership and keeps the pieces in their order along the
        // curve.
        while (! cut.isEmpty())
            pieces.add (cut.removeAndReturn (0));
    }
    // Deletes the uncut originals; the list is refilled below with the pieces and their copies.
    curves.clear();

    // Running index into the repeatable random values. It advances after each use, one step per
    // piece and two per anchor, so changing the number of draws shifts the jitter of everything
    // that follows.
    juce::uint32 s = 0;
    for (auto* piece : pieces)
    {
        // From here until pieces.clear (false) two owning arrays hold this piece, so neither may
        // delete it in between.
        curves.add (piece);
        // The cast truncates: a random value of 0.37 gives 4.7 and therefore 4 copies.
        const int count = (int) (randomForCoordinate (s, 0) * (float) maximumCopies + 1.0f);
        ++s;
        for (int copyIndex = 0; copyIndex < count; ++copyIndex)
        {
            auto copy = piece->clone();
            auto& pts = copy->points;
            for (int k = 0; k < pts.size(); ++k)
            {
                // The first anchor is measured against the second, later ones against their
                // predecessor, which has already been jittered in this copy. A lone anchor is
                // compared with itself, giving distance 0 and the least scale.
                const int from = k == 0 ? 0 : k - 1, to = k == 0 ? std::min (1, pts.size() - 1) : k;
                const float d = pointDistance (pts[from].mAnchor, pts[to].mAnchor);
                // Closely spaced anchors move less, so short spans are not torn apart: a distance
                // of 15 gives scale 0.5 and a shift of up to 1.25 pixels, while a distance of 2 is
                // raised to 0.125, or about 0.31 pixels.
                const float scale = std::max (std::min (d / jitterFullDistance, 1.0f), jitterLeastScale);
                auto& anchor = pts.getReference (k).mAnchor;
                anchor.x += (randomForCoordinate (s, 0) * 2.0f * jitterReach - jitterReach) * scale;
                anchor.y += (randomForCoordinate (s + 1, 0) * 2.0f * jitterReach - jitterReach) * scale;
                s += 2;
            }
            curves.add (copy.release());
        }
    }
    pieces.clear (false); // each piece now belongs to curves
    // Cutting can leave short remainders, so the length test runs again; thinning is left out this
    // time.
    clean (curves, thinDistance, minimumLength, smoothing, false);
    addFlattened (picture, curves, 20.0f, strokes);
}

void buildDoubleTracedStrokes (const SxImageRgbaBytes& picture, juce::Array<SxStroke>& strokes, float sketchRadius,
                               float thinDistance, float smoothing, float minimumLength)
{
    if (! hasArea (picture))
        return;
    SxImageRgbaBytes sketch (picture);
    dericheBlurRgba (picture, sketch, sketchRadius, 1.0f, 0.3625f);
    CurveList curves;
    traceAlphaToBezier (curves, invertedSketchLines (sketch), sketchTurdSize, -1, -1);

    SxImageRgbaBytes negative (picture);
    invertColours (negative);
    SxImageRgbaBytes blurred (negative);
    boxBlurRgba (negative, blurred, 3.0f);
    // A separate copy, because blurred is itself an argument of the blend and goes on to the next
    // blur.
    const SxImageRgbaBytes base (blurred);
    overlayBlend (blurred, base, picture);
    dericheBlurRgba (blurred, sketch, sketchRadius, 1.0f, 0.23625f);
    // Appends to the curves of the first trace. The sketch buffer could be overwritten because
    // that trace had already finished with it.
    traceAlphaToBezier (curves, invertedSketchLines (sketch), sketchTurdSize, -1, -1);

    clean (curves, thinDistance, minimumLength, smoothing);
    addFlattened (picture, curves, 5.0f, strokes);
}

// Needs no size checks of its own: an empty mask yields no curves, and the clamped colour lookup
// returns 0 for an empty picture.
void buildMaskTracedStrokes (const SxImageRgbaBytes& picture, const SxImageAlphaByte& mask, juce::Array<SxStroke>& strokes,
                             float thinDistance, float smoothing, float minimumLength)
{
    CurveList curves;
    traceAlphaToBezier (curves, mask, maskTurdSize, -1, -1);
    clean (curves, thinDistance, minimumLength, smoothing);
    addPieces (picture, curves, strokes);
}

void buildMaskBandStrokes (const SxImageRgbaBytes& picture, const SxImageAlphaByte& mask, int low, int high,
                           juce::Array<SxStroke>& strokes)
{
    CurveList curves;
    // Both limits are inclusive. A low of -1 would select the tracer's default threshold and
    // ignore high.
    traceAlphaToBezier (curves, mask, maskTurdSize, low, high);
    addPieces (picture, curves, strokes);
}
