/*
 * Stamps strokes into a picture dab by dab, in three ways: pencil, rotated dab and wet brush. The
 * first two share renderShuffled(), which shuffles the strokes, walks their points on a working
 * copy and composites that copy over the picture at the end. The wet brush keeps the list's order,
 * writes straight to the picture and exchanges paint with a small reservoir image. placeDab()
 * clips the dab to the picture for the stamping functions. The renderers empty the stroke list
 * they are given, so a caller who needs it again must pass a copy.
 */
#include "drawing/pencil/SxPencilStrokeRendering.h"

#include "drawing/pencil/SxCoverageCompositing.h"
#include "filters/alpha/SxAlphaHelpers.h"
#include "filters/alpha/SxOpacityRows.h"
#include "imaging/SxCompositing.h"
#include "imaging/SxRandom.h"
#include "imaging/SxStrokeRendering.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int dabDirections = 360;
/** Beyond this a point lies outside any picture; it also keeps truncation defined. */
constexpr float pointLimit = 1.0e6f;
/** Resampling spacing of the shuffled renderers, as a fraction of the diameter. */
constexpr float pencilSpacing = 0.135f * 0.3f;
/** Texture values below this fraction still let the pencil through. */
constexpr float textureFloor = 0.15f;
constexpr float textureStrengthScale = 0.75f;
constexpr float wetDepositBoost = 0.6f;
constexpr double wetDriftRange = 0.0775; // radians each way
// Wet strokes with fewer points are left out; the bound also guarantees the second point that the
// starting direction is taken from.
constexpr int wetMinimumPoints = 6;

/** The picture rectangle a dab of w x h at the point covers, and its top-left corner. */
struct DabArea
{
    int x0 = 0, y0 = 0, firstX = 0, lastX = -1, firstY = 0, lastY = -1;
};

bool placeDab (const SxImageRgbaBytes& picture, SxPoint p, int w, int h, DabArea& a) noexcept
{
    // The negated comparison also rejects NaN, which would make the casts below undefined.
    if (! (std::abs (p.x) < pointLimit && std::abs (p.y) < pointLimit) || w <= 0 || h <= 0)
        return false;
    // For x 10.5 and width 4 the dab starts at column 8. A corner left of the picture stays
    // negative here, so that column - x0 still finds the matching dab column.
    a.x0 = (int) std::trunc (p.x - (float) w / 2.0f);
    a.y0 = (int) std::trunc (p.y - (float) h / 2.0f);
    a.firstX = std::max (a.x0, 0);
    a.firstY = std::max (a.y0, 0);
    // The x0 + w - 1 bound keeps the dab index below its width: in the same example trunc (12.5)
    // is 12, but the dab ends at 11.
    a.lastX = std::min ({ (int) std::trunc (p.x + (float) w / 2.0f), a.x0 + w - 1, picture.width - 1 });
    a.lastY = std::min ({ (int) std::trunc (p.y + (float) h / 2.0f), a.y0 + h - 1, picture.height - 1 });
    return a.firstX <= a.lastX && a.firstY <= a.lastY;
}

/** The dab's rows over the area it covers, through the block blend. */
void blendDabArea (SxImageRgbaBytes& picture, const SxImageAlphaByte& dab, const DabArea& a, const OpacityBlend& blend) noexcept
{
    // Both pointers start at the first visible pixel; firstY - y0 and firstX - x0 skip the dab
    // rows and columns clipped off at the top and left.
    blendRowsWithOpacity (picture.getLine (a.firstY) + 4 * a.firstX, (std::size_t) picture.getLineStride(),
                          dab.getLine (a.firstY - a.y0) + (a.firstX - a.x0), (std::size_t) dab.width, a.lastX - a.firstX + 1,
                          a.lastY - a.firstY + 1, picture.width - a.firstX, blend);
}

float usableDiameter (const SxBrush& brush) noexcept
{
    const float d = brush.getDiameter();
    return std::isfinite (d) ? std::clamp (d, 0.0f, SxBrush::maximumDiameter) : 0.0f;
}

void resampleStrokes (juce::Array<SxStroke>& strokes, float spacing)
{
    for (auto& stroke : strokes)
        if (! stroke.mLine.isEmpty())
            stroke.mLine = stroke.mLine.resampled (spacing);
}

