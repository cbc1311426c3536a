#pragma once

#include "core/SxImageAlphaByte.h"

#include <vector>

/** For the pixels of every step-th row of the mask (row y / step of the result
    holds row y, w values a row), the |dx| + |dy| distance to the nearest pixel
    that is at most level or lies outside the mask, saturated at limit (1 to 65535).
    0 for the pixels at most level themselves; empty for an empty mask or a step below 1. */
std::vector<juce::uint16> brightDistances (const SxImageAlphaByte& mask, int level, int limit, int step);
