#include "drawing/strokes/SxSketchSegmentStrokes.h"

#include "drawing/curves/SxBezierCurve.h"
#include "drawing/strokes/SxBrightDistances.h"
#include "drawing/strokes/SxSketchLines.h"
#include "filters/alpha/SxAlphaHelpers.h"
#include "filters/colour/SxDeriche.h"
#include "filters/edges/SxSketchFilters.h"
#include "filters/tone/SxBlendModes.h"
#include "filters/tone/SxToneAdjustments.h"
#include "imaging/SxBlurs.h"
#include "imaging/SxCompositing.h"
#include "imaging/SxRandom.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
constexpr int brightLevel = 100;
constexpr float joinBox = 8.75f;
constexpr float joinDistance = 5.0f;
constexpr double joinAngle = 0.875;
constexpr float jitterReach = 2.5f;
constexpr int piecesPerChain = 5;
constexpr float splineSteps = 5.0f;
constexpr float loneSegmentMinimum = 10.0f;

int whole (float v) noexcept
{
    return std::abs (v) < 1.0e9f ? (int) std::trunc (v) : -1;
}

double directionOf (const SxSegment& s) noexcept
{
    return std::atan2 ((double) s.mPt2.x - s.mPt1.x, (double) s.mPt2.y - s.mPt1.y);
}

juce::uint8 valueAt (const SxImageAlphaByte& mask, int x, int y) noexcept
{
    return mask.isInside (x, y) ? mask.getLine (y)[x] : (juce::uint8) 0;
}

}

int chainStride (int density, int n) noexcept
{
    const float q = (float) density * 0.01f * (float) n * 0.1f;
    const double t = (double) n / (double) q;
    if (! (q > 0.0f) || ! std::isfinite (t))
        return 1;
    return std::max ((int) (std::max (std::trunc (std::min (t, 1.0e9)), 1.0) / 1.5), 1);
}

namespace
{

SxStroke makeStroke (SxPointList&& line, const SxBrush& brush, const SxImageRgbaBytes& picture, SxPoint sample)
{
    SxStroke stroke;
    stroke.mLine = std::move (line);
    stroke.mDiameter = brush.getDiameter();
    stroke.mSoftness = 1.0f;
    stroke.mOpacity = 1.0f;
    stroke.mColor = picture.getPixel (whole (sample.x), whole (sample.y));
    return stroke;
}


} // namespace

bool hasLineOfSight (SxPoint from, SxPoint to, int t, const SxImageAlphaByte& mask)
{
    int x = whole (from.x), y = whole (from.y);
    const int x1 = whole (to.x), y1 = whole (to.y);
    const int dx = std::abs (x1 - x), dy = std::abs (y1 - y);
    const int sx = x1 >= x ? 1 : -1, sy = y1 >= y ? 1 : -1;
    if (dx >= dy)
    {
        int e = 2 * dy - dx;
        while (x != x1)
        {
            if (valueAt (mask, x, y) < t)
                return false;
            if (e >= 0)
            {
                y += sy;
                e -= 2 * dx;
            }
            e += 2 * dy;
            x += sx;
        }
    }
    else
    {
        int e = 2 * dx - dy;
        while (y != y1)
        {
            if (valueAt (mask, x, y) < t)
                return false;
            if (e >= 0)
            {
                x += sx;
                e -= 2 * dy;
            }
            e += 2 * dx;
            y += sy;
        }
    }
    return valueAt (mask, x, y) >= t;
}

