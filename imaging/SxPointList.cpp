/*
 * Edits an ordered list of image points in place, draws or fills it into an image, and stores it
 * as base64 text. The points and the document size they refer to are the only state the methods
 * share. Resampling hands back a separate list but first filters and thins its source, and filling
 * may close the source outline, so both change the list they are called on. Drawing works on a
 * thinned copy instead. Reading accepts the binary block that writing produces as well as an older
 * property list.
 */
#include "imaging/SxPointList.h"

#include "core/SxNumeric.h"
#include "core/SafeXml.h"
#include "core/SxImageRecords.h"
#include "core/SxPropertySet.h"
#include "imaging/SxBlockText.h"
#include "imaging/SxCompositing.h"
#include "imaging/SxImageGeometry.h"
#include "imaging/SxPolygonFill.h"

#include <algorithm>
#include <cmath>

namespace
{
bool isImagePoint (SxPoint p) noexcept
{
    return std::abs (p.x) <= SxPointList::coordinateLimit && std::abs (p.y) <= SxPointList::coordinateLimit;
}

// resampleInto divides segment lengths by this result, so a spacing under the minimum is raised
// before it gets there.
float usableSpacing (float spacing) noexcept
{
    return spacing >= SxPointList::minimumSpacing ? spacing : SxPointList::minimumSpacing; // NaN too
}

constexpr int splineStepsPerSpan = 20;
constexpr float splineStep = 0.05f;
constexpr float kinkDotLimit = 0.1f;      // turning back sharper than this is a kink
constexpr float kinkMinimumDistance = 4.0f;
constexpr int kinkSmoothReach = 3;
} // namespace

void SxPointList::thin (float spacing)
{
    if (points.size() <= 1)
        return;
    spacing = usableSpacing (spacing);

    juce::Array<SxPoint> kept;
    kept.add (points[0]);
    auto anchor = points[0];
    for (int i = 1; i < points.size(); ++i)
    {
        // Distance is measured from the last kept point, not the previous one, so short steps add
        // up. With spacing 1, points at x = 0, 0.4, 1.2 and 1.5 leave 0, 1.2 and 1.5: the last
        // point stays however close it is.
        if (pointDistance (points[i], anchor) >= spacing || i == points.size() - 1)
        {
            kept.add (points[i]);
            anchor = points[i];
        }
    }
    points.swapWith (kept);
}

SxPointList SxPointList::resampled (float spacing)
{
    SxPointList result;
    resampleInto (spacing, result);
    return result;
}

// result must be a different list from this one, since it is cleared before the points are read.
void SxPointList::resampleInto (float spacing, SxPointList& result)
{
    points.removeIf ([] (SxPoint p) { return ! isImagePoint (p); }); // also drops NaN
    spacing = usableSpacing (spacing);
    thin (spacing);

    result.points.clearQuick();
    result.documentWidth = documentWidth;
    result.documentHeight = documentHeight;
    if (points.isEmpty())
        return;

    result.add (points[0]);
    auto anchor = points[0];
    for (int i = 1; i < points.size(); ++i)
    {
        const auto d = points[i] - anchor;
        // f is the segment length in spacings, at least 1, which also keeps the division below
        // defined when two points coincide. A length of 10 with spacing 4 gives f = 2.5 and new
        // points at 4 and 8.
        const float f = std::max (vectorLength (d) / spacing, 1.0f);
        const auto step = d / f;
        auto next = anchor;
        for (int k = 0; (float) k < f - 1.0f; ++k)
        {
            next = anchor + step * (float) (k + 1);
            result.add (next);
        }
        // The walk goes on from the last point placed, not from the source point, so the unused
        // remainder (2 in that example) counts towards the next segment.
        anchor = next;
    }
    result.add (points.getLast());
}

void SxPointList::transform (SxPoint newSize, SxPoint oldSize, int fitMode)
{
    for (auto& p : points)
        Size::scaleToFit (p, newSize, oldSize, fitMode);
    documentWidth = newSize.x;
    documentHeight = newSize.y;
}

void SxPointList::translate (SxPoint offset)
{
    for (auto& p : points)
        p += offset;
}

void SxPointList::relax (float factor)
{
    // Works in place, so each point sees its already moved predecessor: heights 0, 4, 4, 0 with
    // factor 0.5 become 0, 3, 2.75, 0. The two ends stay fixed.
    for (int i = 1; i < points.size() - 1; ++i)
        points.getReference (i) = midpoint (points[i - 1], points[i + 1]) * factor + points[i] * (1.0f - factor);
}

SxPointList SxPointList::subdivided (int n) const
{
    // Without this return, zero or a negative n would run no inner step and give an empty list.
    if (n <= 1)
        return *this;
    SxPointList result;
    result.documentWidth = documentWidth;
    result.documentHeight = documentHeight;
    for (int i = 1; i < points.size(); ++i)
        for (int k = 1; k <= n; ++k)
            result.add (points[i - 1] + (points[i] - points[i - 1]) * ((float) k / (float) n));
    return result;
}

