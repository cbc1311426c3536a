#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxPropertyValues.h"
#include "imaging/SxGeometry.h"

/** A brush path: points in image pixels, in the order the brush passed, and
    the size of the document they refer to (0 x 0: not recorded).

    Stored as memory-block text (juce::MemoryBlock::toBase64Encoding) of a
    little-endian block: int32 n, n pairs of float32 x, y, then float32 width
    and height only when both are non-zero. The older form, an XML property
    list of "Count" and "Item=<i>ValueX" / "Item=<i>ValueY", is still read.
*/
class SxPointList
{
public:
    SxPointList() { points.ensureStorageAllocated (2); }

    void add (SxPoint p) { points.add (p); }
    int size() const noexcept { return points.size(); }
    bool isEmpty() const noexcept { return points.isEmpty(); }
    void clear() { points.clearQuick(); }

    /** Keeps the first point, each later point at least spacing from the last one
        kept, and the last point. A spacing that is not a positive number counts as
        minimumSpacing. */
    void thin (float spacing);

    /** Thins this list, then returns points about spacing apart along its path,
        ending with its last point (the first point twice for a single point).
        Points that are not finite or lie far outside any image are skipped. */
    SxPointList resampled (float spacing);
    /** resampled into result, whose storage is reused (result must not be this list). */
    void resampleInto (float spacing, SxPointList& result);

    /** Maps every point from the old document size to the new one (Size modes),
        then records newSize. */
    void transform (SxPoint newSize, SxPoint oldSize, int fitMode);

    void translate (SxPoint offset);
    void relax (float factor);
    SxPointList subdivided (int n) const;
    void splineSmooth();
    void assign (const juce::Array<SxPoint>& newPoints) { points = newPoints; }
    void removeKinks();

    /** Fills the closed polygon with the value, clipped to the mask, through the
        integer edge table (fillPolygonEdgeTable). */
    void fillPolygon (SxImageAlphaByte& mask, juce::uint8 value);
    /** Draws the path (from its second segment on) in white / 255. */
    void drawIntoImage (SxImageRgbaBytes& image) const;
    void drawIntoMask (SxImageAlphaByte& mask) const;

    /** The stored text (see above). */
    juce::String toText() const;
    /** Reads either stored form; a missing or empty value leaves the list empty. */
    void fromText (const juce::String& text);

    void save (SxPropertyValues& set, const juce::String& key) const;
    void load (const SxPropertyValues& set, const juce::String& key);

    /** Below this a spacing would make resampling endless. */
    static constexpr float minimumSpacing = 0.01f;
    /** Points farther out than this from the origin are not image points. */
    static constexpr float coordinateLimit = 1.0e6f;

    juce::Array<SxPoint> points;
    float documentWidth = 0.0f, documentHeight = 0.0f;
};
