/*
 * Cuts an image's rows into contiguous inclusive bands, with the calling thread's band last, as
 * runRowBands expects; a height of zero or less gives only empty bands.
 */
#include "drawing/shading/SxRowBands.h"

#include <algorithm>

std::vector<SxRowBand> splitRowsForProcessors (int height, int processors)
{
    height = std::max (height, 0);
    if (processors <= 1)
        return { { 0, height - 1 } };
    if (processors == 2)
        return splitRowsInTwo (height, processors);
    const int q = height / 4;
    // Clipping to the image keeps the short bands of a tiny image empty rather than negative.
    auto clipped = [height] (int top, int bottom) { return SxRowBand { std::max (top, 0), std::min (bottom, height - 1) }; };
    // For height 100, q is 25 and the bands are 0-24, 25-48, 49-72 and 73-99.
    return { clipped (0, q - 1), clipped (q, 2 * q - 2), clipped (2 * q - 1, 3 * q - 3), clipped (3 * q - 2, height - 1) };
}

std::vector<SxRowBand> splitRowsInTwo (int height, int processors)
{
    height = std::max (height, 0);
    if (processors <= 1)
        return { { 0, height - 1 } };
    const int q = height / 2;
    return { { 0, q - 1 }, { q, height - 1 } };
}
