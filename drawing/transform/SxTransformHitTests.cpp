/*
 * Answers point, rectangle and transform hit queries on a four-corner outline. Tests on single
 * points go through coverageAt, where any nonzero result counts as inside. Partial overlap of two
 * transforms is settled by clipping one outline against the other in double precision, and
 * overlaps reads an empty bounding box as no overlap.
 */
#include "drawing/transform/SxTransform.h"

#include <cmath>
#include <vector>

namespace
{
struct PointD
{
    double x, y;
};

using Polygon = std::vector<PointD>;

/** The outline c0 -> c1 -> c3 -> c2. */
Polygon outlineOf (const SxTransform& t)
{
    // The corners are not stored in perimeter order. Without swapping the last two, the outline
    // would cross itself and its signed area would cancel out.
    const auto& c = t.corners;
    return { { c[0].x, c[0].y }, { c[1].x, c[1].y }, { c[3].x, c[3].y }, { c[2].x, c[2].y } };
}

// Shoelace sum whose sign gives the winding: (0,0), (2,0), (2,1), (0,1) yields 2, and the reverse
// order yields -2.
double signedArea (const Polygon& polygon) noexcept
{
    double sum = 0.0;
    for (size_t i = 0, n = polygon.size(); i < n; ++i)
    {
        const auto& a = polygon[i];
        const auto& b = polygon[(i + 1) % n];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum * 0.5;
}

double cross (PointD a, PointD b, PointD p) noexcept
{
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

/** Sutherland-Hodgman: the subject clipped by a convex polygon. The items are
    rectangles, so both outlines are convex; the clip's winding may be either. */
Polygon clipConvex (Polygon subject, const Polygon& clip)
{
    // A clip without area has no inside to keep, and a NaN or infinite corner would spoil the side
    // tests, so both give an empty result.
    const double area = signedArea (clip);
    if (area == 0.0 || ! std::isfinite (area))
        return {};
    // Flips the cross products for a clip of negative winding, so that inside is nonnegative
    // below.
    const double side = area > 0.0 ? 1.0 : -1.0;

    for (size_t e = 0; e < clip.size() && ! subject.empty(); ++e)
    {
        const auto a = clip[e], b = clip[(e + 1) % clip.size()];
        Polygon output;
        output.reserve (subject.size() + 2);
        for (size_t i = 0; i < subject.size(); ++i)
        {
            const auto p = subject[i], q = subject[(i + 1) % subject.size()];
            const double dp = side * cross (a, b, p), dq = side * cross (a, b, q);
            // Points on the clip line are kept, so outlines that merely touch can leave a flat
            // polygon, which intersectionBounds discards by its area.
            if (dp >= 0.0)
                output.push_back (p);
            if ((dp >= 0.0) != (dq >= 0.0))
            {
                // The signs differ here, so the divisor is not zero and t stays within 0 to 1.
                // With dp = 3 and dq = -1 the cut lies 0.75 of the way from p to q.
                const double t = dp / (dp - dq);
                output.push_back ({ p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t });
            }
        }
        subject = std::move (output);
    }
    return subject;
}

// Corner index pairs by side number; each side starts at the corner where the previous one ended.
constexpr int sideCorners[4][2] = { { 0, 1 }, { 1, 3 }, { 3, 2 }, { 2, 0 } };
} // namespace

bool SxTransform::containsPoint (SxPoint p) const noexcept
{
    return coverageAt (p.x, p.y, true) != 0.0f;
}

bool SxTransform::intersectsRect (const SxRectF& rect) const noexcept
{
    for (const auto& c : corners)
        if (rectContainsPoint (rect, c))
            return true;

    const SxPoint rectCorners[] = { { rect.left, rect.top }, { rect.left, rect.bottom },
                                    { rect.right, rect.top }, { rect.right, rect.bottom } };
    bool rectInside = true;
    for (const auto& p : rectCorners)
        rectInside = rectInside && coverageAt (p.x, p.y, true) != 0.0f;
    if (rectInside)
        return true;

    // Two convex outlines that share area without either holding a corner of
    // the other cross at two to eight points; any crossing means contact.
    const SxSegment rectEdges[] = { { rectCorners[0], rectCorners[1] }, { rectCorners[1], rectCorners[3] },
                                    { rectCorners[3], rectCorners[2] }, { rectCorners[2], rectCorners[0] } };
    for (int side = 0; side < 4; ++side)
    {
        const auto edge = getEdge (side);
        for (const auto& rectEdge : rectEdges)
        {
            SxPoint crossing;
            if (edge.intersect (rectEdge, crossing))
                return true;
        }
    }
    return false;
}

bool SxTransform::overlaps (SxTransform other) const noexcept
{
    auto allCovered = [] (const SxTransform& by, const std::array<SxPoint, 4>& points)
    {
        for (const auto& p : points)
            if (by.coverageAt (p.x, p.y, true) == 0.0f)
                return false;
        return true;
    };

    // Corner containment also finds an item of zero area lying inside the other, which the
    // clipping would reject.
    if (allCovered (*this, other.corners) || allCovered (other, corners))
        return true;
    return ! intersectionBounds (other).isEmpty();
}

SxRectF SxTransform::intersectionBounds (const SxTransform& other) const noexcept
{
    SxRectF box;
    const auto shared = clipConvex (outlineOf (*this), outlineOf (other));
    // Outlines that only touch leave a region without area, which is no region.
    if (shared.size() < 3 || std::abs (signedArea (shared)) <= 1.0e-9)
        return box;

    for (const auto& p : shared)
        box.extendToPoint ((float) p.x, (float) p.y);
    return box;
}

SxSegment SxTransform::getEdge (int side) const noexcept
{
    if (side < 0 || side > 3)
        return {};
    return { corners[(size_t) sideCorners[side][0]], corners[(size_t) sideCorners[side][1]] };
}
