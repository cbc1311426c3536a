#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

#include <vector>

/* Tone quantising and tone-to-colour maps. Colour lists hold colour words (alpha
   in the low byte, then red, green, blue). */

/** Each value v becomes step x min (v / width, levels - 1) with width = trunc (256 /
    levels) and step = trunc (255 / (levels - 1)); levels are clamped to 2..256.
    The colour form changes red, green and blue and keeps alpha. */
void posterise (SxImageRgbaBytes& image, int levels) noexcept;
void posterise (SxImageAlphaByte& image, int levels) noexcept;
/** The alpha posterise under the name the drawing code calls. */
inline void posterizeAlpha (SxImageAlphaByte& image, int levels) noexcept { posterise (image, levels); }

/** Values v with low <= v < high become value, all others 255 - value. */
void threshold (SxImageAlphaByte& image, int low, int high, juce::uint8 value) noexcept;

/** Each pixel's red, green, blue move from the dark colour (black) to the light
    colour (white) by x = trunc ((R + G + B) / 3) / 255; alpha stays. */
void gradientMapTwoColours (SxImageRgbaBytes& image, juce::uint32 dark, juce::uint32 light) noexcept;

/** The ramp through the first five colours (255 / n steps between neighbours, then
    colour 4) indexed by the luminance 0.32 R + 0.39 G + 0.29 B; each pixel becomes
    the whole ramp word, alpha included. Fewer than five colours change nothing. */
void gradientMapFiveColours (SxImageRgbaBytes& image, const std::vector<juce::uint32>& colours) noexcept;

/** The ramp of 4 x (255 / (n - 1)) words between the first five colours, indexed by
    the grey mean sharpened by 80 pixels per 1024 of the longer side. */
void gradientMapSharpened (SxImageRgbaBytes& image, const std::vector<juce::uint32>& colours) noexcept;

/** The ramp table: for each of the four neighbouring pairs of the first five colours,
    count words lerped from the first toward the second by i / count; then colour 4
    when withLast. Exposed for the tests. */
std::vector<juce::uint32> buildColourRamp (const std::vector<juce::uint32>& colours, int count, bool withLast);