/** Walks one stroke's points: point 0 is never stamped, repeated points once,
    and the second half of the stroke fades out quadratically. */
template <class Stamp>
void walkStroke (const SxStroke& stroke, const juce::Array<SxPoint>& pts, Stamp&& stamp)
{
    const int m = pts.size();
    const float o = stroke.mOpacity;
    if (m == 0)
        return;
    if (m == 1)
    {
        // A lone point is a dot and gets the stroke's full opacity.
        stamp (stroke, pts[0], o);
        return;
    }
    const int half = (int) (m * 0.5);
    // Starting from point 0 makes the first comparison equal, which is what leaves that point out;
    // a longer stroke whose points all coincide draws nothing.
    SxPoint previous = pts[0];
    for (int k = 0; k < m; ++k)
    {
        double f = 1.0;
        if (k > half)
        {
            // With 10 points half is 5: point 6 gets 0.8 squared = 0.64 and point 9 gets 0.2
            // squared = 0.04, so the fade nears zero without reaching it.
            const double r = 1.0 - (double) (k - half) / (double) (m - half);
            f = r * r;
        }
        if (pts[k] != previous)
            stamp (stroke, pts[k], (float) (o * f));
        previous = pts[k];
    }
}

template <class Stamp>
void renderShuffled (SxImageRgbaBytes& picture, juce::Array<SxStroke>& strokes, SxBrush& brush, bool resample,
                     juce::Random* random, const SxImageAlphaByte* texture, float textureStrength, float textureScale,
                     Stamp&& stamp)
{
    if (picture.hasPixels() && picture.width > 0 && picture.height > 0)
    {
        // The dabs land on this copy, so the picture stays as it was until the final composite.
        SxImageRgbaBytes working (picture);
        // Without a generator the system one decides the order, so overlaps can differ from run to
        // run.
        shuffleStrokes (strokes, random != nullptr ? *random : juce::Random::getSystemRandom());
        // Each stroke is resampled just before it is walked, into one reused list.
        const float spacing = usableDiameter (brush) * pencilSpacing;
        const auto stampWorking = [&] (const SxStroke& s, SxPoint p, float opacity) { stamp (working, s, p, opacity); };
        SxPointList resampled;
        for (auto& stroke : strokes)
        {
            if (resample && ! stroke.mLine.isEmpty())
            {
                // A diameter of 20 gives a spacing of 0.81 pixels.
                stroke.mLine.resampleInto (spacing, resampled);
                walkStroke (stroke, resampled.points, stampWorking);
            }
            else
                walkStroke (stroke, stroke.mLine.points, stampWorking);
        }
        // The paper acts once on the finished sheet, not dab by dab; a strength of 0.8 is applied
        // as 0.6.
        if (texture != nullptr && texture->hasPixels() && texture->width > 0 && texture->height > 0)
            applyPencilTexture (working, working, *texture, textureScale, textureStrength * textureStrengthScale, true);
        compositeOver (picture, working);
    }
    // This stands outside the pixel check, so the list is emptied for an empty picture as well.
    strokes.clear();
}
} // namespace

//==============================================================================
int dabTableIndex (double angle) noexcept
{
    const double degrees = angle / juce::MathConstants<double>::twoPi * dabDirections;
    if (! (std::abs (degrees) < 1.0e9))
        return 0;
    int i = (int) std::trunc (degrees);
    // One turn is added or taken off: -5 becomes 355 and 400 becomes 40. Angles further out end at
    // the clamp, so 800 degrees gives 359 and the index stays valid for the table.
    if (i < 0)
        i += dabDirections;
    else if (i >= dabDirections)
        i -= dabDirections;
    return std::clamp (i, 0, dabDirections - 1);
}

DabTable::DabTable (SxBrush& brush)
{
    // The brush has one dab for every angle, so all directions share one copy
    // instead of 360 (which for a large brush would be gigabytes).
    const int n = std::max ((int) std::ceil (usableDiameter (brush)), 1);
    const auto& dab = brush.getScaledDab (1.0f);
    auto entry = makeSxRef<SxImageAlphaByte> (n, n);
    if (entry->hasPixels())
        for (int y = 0; y < n; ++y)
        {
            auto* row = entry->getLine (y);
            for (int x = 0; x < n; ++x)
                row[x] = dab.isInside (x, y) ? dab.getLine (y)[x] : (juce::uint8) 0;
        }
    // The entries refer to one image, so a write through one would show in all of them.
    entries.assign ((size_t) dabDirections, entry);
}

