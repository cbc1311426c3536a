#pragma once

#include "core/SxImageRgbaBytes.h"

/* Tints that pick a point on the ramp black -> colour -> white by a pixel's
   lightness and move the pixel toward it, and the lightness weights around them.
   Pixels are four bytes (alpha, red, green, blue); colour words hold alpha in
   their low byte. The byte forms read the shared mixing tables (initBlendTables)
   entry by entry as bytes, so their truncations are those of the tables. */

/** Builds the mixing tables and the two lightness ramps (766 floats indexed by
    R + G + B) once per process; safe from any thread. */
void initBlendTablesFloat();

/** Dark sums (<= 382) run black -> colour, light ones colour -> white, laid on with
    the colour's alpha through the tables; the pixel's alpha becomes 255. */
void tintPixelByLightness (juce::uint8* pixel, juce::uint32 colour) noexcept;

/** The same with the colour's alpha scaled by amount (low byte kept; NaN counts as 0);
    the pixel's alpha stays, and a colour of alpha 0 leaves the pixel alone. */
void tintPixelByLightnessScaled (juce::uint8* pixel, juce::uint32 colour, float amount) noexcept;

/** w = (weight * colour alpha) >> 8 (weight kept to 0..255); each colour byte becomes
    inverse[w][p] + multiply[w][c]. Alpha stays. */
void blendPixelWithTablesScaled (juce::uint8* pixel, const juce::uint8* colourPixel, int weight) noexcept;

namespace Pixel
{
/** The float form: base black (lightness <= 0.5) or white moved toward the colour by
    the lightness' distance from it, given the pixel's alpha; the pixel moves toward
    that by amount (NaN counts as 0). */
void tintByLightness (juce::uint8* pixel, juce::uint32 colour, float amount) noexcept;
} // namespace Pixel

/** Every pixel moves by amount toward white moved toward the colour by its darkness
    (1 - trunc (S / 3) / 255), keeping its alpha: shadows take the colour, lights go white. */
void tintShadows (SxImageRgbaBytes& image, juce::uint32 colour, float amount) noexcept;

/** trunc ((R + G + B) / 3) / 255 of a colour word. */
float averageLightness (juce::uint32 colour) noexcept;
/** Smooth bump over low..high (0 outside, 1 in the middle); 0 when low >= high. */
float lightnessBand (juce::uint32 colour, float low, float high) noexcept;
/** Smooth step from 0 at edge - width to 1 at edge and above. */
float lightnessStep (juce::uint32 colour, float edge, float width) noexcept;
