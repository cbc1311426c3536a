/*
 * Samples, cuts, smooths, moves and stores paths of cubic spans. The anchor list is the one source
 * of geometry: getSegmentCubic turns a pair of neighbouring anchors into a polynomial, and the
 * flattening methods step a parameter along it and collect points. Smoothing, thinning and
 * transforming rewrite the list in place, whereas cutting by anchor length builds new curves.
 * Saving and loading share one ordered key table, so the two must change together. Nothing derived
 * from the anchors is cached, so they may be edited freely between calls.
 */
#include "drawing/curves/SxBezierCurve.h"

#include "core/SafeXml.h"
#include "core/SxPropertySet.h"
#include "core/SxPropertyValues.h"
#include "imaging/SxImageGeometry.h"

#include <cmath>

namespace
{
// The result is positive and at most the cap, so the step 1 / result is at least 0.00001. That
// keeps the sampling loops finite: an infinite count would give a step of 0.
float usableSteps (float steps) noexcept
{
    if (! (steps > 0.0f))
        return 1.0f; // NaN, zero and negative step counts would never advance
    return std::min (steps, SxBezierCurve::maximumStepsPerSpan);
}

SxPoint lerp (SxPoint from, SxPoint to, float f) noexcept
{
    // f = 0 gives from and f = 1 gives to; f is not clamped, so values outside 0..1 overshoot.
    return { f * to.x + (1.0f - f) * from.x, f * to.y + (1.0f - f) * from.y };
}

// The order must match values in saveToPropertySet and v in loadFromPropertySet. The strings are
// part of the stored format, so a renamed key would no longer find existing data.
const char* const anchorKeys[] = { "mAnchor.x", "mAnchor.y", "mHandle1.x", "mHandle1.y", "mHandle2.x", "mHandle2.y" };
} // namespace

void SxBezierCubic::setControlPoints (SxPoint q0, SxPoint q1, SxPoint q2, SxPoint q3) noexcept
{
    p0 = q0;
    p1 = q1;
    p2 = q2;
    p3 = q3;
    // cx must be set before bx, and both before ax. Control x values 0, 1, 2, 3 give cx = 3, bx =
    // 3 - 3 = 0 and ax = 3 - 0 - 3 - 0 = 0, so x(t) = 3t. The casts make the subtractions run in
    // double.
    cx = 3.0 * ((double) p1.x - p0.x);
    bx = 3.0 * ((double) p2.x - p1.x) - cx;
    ax = (double) p3.x - p0.x - cx - bx;
    cy = 3.0 * ((double) p1.y - p0.y);
    by = 3.0 * ((double) p2.y - p1.y) - cy;
    ay = (double) p3.y - p0.y - cy - by;
}

SxPoint SxBezierCubic::pointAt (double t) const noexcept
{
    // t is not limited to 0..1, so a t slightly above 1 simply continues the same polynomial past
    // p3.
    return { (float) (((ax * t + bx) * t + cx) * t + p0.x), (float) (((ay * t + by) * t + cy) * t + p0.y) };
}

//==============================================================================
std::unique_ptr<SxBezierCurve> SxBezierCurve::clone() const
{
    auto copy = std::make_unique<SxBezierCurve>();
    copy->points = points;
    copy->closed = closed;
    return copy;
}

int SxBezierCurve::getNumSpans() const noexcept
{
    const int n = points.size();
    // A closed path of 4 anchors has 4 spans, the last running from anchor 3 back to anchor 0; an
    // open one has 3. The minimum of 1 holds even for an empty list, so callers check for anchors
    // themselves.
    return std::max (1, closed ? n : n - 1);
}

SxBezierCubic SxBezierCurve::getSegmentCubic (int span) const noexcept
{
    SxBezierCubic cubic;
    const int n = points.size();
    if (n == 0 || span < 0 || span >= getNumSpans())
        return cubic;
    // A lone anchor has no partner, so its span leaves toward mHandle2 and returns to the anchor
    // itself.
    if (n == 1)
    {
        const auto& only = points.getReference (0);
        cubic.setControlPoints (only.mAnchor, only.mHandle2, only.mAnchor, only.mAnchor);
        return cubic;
    }
    const auto& a = points.getReference (span);
    // The modulo matters only on the closing span of a closed path, where span + 1 equals n.
    const auto& b = points.getReference ((span + 1) % n);
    cubic.setControlPoints (a.mAnchor, a.mHandle2, b.mHandle1, b.mAnchor);
    return cubic;
}

void SxBezierCurve::appendFlattened (SxPointList& out, float stepsPerSpan) const
{
    if (points.isEmpty())
        return;
    const double h = 1.0 / usableSteps (stepsPerSpan);
    // t is a running sum, so rounding can carry it just past 1; a tenth of a step of slack still
    // admits that end sample. With 4 steps h = 0.25 and last = 1.025: t = 0, 0.25, 0.5, 0.75 and 1
    // are taken, 1.25 is not.
    const double last = 1.0 + 0.1 * h;
    for (int span = 0; span < getNumSpans(); ++span)
    {
        const auto cubic = getSegmentCubic (span);
        for (double t = 0.0; t <= last; t += h)
            out.add (cubic.pointAt (t));
    }
    if (closed && ! out.isEmpty() && out.points.getLast() != out.points.getFirst())
        out.add (out.points.getFirst());
}

