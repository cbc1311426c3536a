#pragma once

#include "core/SxPropertyValues.h"
#include "imaging/SxPointList.h"

#include <juce_core/juce_core.h>

#include <memory>

/** One anchor of a cubic path with its two handles: mHandle1 shapes the span
    that arrives here, mHandle2 the span that leaves. */
struct SxBezierPoint
{
    SxPoint mAnchor, mHandle1, mHandle2;
};

/** The polynomial form of one span: x(t) = ax t^3 + bx t^2 + cx t + p0.x (and y). */
struct SxBezierCubic
{
    void setControlPoints (SxPoint q0, SxPoint q1, SxPoint q2, SxPoint q3) noexcept;
    /** Evaluated in double precision, rounded to float. */
    SxPoint pointAt (double t) const noexcept;

    SxPoint p0, p1, p2, p3;
    double ax = 0, bx = 0, cx = 0, ay = 0, by = 0, cy = 0;
};

/** A path of cubic Bezier spans through a list of anchors, open or closed,
    marking an outer boundary (positivePath) or a hole.

    Stored as a nested property set under the caller's key: "Closed",
    "PositivePath", "PointCount" and per anchor i the six floats
    "<i>mAnchor.x" … "<i>mHandle2.y".
*/
class SxBezierCurve
{
public:
    SxBezierCurve() = default;
    SxBezierCurve (const SxBezierCurve&) = default;
    SxBezierCurve& operator= (const SxBezierCurve&) = default;
    virtual ~SxBezierCurve() = default;

    /** A copy of the anchors and the closed flag; the copy is always a positive path. */
    std::unique_ptr<SxBezierCurve> clone() const;

    int getNumSpans() const noexcept;
    /** Span i; an index outside 0 … getNumSpans() - 1, or a curve without
        anchors, gives a cubic with every point at the origin. */
    SxBezierCubic getSegmentCubic (int span) const noexcept;

    /** Appends s + 1 samples of every span (a closed path ends on its first point).
        Steps per span that are not a positive number count as 1. */
    void appendFlattened (SxPointList& out, float stepsPerSpan) const;
    /** Flattens and cuts the path into pieces just over pieceLength long; the
        tail after the last cut is dropped. */
    void splitFlattenedByLength (juce::Array<SxPointList>& out, float pieceLength, float stepsPerSpan) const;
    /** A smooth spline through the anchors alone. A closed path wraps round to
        anchor 0; a single anchor yields itself. */
    void appendSplineThroughAnchors (SxPointList& out, float stepsPerSpan) const;

    /** Centre of the box round the anchors and the handles the spans use; (0, 0) when empty. */
    SxPoint getCentre() const noexcept;
    /** True when the polygon through the anchors is at most maximumLength long. */
    bool isWithinLength (float maximumLength) const noexcept;

    void translate (SxPoint offset) noexcept;
    void rotateAndScale (double angle, SxPoint centre, float scale) noexcept;

    /** Blends the inner anchors' handles toward ones along the line through their
        neighbours. An anchor whose neighbours coincide keeps its handles. */
    void smoothHandles (float factor) noexcept;
    /** Moves each inner anchor toward its neighbours' midpoint (one sweep), then smoothHandles. */
    void smoothAnchors (float factor) noexcept;
    /** Cuts the anchor polygon into new open curves each just over pieceLength long. */
    juce::OwnedArray<SxBezierCurve> splitByAnchorLength (float pieceLength) const;
    /** Drops anchors closer than minimumDistance to the last one kept; the first
        and last anchors stay. */
    void thinAnchors (float minimumDistance);

    virtual void saveToPropertySet (SxPropertyValues& target, const juce::String& key) const;
    /** A missing key leaves the curve as it is. */
    virtual void loadFromPropertySet (const SxPropertyValues& source, const juce::String& key);

    /** Above this, more steps per span only cost time: the samples stop moving. */
    static constexpr float maximumStepsPerSpan = 100000.0f;

    juce::Array<SxBezierPoint> points;
    bool closed = false;
    bool positivePath = true;
};
