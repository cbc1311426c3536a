/*
 * Checks point and rectangle hits, overlap and the shared area of rotated rectangles, partly
 * against figures worked by hand and partly against Clipper as an independent reference. The
 * transforms arrive with their corners already updated, and the expected values follow from those
 * corners. In the randomised comparison both sides read the same corner array, so a difference
 * there comes from the clipping and not from the placement.
 */
#include "drawing/transform/SxTransform.h"

#include "TransformTestHelpers.h"

#include <clipper.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
using namespace transformtest;

/** The box of Clipper's intersection of the two outlines, coordinates scaled by 1000. */
SxRectF clipperIntersectionBox (const SxTransform& a, const SxTransform& b)
{
    // Clipper works on integers, so coordinates are rounded to thousandths: 12.3456 goes in as
    // 12346 and comes out as 12.346.
    constexpr double k = 1000.0;
    auto path = [] (const SxTransform& t)
    {
        ClipperLib::Path p;
        // Corners are stored as two pairs, so 0, 1, 3, 2 walks round the outline; 0, 1, 2, 3 would
        // cross itself like a bow tie.
        for (int i : { 0, 1, 3, 2 })
            p.push_back ({ (ClipperLib::cInt) std::llround (t.corners[(size_t) i].x * k),
                           (ClipperLib::cInt) std::llround (t.corners[(size_t) i].y * k) });
        return p;
    };
    ClipperLib::Clipper clipper;
    clipper.AddPath (path (a), ClipperLib::ptSubject, true);
    clipper.AddPath (path (b), ClipperLib::ptClip, true);
    ClipperLib::Paths solution;
    clipper.Execute (ClipperLib::ctIntersection, solution, ClipperLib::pftNonZero, ClipperLib::pftNonZero);

    // A default box is empty, and stays so when Clipper finds no shared area.
    SxRectF box;
    for (const auto& contour : solution)
        for (const auto& p : contour)
            box.extendToPoint ((float) ((double) p.X / k), (float) ((double) p.Y / k));
    return box;
}
} // namespace

TEST (SxRectF, ExtendToPoint)
{
    SxRectF box;
    box.extendToPoint (SxPoint (3, 4));
    EXPECT_EQ (box, SxRectF (3, 4, 3, 4));
    box.extendToPoint (SxPoint (1, 9));
    EXPECT_EQ (box, SxRectF (1, 4, 3, 9));

    SxRectF zero (0, 0, 0, 0); // a real box here, not "empty"
    zero.extendToPoint (5.0f, -2.0f);
    EXPECT_EQ (zero, SxRectF (0, -2, 5, 0));
}

TEST (SxTransformHitTests, PointsWithinTheSoftBandAreContained)
{
    // The square covers 10 to 30 on both axes: 9.5 lies half a pixel outside and still counts, 8
    // lies two pixels outside and does not.
    const auto t = placed ({ 20, 20 }, 0, { 20, 20 });
    EXPECT_TRUE (t.containsPoint ({ 15, 15 }));
    EXPECT_TRUE (t.containsPoint ({ 9.5f, 15 }));
    EXPECT_FALSE (t.containsPoint ({ 8, 15 }));
    // Without width, even the item's own centre is not a hit.
    EXPECT_FALSE (placed ({ 20, 20 }, 0, { 0, 20 }).containsPoint ({ 20, 20 }));
}

