#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

#include <vector>

/* Halftone screening: rotated threshold screens built from a spot function, with
   anti-aliased coverage, and a plain threshold against a grey pattern. Both write
   the destination over the area it shares with the source and keep the source's
   alpha. */

/** One cell position while a threshold matrix is built: its index (row x n + column)
    and its spot value. */
struct SpotSample
{
    juce::int32 index = 0;
    double value = 0.0;
};

/** -1 when a's value is below b's, 1 when b's is below a's, 0 otherwise. */
int compareSpotValues (const SpotSample& a, const SpotSample& b) noexcept;

/** The n x n thresholds (row-major) of spot function 0..4 of getSpotFunctions():
    a balanced function's values x 254 directly, the others their rank spread over
    0..254 (equal values keep their index order). n = 1 gives the single threshold 0;
    an index outside 0..4 or n < 1 gives an empty matrix. */
std::vector<juce::uint8> buildThresholdMatrix (int spotFunction, int n);

/** The largest cell side in oversampled units: the matrix holds n x n entries. */
constexpr int maxHalftoneCellSide = 2048;

/** Screens the source into the destination: cell size in pixels (its magnitude, at
    least 1; NaN counts as 1), oversample sub-samples per pixel side (kept to 1..16, so
    the weight sums stay within 32 bits), screen mode 0 (one screen at 15 degrees),
    3 (one at 45) or any other (red 15, green 75, blue 0), spot function 0..4 (any other
    index does nothing). A channel counts a sub-sample as ink-free where it is above
    the threshold. */
void halftoneScreen (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float cellSize, int oversample,
                     int screenMode, int spotFunction);

/** Red, green and blue become 255 where above the pattern's value at the same place
    (the pattern's last row and column repeat beyond it), else 0. */
void patternThreshold (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination,
                       const SxImageAlphaByte& pattern) noexcept;