void stampPencilDab (SxImageRgbaBytes& picture, SxPoint point, juce::uint32 colour, SxBrush& brush, float opacity,
                     float /*dabAngle: the brush's dab does not turn*/, float textureStrength, const SxImageAlphaByte* texture)
{
    const auto& dab = brush.getScaledDab (1.0f);
    DabArea a;
    if (! dab.hasPixels() || ! placeDab (picture, point, dab.width, dab.height, a))
        return;
    const bool textured = texture != nullptr && texture->hasPixels() && texture->width > 0 && texture->height > 0;
    if (! textured)
    {
        // Without a texture every pixel is at full strength, so the dab goes through the block blend.
        blendDabArea (picture, dab, a, { colour, 255, opacity, 65025.0f });
        return;
    }
    for (int y = a.firstY; y <= a.lastY; ++y)
    {
        auto* row = picture.getLine (y);
        const auto* dabRow = dab.getLine (y - a.y0);
        for (int x = a.firstX; x <= a.lastX; ++x)
        {
            const int v = dabRow[x - a.x0];
            if (v == 0)
                continue;
            // The texture repeats in both directions. Texel 200 at strength 0.5 gives 200 * 0.65 =
            // 130, so a full dab value blends at about 0.51 of the opacity.
            const int k = std::clamp ((int) ((float) texture->getLine (y % texture->height)[x % texture->width] * (textureStrength + textureFloor)), 0, 255);
            blendPixelWithOpacity (row + 4 * x, colour, (float) k * (float) v * opacity / 65025.0f);
        }
    }
}

void stampRotatedDab (SxImageRgbaBytes& picture, SxPoint point, juce::uint32 colour, SxBrush& brush, float angle,
                      float coverageScale, const DabTable* table)
{
    // The angle does nothing but pick a table entry. Without a table this dab sets the size, and
    // dabValueAt() supplies the values.
    const auto& dab = table != nullptr ? table->at (dabTableIndex (angle)) : brush.getScaledDab (1.0f);
    DabArea a;
    if (! dab.hasPixels() || ! placeDab (picture, point, dab.width, dab.height, a))
        return;
    if (table != nullptr)
    {
        blendDabArea (picture, dab, a, { colour, 1, coverageScale, 255.0f });
        return;
    }
    for (int y = a.firstY; y <= a.lastY; ++y)
    {
        auto* row = picture.getLine (y);
        for (int x = a.firstX; x <= a.lastX; ++x)
        {
            const int v = brush.dabValueAt ((float) (x - a.x0), (float) (y - a.y0));
            if (v > 0)
                blendPixelWithOpacity (row + 4 * x, colour, (float) v * coverageScale / 255.0f);
        }
    }
}

void stampWetDab (SxImageRgbaBytes& picture, SxImageRgbaBytes& reservoir, SxPoint point, SxBrush& brush, float deposit,
                  float angle, float pickup, const DabTable* table)
{
    const auto& dab = table != nullptr ? table->at (dabTableIndex (angle)) : brush.getScaledDab (1.0f);
    DabArea a;
    if (! dab.hasPixels() || ! placeDab (picture, point, dab.width, dab.height, a))
        return;
    // Both amounts become bytes: a deposit of 0.6 is 153.
    const auto dp = (juce::uint32) std::clamp ((int) std::trunc (std::clamp (deposit, 0.0f, 1.0f) * 255.0f), 0, 255);
    const auto pu = (juce::uint32) std::clamp ((int) std::trunc (std::clamp (pickup, 0.0f, 1.0f) * 255.0f), 0, 255);
    for (int y = a.firstY; y <= a.lastY; ++y)
    {
        auto* row = picture.getLine (y);
        const int ry = y - a.y0;
        // The reservoir may be smaller than the dab; rows and columns past its end are dropped,
        // not read out of bounds.
        if (ry >= reservoir.height)
            break;
        auto* well = reservoir.getLine (ry);
        for (int x = a.firstX; x <= a.lastX; ++x)
        {
            const int rx = x - a.x0;
            if (rx >= reservoir.width)
                break;
            const juce::uint32 v = table != nullptr ? dab.getLine (ry)[rx] : brush.dabValueAt ((float) rx, (float) ry);
            if (v == 0)
                continue;
            // The pickup comes first, so the well takes the colour from before this dab; the other
            // way round it would take back paint just laid. The pickup ignores the dab value,
            // while the deposit follows it: 128 * 153 = 19584 of 65535, which turns a well alpha
            // of 255 into 76.
            blendPixelByCoverage (well + 4 * rx, row + 4 * x, pu);
            blendPixelByCoverage16 (row + 4 * x, well + 4 * rx, v * dp);
        }
    }
}