namespace
{
/** The flood of one scan point: from the start, through bright points d apart (four
    ways, in first-come order), up to the first point beyond the outer reach. Its end
    is the flooded point farthest from the start (|dx| + |dy|) that lies between the
    reaches and is in sight, the first in flood order among equals. Sight is tested
    from the farthest distance down, in flood order within a distance, until one
    passes: the same point as testing every point that beats the best so far, with
    far fewer lines walked.

    A point k steps from the start is at most k * d away, and the queue hands points
    out step by step, so the points of one distance all lie at or after the first
    point of step distance / d: each distance is looked for in that tail of the queue,
    which for the few farthest distances tried is short. */
class EdgeFlood
{
public:
    EdgeFlood (const SxImageAlphaByte& m, int innerReach, int outerReach, int neighbourStep)
        : mask (m), d (neighbourStep), half (outerReach / neighbourStep + 1), side (2 * half + 1)
    {
        // The flood works in a window of the points d apart round the start, as far
        // as the first points beyond the outer reach (half steps each way): it takes
        // no step from those, so it never leaves the window. Each cell holds how far
        // from the start it lies when it is a candidate end, 0 when it is not one,
        // and -1 when it lies beyond the outer reach.
        const auto cells = (size_t) side * (size_t) side;
        blocked.resize (cells);
        places.resize (cells);
        for (int j = 0; j < side; ++j)
            for (int i = 0; i < side; ++i)
            {
                const int g = std::abs (i - half) * d, h = std::abs (j - half) * d;
                const bool between = (g > innerReach || h > innerReach) && g < outerReach && h < outerReach;
                const bool beyond = g > outerReach || h > outerReach;
                places[(size_t) j * (size_t) side + (size_t) i] = beyond ? -1 : (between ? g + h : 0);
            }
        // The queue takes one write past its end (see visit).
        queue.resize (cells + 1);
        groupStart.assign ((size_t) (2 * outerReach + 2), 0);
    }

    bool run (juce::Point<int> s, juce::Point<int>& end)
    {
        fillWindow (s);
        const auto centre = (std::uint32_t) (half * side + half);
        size_t tail = 0;
        queue[tail++] = centre;
        blocked[centre] = 255;
        levelStart.clear();
        size_t read = 0;

        // Byte stores may alias anything, so the loop keeps what it reads in locals.
        const auto row = (std::uint32_t) side;
        auto* queued = queue.data();
        auto* cells = blocked.data();
        const auto* place = places.data();
        // Enters a free point; written without branches, as whether a neighbour is
        // free follows no pattern the processor could guess.
        const auto visit = [&] (std::uint32_t i)
        {
            const auto isFree = (size_t) (cells[i] == 0);
            cells[i] = 255;
            queued[tail] = i;
            tail += isFree;
        };
        // One step further out a round: every point of a round is as many steps from the start.
        for (bool stopped = false; ! stopped && read < tail;)
        {
            levelStart.push_back (read);
            for (const size_t roundEnd = tail; read < roundEnd; ++read)
            {
                const auto i = queued[read];
                if (place[i] < 0)
                {
                    stopped = true;
                    break;
                }
                visit (i - 1);
                visit (i - row);
                visit (i + 1);
                visit (i + row);
            }
        }
        // The points taken from the queue before the flood stopped are the ones to look at.
        return findEnd (s, read, end);
    }

private:
    /** Marks the window round the start: set where the mask is not bright, clear
        where the flood may go, and set in a ring just outside the mask. Cells farther
        out keep what an earlier run left: no step from inside the mask reaches them. */
    void fillWindow (juce::Point<int> s) noexcept
    {
        const int w = mask.width, h = mask.height;
        const int x0 = s.x - half * d, y0 = s.y - half * d;
        // The columns and rows of the window that fall inside the mask.
        const auto inside = [this] (int origin, int extent, int& first, int& last)
        {
            first = std::clamp ((-origin + d - 1) / d, 0, side);
            last = std::clamp (origin < extent ? (extent - 1 - origin) / d + 1 : 0, first, side);
        };
        int first, last, top, bottom;
        inside (x0, w, first, last);
        inside (y0, h, top, bottom);
        const int left = std::max (first - 1, 0), right = std::min (last + 1, side);
        for (int j = std::max (top - 1, 0); j < std::min (bottom + 1, side); ++j)
        {
            auto* to = blocked.data() + (size_t) j * (size_t) side;
            if (j < top || j >= bottom)
            {
                std::fill (to + left, to + right, (juce::uint8) 255);
                continue;
            }
            std::fill (to + left, to + first, (juce::uint8) 255);
            std::fill (to + last, to + right, (juce::uint8) 255);
            const auto* from = mask.getLine (y0 + j * d);
            if (d == 1)
            {
                const auto* line = from + x0 + first;
                for (int i = 0; i < last - first; ++i)
                    to[first + i] = line[i] <= brightLevel ? (juce::uint8) 255 : (juce::uint8) 0;
            }
            else
                for (int i = first; i < last; ++i)
                    to[i] = from[x0 + i * d] <= brightLevel ? (juce::uint8) 255 : (juce::uint8) 0;
        }
    }

    juce::Point<int> pointOf (juce::Point<int> s, std::uint32_t cell) const noexcept
    {
        return { s.x + ((int) (cell % (std::uint32_t) side) - half) * d, s.y + ((int) (cell / (std::uint32_t) side) - half) * d };
    }

