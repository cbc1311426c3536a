#pragma once

#include "filters/colour/SxDeriche.h"

#include <cstddef>

/* Wide forms of the Deriche blur's inner loops, chosen at run time by the processor and
   the vector-width limit; each gives the bits of the one-at-a-time loops. */

/** Both passes over eight interleaved lines of byte samples (sample k of line j at x[8k + j]), each line
    getting exactly what dericheFilterLine gives it alone. False (nothing done) where
    the processor or the limit allows no wide loop. */
bool sxDericheFilterEightLanesWide (const SxDericheCoefficients& c, const juce::uint8* x, double* causal, double* anticausal, int count) noexcept;

/** bytes[k] = dericheStoreSum of causal[k] + anticausal[k] for k < count, wide where
    the processor allows. */
void sxDericheSumsToBytes (const double* causal, const double* anticausal, juce::uint8* bytes, size_t count) noexcept;
