#pragma once

#include "core/SxImageAlphaByte.h"

#include <functional>
#include <vector>

/** The mask Gaussian's integer taps for a radius on a w x h mask: weights holds 2f + 1
    entries, index k for offset k - f (the +f entry takes no part), total the sum of the
    first 2f. */
struct SxGaussianTaps
{
    std::vector<int> weights;
    int f = 0;
    long long total = 0;
};

SxGaussianTaps gaussianAlphaTaps (double radius, int w, int h);

/** The mask Gaussian's two passes (columns, then rows) from source into destination
    (the same size; they may be one image) in 16-bit lanes with 32-bit sums: taps at
    equal distances share their weight, so each pair of samples is added first and one
    multiply-add takes two such pairs. Every sum is the exact integer, and
    floor (sum / total) comes out as the plain integer quotient, so the bytes are those
    of the plain loop. rowDone (y), when given, follows each finished row. Runs only
    where the processor has AVX2 (and the vector width is not capped below it) and
    255 * total stays under 2^23; returns false, having changed nothing, otherwise. */
bool gaussianBlurAlphaVector (const SxImageAlphaByte& source, SxImageAlphaByte& destination, const SxGaussianTaps& taps,
                              const std::function<void (int)>& rowDone = {});
