#pragma once

#include "core/SxImageRgbaBytes.h"
#include "drawing/segment/DisjointSetForest.h"
#include "drawing/segment/FloatPlane.h"
#include "drawing/segment/SegmentRandom.h"

#include <cstdint>
#include <memory>
#include <vector>

/* Felzenszwalb-Huttenlocher graph segmentation of a colour picture: pixels joined to
   four neighbours (right, down, down-right, up-right) by the colour distance of a
   Gaussian-smoothed copy; edges taken in increasing weight (equal weights in the
   order they were made, so results repeat) merge two regions when the edge is no
   heavier than either region's threshold; regions below the minimum size are then
   absorbed along the sorted edges. */

struct GraphEdge
{
    float weight;
    int a, b;
};

/** Sorts the edges by weight (stable) and merges with threshold constant c. A NaN c
    merges nothing. Null when the forest cannot be allocated. */
std::unique_ptr<DisjointSetForest> segmentEdges (int vertexCount, int edgeCount, GraphEdge* edges, float c);

/** The most bytes the edge array of one segmentation may take (about 48 a pixel);
    a larger picture is refused. Returns the previous limit. */
std::int64_t setMaxSegmentEdgeBytes (std::int64_t bytes) noexcept;

/** Chooses how the entry points keep their edges: packed 64-bit words (the default) or
    plain records. Both give the same forest; tests compare them. Returns the previous choice. */
bool setPackedSegmentEdges (bool packed) noexcept;

// Entry points on a picture. minSize is truncated toward zero after clamping (NaN
// and negatives act as 0); a sigma that is not finite acts as 0.01 (no smoothing).

/** A forest whose roots carry their region's mean colour at alpha 255 (other elements
    0) and whose every element points at its root. Null, image unchanged, when the
    picture is too large. */
std::unique_ptr<DisjointSetForest> segmentGraph (const SxImageRgbaBytes& image, float sigma, float k, float minSize);

/** Repaints red, green and blue with one random colour per region; alpha is kept.
    Returns the region count (0 when refused, image unchanged). */
int segmentGraphRandomColors (SxImageRgbaBytes& image, float sigma, float k, float minSize,
                              SegmentRandom& random = sharedSegmentRandom());

/** Repaints red, green and blue with one palette colour per region (drawn from the
    shared generator); alpha is kept. An empty palette leaves the image unchanged. */
int segmentGraphPaletteColors (SxImageRgbaBytes& image, float sigma, float k, float minSize,
                               const std::vector<juce::uint32>& palette);

/** Watershed regions with seed threshold 10 and the given smoothing. */
bool watershedSegmentImage (SxImageRgbaBytes& image, float sigma) noexcept;

inline bool floatLess (float a, float b) noexcept { return a < b; }

/** The red, green, blue of every pixel (alpha dropped); null when it cannot be allocated. */
std::unique_ptr<RgbPlane> rgbPlaneOf (const SxImageRgbaBytes& image);
