#pragma once

#include "core/SxImageAlphaByte.h"

#include <vector>

/** The mask Gaussian's two passes (columns, then rows, in place) in 16-bit lanes with
    32-bit sums: taps at equal distances share their weight, so each pair of samples
    is added first and one multiply-add takes two such pairs. Every sum is the exact
    integer, and floor (sum / total) comes out as the plain integer quotient, so the
    bytes are those of the plain loop. Runs only where the processor has AVX2 (and the
    vector width is not capped below it) and 255 * total stays under 2^23; returns
    false, having changed nothing, otherwise. weights holds 2f + 1 entries, index k
    for offset k - f (the +f entry is not used). */
bool gaussianBlurAlphaVector (SxImageAlphaByte& image, const std::vector<int>& weights, int f, long long total);
