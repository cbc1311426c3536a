#pragma once

#include "core/SxImageRgbaBytes.h"

#include <vector>

/* Seeded colour jitter: one offset per channel drawn from the seed
   (randomForCoordinate (channel, seed), within +-0.35 * 128 * amount), applied
   through a raised-cosine weight that is 0 at 0, about 1 at 127/128 and almost
   0 at 255, so black never moves and the extremes barely do. The result depends
   on the seed and amounts alone. NaN amounts count as 0. */

/** The three 256-entry curves (each vector emptied and refilled). */
void buildJitterCurves (int seed, float amountRed, float amountGreen, float amountBlue, std::vector<juce::uint8>& red,
                        std::vector<juce::uint8>& green, std::vector<juce::uint8>& blue);

/** Jitters red, green and blue of one pixel; alpha stays. */
void jitterPixelColour (juce::uint8* pixel, int seed, float amountRed, float amountGreen, float amountBlue);

/** Writes the jittered source pixel at each position of the destination, with the
    source's alpha (0 where the destination reaches past the source). */
void jitterImageColours (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, int seed, float amountRed,
                         float amountGreen, float amountBlue);