void SxPointList::splineSmooth()
{
    const int n = points.size();
    if (n == 0)
        return;
    // The last span asks for index n, one past the end, and gets the first point as its outer
    // control point.
    auto at = [&] (int i) { return points[i == n ? 0 : i]; };

    juce::Array<SxPoint> smooth;
    smooth.add (points[0]);
    for (int j = 1; j <= n - 2; ++j)
    {
        int steps = 0;
        // Adding 0.05 in float may land just short of 1 after twenty steps, so the count bounds a
        // span at 21 points.
        for (float t = 0.0f; t < 1.0f && steps < splineStepsPerSpan + 1; t += splineStep, ++steps)
        {
            SxPoint p;
            splinePoint (p, at (j - 1), at (j), at (j + 1), at (j + 2), t);
            smooth.add (p);
        }
    }
    points.swapWith (smooth);
}

void SxPointList::removeKinks()
{
    if (points.size() <= 2)
        return;
    for (int i = 1; i < points.size() - 1; ++i)
    {
        const auto in = points[i] - points[i - 1];
        const auto out = points[i + 1] - points[i];
        // The vectors are not normalised, so segment lengths matter as well as the angle: a right
        // angle gives 0 and counts as a kink.
        if (in.x * out.x + in.y * out.y < kinkDotLimit)
        {
            points.remove (i);
            // The bounds leave both end points unmoved and keep j - 1 and j + 1 inside the list.
            for (int j = std::max (i - kinkSmoothReach, 1); j <= std::min (i + kinkSmoothReach, points.size() - 2); ++j)
                points.getReference (j) = midpoint (points[j - 1], points[j + 1]);
        }
        else if (pointDistance (points[i], points[i - 1]) < kinkMinimumDistance)
        {
            points.remove (i);
        }
    }
}

void SxPointList::fillPolygon (SxImageAlphaByte& mask, juce::uint8 value)
{
    if (points.size() < 2 || ! mask.hasPixels())
        return;
    if (points.getLast() != points[0])
        points.add (points[0]);

    std::vector<SxIntPoint> outline;
    outline.reserve ((size_t) points.size());
    for (auto& p : points)
    {
        // Checked before truncation to integers; one unusable point abandons the fill with the
        // mask still untouched.
        if (! isImagePoint (p))
            return; // not a polygon of this image
        outline.push_back ({ sxTruncate (p.x), sxTruncate (p.y) });
    }
    fillPolygonEdgeTable (mask, outline, value);
}

namespace
{
template <class Image, class Value>
void drawThinned (const SxPointList& list, Image& image, Value value)
{
    // thin rewrites its list, so the caller's const list is copied first.
    auto copy = list;
    copy.thin (1.0f);
    for (int i = 2; i < copy.points.size(); ++i)
        drawLine (image, copy.points[i - 1], copy.points[i], value);
}
} // namespace

void SxPointList::drawIntoImage (SxImageRgbaBytes& image) const { drawThinned (*this, image, 0xffffffffu); }
void SxPointList::drawIntoMask (SxImageAlphaByte& mask) const { drawThinned (*this, mask, (juce::uint8) 255); }

juce::String SxPointList::toText() const
{
    juce::MemoryOutputStream out;
    // Layout: the count, eight bytes per point, then optionally eight for the document size; three
    // points with a size take 4 + 24 + 8 = 36 bytes.
    out.writeInt (points.size());
    for (auto& p : points)
    {
        out.writeFloat (p.x);
        out.writeFloat (p.y);
    }
    if (documentWidth != 0.0f && documentHeight != 0.0f)
    {
        out.writeFloat (documentWidth);
        out.writeFloat (documentHeight);
    }
    return out.getMemoryBlock().toBase64Encoding();
}

void SxPointList::fromText (const juce::String& text)
{
    // Cleared first, so text that cannot be decoded leaves an empty list; the document size keeps
    // its earlier value unless the text supplies one.
    points.clearQuick();
    if (text.isEmpty())
        return;

    // The older form: an XML property list of "Count" and "Item=<i>ValueX/Y".
    if (SxPropertySet set; set.restoreFromXmlText (text, storedimagebudget::forFile (storedimagebudget::FileKind::pointList)))
    {
        // Limiting the count to the number of stored properties stops a huge count from driving
        // the loop.
        const int count = juce::jlimit (0, set.size(), set.getIntValue ("Count", 0));
        for (int i = 0; i < count; ++i)
        {
            const auto prefix = "Item=" + juce::String (i);
            points.add ({ (float) set.getDoubleValue (prefix + "ValueX", 0.0), (float) set.getDoubleValue (prefix + "ValueY", 0.0) });
        }
        return;
    }

    juce::MemoryBlock block;
    if (! decodeBlockText (text, block))
        return;
    juce::MemoryInputStream in (block, false);
    constexpr juce::int64 bytesPerPoint = 8;
    const auto announced = (juce::int64) in.readInt();
    // Only the whole points the block holds, whatever the count says.
    const auto count = std::clamp<juce::int64> (announced, 0, in.getNumBytesRemaining() / bytesPerPoint);
    points.ensureStorageAllocated ((int) count);
    for (juce::int64 i = 0; i < count; ++i)
    {
        const float x = in.readFloat();
        const float y = in.readFloat();
        points.add ({ x, y });
    }
    // A negative count is clamped to 0 and no longer matches, so the bytes after it are not taken
    // for a document size.
    if (count == announced && in.getNumBytesRemaining() >= bytesPerPoint)
    {
        documentWidth = in.readFloat();
        documentHeight = in.readFloat();
    }
}

void SxPointList::save (SxPropertyValues& set, const juce::String& key) const
{
    setStringProperty (set, key, toText());
}

void SxPointList::load (const SxPropertyValues& set, const juce::String& key)
{
    fromText (set.getValue (key));
}
