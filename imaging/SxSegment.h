#pragma once

#include "core/SxPropertyValues.h"
#include "core/SxRectF.h"
#include "imaging/SxGeometry.h"

/** A straight segment between two points, with direction data cached by
    updateDerived. Stored as a nested property set of "mPt1.x", "mPt1.y",
    "mPt2.x", "mPt2.y" under the caller's key. */
class SxSegment
{
public:
    SxSegment() = default;
    SxSegment (SxPoint a, SxPoint b) noexcept : mPt1 (a), mPt2 (b) {}
    virtual ~SxSegment() = default;
    SxSegment (const SxSegment&) = default;
    SxSegment& operator= (const SxSegment&) = default;

    /** Nudges an axis-parallel or zero-length segment by 0.01, then caches the
        direction and length; returns the length. */
    double updateDerived() noexcept;

    /** Distance from the point to the segment (from the end points alone). */
    float distanceToPoint (SxPoint q) const noexcept;

    /** True when the segments cross or touch, with the crossing (end points
        truncated to whole numbers, the crossing rounded to whole numbers)
        written to out; false, out unchanged, when parallel or apart. */
    bool intersect (const SxSegment& other, SxPoint& out) const noexcept;

    /** Stretches the segment both ways from its midpoint to the rectangle's edges.
        Unchanged when the rectangle is empty, the midpoint lies outside it or the
        segment has no length; the cached direction data is left for updateDerived. */
    void extendToRect (const SxRectF& rect) noexcept;

    /** 0 when the segments cross; otherwise the least end-point distance, at most 65535. */
    double distanceToSegment (const SxSegment& other) const noexcept;

    virtual void saveToPropertySet (SxPropertyValues& target, const juce::String& key) const;
    virtual void loadFromPropertySet (const SxPropertyValues& source, const juce::String& key);

    SxPoint mPt1, mPt2;
    double dx = 0, dy = 0, length = 0, dirX = 0, dirY = 0, invLength = 0;
};

/** Tests the segment against the rectangle's edges (top, right, bottom, left);
    the first edge crossed writes the crossing and gives true. */
bool intersectSegment (const SxRectF& rect, const SxSegment& segment, SxPoint& out) noexcept;
