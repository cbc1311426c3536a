#pragma once

#include "core/SxImageRgbaBytes.h"
#include "drawing/shading/SxRowBands.h"

#include <functional>

/* The split-and-merge engine of effects whose work splits into a top and a
   bottom half of their image. Each half is copied, with an overlap band of
   rows beyond it, into a block of its own; both halves render at once, each on
   its own thread; the calling thread waits for both (however long they take)
   and copies rows 0 .. half - 1 back from the top block and the rest from the
   bottom block, so the result never depends on which half finishes first. */

/** Renders one half into its block. The view shows the effect image from the
    block's first row on (same rows as the block): the half may read it, never
    write through it, since the other half reads the same rows meanwhile. */
using SxHalfRenderer = std::function<void (SxImageRgbaBytes& block, const SxImageRgbaBytes& view)>;

/** Runs the two halves of image (half = height / 2) with overlap rows (kept to
    0 .. min (half, height - half)) and merges them back into image. A half
    without rows (an image of one row has no top half) is not rendered. */
void renderDualCoreHalves (SxImageRgbaBytes& image, int overlap, const SxHalfRenderer& renderTop,
                           const SxHalfRenderer& renderBottom);

/** The top half's thread ("DualCoreEffectTopThread"). */
class TopHalfThread : public SxBandWorker
{
public:
    TopHalfThread (const SxHalfRenderer& render, SxImageRgbaBytes& block, const SxImageRgbaBytes& view);
    ~TopHalfThread() override;
protected:
    void runBand() override;

private:
    const SxHalfRenderer& render;
    SxImageRgbaBytes& block;
    const SxImageRgbaBytes& view;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TopHalfThread)
};

/** The bottom half's thread ("DualCoreEffectBottomThread"). */
class BottomHalfThread : public SxBandWorker
{
public:
    BottomHalfThread (const SxHalfRenderer& render, SxImageRgbaBytes& block, const SxImageRgbaBytes& view);
    ~BottomHalfThread() override;
protected:
    void runBand() override;

private:
    const SxHalfRenderer& render;
    SxImageRgbaBytes& block;
    const SxImageRgbaBytes& view;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BottomHalfThread)
};
