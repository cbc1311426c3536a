#pragma once

// The brush benchmarks' mouse path and what they count per move. The path: a drag sweeping diagonally across the picture
// and back, a fifth of the brush per move, bouncing off a 100-pixel margin.
#include "AllocationCounter.h"
#include "core/SxImageMemory.h"

#include <benchmark/benchmark.h>
#include <juce_graphics/juce_graphics.h>

namespace benchdrag
{
class DiagonalDrag
{
public:
    DiagonalDrag (int pictureWidth, int pictureHeight, float brushSize)
        : width ((float) pictureWidth), height ((float) pictureHeight),
          dx (brushSize / 5.0f * 0.7071f), dy (dx * height / width)
    {
    }

    /** The next point of the drag. */
    juce::Point<float> next() noexcept
    {
        const juce::Point<float> p (x, y);
        if (x + dx > width - margin || x + dx < margin)
            dx = -dx;
        if (y + dy > height - margin || y + dy < margin)
            dy = -dy;
        x += dx;
        y += dy;
        return p;
    }

private:
    static constexpr float margin = 100.0f;
    float width, height, dx, dy, x = margin, y = margin;
};
/** What a drag's moves cost besides time: every heap allocation, the pixel
    blocks and the CPU time of all threads from its making, reported per move
    (one benchmark iteration is one move). */
class MoveCounters
{
public:
    void report (benchmark::State& state) const
    {
        state.counters["allocationsPerMove"] = benchmark::Counter (
            (double) (allocationcounter::count() - allocations), benchmark::Counter::kAvgIterations);
        state.counters["pixelBlocksPerMove"] = benchmark::Counter (
            (double) (sximage::getPixelAllocationCount() - pixelBlocks), benchmark::Counter::kAvgIterations);
        state.counters["allThreadsCpuMs"] = benchmark::Counter ((processCpuSeconds() - cpu) * 1000.0,
                                                                benchmark::Counter::kAvgIterations);
    }

private:
    std::uint64_t allocations = allocationcounter::count();
    juce::int64 pixelBlocks = sximage::getPixelAllocationCount();
    double cpu = processCpuSeconds();
};
} // namespace benchdrag