void SxBezierCurve::splitFlattenedByLength (juce::Array<SxPointList>& out, float pieceLength, float stepsPerSpan) const
{
    if (points.isEmpty() || (! closed && points.size() < 2))
        return;
    const double h = 1.0 / usableSteps (stepsPerSpan);
    const double last = 1.0 + 0.1 * h;
    SxPointList current;
    // Starting from the first sample's own position makes the first distance 0.
    SxPoint previous = getSegmentCubic (0).p0;
    double running = 0.0;
    for (int span = 0; span < getNumSpans(); ++span)
    {
        const auto cubic = getSegmentCubic (span);
        for (double t = 0.0; t <= last; t += h)
        {
            const auto p = cubic.pointAt (t);
            current.add (p);
            running += pointDistance (previous, p);
            // The cut point ends one piece and opens the next, so neighbouring pieces touch. With
            // samples 10 apart and pieceLength 25 the sums run 10, 20, 30, and the cut falls on
            // the fourth sample.
            if (running > pieceLength)
            {
                out.add (current);
                current.clear();
                current.add (p);
                running = 0.0;
            }
            previous = p;
        }
    }
}

void SxBezierCurve::appendSplineThroughAnchors (SxPointList& out, float stepsPerSpan) const
{
    const int n = points.size();
    if (n == 0)
        return;
    if (n == 1)
    {
        out.add (points.getReference (0).mAnchor);
        return;
    }
    const float step = 1.0f / usableSteps (stepsPerSpan);
    const int pairs = closed ? n : n - 1;
    // Adding n before the second modulo handles index -1, which a plain % would leave negative:
    // with n = 4, -1 becomes 3.
    auto anchor = [&] (int i) { return points.getReference (((i % n) + n) % n).mAnchor; };
    for (int i = 0; i < pairs; ++i)
    {
        const SxPoint a = anchor (i), b = anchor (i + 1);
        // An open path has no anchor before its first pair or after its last, so the end anchor
        // stands in for the missing neighbour.
        const SxPoint p = (i > 0 || closed) ? anchor (i - 1) : a;
        const SxPoint q = (i + 2 < n || closed) ? anchor (i + 2) : anchor (n - 1);
        for (float t = 0.0f; t < 1.0f + step; t += step)
            out.add ({ cubicBlendWeight (t, p.x, a.x, b.x, q.x), cubicBlendWeight (t, p.y, a.y, b.y, q.y) });
    }
}

SxPoint SxBezierCurve::getCentre() const noexcept
{
    const int n = points.size();
    if (n == 0)
        return {};
    SxRectF box;
    for (int i = 0; i < n; ++i)
    {
        const auto& p = points.getReference (i);
        box.extendToPoint (p.mAnchor);
        if (i > 0)
            box.extendToPoint (p.mHandle1);
        if (i < n - 1)
            box.extendToPoint (p.mHandle2);
    }
    return { (box.left + box.right) / 2.0f, (box.top + box.bottom) / 2.0f };
}

bool SxBezierCurve::isWithinLength (float maximumLength) const noexcept
{
    // Handles play no part. With fewer than two anchors the sum stays 0, so the answer is true for
    // a maximumLength of 0 or more.
    float length = 0.0f;
    for (int i = 1; i < points.size(); ++i)
        length += pointDistance (points.getReference (i - 1).mAnchor, points.getReference (i).mAnchor);
    return length <= maximumLength;
}

void SxBezierCurve::translate (SxPoint offset) noexcept
{
    // Handles are absolute positions, not offsets from the anchor; left behind, they would change
    // the shape.
    for (auto& p : points)
    {
        p.mAnchor += offset;
        p.mHandle1 += offset;
        p.mHandle2 += offset;
    }
}

void SxBezierCurve::rotateAndScale (double angle, SxPoint centre, float scale) noexcept
{
    // angle is in radians. With centre (0, 0), scale 2 and a quarter turn, (1, 0) goes to (0, 2).
    const double c = std::cos (angle), s = std::sin (angle);
    auto map = [&] (SxPoint& p)
    {
        const double x = (double) p.x - centre.x, y = (double) p.y - centre.y;
        p = { (float) (centre.x + scale * (c * x - s * y)), (float) (centre.y + scale * (s * x + c * y)) };
    };
    for (auto& p : points)
    {
        map (p.mAnchor);
        map (p.mHandle1);
        map (p.mHandle2);
    }
}

