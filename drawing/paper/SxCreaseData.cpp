/*
 * Stores the settings of one crease as a nested property set, derives from a segment the values
 * the renderers need, and measures how deep the paper cut off by a fold reaches. The two property
 * methods share their key strings, so a stored name has to change in both. measureFoldDepth
 * extends the segment, calls prepare on the result, and then uses the two free functions to choose
 * which side is folded over.
 */
#include "drawing/paper/SxCreaseData.h"

#include "core/SafeXml.h"
#include "core/SxPropertySet.h"
#include "core/SxNumeric.h"
#include "core/SxPropertyValues.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int seedSpread = 33;        // a crease's noise seed is seedBase + 33 * mSeed
constexpr float frequencyUnit = 25.0f; // mFrequency / 25 * 0.5 is the noise lacunarity
constexpr int creaseOctaves = 7;
} // namespace

SxCreaseData::SxCreaseData() = default;

void SxCreaseData::saveToPropertySet (SxPropertyValues& target, const juce::String& key) const
{
    SxPropertySet nested;
    setIntProperty (nested, "mCreaseType", mCreaseType);
    setFloatProperty (nested, "mDepth", mDepth);
    setFloatProperty (nested, "mWidth", mWidth);
    setIntProperty (nested, "mWayup", mWayup);
    setFloatProperty (nested, "mFrequency", mFrequency);
    setIntProperty (nested, "mSeed", mSeed);
    setFloatProperty (nested, "mUneven", mUneven);
    setFloatProperty (nested, "mBumps", mBumps);
    setChildSetProperty (target, key, nested);
}

void SxCreaseData::loadFromPropertySet (const SxPropertyValues& source, const juce::String& key)
{
    if (! source.containsKey (key))
        return;
    SxPropertySet nested;
    // When the key is there but its text gives no XML, nested stays empty and every field becomes
    // 0 instead of keeping its class default: mFrequency ends as 0, not 50.
    if (auto xml = parseXmlText (source.getValue (key)))
        nested.restoreFromXml (*xml);
    mCreaseType = nested.getIntValue ("mCreaseType", 0);
    mDepth = (float) nested.getDoubleValue ("mDepth", 0.0);
    mWidth = (float) nested.getDoubleValue ("mWidth", 0.0);
    mWayup = nested.getIntValue ("mWayup", 0);
    mFrequency = (float) nested.getDoubleValue ("mFrequency", 0.0);
    mSeed = nested.getIntValue ("mSeed", 0);
    mUneven = (float) nested.getDoubleValue ("mUneven", 0.0);
    mBumps = (float) nested.getDoubleValue ("mBumps", 0.0);
}

void SxCreaseData::prepare (const SxSegment& segment, int seedBase)
{
    const double dx = (double) segment.mPt2.x - (double) segment.mPt1.x;
    const double dy = (double) segment.mPt2.y - (double) segment.mPt1.y;
    const double len = std::sqrt (dx * dx + dy * dy);
    length = (float) len;
    // A segment of no length gives 0 here and in the normal, which avoids a division by 0.
    invLength = len > 0.0 ? (float) (1.0 / len) : 0.0f;
    sideSign = mWayup != 0 ? 1.0f : -1.0f;
    normal[0] = len > 0.0 ? (float) (-dy / len) : 0.0f;
    normal[1] = len > 0.0 ? (float) (dx / len) : 0.0f;

    // Seeds wrap like the integers they are stored as.
    NoiseGenerator::setSeedFloat (noise.seed, (int) ((juce::uint32) seedBase + (juce::uint32) seedSpread * (juce::uint32) mSeed));
    // The default mFrequency of 50 gives 50 / 25 * 0.5 = 1.
    noise.setLacunarity (mFrequency / frequencyUnit * 0.5f);
    noise.setOctaves (creaseOctaves);
}

SxPoint nearestEdgePoint (const SxRectF& r, SxPoint p) noexcept
{
    const float cx = p.x < r.left ? r.left : std::min (r.right, p.x);
    const float cy = p.y < r.top ? r.top : std::min (r.bottom, p.y);
    const float top = std::abs (cy - r.top), bottom = std::abs (cy - r.bottom);
    const float left = std::abs (cx - r.left), right = std::abs (cx - r.right);
    const float m = std::min ({ top, bottom, left, right });
    // m is one of the four values unchanged, so the exact float comparison works. In a rectangle
    // from (0, 0) to (100, 50), the point (30, 10) has the distances 10, 40, 30 and 70 and gives
    // (30, 0).
    if (top == m)
        return { cx, r.top };
    if (bottom == m)
        return { cx, r.bottom };
    if (left == m)
        return { r.left, cy };
    return { r.right, cy };
}

SxPoint findDeepestBorderPoint (const SxSegment& segment, const SxRectF& rect, float step) noexcept
{
    SxPoint best = segment.mPt1;
    const float dx = segment.mPt2.x - segment.mPt1.x, dy = segment.mPt2.y - segment.mPt1.y;
    const float len = std::sqrt (dx * dx + dy * dy);
    // The negated tests also catch NaN; a step of 0 would never leave the loop.
    if (! (len > 0.0f) || ! (step > 0.0f))
        return best;

    const float ux = dx / len, uy = dy / len;
    float bestDistance = 0.0f;
    for (float walked = 0.0f; walked < len; walked += step)
    {
        const SxPoint sample { segment.mPt1.x + ux * walked, segment.mPt1.y + uy * walked };
        const SxPoint edge = nearestEdgePoint (rect, sample);
        const float distance = pointDistance (sample, edge);
        if (distance > bestDistance)
        {
            bestDistance = distance;
            best = edge;
        }
    }
    return best;
}

int SxCreaseData::measureFoldDepth (SxSegment& segment, int width, int height)
{
    const SxRectF bounds (0.0f, 0.0f, (float) (width - 1), (float) (height - 1));
    segment.extendToRect (bounds);
    segment.updateDerived();
    prepare (segment, mSeed);

    const SxPoint border = findDeepestBorderPoint (segment, bounds, 1.0f);
    // The sign tells on which side of the segment the border point lies. For a segment running
    // right at y = 10, a point at y = 0 gives a negative value and nothing changes, while a point
    // below the line gives a positive one and the ends are swapped. The cached length still holds
    // after a swap, but the direction must be derived again before the scan.
    if (((double) border.y - segment.mPt1.y) * segment.dirX - ((double) border.x - segment.mPt1.x) * segment.dirY > 0.0)
    {
        std::swap (segment.mPt1, segment.mPt2);
        segment.updateDerived();
    }

    float deepest = 0.0f;
    const double x1 = segment.mPt1.x, y1 = segment.mPt1.y;
    for (int y = 0; y <= height - 2; ++y)
        for (int x = 0; x <= width - 2; ++x)
        {
            const double across = segment.dirX * (y - y1) - segment.dirY * (x - x1);
            const double along = segment.dirY * (y - y1) + segment.dirX * (x - x1);
            if (across <= 0.0 && along >= 0.0 && along < (double) length)
                deepest = std::max (deepest, segment.distanceToPoint ({ (float) x, (float) y }));
        }
    return sxTruncate (deepest);
}
