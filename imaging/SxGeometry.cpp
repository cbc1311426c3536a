/*
 * Does the 2-D arithmetic for points, rectangles and convex polygons, from distances, clamping and
 * rotation to overlap tests and rescaling. Larger operations build on smaller ones: rotating about
 * a centre rotates the offset as a plain vector, and the overlap test projects both polygons once
 * per edge of each. Results are returned or written over the caller's point, and no data is kept
 * here between calls.
 */
#include "imaging/SxGeometry.h"

#include "core/SxNumeric.h"
#include "imaging/SxImageGeometry.h"
#include "imaging/SxRandom.h"

#include <algorithm>
#include <cmath>

float pointDistance (SxPoint a, SxPoint b) noexcept { return std::sqrt (squaredDistance (a, b)); }
float squaredDistance (SxPoint a, SxPoint b) noexcept { return square (b.y - a.y) + square (b.x - a.x); }
SxPoint midpoint (SxPoint a, SxPoint b) noexcept { return { (a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f }; }
float vectorLength (SxPoint v) noexcept { return std::sqrt (v.x * v.x + v.y * v.y); }
bool isZeroPoint (SxPoint p) noexcept { return p.x == 0.0f && p.y == 0.0f; }

// The vector must not be zero, since the inverse length would be infinite. (0, 3, 4) becomes (0,
// 0.6, 0.8) and 5 is returned.
float normalise3 (float* v) noexcept
{
    const float length = std::sqrt (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    const float inverse = 1.0f / length;
    v[0] *= inverse;
    v[1] *= inverse;
    v[2] *= inverse;
    return length;
}

bool rectContainsPoint (const SxRectF& rect, SxPoint p) noexcept
{
    return ! rect.isEmpty() && rect.left <= p.x && p.x <= rect.right && rect.top <= p.y && p.y <= rect.bottom;
}

void clampPointToRect (SxPoint& p, const SxRectF& rect) noexcept
{
    // The upper limit is applied last, so a rectangle with left > right yields right.
    p.x = std::min (std::max (rect.left, p.x), rect.right);
    p.y = std::min (std::max (rect.top, p.y), rect.bottom);
}

float distanceToLine (SxPoint p, SxPoint a, SxPoint b) noexcept
{
    // Measures to the infinite line through a and b, not to the segment, and needs a != b. For p
    // (0, 5), a (0, 0), b (10, 0): |0 - 50| / 10 = 5.
    return std::abs ((p.x - a.x) * (b.y - a.y) - (p.y - a.y) * (b.x - a.x))
         / std::sqrt (square (b.x - a.x) + square (b.y - a.y));
}

SxPoint perpendicular (SxPoint v, int side) noexcept
{
    return side == 0 ? SxPoint (-v.y, v.x) : SxPoint (v.y, -v.x);
}

void rotateVector (SxPoint& v, float angle) noexcept
{
    const float c = std::cos (angle), s = std::sin (angle);
    // Both components are computed from the old v before it is overwritten. The angle is in
    // radians; a quarter turn takes (1, 0) to (0, -1), which is up the screen as y points down.
    v = { v.x * c + v.y * s, v.y * c - v.x * s };
}

void rotatePointAround (SxPoint& p, float angle, SxPoint centre) noexcept
{
    auto d = p - centre;
    rotateVector (d, angle);
    p = d + centre;
}

void splinePoint (SxPoint& out, SxPoint p0, SxPoint p1, SxPoint p2, SxPoint p3, float t) noexcept
{
    out = { cubicBlendWeight (t, p0.x, p1.x, p2.x, p3.x), cubicBlendWeight (t, p0.y, p1.y, p2.y, p3.y) };
}

namespace
{
/** True when an edge of the polygon separates the two projections. */
bool hasSeparatingEdge (const juce::Array<SxPoint>& edges, const juce::Array<SxPoint>& a, const juce::Array<SxPoint>& b) noexcept
{
    constexpr float projectionStart = 655350.0f; // beyond any image coordinate squared range in use
    for (int i = 0; i < edges.size(); ++i)
    {
        // The modulo closes the outline by joining the last point to the first.
        const auto d = edges[(i + 1) % edges.size()] - edges[i];
        // The normal keeps the edge's length, as both polygons are projected on the same axis and
        // only compared with each other.
        const SxPoint normal (d.y, -d.x);
        float minA = projectionStart, maxA = -projectionStart, minB = projectionStart, maxB = -projectionStart;
        for (auto& p : a)
        {
            const float v = normal.x * p.x + normal.y * p.y;
            minA = std::min (minA, v);
            maxA = std::max (maxA, v);
        }
        for (auto& p : b)
        {
            const float v = normal.x * p.x + normal.y * p.y;
            minB = std::min (minB, v);
            maxB = std::max (maxB, v);
        }
        // Strict comparisons: ranges 0..1 and 1..2 share a value, so touching polygons count as
        // overlapping.
        if (maxA < minB || maxB < minA)
            return true;
    }
    return false;
}
} // namespace

bool polygonsOverlap (const juce::Array<SxPoint>& a, const juce::Array<SxPoint>& b) noexcept
{
    // Both edge sets are needed, because the only separating axis may belong to one polygon, such
    // as a triangle's slanted edge facing a square's corner.
    return ! hasSeparatingEdge (a, a, b) && ! hasSeparatingEdge (b, a, b);
}

SxPoint randomBorderPoint (const SxRectF& rect) noexcept
{
    constexpr int sides = 4;
    // The min keeps the index at 3 should the random value reach 1.
    const int side = std::min ((int) (randomFloat() * sides), sides - 1);
    // Edges count as inclusive pixels: left 0 and right 9 give a width of 10.
    const float w = (float) sxTruncate (rect.right - rect.left + 1.0f);
    const float h = (float) sxTruncate (rect.bottom - rect.top + 1.0f);
    switch (side)
    {
        case 0:  return { randomFloat() * w, 0.0f };
        case 1:  return { w, randomFloat() * h };
        case 2:  return { randomFloat() * w, h };
        default: return { 0.0f, randomFloat() * h };
    }
}

void Size::scaleToFit (SxPoint& v, SxPoint n, SxPoint o, int mode) noexcept
{
    switch (mode)
    {
        case stretch:
            v.x = (n.x / o.x) * v.x;
            v.y = (n.y / o.y) * v.y;
            break;
        case fill:
        case fit:
        {
            const double rx = n.x / o.x, ry = n.y / o.y;
            // From 100 x 50 to 200 x 200 the ratios are 2 and 4: fill takes 4 and covers the new
            // area, fit takes 2 and stays inside it.
            const double s = mode == fill ? std::max (rx, ry) : std::min (rx, ry);
            v.x = (float) ((double) v.x * s);
            v.y = (float) ((double) v.y * s);
            break;
        }
        case fitAndCentre:
        {
            const double s = std::min (n.x / o.x, n.y / o.y);
            // Half the space left over is added as a margin. With the same sizes s is 2, the old
            // area becomes 200 x 100, and (0, 0) moves to (0, 50).
            v.x = (float) (((double) n.x - (double) o.x * s) * 0.5 + (double) v.x * s);
            v.y = (float) (((double) n.y - (double) o.y * s) * 0.5 + (double) v.y * s);
            break;
        }
        default:
            break;
    }
}
