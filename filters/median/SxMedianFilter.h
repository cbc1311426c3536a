#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/SxWorkerThread.h"

#include <juce_core/juce_core.h>

/* Square-window medians whose cost per pixel does not grow with the radius:
   per-column histograms moved down row by row and a kernel histogram moved
   along the row, each split into 16 coarse and 16 x 16 fine bins. Borders
   replicate the edge rows and columns, whatever the image size (an image
   narrower or shorter than the window included). Each byte of a pixel is its
   own channel; RGBA images filter alpha like the colours.

   Radii are kept to 0..max (width, height) (with replicated borders a larger
   window only piles up more copies of the edges) and below 23000, where the
   window's count would leave 32 bits. */

/** Radius 0 copies. Source and destination of one size; the same image works from a copy. */
void medianFilterRgba (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, int radius) noexcept;
/** The float radius some callers hold is truncated toward zero (NaN and negatives copy). */
void medianFilterRgba (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float radius) noexcept;
void medianFilterAlpha (const SxImageAlphaByte& source, SxImageAlphaByte& destination, int radius) noexcept;

/** The byte core: cuts the image into vertical stripes (neighbours overlapping by
    2r columns) so that one stripe's histograms fit in memoryBudget bytes, and
    filters each. Source and destination must not overlap. */
void medianFilterBytes (const juce::uint8* source, juce::uint8* destination, int width, int height, int sourceStride,
                        int destinationStride, int radius, int channels, size_t memoryBudget) noexcept;

/** The bytes the image entry points give the core per stripe. */
constexpr size_t medianStripeBudget = 0x80000;

/** The image filtered in place in two halves: the upper one on a worker thread,
    the lower one here; each half reads r rows of context from the other, so the
    result equals the one-thread filter. Waits for the worker without a limit. */
void medianFilterThreaded (SxImageRgbaBytes& image, int radius);
void medianFilterThreaded (SxImageAlphaByte& image, int radius);

/** The workers of the two-half form: each filters its piece in place with the
    radius truncated to an integer. */
class MedianFilterColorThread : public SxWorkerThread
{
public:
    MedianFilterColorThread (SxImageRgbaBytes& piece, float radius);
    ~MedianFilterColorThread() override;
private:
    void work() override;

    SxImageRgbaBytes& piece;
    float radius;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MedianFilterColorThread)
};

class MedianFilterAlphaThread : public SxWorkerThread
{
public:
    MedianFilterAlphaThread (SxImageAlphaByte& piece, float radius);
    ~MedianFilterAlphaThread() override;
private:
    void work() override;

    SxImageAlphaByte& piece;
    float radius;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MedianFilterAlphaThread)
};
