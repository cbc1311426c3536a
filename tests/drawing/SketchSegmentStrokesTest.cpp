/*
 * Checks the steps that turn a line mask into strokes: a line-of-sight test between two points,
 * extraction of straight segments from bright areas, chaining of segments whose ends and
 * directions fit, and cutting chains into strokes. Chaining through the start index is compared
 * with a plain scan of the list, which serves as the reference, so the index must apply the same
 * thresholds and visiting order. The last test runs the full builders on empty and very small
 * pictures.
 */
#include "drawing/strokes/SxSketchSegmentStrokes.h"

#include "imaging/SxCompositing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
SxImageAlphaByte flatMask (int w, int h, juce::uint8 value)
{
    SxImageAlphaByte m (w, h);
    if (m.hasPixels())
        std::memset (m.pixels, value, (size_t) w * (size_t) h);
    return m;
}

/** The chaining of one seed segment as a plain scan over the whole list. */
std::vector<int> plainChain (const juce::Array<SxSegment>& segments, int seedIndex)
{
    // The arguments are x then y, so the angle is measured from the y axis: a segment along +x
    // gives pi / 2. Differences between two such angles are not wrapped at pi, and the index has
    // to agree with that.
    auto dir = [] (const SxSegment& s) { return std::atan2 ((double) s.mPt2.x - s.mPt1.x, (double) s.mPt2.y - s.mPt1.y); };
    SxPoint e = segments[seedIndex].mPt2;
    double b = dir (segments[seedIndex]);
    std::vector<int> joined;
    // The second pass starts from the end the first one reached, so segments earlier in the list
    // can still join. The same index may therefore appear twice.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < segments.size(); ++i)
        {
            const auto& s = segments.getReference (i);
            // A start must lie less than 5 from the current end and turn by less than 0.875
            // radians, about 50 degrees. An end at (20, 10) accepts a start at (21, 10) with the
            // same direction.
            if (std::abs (e.x - s.mPt1.x) < 8.75f && std::abs (e.y - s.mPt1.y) < 8.75f && pointDistance (e, s.mPt1) < 5.0f
                && std::abs (b - dir (s)) < 0.875)
            {
                joined.push_back (i);
                e = s.mPt2;
                b = dir (s);
            }
        }
    return joined;
}

std::vector<int> indexedChain (const juce::Array<SxSegment>& segments, const SegmentStartIndex& index, int seedIndex)
{
    const auto& seed = segments.getReference (seedIndex);
    SxPoint e = seed.mPt2;
    double b = std::atan2 ((double) seed.mPt2.x - seed.mPt1.x, (double) seed.mPt2.y - seed.mPt1.y);
    std::vector<int> joined;
    for (int pass = 0; pass < 2; ++pass)
        for (int i = index.findNext (e, b, 0); i >= 0; i = index.findNext (e, b, i + 1))
        {
            joined.push_back (i);
            const auto& s = segments.getReference (i);
            e = s.mPt2;
            b = std::atan2 ((double) s.mPt2.x - s.mPt1.x, (double) s.mPt2.y - s.mPt1.y);
        }
    return joined;
}
} // namespace

TEST (SketchSegmentStrokes, LineOfSightNeedsEveryPixelAtTheThreshold)
{
    auto m = flatMask (20, 20, 255);
    EXPECT_TRUE (hasLineOfSight ({ 2, 2 }, { 15, 9 }, 100, m));
    m.getLine (2)[10] = 100; // on the path, exactly the threshold
    EXPECT_TRUE (hasLineOfSight ({ 2, 2 }, { 18, 2 }, 100, m));
    // A single pixel one below the threshold is enough to block the view.
    m.getLine (2)[10] = 99;
    EXPECT_FALSE (hasLineOfSight ({ 2, 2 }, { 18, 2 }, 100, m));
    m.getLine (9)[15] = 0; // the far end counts too
    EXPECT_FALSE (hasLineOfSight ({ 2, 4 }, { 15, 9 }, 100, m));
    EXPECT_FALSE (hasLineOfSight ({ 2, 2 }, { 25, 2 }, 100, flatMask (20, 20, 255))); // outside is 0
}

TEST (SketchSegmentStrokes, SegmentsReachFarInBrightMasksAndNotAtAllInDarkOnes)
{
    juce::Array<SxSegment> segments;
    extractEdgeSegments (flatMask (60, 60, 100), segments, 5, 50, 4, 1);
    EXPECT_TRUE (segments.isEmpty());

    extractEdgeSegments (flatMask (80, 80, 255), segments, 5, 50, 4, 1);
    ASSERT_FALSE (segments.isEmpty());
    for (auto& s : segments)
    {
        const float g = std::abs (s.mPt2.x - s.mPt1.x), h = std::abs (s.mPt2.y - s.mPt1.y);
        // The reach is measured on the longer axis, so a diagonal segment may be longer than 34.
        EXPECT_LE (std::max (g, h), 34.0f);
        EXPECT_GT (std::max (g, h), 3.0f);
    }

    // A bright spot too small to reach past 3 pixels gives nothing.
    auto spot = flatMask (40, 40, 0);
    // Columns 8 to 10 and rows 8 to 11 are lit, so two lit pixels differ by at most 3 on an axis.
    for (int y = 8; y < 12; ++y)
        for (int x = 8; x < 11; ++x)
            spot.getLine (y)[x] = 255;
    juce::Array<SxSegment> none;
    extractEdgeSegments (spot, none, 5, 50, 4, 1);
    EXPECT_TRUE (none.isEmpty());
}