    bool inSight (juce::Point<int> s, juce::Point<int> q) const
    {
        return hasLineOfSight (s.toFloat(), q.toFloat(), brightLevel, mask);
    }

    /** The end among the first count points of the queue (see the class). */
    bool findEnd (juce::Point<int> s, size_t count, juce::Point<int>& end)
    {
        const auto* place = places.data();
        // The farthest candidate, looked for from the last step back: the points of
        // step k lie no more than k * d away.
        int farthest = 0;
        for (size_t k = levelStart.size(); k-- > 0;)
        {
            for (size_t n = levelStart[k]; n < (k + 1 < levelStart.size() ? levelStart[k + 1] : count); ++n)
                farthest = std::max (farthest, place[queue[n]]);
            if (k == 0 || farthest >= (int) (k - 1) * d)
                break;
        }

        // Looking through tails costs more than sorting once many distances fail.
        size_t looked = 0;
        int distance = farthest;
        for (; distance > 0 && looked <= 2 * count; distance -= d)
        {
            const auto step = (size_t) (distance / d);
            const size_t from = step < levelStart.size() ? levelStart[step] : count;
            looked += count - from;
            for (size_t n = from; n < count; ++n)
                if (place[queue[n]] == distance)
                {
                    const auto q = pointOf (s, queue[n]);
                    if (inSight (s, q))
                    {
                        end = q;
                        return true;
                    }
                }
        }
        if (distance <= 0)
            return false;

        // A counting sort by falling distance keeps flood order within a distance.
        std::fill (groupStart.begin(), groupStart.begin() + distance + 2, 0);
        size_t left = 0;
        for (size_t n = 0; n < count; ++n)
            if (const int c = place[queue[n]]; c > 0 && c <= distance)
            {
                ++groupStart[(size_t) (distance - c + 1)];
                ++left;
            }
        for (int g = 1; g <= distance + 1; ++g)
            groupStart[(size_t) g] += groupStart[(size_t) g - 1];
        ordered.resize (left);
        for (size_t n = 0; n < count; ++n)
            if (const int c = place[queue[n]]; c > 0 && c <= distance)
                ordered[(size_t) groupStart[(size_t) (distance - c)]++] = queue[n];

        for (const auto cell : ordered)
        {
            const auto q = pointOf (s, cell);
            if (inSight (s, q))
            {
                end = q;
                return true;
            }
        }
        return false;
    }

    const SxImageAlphaByte& mask;
    const int d, half, side;
    std::vector<juce::uint8> blocked;
    std::vector<int> places;
    std::vector<std::uint32_t> queue, ordered;
    std::vector<size_t> levelStart;
    std::vector<int> groupStart;
};

} // namespace

void extractEdgeSegments (const SxImageAlphaByte& mask, juce::Array<SxSegment>& segments, float minimumReach,
                          float maximumReach, float scanStep, float neighbourStep)
{
    const int w = mask.width, h = mask.height;
    if (! mask.hasPixels() || w <= 0 || h <= 0)
        return;
    const float span = (float) std::max (w, h);
    auto reach = [span] (float v) { return std::isfinite (v) ? (int) std::clamp (0.7f * v, 0.0f, span) : 0; };
    const int inner = reach (minimumReach), outer = reach (maximumReach);
    const int step = std::isfinite (scanStep) ? std::max ((int) std::clamp (scanStep, 1.0f, span), 1) : 1;
    const int d = std::isfinite (neighbourStep) ? std::max ((int) std::clamp (neighbourStep, 1.0f, span), 1) : 1;

    EdgeFlood flood (mask, inner, outer, d);
    SxImageAlphaByte drawn (w, h);
    if (! drawn.hasPixels())
        return;
    std::fill (drawn.pixels, drawn.pixels + (size_t) w * (size_t) h, 0);

    // A flood reaches no further than the first ring of points beyond the outer
    // reach (m steps of d), reads the mask one step beyond that, and its lines of
    // sight stay within the |dx| + |dy| of their ends. Where every pixel that close
    // to the start is bright and inside the mask, the flood is the one it makes
    // on an all-bright mask: its end is found once on such a mask and reused.
    const int m = outer / d + 1;
    const int clearance = (m + 1) * d;
    bool shortcut = clearance < 65535 && (std::int64_t) (2 * clearance + 1) * (2 * clearance + 1) < (std::int64_t) w * h;
    bool openFound = false;
    juce::Point<int> openEnd;
    std::vector<juce::uint16> distances;
    if (shortcut)
    {
        const int side = 2 * clearance + 1;
        SxImageAlphaByte open (side, side);
        shortcut = open.hasPixels();
        if (shortcut)
        {
            std::fill (open.pixels, open.pixels + (size_t) side * (size_t) side, 255);
            EdgeFlood openFlood (open, inner, outer, d);
            openFound = openFlood.run ({ clearance, clearance }, openEnd);
            openEnd -= juce::Point<int> (clearance, clearance);
            distances = brightDistances (mask, brightLevel, clearance + 1, step);
        }
    }

    for (int gx = 0; gx < w; gx += step)
        for (int gy = 0; gy < h; gy += step)
        {
            const size_t i = (size_t) gy * (size_t) w + (size_t) gx;
            if (mask.pixels[i] <= brightLevel || drawn.pixels[i] != 0)
                continue;
            const juce::Point<int> s (gx, gy);
            juce::Point<int> end;
            bool found;
            if (shortcut && distances[(size_t) (gy / step) * (size_t) w + (size_t) gx] > clearance)
            {
                found = openFound;
                end = s + openEnd;
            }
            else
                found = flood.run (s, end);
            if (found)
            {
                segments.add (SxSegment (s.toFloat(), end.toFloat()));
                drawLine (drawn, s.toFloat(), end.toFloat(), (juce::uint8) 255);
            }
        }
}

