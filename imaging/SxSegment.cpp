/*
 * Measures, intersects, extends and stores a line segment given by two points. Distances are
 * worked out in floating point, while crossings are decided exactly on coordinates cut to whole
 * numbers. distanceToSegment asks intersect first and falls back on end point distances;
 * extendToRect goes through intersectSegment, which tries intersect on each side of the rectangle.
 * These methods work from the two points alone, and only updateDerived refreshes the stored length
 * and direction, so it has to run again after the points change.
 */
#include "imaging/SxSegment.h"

#include "core/SafeXml.h"
#include "core/SxPropertySet.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float axisNudge = 0.01f;
constexpr double farthestDistance = 65535.0;
// Coordinates are truncated to integers within this range, so that the exact
// products below fit a 128-bit integer whatever a stored segment holds.
constexpr double coordinateRange = 1.0e9;

using Wide = __int128;

// Cuts towards zero (2.9 gives 2, -2.9 gives -2). NaN and infinities become 0, since converting
// them to an integer is undefined.
Wide wholeNumber (float v) noexcept
{
    const double d = std::isfinite (v) ? std::clamp ((double) v, -coordinateRange, coordinateRange) : 0.0;
    return (Wide) (juce::int64) d;
}

int signOf (Wide v) noexcept { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

/** num / denom rounded to the nearest integer (half away from zero). */
Wide roundedQuotient (Wide num, Wide denom) noexcept
{
    const Wide offset = (denom < 0 ? -denom : denom) / 2;
    return (num < 0 ? num - offset : num + offset) / denom;
}
} // namespace

// Recomputes the length, its inverse and the unit direction, and returns the length. This can
// change the segment itself: a second point sharing x or y with the first is moved by 0.01, so (3,
// 3)-(3, 8) becomes (3, 3)-(3.01, 8).
double SxSegment::updateDerived() noexcept
{
    if (mPt2.x == mPt1.x)
        mPt2.x += axisNudge;
    if (mPt2.y == mPt1.y)
        mPt2.y += axisNudge;
    dx = (double) mPt2.x - (double) mPt1.x;
    dy = (double) mPt2.y - (double) mPt1.y;
    length = std::sqrt (dx * dx + dy * dy);
    dirX = dx / length;
    dirY = dy / length;
    invLength = 1.0 / length;
    return length;
}

float SxSegment::distanceToPoint (SxPoint q) const noexcept
{
    const auto d = mPt2 - mPt1;
    if (d.x == 0.0f && d.y == 0.0f)
        return pointDistance (q, mPt1);
    const auto r = q - mPt1;
    // The position of q's projection along the segment, 0 at mPt1 and 1 at mPt2. For (0, 0)-(10,
    // 0), q = (4, 3) gives 0.4 and distance 3; q = (13, 4) gives 1.3, so the distance is 5, to the
    // end point.
    const float g = (r.x * d.x + r.y * d.y) / (d.x * d.x + d.y * d.y);
    if (g < 0.0f)
        return pointDistance (q, mPt1);
    if (g > 1.0f)
        return pointDistance (q, mPt2);
    return pointDistance (q, mPt1 + d * g);
}

bool SxSegment::intersect (const SxSegment& other, SxPoint& out) const noexcept
{
    const Wide x1 = wholeNumber (mPt1.x), y1 = wholeNumber (mPt1.y), x2 = wholeNumber (mPt2.x), y2 = wholeNumber (mPt2.y);
    const Wide x3 = wholeNumber (other.mPt1.x), y3 = wholeNumber (other.mPt1.y);
    const Wide x4 = wholeNumber (other.mPt2.x), y4 = wholeNumber (other.mPt2.y);

    // Each line is a * x + b * y + c = 0, and the sign of that sum tells the side a point lies on.
    // Two ends strictly on one side rule out a crossing; a zero is a touch and counts. For (0,
    // 0)-(4, 4) and (0, 4)-(4, 0), r3 = -16, r4 = 16 and denom = -32, which gives (2, 2).
    const Wide a1 = y2 - y1, b1 = x1 - x2, c1 = x2 * y1 - x1 * y2;
    const Wide r3 = a1 * x3 + b1 * y3 + c1, r4 = a1 * x4 + b1 * y4 + c1;
    if (r3 != 0 && r4 != 0 && signOf (r3) == signOf (r4))
        return false;

    const Wide a2 = y4 - y3, b2 = x3 - x4, c2 = x4 * y3 - x3 * y4;
    const Wide r1 = a2 * x1 + b2 * y1 + c2, r2 = a2 * x2 + b2 * y2 + c2;
    if (r1 != 0 && r2 != 0 && signOf (r1) == signOf (r2))
        return false;

    const Wide denom = a1 * b2 - a2 * b1;
    if (denom == 0)
        return false; // parallel or on one line

    out.x = (float) roundedQuotient (b1 * c2 - b2 * c1, denom);
    out.y = (float) roundedQuotient (a2 * c1 - a1 * c2, denom);
    return true;
}

