#pragma once

#include <juce_core/juce_core.h>

/* The vector loops of the stack blur (weights r + 1 - |j|) for r below 256, where the
   total (r + 1)^2 is at most 2^16: every quotient is the exact truncated one, so any
   width gives the same bytes as the plain loops. Each returns false where no vector
   path runs (the caller keeps its plain loop). */

/** True when the vector loops take this radius on this processor. */
bool stackBlurLanesRun (int r) noexcept;

/** One row: e points at pixel 0 of the row padded with r + 1 copies of each end pixel
    on either side; writes the w blurred pixels (all four bytes) to out. */
bool stackBlurRowLanes (const juce::uint8* e, int w, int r, juce::uint8* out) noexcept;

/** One output row of the column pass over lanes bytes: writes sum / total, then steps
    the sums on by one row (entering at y + r + 1, next at y + 1, leaving at y - r). */
bool stackBlurColumnLanes (juce::uint8* out, juce::int32* sum, juce::int32* sumIn, juce::int32* sumOut, const juce::uint8* entering,
                           const juce::uint8* next, const juce::uint8* leaving, size_t lanes, int r) noexcept;