//==============================================================================
SegmentStartIndex::SegmentStartIndex (const juce::Array<SxSegment>& list) : segments (list)
{
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool any = false;
    for (auto& s : segments)
    {
        directions.push_back (directionOf (s));
        if (! (std::abs (s.mPt1.x) < 1.0e6f && std::abs (s.mPt1.y) < 1.0e6f))
            continue;
        x0 = any ? std::min (x0, s.mPt1.x) : s.mPt1.x;
        x1 = any ? std::max (x1, s.mPt1.x) : s.mPt1.x;
        y0 = any ? std::min (y0, s.mPt1.y) : s.mPt1.y;
        y1 = any ? std::max (y1, s.mPt1.y) : s.mPt1.y;
        any = true;
    }
    originX = x0;
    originY = y0;
    columns = (int) ((x1 - x0) / joinDistance) + 1;
    rows = (int) ((y1 - y0) / joinDistance) + 1;
    cells.resize ((size_t) columns * (size_t) rows);
    for (int i = 0; i < segments.size(); ++i)
    {
        const auto p = segments.getReference (i).mPt1;
        if (! (std::abs (p.x) < 1.0e6f && std::abs (p.y) < 1.0e6f))
            continue;
        const int cx = (int) ((p.x - originX) / joinDistance), cy = (int) ((p.y - originY) / joinDistance);
        cells[(size_t) cy * (size_t) columns + (size_t) cx].push_back (i);
    }
}

int SegmentStartIndex::findNext (SxPoint e, double direction, int from) const
{
    if (! (std::abs (e.x) < 1.0e6f && std::abs (e.y) < 1.0e6f))
        return -1;
    // Starts closer than joinDistance lie in the cells round e, one cell each way.
    const int cx = (int) std::floor ((e.x - originX) / joinDistance), cy = (int) std::floor ((e.y - originY) / joinDistance);
    int bestIndex = -1;
    for (int y = std::max (cy - 1, 0); y <= std::min (cy + 1, rows - 1); ++y)
        for (int x = std::max (cx - 1, 0); x <= std::min (cx + 1, columns - 1); ++x)
        {
            const auto& cell = cells[(size_t) y * (size_t) columns + (size_t) x];
            for (auto it = std::lower_bound (cell.begin(), cell.end(), from); it != cell.end(); ++it)
            {
                if (bestIndex >= 0 && *it >= bestIndex)
                    break;
                const auto p = segments.getReference (*it).mPt1;
                if (std::abs (e.x - p.x) < joinBox && std::abs (e.y - p.y) < joinBox && pointDistance (e, p) < joinDistance
                    && std::abs (direction - directions[(size_t) *it]) < joinAngle)
                {
                    bestIndex = *it;
                    break;
                }
            }
        }
    return bestIndex;
}