double SxSegment::distanceToSegment (const SxSegment& other) const noexcept
{
    SxPoint crossing;
    if (intersect (other, crossing))
        return 0.0;
    // Without a crossing the shortest gap starts at an end point of one of the segments, so four
    // distances are enough. The result never exceeds this starting value.
    double least = farthestDistance;
    for (float d : { other.distanceToPoint (mPt1), other.distanceToPoint (mPt2), distanceToPoint (other.mPt1), distanceToPoint (other.mPt2) })
        least = std::min (least, (double) d);
    return least;
}

void SxSegment::extendToRect (const SxRectF& r) noexcept
{
    const SxPoint m = midpoint (mPt1, mPt2);
    const float length = pointDistance (mPt1, mPt2);
    // Written as a negation so that a NaN length returns too.
    if (! (length > 0.0f) || r.isEmpty() || m.x < r.left || m.x > r.right || m.y < r.top || m.y > r.bottom)
        return;
    constexpr float reach = 5000.0f; // beyond any image, so both halves leave the rectangle
    // Both rays start at the midpoint, fixed before either end moves. In a rectangle from 0 to
    // 100, (40, 50)-(60, 50) becomes (0, 50)-(100, 50); an end outside the rectangle is drawn in
    // to its border.
    const SxPoint e = (mPt2 - mPt1) * (reach / length);
    SxPoint crossing;
    if (intersectSegment (r, SxSegment (m, m - e), crossing))
        mPt1 = crossing;
    if (intersectSegment (r, SxSegment (m, m + e), crossing))
        mPt2 = crossing;
}

void SxSegment::saveToPropertySet (SxPropertyValues& target, const juce::String& key) const
{
    SxPropertySet nested;
    setFloatProperty (nested, "mPt1.x", mPt1.x);
    setFloatProperty (nested, "mPt1.y", mPt1.y);
    setFloatProperty (nested, "mPt2.x", mPt2.x);
    setFloatProperty (nested, "mPt2.y", mPt2.y);
    setChildSetProperty (target, key, nested);
}

// Text that does not parse leaves the points as they were, while a coordinate absent from parsed
// text becomes 0.
void SxSegment::loadFromPropertySet (const SxPropertyValues& source, const juce::String& key)
{
    auto xml = parseXmlText (source.getValue (key));
    if (xml == nullptr)
        return;
    SxPropertySet nested;
    nested.restoreFromXml (*xml);
    mPt1 = { (float) nested.getDoubleValue ("mPt1.x", 0.0), (float) nested.getDoubleValue ("mPt1.y", 0.0) };
    mPt2 = { (float) nested.getDoubleValue ("mPt2.x", 0.0), (float) nested.getDoubleValue ("mPt2.y", 0.0) };
}

// The sides are tried in the order top, right, bottom, left, and the first hit wins, even if a
// later side is crossed nearer the segment's start.
bool intersectSegment (const SxRectF& r, const SxSegment& segment, SxPoint& out) noexcept
{
    const SxSegment edges[] = { { { r.left, r.top }, { r.right, r.top } },
                                { { r.right, r.top }, { r.right, r.bottom } },
                                { { r.right, r.bottom }, { r.left, r.bottom } },
                                { { r.left, r.bottom }, { r.left, r.top } } };
    for (auto& edge : edges)
        if (edge.intersect (segment, out))
            return true;
    return false;
}
