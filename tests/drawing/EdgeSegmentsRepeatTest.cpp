// The segment scan against a plain flood-fill-and-look version of itself, and its
// output on a photo-like mask recorded from that plain version.
#include "drawing/strokes/SxSketchSegmentStrokes.h"

#include "../filters/ColourPhotoHelpers.h"
#include "imaging/SxCompositing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>

namespace
{
constexpr int bright = 100;

/** Every bright scan point floods its bright neighbourhood (steps of d, four ways,
    stopping at the first point beyond the outer reach) and keeps the farthest
    flooded point (by |dx| + |dy|, the first of equals) that lies between the two
    reaches and that it can see. */
juce::Array<SxSegment> plainSegments (const SxImageAlphaByte& mask, int inner, int outer, int step, int d)
{
    const int w = mask.width, h = mask.height;
    const auto at = [&] (int x, int y) { return mask.isInside (x, y) ? (int) mask.getLine (y)[x] : 0; };
    SxImageAlphaByte drawn (w, h);
    std::memset (drawn.pixels, 0, (size_t) w * (size_t) h);
    juce::Array<SxSegment> segments;
    std::vector<char> seen ((size_t) w * (size_t) h, 0);
    std::vector<size_t> marked;
    for (int gx = 0; gx < w; gx += step)
        for (int gy = 0; gy < h; gy += step)
        {
            if (at (gx, gy) <= bright || drawn.getLine (gy)[gx] != 0)
                continue;
            for (auto i : marked)
                seen[i] = 0;
            marked = { (size_t) (gy * w + gx) };
            std::deque<juce::Point<int>> queue { { gx, gy } };
            seen[(size_t) (gy * w + gx)] = 1;
            int best = 0;
            juce::Point<int> end;
            bool found = false;
            while (! queue.empty())
            {
                const auto q = queue.front();
                queue.pop_front();
                const int g = std::abs (q.x - gx), k = std::abs (q.y - gy);
                if (g > outer || k > outer)
                    break;
                if ((g > inner || k > inner) && g < outer && k < outer && g + k > best
                    && hasLineOfSight ({ (float) gx, (float) gy }, q.toFloat(), bright, mask))
                {
                    best = g + k;
                    end = q;
                    found = true;
                }
                for (auto n : { juce::Point<int> (q.x - d, q.y), { q.x, q.y - d }, { q.x + d, q.y }, { q.x, q.y + d } })
                    if (mask.isInside (n.x, n.y) && ! seen[(size_t) (n.y * w + n.x)] && at (n.x, n.y) > bright)
                    {
                        seen[(size_t) (n.y * w + n.x)] = 1;
                        marked.push_back ((size_t) (n.y * w + n.x));
                        queue.push_back (n);
                    }
            }
            if (found)
            {
                segments.add (SxSegment ({ (float) gx, (float) gy }, end.toFloat()));
                drawLine (drawn, { (float) gx, (float) gy }, end.toFloat(), (juce::uint8) 255);
            }
        }
    return segments;
}

SxImageAlphaByte photoMask (int w, int h, int seed)
{
    return SxImageAlphaByte (*filterstest::photo (w, h, seed));
}

/** Bright blobs and bars with dark gaps: many shapes, holes and dead ends. */
SxImageAlphaByte blobMask (int w, int h, juce::int64 seed)
{
    SxImageAlphaByte m (w, h);
    juce::Random random (seed);
    std::memset (m.pixels, 0, (size_t) w * (size_t) h);
    for (int n = 0; n < 40; ++n)
    {
        const int cx = random.nextInt (w), cy = random.nextInt (h), rx = 2 + random.nextInt (20), ry = 2 + random.nextInt (20);
        const auto value = (juce::uint8) (random.nextBool() ? 80 + random.nextInt (60) : 200);
        for (int y = std::max (cy - ry, 0); y < std::min (cy + ry, h); ++y)
            for (int x = std::max (cx - rx, 0); x < std::min (cx + rx, w); ++x)
                m.getLine (y)[x] = value;
    }
    return m;
}

/** Bright nearly everywhere, with a few dark specks and a dark bar: most scan
    points have wide bright surroundings, some have a speck close by. */
SxImageAlphaByte speckledMask (int w, int h, juce::int64 seed)
{
    SxImageAlphaByte m (w, h);
    juce::Random random (seed);
    std::memset (m.pixels, 180, (size_t) w * (size_t) h);
    for (int n = 0; n < w * h / 900; ++n)
        m.getLine (random.nextInt (h))[random.nextInt (w)] = (juce::uint8) (random.nextBool() ? 100 : 20);
    for (int x = w / 3; x < w / 2; ++x)
        m.getLine (h / 2)[x] = 0;
    return m;
}

/** Every pixel bright with the given chance: narrow passages, dead ends and many
    points at the same distance from a start. */
SxImageAlphaByte noiseMask (int w, int h, juce::int64 seed, float brightChance)
{
    SxImageAlphaByte m (w, h);
    juce::Random random (seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            m.getLine (y)[x] = random.nextFloat() < brightChance ? (juce::uint8) (101 + random.nextInt (155))
                                                                 : (juce::uint8) random.nextInt (101);
    return m;
}

/** One-pixel bright lines at random angles on a dark ground, some running off the edges. */
SxImageAlphaByte lineMask (int w, int h, juce::int64 seed)
{
    SxImageAlphaByte m (w, h);
    juce::Random random (seed);
    std::memset (m.pixels, 0, (size_t) w * (size_t) h);
    for (int n = 0; n < 12; ++n)
    {
        const juce::Point<float> a ((float) random.nextInt (w + 20) - 10, (float) random.nextInt (h + 20) - 10);
        const juce::Point<float> b ((float) random.nextInt (w + 20) - 10, (float) random.nextInt (h + 20) - 10);
        drawLine (m, a, b, (juce::uint8) 230);
    }
    return m;
}

/** A bright frame along the mask's edges and a bright cross through it, dark elsewhere. */
SxImageAlphaByte frameMask (int w, int h, int thickness)
{
    SxImageAlphaByte m (w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const bool edge = x < thickness || y < thickness || x >= w - thickness || y >= h - thickness;
            const bool cross = std::abs (x - w / 2) < thickness || std::abs (y - h / 2) < thickness;
            m.getLine (y)[x] = edge || cross ? (juce::uint8) 255 : (juce::uint8) 40;
        }
    return m;
}

SxImageAlphaByte flatMask (int w, int h, juce::uint8 value)
{
    SxImageAlphaByte m (w, h);
    std::memset (m.pixels, value, (size_t) w * (size_t) h);
    return m;
}

/** Bright with a few lone dark pixels and short dark strokes far apart: most starts
    have wide bright surroundings, and the nearest dark pixel of the others lies in
    every direction at every distance. */
SxImageAlphaByte sparseMask (int w, int h, juce::int64 seed)
{
    SxImageAlphaByte m (w, h);
    juce::Random random (seed);
    std::memset (m.pixels, 220, (size_t) w * (size_t) h);
    for (int n = 0; n < w * h / 4000; ++n)
    {
        const int x = random.nextInt (w), y = random.nextInt (h);
        m.getLine (y)[x] = 0;
        if (random.nextBool())
            drawLine (m, { (float) x, (float) y },
                      { (float) (x + random.nextInt (9) - 4), (float) (y + random.nextInt (9) - 4) }, (juce::uint8) 30);
    }
    return m;
}

juce::uint64 segmentsHash (const juce::Array<SxSegment>& segments)
{
    juce::uint64 h = 0xcbf29ce484222325ull;
    for (const auto& s : segments)
        for (float v : { s.mPt1.x, s.mPt1.y, s.mPt2.x, s.mPt2.y })
            h = (h ^ (juce::uint64) (juce::int64) v) * 0x100000001b3ull;
    return h ^ (juce::uint64) segments.size();
}

void expectSameSegments (const juce::Array<SxSegment>& a, const juce::Array<SxSegment>& b)
{
    ASSERT_EQ (a.size(), b.size());
    for (int i = 0; i < a.size(); ++i)
    {
        ASSERT_EQ (a[i].mPt1, b[i].mPt1) << i;
        ASSERT_EQ (a[i].mPt2, b[i].mPt2) << i;
    }
}
} // namespace

TEST (EdgeSegmentsRepeat, ScanEqualsThePlainFloodFill)
{
    // (minimum reach, maximum reach, scan step, neighbour step) as the callers pass
    // them; the reaches scale by 0.7 before use.
    const struct { float minimum, maximum, step, neighbour; } settings[] = {
        { 5, 50, 4, 1 }, { 3, 20, 2, 2 }, { 10, 30, 3, 1 }, { 0, 12, 1, 1 }, { 2, 70, 5, 3 }, { 4, 16, 3, 2 }, { 1, 9, 1, 4 },
    };
    const SxImageAlphaByte masks[] = { photoMask (97, 71, 2), blobMask (120, 90, 7), blobMask (64, 150, 9),
                                       speckledMask (140, 110, 3), speckledMask (61, 200, 8) };
    for (const auto& mask : masks)
        for (const auto& s : settings)
        {
            juce::Array<SxSegment> ours;
            extractEdgeSegments (mask, ours, s.minimum, s.maximum, s.step, s.neighbour);
            const auto reach = [] (float v) { return (int) (0.7f * v); };
            expectSameSegments (ours, plainSegments (mask, reach (s.minimum), reach (s.maximum), (int) s.step, (int) s.neighbour));
        }
}

TEST (EdgeSegmentsRepeat, PhotoMaskGivesTheRecordedSegments)
{
    const auto mask = photoMask (400, 300, 4);
    const struct { float minimum, maximum, step, neighbour; juce::uint64 hash; } cases[] = {
        { 5, 50, 4, 1, 648719248445514204ull }, { 3, 20, 2, 2, 183591730692328487ull },
    };
    for (const auto& c : cases)
    {
        juce::Array<SxSegment> segments;
        extractEdgeSegments (mask, segments, c.minimum, c.maximum, c.step, c.neighbour);
        EXPECT_EQ (segmentsHash (segments), c.hash) << c.maximum;
    }
}

TEST (EdgeSegmentsRepeat, ScanEqualsThePlainFloodFillOnAwkwardMasks)
{
    struct Setting
    {
        float minimum, maximum, step, neighbour;
    };
    // Reaches past the mask's size, steps of more than one, an inner reach past the
    // outer one, and the callers' own setting.
    const Setting settings[] = {
        { 5, 50, 4, 1 },  { 5, 50, 2, 1 },   { 0, 8, 1, 1 },   { 3, 20, 2, 2 }, { 1, 9, 1, 4 },  { 4, 30, 3, 3 },
        { 20, 10, 2, 1 }, { 0, 400, 3, 1 }, { 2, 400, 2, 2 }, { 6, 60, 5, 5 }, { 0, 2, 1, 1 }, { 5, 50, 1, 2 },
    };
    struct NamedMask
    {
        const char* name;
        SxImageAlphaByte mask;
    };
    const NamedMask masks[] = {
        { "blobs", blobMask (90, 70, 21) },
        { "blobs tall", blobMask (33, 120, 22) },
        { "noise half", noiseMask (50, 40, 5, 0.5f) },
        { "noise most", noiseMask (60, 45, 6, 0.75f) },
        { "noise nearly all", noiseMask (70, 50, 7, 0.93f) },
        { "lines", lineMask (80, 60, 8) },
        { "lines small", lineMask (25, 31, 9) },
        { "frame", frameMask (64, 48, 2) },
        { "frame thin", frameMask (41, 53, 1) },
        { "all bright", flatMask (57, 43, 255) },
        { "just bright", flatMask (30, 30, 101) },
        { "all dark", flatMask (40, 40, 100) },
        { "speckled", speckledMask (75, 66, 12) },
        { "tiny", noiseMask (5, 7, 13, 0.8f) },
        { "one pixel", flatMask (1, 1, 255) },
        { "one row", noiseMask (90, 1, 14, 0.9f) },
        { "one column", noiseMask (1, 90, 15, 0.9f) },
        { "two rows", noiseMask (70, 2, 16, 0.85f) },
        { "bright row", flatMask (64, 1, 200) },
        { "bright column", flatMask (1, 64, 200) },
    };
    const auto reach = [] (float v) { return (int) (0.7f * v); };
    for (const auto& m : masks)
        for (const auto& s : settings)
        {
            juce::Array<SxSegment> ours;
            extractEdgeSegments (m.mask, ours, s.minimum, s.maximum, s.step, s.neighbour);
            const auto plain = plainSegments (m.mask, reach (s.minimum), reach (s.maximum), (int) s.step, (int) s.neighbour);
            SCOPED_TRACE (juce::String (m.name) + " " + juce::String (s.minimum) + " " + juce::String (s.maximum) + " "
                          + juce::String (s.step) + " " + juce::String (s.neighbour));
            expectSameSegments (ours, plain);
        }
}

TEST (EdgeSegmentsRepeat, ScanEqualsThePlainFloodFillOnLargerNoise)
{
    // Wide bright areas broken by specks, so that most floods run to the outer reach
    // and many points tie for the farthest place in sight.
    for (const float chance : { 0.9f, 0.97f, 0.995f })
        for (const float neighbour : { 1.0f, 2.0f })
        {
            const auto mask = noiseMask (160, 120, (juce::int64) (chance * 1000.0f), chance);
            juce::Array<SxSegment> ours;
            extractEdgeSegments (mask, ours, 5, 50, 4, neighbour);
            SCOPED_TRACE (juce::String (chance) + " " + juce::String (neighbour));
            expectSameSegments (ours, plainSegments (mask, 3, 35, 4, (int) neighbour));
        }
}

TEST (EdgeSegmentsRepeat, ScanEqualsThePlainFloodFillNearLoneDarkPixels)
{
    for (const juce::int64 seed : { 1, 2 })
        for (const float neighbour : { 1.0f, 2.0f })
        {
            const auto mask = sparseMask (160, 130, seed);
            juce::Array<SxSegment> ours;
            extractEdgeSegments (mask, ours, 5, 50, 3, neighbour);
            SCOPED_TRACE (juce::String (seed) + " " + juce::String (neighbour));
            expectSameSegments (ours, plainSegments (mask, 3, 35, 3, (int) neighbour));
        }
}
