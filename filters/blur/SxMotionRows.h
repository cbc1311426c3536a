#pragma once

#include <juce_core/juce_core.h>

/* The inner loops of the directional blur along rows, on 32-bit prefix sums of
   (alpha, alpha * red, alpha * green, alpha * blue): a window sum is the difference
   of two prefix entries, exact modulo 2^32 while the true sum stays below it. */

/** One prefix row of a source row: q[0..3] = 0, then q[4 (x + 1) + c] adds pixel x's
    alpha (c = 0) or alpha times colour c. */
void motionPrefixRow (const juce::uint8* pixels, juce::uint32* q, int width) noexcept;

/** One stretch of every pixel's walk: the sums add prefix[4 x + hi + c] - prefix[4 x + lo + c]. */
struct MotionTap
{
    const juce::uint32* prefix;
    int lo, hi;
};

/** Pixels x0.. of one row whose walks all lie inside the source, as many as the
    widest vector path takes (a multiple of its step, at most x1 - x0): alpha =
    trunc (sum / count), colour = trunc (colour sum / alpha sum) unless alpha is 0
    (then the colour bytes stay). At most 128 samples (count). Returns how many were
    written; 0 where no vector path runs (the caller writes the rest). */
int motionWindowPixels (juce::uint8* out, int x0, int x1, const MotionTap* taps, int tapCount, int count) noexcept;
