#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

#include <array>

/* Levels through a 256-entry table from a black point, a white point, a gamma
   setting (0.5 is linear) and an amount (0 keeps the values), automatic levels
   from a thumbnail's luminance, and masks of a brightness band. Regions are
   inclusive and clipped to the image; null, the empty box and all-zero mean the
   whole image. */

/** Exponent e = (g - 0.49) * 15 + 1 above 0.5, else g + 0.5 (never below 0; NaN
    counts as 0.5). Entry: 255 from white on, 0 up to black, between them
    t = trunc ((i - b) / (w / 255 - b / 255)) clamped, then trunc (powf (t / 255, e) * 255)
    when e is not 0; an amount below 1 mixes with the identity. Amount kept to 0..1. */
std::array<juce::uint8, 256> makeLevelsTable (int black, int white, float gammaSetting, float amount) noexcept;

/** Red, green and blue of the region's pixels whose alpha is not 0. */
void levels (SxImageRgbaBytes& image, int black, int white, float gammaSetting, float amount, const SxRectF* region = nullptr) noexcept;
/** The region's values that are not 0. */
void levels (SxImageAlphaByte& image, int black, int white, float gammaSetting, float amount, const SxRectF* region = nullptr) noexcept;

/** Other callers' name for levels. */
inline void applyLevels (SxImageRgbaBytes& image, int black, int white, float gammaSetting, float amount,
                         const SxRectF* region = nullptr) noexcept
{
    levels (image, black, white, gammaSetting, amount, region);
}
inline void applyLevels (SxImageAlphaByte& image, int black, int white, float gammaSetting, float amount,
                         const SxRectF* region = nullptr) noexcept
{
    levels (image, black, white, gammaSetting, amount, region);
}

/** Counts of trunc ((blue + green + red) / 3) over a 100 x 100 nearest-neighbour
    thumbnail. Transparent samples count in no bin; the others are scaled up so the
    bins add up to the 10 000 samples of an opaque thumbnail (the thresholds of
    autoLevels are on that scale). An empty or wholly transparent image gives zeros. */
std::array<int, 256> lumaHistogram (const SxImageRgbaBytes& image);

/** Black and white points from lumaHistogram (bins above 10 samples), then levels with
    gamma setting (white - black) * 0.5 / 255 and the amount. */
void autoLevels (SxImageRgbaBytes& image, float amount, const SxRectF* region = nullptr);

/** The points autoLevels uses: white one above the highest bin above 10 (255 when
    that is bin 255, 0 when none), black one below the first bin of 10 or more (0
    when that is bin 0, 255 when none). */
struct SxLevelsPoints
{
    int black, white;
};
SxLevelsPoints autoLevelsPoints (const std::array<int, 256>& histogram) noexcept;

/** Mask of brightness e = trunc ((r + g + b) / 3): 255 inside low..high, fading to 0
    over softness levels on both sides. Image and mask of one size. */
void lumaBandMask (const SxImageRgbaBytes& image, SxImageAlphaByte& mask, int low, int high, int softness) noexcept;
/** 255 inside low..high - 1; from high on (and below low) fading with the distance to high. */
void lumaBandMaskUpper (const SxImageRgbaBytes& image, SxImageAlphaByte& mask, int low, int high, int softness) noexcept;