//==============================================================================
void renderPencilStrokes (SxImageRgbaBytes& picture, juce::Array<SxStroke>& strokes, SxBrush& brush, float textureStrength,
                          const SxImageAlphaByte* texture, float textureScale, bool resample, juce::Random* random)
{
    // The texture goes to renderShuffled() and the stamp gets none, so the grain is not applied
    // twice.
    renderShuffled (picture, strokes, brush, resample, random, texture, textureStrength, textureScale,
                    [&] (SxImageRgbaBytes& working, const SxStroke& s, SxPoint p, float opacity)
                    { stampPencilDab (working, p, s.mColor, brush, opacity, 0.0f, textureStrength, nullptr); });
}

void renderRotatedDabStrokes (SxImageRgbaBytes& picture, juce::Array<SxStroke>& strokes, SxBrush& brush, bool resample,
                              juce::Random* random)
{
    renderShuffled (picture, strokes, brush, resample, random, nullptr, 0.0f, 1.0f,
                    [&] (SxImageRgbaBytes& working, const SxStroke& s, SxPoint p, float opacity)
                    { stampRotatedDab (working, p, s.mColor, brush, 0.0f, opacity, nullptr); });
}

void renderWetBrushStrokes (SxImageRgbaBytes& picture, juce::Array<SxStroke>& strokes, SxBrush& brush, float depositScale,
                            int seed, bool resample, float pickup)
{
    if (! picture.hasPixels() || picture.width <= 0 || picture.height <= 0)
    {
        strokes.clear();
        return;
    }
    seedSharedRandom (seed);
    const float diameter = usableDiameter (brush);
    const DabTable table (brush);
    // Diameter 20 gives about 4.78 * 0.3 = 1.43 pixels between points; small brushes stop at
    // 0.075. The point count tested below is that of the resampled line.
    if (resample)
        resampleStrokes (strokes, std::max (0.28125f * (diameter - 3.0f), 0.25f) * 0.3f);
    // At least the side of the table's dab: diameter 10.5 gives 11 for both, diameter 10 gives 11
    // against 10.
    const int m = (int) std::trunc (diameter + 1.0f);
    SxImageRgbaBytes reservoir (m, m);
    if (reservoir.hasPixels())
        for (int i = 0; i < strokes.size(); ++i)
        {
            const auto& stroke = strokes.getReference (i);
            const auto& pts = stroke.mLine.points;
            // The drift depends on the stroke's index, so reordering the list changes it. A random
            // value of 0.5 gives no turn, and 0 would give -0.0775.
            const double drift = ((double) randomForCoordinate ((juce::uint32) i, (juce::uint32) seed) * 2.0 - 1.0) * wetDriftRange;
            float deposit = depositScale * stroke.mOpacity;
            // Refilled for the new stroke, so colour picked up by the one before is not carried
            // over.
            if (! pts.isEmpty())
                fill (reservoir, stroke.mColor);
            if (pts.size() < wetMinimumPoints)
                continue;
            // A point mirrored before the start gives point 0 the direction of the first segment:
            // (10, 10) and (12, 10) lead to (8, 10).
            SxPoint previous = pts[0] - (pts[1] - pts[0]);
            deposit *= wetDepositBoost;
            double accumulated = drift;
            for (auto p : pts)
            {
                // With x as the first argument the angle counts from the y axis, so a move along
                // +x gives 90 degrees. The drift builds up: the tenth point is turned by ten
                // drifts.
                const double theta = std::atan2 ((double) p.x - previous.x, (double) p.y - previous.y) + accumulated;
                accumulated += drift;
                // Unlike walkStroke(), this stamps point 0 and repeated points too, and the
                // deposit does not fade along the stroke.
                stampWetDab (picture, reservoir, p, brush, deposit, (float) theta, pickup, &table);
                previous = p;
            }
        }
    strokes.clear();
}
