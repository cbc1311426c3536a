#pragma once

#include "core/SxPropertyValues.h"
#include "imaging/NoiseGenerator.h"
#include "imaging/SxSegment.h"

#include <juce_core/juce_core.h>

/** The relief settings of one crease pressed into paper along a segment.
    Types: 0 and 1 line reliefs (width a fraction of the image), 2 a step edge
    and 9 a groove (width in pixels), 3 a fold (see SxPaperFolds.h); any other
    type draws nothing. Stored as a nested property set under the caller's key
    ("mCreaseType", "mDepth", "mWidth", "mWayup", "mFrequency", "mSeed",
    "mUneven", "mBumps"); a missing key reads as 0. The noise generator and the
    values prepare caches are not stored. */
class SxCreaseData
{
public:
    SxCreaseData();
    virtual ~SxCreaseData() = default;
    SxCreaseData (const SxCreaseData&) = default;
    SxCreaseData& operator= (const SxCreaseData&) = default;

    virtual void saveToPropertySet (SxPropertyValues& target, const juce::String& key) const;
    /** Nothing is read when the key is absent from the outer set. */
    virtual void loadFromPropertySet (const SxPropertyValues& source, const juce::String& key);

    /** Caches the segment's length, inverse length, unit normal and the side sign,
        then seeds the noise with seedBase + 33 * mSeed (every renderer passes mSeed).
        The segment's derived data must be up to date. */
    void prepare (const SxSegment& segment, int seedBase);

    /** Extends the segment to the image (0, 0, width - 1, height - 1), prepares for
        it, orients it so the side nearer the border is the side a <= 0 (the side
        that is cut and folded over) and gives how deep that side reaches. */
    int measureFoldDepth (SxSegment& segment, int width, int height);

    int mCreaseType = 1;
    float mDepth = 0.5f;
    float mWidth = 0.25f;
    int mWayup = 0;
    float mFrequency = 50.0f;
    int mSeed = 5;
    float mUneven = 0.25f;
    float mBumps = 0.65f;
    NoiseGenerator noise { 200.0f };

    // Set by prepare.
    float invLength = 0.0f, length = 0.0f, sideSign = -1.0f;
    float normal[2] {};
};

/** The point of the rectangle's edge nearest to p (p clamped into it first; ties
    go to the first of top, bottom, left, right). */
SxPoint nearestEdgePoint (const SxRectF& rect, SxPoint p) noexcept;

/** Walks the segment from mPt1 toward mPt2 in steps and gives the nearest edge
    point of the rectangle that lies farthest from its sample (mPt1 when none is
    farther than 0, or when the segment has no length). */
SxPoint findDeepestBorderPoint (const SxSegment& segment, const SxRectF& rect, float step) noexcept;
