/*
 * Turns a sketch's dark lines into bright ones for the segment scan, and tells the stroke builders
 * which pictures are empty.
 */
#include "drawing/strokes/SxSketchLines.h"

#include "filters/alpha/SxAlphaHelpers.h"
#include "filters/tone/SxToneAdjustments.h"

namespace
{
constexpr float lineBrightness = 0.4f;
constexpr float lineContrast = 0.95f;
} // namespace

SxImageAlphaByte invertedSketchLines (const SxImageRgbaBytes& sketch)
{
    SxImageAlphaByte grey (sketch);
    invert (grey);
    applyContrastCurve (grey, grey, lineBrightness, lineContrast);
    return grey;
}

// On false, both sketch stroke builders return early and leave their list untouched.
bool hasArea (const SxImageRgbaBytes& picture) noexcept
{
    return picture.hasPixels() && picture.width > 0 && picture.height > 0;
}