TEST (SketchSegmentStrokes, StrideFollowsTheDensity)
{
    // Density 100 gives 6 for both list sizes. Zero and negative densities fall back to 1, a step
    // by which a loop still advances.
    struct Case { int density, n, stride; };
    const Case cases[] = { { 100, 500, 6 }, { 100, 7, 6 }, { 10, 1000, 66 }, { 1000, 300, 1 }, { 0, 300, 1 }, { -5, 300, 1 } };
    for (auto& k : cases)
        EXPECT_EQ (chainStride (k.density, k.n), k.stride) << k.density << " " << k.n;
}

TEST (SketchSegmentStrokes, IndexedChainingEqualsThePlainScan)
{
    juce::Random random (11);
    juce::Array<SxSegment> segments;
    SxPoint p (50, 50);
    for (int i = 0; i < 600; ++i)
    {
        // Mostly short runs that continue one another, with jumps now and then.
        if (random.nextInt (8) == 0)
            p = { random.nextFloat() * 100.0f, random.nextFloat() * 100.0f };
        const SxPoint q = p + SxPoint (random.nextFloat() * 8.0f - 2.0f, random.nextFloat() * 8.0f - 2.0f);
        // The start is shifted from p by less than 3 on each axis, under 4.25 in all, so without a
        // jump it stays inside the distance limit of 5. Whether the two join then depends on their
        // directions.
        segments.add (SxSegment (p + SxPoint (random.nextFloat() * 3.0f, random.nextFloat() * 3.0f), q));
        p = q;
    }
    const SegmentStartIndex index (segments);
    int grown = 0;
    for (int o = 0; o < segments.size(); ++o)
    {
        const auto plain = plainChain (segments, o);
        EXPECT_EQ (indexedChain (segments, index, o), plain) << o;
        grown += plain.empty() ? 0 : 1;
    }
    // Without this count the comparison could pass on a list where nothing joins.
    EXPECT_GT (grown, 50);
}

TEST (SketchSegmentStrokes, ChainsBecomeFiveStrokesAndLoneSegmentsTwoPoints)
{
    SxImageRgbaBytes picture (100, 100);
    fill (picture, 0x336699ffu);
    SxBrush brush (4.0f, 1.0f, 1.0f);

    juce::Array<SxSegment> chain;
    chain.add (SxSegment ({ 10, 10 }, { 20, 10 }));
    chain.add (SxSegment ({ 21, 10 }, { 31, 10 }));
    chain.add (SxSegment ({ 32, 10 }, { 42, 10 }));
    juce::Array<SxStroke> strokes;
    chainSegmentsIntoStrokes (chain, 1000, 3, brush, picture, strokes);
    // The loop below reads up to strokes[4], so a shorter result must stop the test here.
    ASSERT_GE (strokes.size(), 5);
    for (int j = 0; j < 4; ++j) // neighbouring pieces share their boundary point
        EXPECT_EQ (strokes[j].mLine.points.getLast(), strokes[j + 1].mLine.points.getFirst());
    EXPECT_EQ (strokes[0].mDiameter, 4.0f);
    EXPECT_EQ (strokes[0].mColor, 0x336699ffu);

    // From the end of one to the start of the other is more than 40, too far to chain, so both are
    // judged by their own length.
    juce::Array<SxSegment> lone;
    lone.add (SxSegment ({ 10, 50 }, { 10, 60 }));   // 10 long: nothing
    lone.add (SxSegment ({ 50, 50 }, { 50, 60.5f })); // longer: two points
    juce::Array<SxStroke> two;
    chainSegmentsIntoStrokes (lone, 1000, 3, brush, picture, two);
    ASSERT_EQ (two.size(), 1);
    EXPECT_EQ (two[0].mLine.size(), 2);
}

TEST (SketchSegmentStrokes, PicturesOfAnySizeAreSafe)
{
    SxBrush brush (4.0f, 1.0f, 1.0f);
    // The stroke list is checked for the empty picture alone; for the other sizes the test is that
    // both builders return.
    for (auto size : { juce::Point<int> (0, 0), { 1, 1 }, { 1, 30 }, { 30, 1 }, { 60, 40 } })
    {
        SxImageRgbaBytes picture (size.x, size.y);
        if (picture.hasPixels())
            fill (picture, 0x808080ffu);
        juce::Array<SxStroke> strokes;
        buildSketchContourStrokes (picture, strokes, 100, 1, 10.0f, brush);
        buildSketchEdgeStrokes (picture, strokes, 100, 1, brush, 0.5f);
        if (size.x == 0)
        {
            EXPECT_TRUE (strokes.isEmpty());
        }
    }
}
