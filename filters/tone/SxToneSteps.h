#pragma once

#include <juce_core/juce_core.h>

/* Per-pixel tone steps of the composite toning effects. Each takes the output pixel
   (four bytes: alpha, red, green, blue), the input pixel P packed, its guide bytes and
   amounts, and returns the output pixel. Every step ends by fading toward P by
   1 - amount, so amount 0 returns P. */

/** Overlays lightness with the grey q twice (HSL form), scaling saturation by k each
    time, weighted by the shadow guide r: weight 1 below 0.45 * 255, 0 from 0.6 * 255. */
juce::uint8* shadowOverlayStep (juce::uint8* out, juce::uint32 input, juce::uint8 q, juce::uint8 r, float amount,
                                float saturation) noexcept;

/** Screens bright lightness by the lightness p twice, weighted by the pixel's brightness
    where the blurred lightness q is above half. */
juce::uint8* highlightCurveStep (juce::uint8* out, juce::uint32 input, juce::uint8 p, juce::uint8 q, float amount,
                                 float saturation) noexcept;

/** Overlays the colour with the grey q twice, weighted by the shadow guide r. */
juce::uint8* shadowGreyOverlayStep (juce::uint8* out, juce::uint32 input, juce::uint8 q, juce::uint8 r, float amount) noexcept;

/** A mild contrast curve where the tone guide q is near black or white, none at mid-grey. */
juce::uint8* midtoneContrastStep (juce::uint8* out, juce::uint32 input, juce::uint8 q, float amount) noexcept;

namespace Pixel
{
/** Red, green and blue through the scaling brightness table, then the contrast curve
    around 128. The tables are cached per thread for the last brightness and contrast;
    brightness is clamped to -1..1 and contrast to -0.99..0.99. Alpha stays. */
void brightnessContrast (juce::uint8* pixel, float brightness, float contrast) noexcept;
} // namespace Pixel

/** The same on one byte, with its own per-thread cache. */
void brightnessContrastByte (juce::uint8& value, float brightness, float contrast) noexcept;
