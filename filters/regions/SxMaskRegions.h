#pragma once

#include "core/SxImageAlphaByte.h"
#include "imaging/SxToneBlend.h"

#include <vector>

/* Bright regions (blobs) of a mask: a pixel qualifies when its value is at least
   the threshold, and regions are 4-connected. Bounds are inclusive pixel
   coordinates (left, top, right, bottom); a seed is a region's first pixel in scan
   order. The fills keep their own stack, so a region as large as the image costs
   no call depth. */

/** The most regions one scan collects: a noisy mask costs at most this many fills. */
constexpr int maxMaskRegions = 1000;

/** Labels the region holding (x, y) in labels (the mask's size) and writes its bounds,
    which always include (x, y). A start pixel that does not qualify or is labelled
    already still lets the run from x - 1 leftwards fill. A start outside the mask, label 0
    (which marks nothing) or labels of another size fill nothing. */
void floodFillLabel (const SxImageAlphaByte& mask, SxImage16& labels, int threshold, SxRectF& bounds, int x, int y,
                     juce::uint16 label) noexcept;

/** The same fill, copying the region into target (the source's size; a non-zero target
    value counts as filled) stretched to 1..255: trunc ((v - t) / (255 - t) * 255) + 1,
    and 255 everywhere for threshold 255. */
void floodFillGraded (const SxImageAlphaByte& source, SxImageAlphaByte& target, int threshold, SxRectF& bounds, int x,
                      int y) noexcept;

/** Appends the regions found in the area (null = whole mask; clipped to the mask) to
    regions and, in flood mode, their seeds to seeds. Flood mode labels each region
    (1, 2, ...) and stops at maxMaskRegions; scan mode marks every qualifying pixel
    with 1 and appends the single box around all of them, when there is one. labels
    may be null (or of another size: then a private map is used); given, it is cleared. */
void findMaskRegions (const SxImageAlphaByte& mask, SxImage16* labels, std::vector<SxRectF>& regions,
                      std::vector<juce::Point<float>>& seeds, int threshold, bool floodMode,
                      const SxRectF* area = nullptr);

/** Reduces the mask to black and white (a negative one, white on all four edges, is
    inverted) with at most maxRegions regions, smoothing it by a median when there are
    too many. Returns false, leaving the mask alone, when it ends with no region or
    still too many. */
bool cleanMaskRegions (SxImageAlphaByte& mask, int maxRegions);
