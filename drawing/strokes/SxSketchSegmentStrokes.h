#pragma once

#include "core/SxImageRgbaBytes.h"
#include "drawing/pencil/SxPencilBrush.h"
#include "imaging/SxSegment.h"
#include "imaging/SxStroke.h"

/** True when every pixel of the straight line between the truncated points,
    both ends included, is at least threshold. Pixels outside the mask count as 0. */
bool hasLineOfSight (SxPoint from, SxPoint to, int threshold, const SxImageAlphaByte& mask);

/** Short straight segments through the bright (above 100) parts of the mask:
    from every bright grid point (scanStep apart) not on an earlier segment,
    a fill bounded to 0.7 x maximumReach finds the farthest pixel more than
    0.7 x minimumReach away that is in straight sight. Appends to the list. */
void extractEdgeSegments (const SxImageAlphaByte& mask, juce::Array<SxSegment>& segments, float minimumReach,
                          float maximumReach, float scanStep, float neighbourStep);

/** Every how many segments a chain starts for a density percentage (100 gives 6,
    10 gives 66, 1000 gives 1; 0 or less gives 1). */
int chainStride (int density, int segmentCount) noexcept;

/** Chains segments (every stride-th one, from the density percentage, starts a
    chain) into jittered splines cut into five strokes coloured from the picture. */
void chainSegmentsIntoStrokes (const juce::Array<SxSegment>& segments, int density, int seed, const SxBrush& brush,
                               const SxImageRgbaBytes& picture, juce::Array<SxStroke>& strokes);

/** The first segment of the list that starts within 5 of the end point and
    runs within 0.875 radians of the direction, at index from or later; -1 when none. */
class SegmentStartIndex
{
public:
    explicit SegmentStartIndex (const juce::Array<SxSegment>& segments);
    int findNext (SxPoint end, double direction, int from) const;

private:
    const juce::Array<SxSegment>& segments;
    std::vector<double> directions;
    int columns = 0, rows = 0;
    float originX = 0, originY = 0;
    std::vector<std::vector<int>> cells;
};

/** Segment strokes from two inverted pencil sketches of the picture (its lines). */
void buildSketchContourStrokes (const SxImageRgbaBytes& picture, juce::Array<SxStroke>& strokes, int density, int seed,
                                float sketchRadius, const SxBrush& brush);

/** Segment strokes through the flat areas of the picture, up to its edges. */
void buildSketchEdgeStrokes (const SxImageRgbaBytes& picture, juce::Array<SxStroke>& strokes, int density, int seed,
                             const SxBrush& brush, float edgeDetail);
