#pragma once

#include "core/SxRectF.h"

#include <juce_graphics/juce_graphics.h>

/* Small 2-D helpers on float points (image pixels, x right, y down). */

using SxPoint = juce::Point<float>;

inline float square (float x) noexcept { return x * x; }
float pointDistance (SxPoint a, SxPoint b) noexcept;
float squaredDistance (SxPoint a, SxPoint b) noexcept;
SxPoint midpoint (SxPoint a, SxPoint b) noexcept;
float vectorLength (SxPoint v) noexcept;
bool isZeroPoint (SxPoint p) noexcept;

/** Divides the vector by its length and returns the length. */
float normalise3 (float* vector3) noexcept;

/** False for an empty rectangle; otherwise true on or inside its edges. */
bool rectContainsPoint (const SxRectF& rect, SxPoint p) noexcept;
void clampPointToRect (SxPoint& p, const SxRectF& rect) noexcept;

/** |cross (p - a, b - a)| / |b - a|. */
float distanceToLine (SxPoint p, SxPoint a, SxPoint b) noexcept;
/** (-y, x) for side 0, (y, -x) for any other. */
SxPoint perpendicular (SxPoint v, int side) noexcept;
/** v = (x cos a + y sin a, y cos a - x sin a). */
void rotateVector (SxPoint& v, float angle) noexcept;
void rotatePointAround (SxPoint& p, float angle, SxPoint centre) noexcept;
/** Each coordinate is cubicBlendWeight at t over the four points' coordinates. */
void splinePoint (SxPoint& out, SxPoint p0, SxPoint p1, SxPoint p2, SxPoint p3, float t) noexcept;

/** Separating-axis test of two convex polygons. */
bool polygonsOverlap (const juce::Array<SxPoint>& a, const juce::Array<SxPoint>& b) noexcept;

/** A random point on the border of the rectangle's whole-pixel box (from the origin). */
SxPoint randomBorderPoint (const SxRectF& rect) noexcept;

/** How points and sizes follow a change of document size. */
struct Size
{
    enum Mode { stretch = 1, fill = 2, fit = 3, fitAndCentre = 4 };

    /** Changes value in place: 1 stretches per axis, 2 scales by the larger ratio,
        3 by the smaller, 4 by the smaller and centres (for positions); any other
        mode leaves it alone. */
    static void scaleToFit (SxPoint& value, SxPoint newSize, SxPoint oldSize, int mode) noexcept;
};
