/*
 * Builds and caches the grey images a brush paints with. buildDab turns diameter, softness,
 * strength and the optional shape into one dab, and getDab calls it the first time a dab is
 * needed. getScaledDab starts from that dab and keeps a single resampled copy beside it, which
 * dabValueAt prefers once it exists. Even the reading methods may therefore build images and
 * change the brush.
 */
#include "imaging/SxBrush.h"

#include "core/SxNumeric.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float wholePixelRoundUp = 0.99f;          // a fractional diameter still gets its last pixel
constexpr float zeroDivisorStandIn = 0.0001f;      // a one-pixel dab maps every pixel to the shape's first one

/** Value of the dab at distance d: strength inside r0, a falling smoothstep to R. */
inline float dabValue (float d, float innerRadius, float outerRadius, float inverseRamp, float strength) noexcept
{
    if (d < innerRadius)
        return strength;
    if (d < outerRadius)
    {
        // t runs from 1 at the inner radius to 0 at the outer one. With radii 2.5 and 5, distance
        // 3.75 gives t = 0.5 and half the strength.
        const float t = (outerRadius - d) * inverseRamp;
        return (3.0f - 2.0f * t) * t * t * strength;
    }
    return 0.0f;
}
} // namespace

SxBrush::SxBrush (float diameterValue, float softnessValue, float strengthValue)
    : diameter (diameterValue), softness (softnessValue), strength (strengthValue)
{
}

SxBrush::~SxBrush() = default;

void SxBrush::buildDab()
{
    // The brush lets go of the old dab here, so a reference taken from getDab earlier must not be
    // used after a rebuild.
    dab.reset();
    const float safeDiameter = std::isfinite (diameter) ? std::clamp (diameter, 0.0f, maximumDiameter) : 0.0f;
    const int w = std::max (sxTruncate (safeDiameter + wholePixelRoundUp), 1);
    int h = w;
    const bool shaped = shape && shape->hasPixels();
    // The height follows the shape's proportions: a 10-wide dab from a 30 x 20 shape gets 200 / 30
    // = 6 rows. The product is 64-bit because a tall shape could overflow an int.
    if (shaped)
        h = std::max ((int) ((juce::int64) w * shape->height / shape->width), 1);

    dab = makeSxRef<SxImageAlphaByte> (w, h);
    // A failed allocation still leaves dab set, only without pixels, so getDab has something to
    // return.
    if (! dab->hasPixels())
        return;

    const float cx = (float) w * 0.5f, cy = (float) h * 0.5f;
    const float outerRadius = safeDiameter * 0.5f;
    const float innerRadius = outerRadius - outerRadius * softness;
    // Softness 0 makes both radii equal and this infinite, but then no distance falls between them
    // and dabValue never uses it.
    const float inverseRamp = 1.0f / (outerRadius - innerRadius);

    const float columnScale = shaped ? (float) (shape->width - 1) / (w > 1 ? (float) (w - 1) : zeroDivisorStandIn) : 0.0f;
    const float rowScale = shaped ? (float) (shape->height - 1) / (h > 1 ? (float) (h - 1) : zeroDivisorStandIn) : 0.0f;

    for (int y = 0; y < h; ++y)
    {
        auto* line = dab->getLine (y);
        const float dy = (float) y - cy;
        const float dy2 = dy * dy;
        const juce::uint8* shapeLine = shaped ? shape->getLine (std::min (sxTruncate ((float) y * rowScale), shape->height - 1)) : nullptr;

        for (int x = 0; x < w; ++x)
        {
            const float dx = (float) x - cx;
            const float v = dabValue (std::sqrt (dx * dx + dy2), innerRadius, outerRadius, inverseRamp, strength);
            if (shapeLine != nullptr)
                line[x] = sxTruncateToByte ((float) shapeLine[std::min (sxTruncate ((float) x * columnScale), shape->width - 1)] * v);
            else
                line[x] = sxTruncateToByte (v * 255.0f);
        }
    }
}

const SxImageAlphaByte& SxBrush::getDab()
{
    if (! dab)
        buildDab();
    return *dab;
}

const SxImageAlphaByte& SxBrush::getScaledDab (float scale)
{
    const auto& base = getDab();
    const int sw = std::max (sxTruncate ((float) base.width * scale), 1);
    const int sh = std::max (sxTruncate ((float) base.height * scale), 1);

    if (sw == base.width && sh == base.height)
        return base;
    // Only one size is kept, so alternating between two scaled sizes resamples on each call.
    if (scaledDab && scaledDab->width == sw && scaledDab->height == sh)
        return *scaledDab;

    scaledDab = makeSxRef<SxImageAlphaByte> (sw, sh);
    if (! scaledDab->hasPixels())
        return *scaledDab; // too large to allocate: an empty dab stamps nothing

    // The corners are inclusive, so first and last pixels map onto each other: halving 10 columns
    // maps 0..9 onto 0..4.
    SxRectF from (0.0f, 0.0f, (float) (base.width - 1), (float) (base.height - 1));
    SxRectF to (0.0f, 0.0f, (float) (sw - 1), (float) (sh - 1));
    constexpr int bilinear = 1;
    scaledDab->copyScaled (base, from, to, bilinear);
    return *scaledDab;
}

juce::uint8 SxBrush::dabValueAt (float x, float y)
{
    const auto& image = scaledDab ? *scaledDab : getDab();
    const int px = sxTruncate (x), py = sxTruncate (y);
    return image.isInside (px, py) ? image.getLine (py)[px] : (juce::uint8) 0;
}