TEST (SxTransformHitTests, RectangleIntersections)
{
    const auto square = placed ({ 50, 50 }, 0, { 40, 40 }); // 30 .. 70
    struct Case { const char* what; SxRectF rect; bool expected; };
    const Case cases[] = {
        { "rectangle inside, no corner of the item in it", { 40, 40, 60, 60 }, true },
        { "item corner inside the rectangle", { 60, 60, 80, 80 }, true },
        { "thin rectangle crossing from side to side", { 20, 49, 80, 51 }, true },
        { "apart", { 80, 80, 90, 90 }, false },
        { "the empty box", SxRectF::emptyBox(), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (square.intersectsRect (c.rect), c.expected) << c.what;

    // The same square turned by 45 degrees: no corner of either lies in the
    // other and the outlines cross at eight points; they share most of their area.
    const auto diamond = placed ({ 50, 50 }, pi / 4, { 40, 40 });
    // Corners reach 40 / sqrt 2 = 28.3 from the shared centre while sides lie only 20 away, so a
    // test of corners alone would miss this overlap.
    EXPECT_TRUE (diamond.intersectsRect ({ 30, 30, 70, 70 }));
}

TEST (SxTransformHitTests, OverlapsAndSharedRegion)
{
    const auto a = placed ({ 50, 50 }, 0, { 40, 40 }); // 30 .. 70
    // The small item lies wholly inside and no outlines cross, so the overlap must be found
    // whichever item is asked.
    EXPECT_TRUE (a.overlaps (placed ({ 50, 50 }, 0.3, { 10, 10 })));
    EXPECT_TRUE (placed ({ 50, 50 }, 0.3, { 10, 10 }).overlaps (a));

    const auto b = placed ({ 80, 60 }, 0, { 40, 40 }); // 60 .. 100, 40 .. 80
    // x is shared from 60 to 70 and y from 40 to 70.
    EXPECT_EQ (a.intersectionBounds (b), SxRectF (60, 40, 70, 70));
    EXPECT_TRUE (a.overlaps (b));

    const auto far = placed ({ 500, 500 }, 0.2, { 40, 40 });
    EXPECT_EQ (a.intersectionBounds (far), SxRectF::emptyBox());
    EXPECT_FALSE (a.overlaps (far));

    // Only touching along an edge: no shared area.
    EXPECT_EQ (a.intersectionBounds (placed ({ 90, 50 }, 0, { 40, 40 })), SxRectF::emptyBox());
}

TEST (SxTransformHitTests, SharedRegionMatchesClipper)
{
    std::mt19937 random (351);
    std::uniform_real_distribution<float> position (0, 200), size (10, 150);
    std::uniform_real_distribution<double> angle (-pi, pi);
    int overlapping = 0;
    for (int i = 0; i < 500; ++i)
    {
        auto a = placed ({ position (random), position (random) }, angle (random), { size (random), size (random) });
        auto b = placed ({ position (random), position (random) }, angle (random), { size (random), size (random) });
        // Both sides start from the same corners: on Clipper's 1/1000 grid.
        for (auto* t : { &a, &b })
            for (auto& c : t->corners)
                c = { std::round (c.x * 1000.0f) / 1000.0f, std::round (c.y * 1000.0f) / 1000.0f };
        const auto ours = a.intersectionBounds (b);
        const auto theirs = clipperIntersectionBox (a, b);
        ASSERT_EQ (ours.isEmpty(), theirs.isEmpty()) << i;
        if (ours.isEmpty())
            continue;
        ++overlapping;
        // Clipper rounds crossing points to its grid, hence a tolerance of two grid steps.
        EXPECT_NEAR (ours.left, theirs.left, 2e-3) << i;
        EXPECT_NEAR (ours.top, theirs.top, 2e-3) << i;
        EXPECT_NEAR (ours.right, theirs.right, 2e-3) << i;
        EXPECT_NEAR (ours.bottom, theirs.bottom, 2e-3) << i;
    }
    EXPECT_GT (overlapping, 100); // the draw really exercises the clipping
}

TEST (SxTransformHitTests, EdgesFollowTheOutline)
{
    const auto t = placed ({ 0, 0 }, 0, { 20, 10 });
    // Each side starts at the corner where the previous one ended, and the last returns to corner
    // 0.
    const int ends[4][2] = { { 0, 1 }, { 1, 3 }, { 3, 2 }, { 2, 0 } };
    for (int side = 0; side < 4; ++side)
    {
        const auto edge = t.getEdge (side);
        EXPECT_EQ (edge.mPt1, t.corners[(size_t) ends[side][0]]);
        EXPECT_EQ (edge.mPt2, t.corners[(size_t) ends[side][1]]);
    }
    // A side index past 3 gives a default edge; (0, 0) is none of this item's corners, so it
    // cannot be mistaken for one.
    EXPECT_EQ (t.getEdge (4).mPt1, SxPoint());
}
