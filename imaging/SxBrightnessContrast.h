#pragma once

#include <juce_core/juce_core.h>

/** The brightness-and-contrast curve of one value in 0..1: brightness (-1..1)
    first, then an S-shaped (contrast > 0) or flattening (contrast < 0) curve
    around 0.5. Contrast 0 returns the brightened value. */
float brightnessContrastValue (float v, float brightness, float contrast) noexcept;

/* The power-curve contrast and the brightness tables that several tone
   operations build the same way. Each operation keeps its own order of steps,
   precision and brightness form; these only fill the 256-entry tables. */

/** The largest contrast the curves take: 1 would need an infinite exponent. */
constexpr float largestContrast = 0.99f;

/** Contrast kept to -0.99..0.99 (NaN gives 0). */
float clampContrast (float contrast) noexcept;
/** Brightness kept to -1..1 (NaN gives 0): beyond it the byte tables would wrap. */
float clampBrightness (float brightness) noexcept;

/** The S-shaped (contrast > 0) or flattening (contrast < 0) curve around 128. */
struct SxContrastCurve
{
    juce::uint8 low[256];  // used below 128
    juce::uint8 high[256]; // used from 128 on
    bool active = false;   // contrast 0 leaves values alone

    juce::uint8 operator() (juce::uint8 v) const noexcept { return ! active ? v : (v >= 128 ? high[v] : low[v]); }
};

/** Exponent b + 1 for b < 0, 1 / (1 - b) otherwise (b clamped first), in double:
    high[i] = clamp (trunc ((1 - ((1 - i / 255) * 2)^e * 0.5) * 255)),
    low[i]  = clamp (trunc ((2 * (i / 255 in float))^e * 0.5 * 255)). */
SxContrastCurve makeContrastCurve (float contrast) noexcept;

/** The scaling brightness: (b + 1) * j for b < 0, else (1 - j / 255) * b * 255 + j,
    truncated in single precision (b clamped to -1..1, so no entry leaves 0..255). */
void buildScalingBrightnessTable (juce::uint8 (&table)[256], float brightness) noexcept;

/** The offset brightness: clamp (trunc (j + b / 2.55 * 255)), b * 100 levels. */
void buildOffsetBrightnessTable (juce::uint8 (&table)[256], float brightness) noexcept;

/** The one curve of the whole-image brightness and contrast: the scaling brightness
    table, then the contrast curve in single precision (values above 127 take the
    upper half). Infinite or NaN settings count as 0; both are clamped first. */
void buildBrightnessContrastTable (juce::uint8 (&table)[256], float brightness, float contrast) noexcept;
