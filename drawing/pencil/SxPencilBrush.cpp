/*
 * Builds the pencil's round dab, a square alpha mask, and keeps the diameter within the brush's
 * limits. The constructor and setUp() settle diameter, strength and softness; buildDab() turns
 * them into the mask and has to run again after a change to them. A brush with a shape image is
 * left to the base class.
 */
#include "drawing/pencil/SxPencilBrush.h"

#include "core/SxNumeric.h"

#include <algorithm>
#include <cmath>

namespace
{
/** Just under a whole pixel, so that a whole diameter does not grow the dab. */
constexpr float wholePixelRoundUp = 0.99f;
} // namespace

// A virtual call in the base constructor cannot reach this class's buildDab(), so callers that
// draw build the dab after construction.
SxPencilBrush::SxPencilBrush (float pencilSize) : SxBrush (diameterForSize (pencilSize), 1.0f, 1.0f)
{
}

float SxPencilBrush::diameterForSize (float pencilSize) noexcept
{
    // The negated test catches NaN too; a size such as 0.7 passes it and truncates to 0 below.
    if (! (pencilSize > 0.0f))
        return 0.0f;
    return std::trunc (std::min (pencilSize, maximumDiameter));
}

void SxPencilBrush::setUp (float newDiameter, float newStrength)
{
    diameter = std::isfinite (newDiameter) ? std::clamp (newDiameter, 0.0f, maximumDiameter) : 0.0f;
    strength = newStrength;
    softness = 1.0f;
    buildDab();
}

void SxPencilBrush::buildDab()
{
    if (shape && shape->hasPixels())
    {
        SxBrush::buildDab();
        return;
    }
    dab.reset();
    const float safeDiameter = std::isfinite (diameter) ? std::clamp (diameter, 0.0f, maximumDiameter) : 0.0f;
    // Diameter 10 gives 10 pixels, 10.5 gives 11, and 0 still gets a one-pixel mask.
    const int n = std::max ((int) std::trunc (safeDiameter + wholePixelRoundUp), 1);
    dab = makeSxRef<SxImageAlphaByte> (n, n);
    if (! dab->hasPixels())
        return;

    const float r = safeDiameter / 2.0f;
    const float inner = r - r * softness;
    // When r equals inner, as with diameter 0, this is infinite, but then no distance falls
    // between the two and it goes unused.
    const float k = 1.0f / (r - inner);
    const float centre = (float) n / 2.0f;
    for (int i = 0; i < n; ++i)
    {
        auto* line = dab->getLine (i);
        const float dy = (float) i - centre;
        for (int j = 0; j < n; ++j)
        {
            const float dx = (float) j - centre;
            const float d = std::sqrt (dx * dx + dy * dy);
            float weight = 0.0f;
            if (d < inner)
                weight = strength;
            else if (d < r)
            {
                const float t = (r - d) * k;
                // At softness 1, halfway out, t is 0.5 and the weight 0.0625, so full strength
                // gives the byte 15.
                weight = t * t * t * t * strength;
            }
            line[j] = sxTruncateToByte (255.0f * weight);
        }
    }
}