void chainSegmentsIntoStrokes (const juce::Array<SxSegment>& segments, int density, int seed, const SxBrush& brush,
                               const SxImageRgbaBytes& picture, juce::Array<SxStroke>& strokes)
{
    const int n = segments.size();
    if (n == 0)
        return;
    const int stride = chainStride (density, n);
    const SegmentStartIndex index (segments);
    juce::uint32 k = 0;
    auto random = [seed] (juce::uint32 c) { return randomForCoordinate (c, (juce::uint32) seed); };

    for (int o = 0; o < n; o += stride)
    {
        const auto& start = segments.getReference (o);
        double direction = directionOf (start);
        SxBezierCurve chain;
        chain.points.add ({ start.mPt1, {}, {} });
        chain.points.add ({ start.mPt2, {}, {} });
        SxPoint end = start.mPt2;
        bool grown = false;
        for (int pass = 0; pass < 2; ++pass)
            for (int i = index.findNext (end, direction, 0); i >= 0; i = index.findNext (end, direction, i + 1))
            {
                const auto& joining = segments.getReference (i);
                chain.points.add ({ joining.mPt2, {}, {} });
                end = joining.mPt2;
                direction = directionOf (joining);
                grown = true;
            }

        if (grown)
        {
            for (auto& p : chain.points)
            {
                p.mAnchor.y += random (k) * 2.0f * jitterReach - jitterReach;
                p.mAnchor.x += random (k + 1) * 2.0f * jitterReach - jitterReach;
                k += 2;
            }
            SxPointList spline;
            chain.appendSplineThroughAnchors (spline, splineSteps);
            const int m = spline.size();
            const double f = m / (double) piecesPerChain;
            for (int j = 0; j < piecesPerChain; ++j)
            {
                SxPointList piece;
                for (int i = (int) (j * f); i < m && i <= (j + 1) * f; ++i)
                    piece.add (spline.points[i]);
                if (piece.isEmpty())
                    continue;
                const auto sample = piece.points[piece.size() / 2];
                strokes.add (makeStroke (std::move (piece), brush, picture, sample));
            }
        }
        else if (pointDistance (start.mPt1, start.mPt2) > loneSegmentMinimum)
        {
            SxPointList line;
            line.add (start.mPt1);
            line.add (start.mPt2);
            strokes.add (makeStroke (std::move (line), brush, picture, start.mPt2));
        }
    }
}

void buildSketchContourStrokes (const SxImageRgbaBytes& picture, juce::Array<SxStroke>& strokes, int density, int seed,
                                float sketchRadius, const SxBrush& brush)
{
    if (! hasArea (picture))
        return;
    juce::Array<SxSegment> segments;
    {
        SxImageRgbaBytes sketch (picture);
        dericheBlurRgba (picture, sketch, sketchRadius, 1.0f, 0.3625f);
        const auto first = invertedSketchLines (sketch);

        SxImageRgbaBytes negative (picture);
        invertColours (negative);
        SxImageRgbaBytes blurred (negative);
        boxBlurRgba (negative, blurred, 6.0f);
        {
            const SxImageRgbaBytes base (blurred);
            overlayBlend (blurred, base, picture);
        }
        {
            const SxImageRgbaBytes base (blurred);
            overlayBlend (blurred, base, base);
        }
        dericheBlurRgba (blurred, sketch, sketchRadius, 1.0f, 0.3625f);
        const auto second = invertedSketchLines (sketch);

        extractEdgeSegments (first, segments, 5.0f, 50.0f, 4.0f, 1.0f);
        extractEdgeSegments (second, segments, 5.0f, 50.0f, 4.0f, 1.0f);
    }
    chainSegmentsIntoStrokes (segments, density, seed, brush, picture, strokes);
}

void buildSketchEdgeStrokes (const SxImageRgbaBytes& picture, juce::Array<SxStroke>& strokes, int density, int seed,
                             const SxBrush& brush, float edgeDetail)
{
    if (! hasArea (picture))
        return;
    juce::Array<SxSegment> segments;
    {
        SxImageAlphaByte first (picture), second (picture);
        const float scale = (float) std::max (picture.width, picture.height) / 1400.0f;
        sketchEdgeMask (second, first, 0.75f, edgeDetail, 0.0f, true, scale);
        // The edge mask is bright along the edges; the scan wants the flat
        // areas bright, so that its segments run through them up to the edges.
        invert (first);
        extractEdgeSegments (first, segments, 5.0f, 50.0f, 4.0f, 1.0f);
    }
    chainSegmentsIntoStrokes (segments, density, seed, brush, picture, strokes);
}