void SxBezierCurve::smoothHandles (float factor) noexcept
{
    for (int i = 1; i < points.size() - 1; ++i)
    {
        const SxPoint before = points.getReference (i - 1).mAnchor, after = points.getReference (i + 1).mAnchor;
        auto& p = points.getReference (i);
        const float span = pointDistance (before, after);
        if (! (span > 0.0f))
            continue; // no direction between coincident neighbours
        // The target handles lie along the neighbours' direction, each half as far out as the
        // neighbour on its side. For neighbours (0, 0) and (8, 0) and an anchor at (4, 3) both
        // distances are 5, so the targets are (1.5, 3) and (6.5, 3).
        const SxPoint u = (after - before) / span;
        const float a = pointDistance (p.mAnchor, before) / 2.0f;
        const float b = pointDistance (after, p.mAnchor) / 2.0f;
        p.mHandle1 = lerp (p.mHandle1, p.mAnchor - u * a, factor);
        p.mHandle2 = lerp (p.mHandle2, p.mAnchor + u * b, factor);
    }
}

void SxBezierCurve::smoothAnchors (float factor) noexcept
{
    // The sweep works in place, so each anchor sees its predecessor already moved. With factor 1
    // and heights 0, 3, 0, 3, the second becomes 0 and the third (0 + 3) / 2 = 1.5.
    for (int i = 1; i < points.size() - 1; ++i)
    {
        auto& p = points.getReference (i);
        p.mAnchor = lerp (p.mAnchor, midpoint (points.getReference (i - 1).mAnchor, points.getReference (i + 1).mAnchor), factor);
    }
    smoothHandles (factor);
}

juce::OwnedArray<SxBezierCurve> SxBezierCurve::splitByAnchorLength (float pieceLength) const
{
    juce::OwnedArray<SxBezierCurve> pieces;
    const int n = points.size();
    if (n < 2)
        return pieces;
    auto current = std::make_unique<SxBezierCurve>();
    current->points.add (points.getReference (0));
    float running = 0.0f;
    for (int i = 1; i < n; ++i)
    {
        running += pointDistance (points.getReference (i).mAnchor, points.getReference (i - 1).mAnchor);
        current->points.add (points.getReference (i));
        // The anchor that crosses the limit belongs to both pieces. release() hands the finished
        // curve to the OwnedArray, so a new one must be made before more anchors are added.
        if (running > pieceLength)
        {
            pieces.add (current.release());
            current = std::make_unique<SxBezierCurve>();
            current->points.add (points.getReference (i));
            running = 0.0f;
        }
    }
    if (running != 0.0f)
    {
        current->points.add (points.getReference (n - 1));
        pieces.add (current.release());
    }
    return pieces;
}

void SxBezierCurve::thinAnchors (float minimumDistance)
{
    const int n = points.size();
    if (n == 0)
        return;
    juce::Array<SxBezierPoint> kept;
    kept.add (points.getReference (0));
    // Distances are measured from the last kept anchor, so short steps add up. With x = 0, 1, 2, 3
    // and 10 and a minimum of 2.5, the anchors at 0, 3 and 10 remain.
    for (int i = 1; i < n; ++i)
        if (i == n - 1 || pointDistance (points.getReference (i).mAnchor, kept.getLast().mAnchor) >= minimumDistance)
            kept.add (points.getReference (i));
    points.swapWith (kept);
}

//==============================================================================
void SxBezierCurve::saveToPropertySet (SxPropertyValues& target, const juce::String& key) const
{
    SxPropertySet nested;
    setIntProperty (nested, "Closed", closed ? 1 : 0);
    setIntProperty (nested, "PositivePath", positivePath ? 1 : 0);
    setIntProperty (nested, "PointCount", points.size());
    for (int i = 0; i < points.size(); ++i)
    {
        const auto& p = points.getReference (i);
        const float values[] = { p.mAnchor.x, p.mAnchor.y, p.mHandle1.x, p.mHandle1.y, p.mHandle2.x, p.mHandle2.y };
        for (int k = 0; k < 6; ++k)
            setFloatProperty (nested, juce::String (i) + anchorKeys[k], values[k]);
    }
    setChildSetProperty (target, key, nested);
}

void SxBezierCurve::loadFromPropertySet (const SxPropertyValues& source, const juce::String& key)
{
    if (! source.containsKey (key))
        return;
    // Text that does not parse returns before a member is touched, so the curve stays as it was.
    auto xml = parseXmlText (source.getValue (key));
    if (xml == nullptr)
        return;
    SxPropertySet nested;
    nested.restoreFromXml (*xml);
    closed = nested.getIntValue ("Closed", 0) != 0;
    positivePath = nested.getIntValue ("PositivePath", 0) != 0;
    // A stored count larger than the keys present cannot name real anchors and
    // must not size the list.
    const int count = juce::jlimit (0, nested.size(), nested.getIntValue ("PointCount", 0));
    points.clearQuick();
    points.ensureStorageAllocated (count);
    for (int i = 0; i < count; ++i)
    {
        float v[6];
        for (int k = 0; k < 6; ++k)
            v[k] = (float) nested.getDoubleValue (juce::String (i) + anchorKeys[k], 0.0);
        points.add ({ { v[0], v[1] }, { v[2], v[3] }, { v[4], v[5] } });
    }
}
