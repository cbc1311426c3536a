#pragma once

#include "core/SxImageRgbaBytes.h"

/** The alpha-weighted box blur of radius r over the top-left w x h of in into
    destination (distinct images), with AVX2: column sums of (a, r a, g a, b a) in 32-bit
    lanes, a running sum along each row, and four pixels' quotients at a time in double
    by the same reciprocal-and-truncate steps as the plain loop, so the bytes are the
    same. Returns false, having written nothing, where the processor lacks AVX2 (or the
    vector width is capped below it) or a window's sums could reach 2^31. */
bool alphaWeightedBoxBlurVector (const SxImageRgbaBytes& in, SxImageRgbaBytes& destination, int w, int h, int r);
