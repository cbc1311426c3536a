#pragma once

#include <juce_core/juce_core.h>

/** The generator behind the random colours of the segmentation and superpixel
    tools. Callers may pass their own; otherwise they share one process-wide
    instance, drawn in call order, which the colour-region graph's seed argument
    seeds. Like the other shared generators it is meant for one thread at a time. */
class SegmentRandom
{
public:
    explicit SegmentRandom (juce::uint32 seed = 1) noexcept { setSeed (seed); }

    void setSeed (juce::uint32 seed) noexcept { state = (juce::uint64) seed * 0x9e3779b97f4a7c15ull + 1; }

    /** The next value in 0 .. 2^31 - 1. */
    int next() noexcept
    {
        // 64-bit LCG (Knuth's MMIX constants); the high bits are the well-mixed ones.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return (int) (state >> 33);
    }

private:
    juce::uint64 state = 0;

    JUCE_DECLARE_NON_COPYABLE (SegmentRandom)
};

/** The process-wide instance. */
SegmentRandom& sharedSegmentRandom() noexcept;
