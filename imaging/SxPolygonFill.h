#pragma once

#include "core/SxImageAlphaByte.h"

#include <vector>

/* Scan-line polygon fill on whole pixels. Edges wait in buckets by their first
   row and then live in an active list that is never re-sorted, so a crossing
   outline pairs its edges in the order they entered. Each edge steps its x with
   an integer error term, so slanted edges land on the same pixels on every
   machine (a float crossing can differ by one on a slanted edge). */

struct SxIntPoint
{
    int x = 0, y = 0;
};

/** Sets every pixel strictly between the paired edges of each row to value; rows
    from the smallest to the largest y (each edge covers [its top y, its bottom y)),
    edges with both ends on one row ignored. The outline is closed implicitly (the
    last point pairs with the first). Points farther than polygonCoordinateLimit
    from the origin make the outline no polygon of an image: nothing is filled. */
void fillPolygonEdgeTable (SxImageAlphaByte& mask, const std::vector<SxIntPoint>& outline, juce::uint8 value) noexcept;

/** Coordinates beyond this are not image points (the row walk would be endless). */
constexpr int polygonCoordinateLimit = 1000000;
