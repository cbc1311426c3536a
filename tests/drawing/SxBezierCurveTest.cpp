/*
 * Checks the Bezier curve on small shapes whose results can be worked out by hand: sampling to
 * point lists, cutting by length, smoothing, thinning, transforms and storage in property sets,
 * with a few cases for the plain segment. Curves are built from bare anchors, and tests then move
 * single handles where the shape matters. Flattening with n steps gives n + 1 points per span, so
 * joints occur twice, which explains the expected sizes. The loading tests feed missing keys, a
 * huge count and refused XML, and expect the curve to stay bounded or unchanged.
 */
#include "drawing/curves/SxBezierCurve.h"
#include "imaging/SxSegment.h"

#include "core/SxPropertySet.h"
#include "core/SxPropertyValues.h"
#include "HostileXml.h"
#include "TestSupport.h"
#include "TimeBound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Handles lying on the anchor make a span between two such points straight, but its samples are
// not evenly spaced. The test that cuts by length therefore sets its handles at thirds.
SxBezierPoint at (float x, float y)
{
    return { { x, y }, { x, y }, { x, y } };
}

SxBezierCurve curveThrough (std::initializer_list<SxPoint> anchors, bool closed = false)
{
    SxBezierCurve c;
    for (auto p : anchors)
        c.points.add (at (p.x, p.y));
    c.closed = closed;
    return c;
}
} // namespace

TEST (SxBezierCurve, ThreeAnchorsFlattenToTwoSpansEndingOnTheAnchors)
{
    auto c = curveThrough ({ { 0, 0 }, { 10, 0 }, { 10, 10 } });
    c.points.getReference (1).mHandle1 = { 5, -5 };
    c.points.getReference (1).mHandle2 = { 15, 5 };
    SxPointList out;
    c.appendFlattened (out, 20.0f);
    // Two spans of 20 steps give 2 x 21 samples. The handles of the middle anchor bend the spans
    // but must not move their ends.
    ASSERT_EQ (out.size(), 42);
    auto near = [] (SxPoint a, SxPoint b) { return pointDistance (a, b) < 1e-4f; };
    EXPECT_TRUE (near (out.points[0], { 0, 0 }));
    EXPECT_TRUE (near (out.points[20], { 10, 0 }));
    EXPECT_TRUE (near (out.points[21], { 10, 0 })); // the joint appears twice
    EXPECT_TRUE (near (out.points[41], { 10, 10 }));
}

TEST (SxBezierCurve, ClosedFlattenAppendsTheStartOnlyWhenThePathEndsElsewhere)
{
    // A closed curve's last span returns to anchor 0, so it already ends there.
    auto closedCurve = curveThrough ({ { 0, 0 }, { 10, 0 }, { 10, 10 } }, true);
    SxPointList out;
    closedCurve.appendFlattened (out, 4.0f);
    // Three spans of 5 samples. The last sample equals the list's first point, so no closing point
    // is added.
    EXPECT_EQ (out.size(), 15);
    EXPECT_EQ (out.points.getLast(), SxPoint (0, 0));

    // A single closed anchor whose outgoing handle pulls away still ends on it;
    // appending onto a list that starts elsewhere adds the list's first point.
    SxPointList seeded;
    seeded.add ({ 50, 50 });
    closedCurve.appendFlattened (seeded, 4.0f);
    // One seed, 15 samples and the closing point: the end is compared with the first point of the
    // whole list, (50, 50), not with the start of the curve.
    EXPECT_EQ (seeded.size(), 17);
    EXPECT_EQ (seeded.points.getLast(), SxPoint (50, 50));
}

TEST (SxBezierCurve, OneAnchorAndBadStepCountsStayBounded)
{
    auto one = curveThrough ({ { 3, 4 } });
    SxPointList out;
    one.appendFlattened (out, 20.0f);
    // A lone anchor still yields steps + 1 samples, all on one spot.
    ASSERT_EQ (out.size(), 21);
    for (auto p : out.points)
        EXPECT_EQ (p, SxPoint (3, 4));

    auto three = curveThrough ({ { 0, 0 }, { 1, 0 }, { 2, 0 } });
    // NaN makes ordered comparisons false, so a simple "less than one" test would let it through
    // to the step count.
    for (float steps : { 0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        SxPointList flat;
        three.appendFlattened (flat, steps);
        EXPECT_EQ (flat.size(), 4) << steps; // one step per span: two samples each
    }

    SxPointList none;
    SxBezierCurve().appendFlattened (none, 20.0f);
    EXPECT_TRUE (none.isEmpty());
}

TEST (SxBezierCurve, SpanIndexesOutsideTheCurveGiveAnEmptyCubic)
{
    auto c = curveThrough ({ { 1, 1 }, { 2, 2 } });
    EXPECT_EQ (c.getNumSpans(), 1);
    // Two open anchors have span 0 alone, so 1 is the first index past the end. The empty result
    // is recognised by its end point.
    for (int span : { -1, 1, 1000 })
    {
        auto cubic = c.getSegmentCubic (span);
        EXPECT_EQ (cubic.p3, SxPoint()) << span;
    }
    EXPECT_EQ (c.getSegmentCubic (0).p3, SxPoint (2, 2));
    c.closed = true;
    EXPECT_EQ (c.getSegmentCubic (1).p3, SxPoint (1, 1)); // the closing span wraps to anchor 0
}

TEST (SxBezierCurve, SplitFlattenedCutsJustOverTheLengthAndDropsTheTail)
{
    auto line = curveThrough ({ { 0, 0 }, { 10, 0 } });
    line.points.getReference (0).mHandle2 = { 10.0f / 3.0f, 0 }; // handles at thirds: x = 10 t
    line.points.getReference (1).mHandle1 = { 20.0f / 3.0f, 0 };
    juce::Array<SxPointList> pieces;
    line.splitFlattenedByLength (pieces, 2.5f, 10.0f);
    // Samples 1 apart: a cut when the run passes 2.5, i.e. every third step.
    ASSERT_EQ (pieces.size(), 3);
    // Points 0, 1, 2 and 3: the cut point closes this piece and also starts the next. The cuts
    // fall at 3, 6 and 9, and the run from 9 to 10 forms no piece.
    EXPECT_EQ (pieces[0].size(), 4);
    EXPECT_NEAR (pieces[0].points.getLast().x, 3.0f, 1e-4f);
    EXPECT_NEAR (pieces[1].points.getFirst().x, 3.0f, 1e-4f);
    EXPECT_NEAR (pieces[2].points.getLast().x, 9.0f, 1e-4f);

    juce::Array<SxPointList> shortPieces;
    line.splitFlattenedByLength (shortPieces, 50.0f, 10.0f);
    EXPECT_TRUE (shortPieces.isEmpty());
    curveThrough ({ { 0, 0 } }).splitFlattenedByLength (shortPieces, 0.1f, 10.0f);
    EXPECT_TRUE (shortPieces.isEmpty());
}

TEST (SxBezierCurve, SplineThroughAnchorsPassesEveryAnchorAndStaysInsideClosedAndSingleCurves)
{
    auto open = curveThrough ({ { 0, 0 }, { 10, 5 }, { 20, 0 } });
    SxPointList out;
    open.appendSplineThroughAnchors (out, 4.0f);
    // Two anchor pairs of 5 samples, so index 4 is the end of the first pair and falls on the
    // middle anchor.
    ASSERT_EQ (out.size(), 10);
    EXPECT_NEAR (out.points[0].x, 0.0f, 1e-4f);
    EXPECT_NEAR (out.points[4].x, 10.0f, 1e-4f);
    EXPECT_NEAR (out.points[4].y, 5.0f, 1e-4f);
    EXPECT_NEAR (out.points[9].x, 20.0f, 1e-4f);

    auto closedCurve = curveThrough ({ { 0, 0 }, { 10, 5 }, { 20, 0 } }, true);
    SxPointList loop;
    closedCurve.appendSplineThroughAnchors (loop, 4.0f);
    ASSERT_EQ (loop.size(), 15); // three pairs, the last back to anchor 0
    EXPECT_NEAR (loop.points.getLast().x, 0.0f, 1e-4f);
    EXPECT_NEAR (loop.points.getLast().y, 0.0f, 1e-4f);

    SxPointList single;
    curveThrough ({ { 7, 8 } }, true).appendSplineThroughAnchors (single, 4.0f);
    // There is no pair to sample, so the anchor is added once, unlike plain flattening, which
    // repeats a lone open anchor steps + 1 times.
    ASSERT_EQ (single.size(), 1);
    EXPECT_EQ (single.points[0], SxPoint (7, 8));
}

TEST (SxBezierCurve, CentreIgnoresTheHandlesNoSpanUses)
{
    auto c = curveThrough ({ { 0, 0 }, { 10, 10 } });
    c.points.getReference (0).mHandle1 = { -100, -100 }; // no span arrives at anchor 0
    c.points.getReference (1).mHandle2 = { 500, 500 };   // no span leaves the last anchor
    c.points.getReference (0).mHandle2 = { 20, 0 };
    // The points in use are (0, 0), (20, 0) and (10, 10), the last one twice because its incoming
    // handle lies on it. Their bounds and their average both centre on (10, 5).
    EXPECT_EQ (c.getCentre(), SxPoint (10, 5));
    EXPECT_EQ (SxBezierCurve().getCentre(), SxPoint());
    // The anchors are about 14.14 apart, between the two limits. The bulging curve itself is
    // longer than 15, so what is measured is the line between anchors.
    EXPECT_TRUE (c.isWithinLength (15.0f));
    EXPECT_FALSE (c.isWithinLength (14.0f));
}

TEST (SxBezierCurve, SmoothExamples)
{
    auto straight = curveThrough ({ { 0, 0 }, { 2, 0 }, { 4, 0 } });
    straight.smoothHandles (1.0f);
    EXPECT_EQ (straight.points[1].mHandle1, SxPoint (1, 0));
    EXPECT_EQ (straight.points[1].mHandle2, SxPoint (3, 0));
    EXPECT_EQ (straight.points[0].mHandle2, SxPoint (0, 0)); // end anchors keep theirs

    auto half = curveThrough ({ { 0, 0 }, { 2, 0 }, { 4, 0 } });
    half.smoothHandles (0.5f);
    // Half strength stops midway between the old handle at 2 and the full-strength result at 1.
    EXPECT_EQ (half.points[1].mHandle1, SxPoint (1.5f, 0));

    auto bent = curveThrough ({ { 0, 0 }, { 1, 2 }, { 2, 0 } });
    bent.smoothAnchors (1.0f);
    // The middle anchor drops from (1, 2) to the midpoint of its neighbours, and its handles are
    // placed around the new position.
    EXPECT_EQ (bent.points[1].mAnchor, SxPoint (1, 0));
    EXPECT_EQ (bent.points[1].mHandle1, SxPoint (0.5f, 0));

    // Neighbours on one spot give no direction: the handles stay.
    auto folded = curveThrough ({ { 0, 0 }, { 3, 3 }, { 0, 0 } });
    folded.points.getReference (1).mHandle1 = { 2, 2 };
    folded.smoothHandles (1.0f);
    EXPECT_EQ (folded.points[1].mHandle1, SxPoint (2, 2));
    EXPECT_EQ (folded.points[1].mHandle2, SxPoint (3, 3));
}

TEST (SxBezierCurve, SplitByAnchorLengthEndsTheLastPieceWithItsAnchorTwice)
{
    auto c = curveThrough ({ { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 0 }, { 4, 0 }, { 5, 0 } });
    auto pieces = c.splitByAnchorLength (2.5f);
    // The run passes 2.5 at anchor 3, so the first piece holds anchors 0 to 3. The second starts
    // there again with 3, 4 and 5, and is returned although its length is just 2.
    ASSERT_EQ (pieces.size(), 2);
    ASSERT_EQ (pieces[0]->points.size(), 4);
    EXPECT_EQ (pieces[0]->points.getLast().mAnchor, SxPoint (3, 0));
    ASSERT_EQ (pieces[1]->points.size(), 4);
    EXPECT_EQ (pieces[1]->points[0].mAnchor, SxPoint (3, 0));
    EXPECT_EQ (pieces[1]->points[2].mAnchor, SxPoint (5, 0));
    EXPECT_EQ (pieces[1]->points[3].mAnchor, SxPoint (5, 0));

    EXPECT_TRUE (curveThrough ({ { 1, 1 } }).splitByAnchorLength (1.0f).isEmpty());
    // Exactly on a cut: the lone last anchor is released, not returned.
    EXPECT_EQ (curveThrough ({ { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 0 } }).splitByAnchorLength (2.5f).size(), 1);
}

TEST (SxBezierCurve, ThinKeepsTheEndsAndClonesArePositive)
{
    auto c = curveThrough ({ { 0, 0 }, { 1, 0 }, { 5, 0 }, { 6, 0 } });
    c.thinAnchors (3.0f);
    // The anchor at 1 lies closer than 3 to the start and goes; the one at 5 stays.
    ASSERT_EQ (c.points.size(), 3);
    EXPECT_EQ (c.points[1].mAnchor, SxPoint (5, 0));
    EXPECT_EQ (c.points[2].mAnchor, SxPoint (6, 0)); // closer than 3, but the last

    c.positivePath = false;
    c.closed = true;
    auto copy = c.clone();
    // The clone has positivePath set although the source has it cleared, while closed is copied. A
    // caller that needs the cleared flag must clear it on the copy.
    EXPECT_TRUE (copy->positivePath);
    EXPECT_TRUE (copy->closed);
    EXPECT_EQ (copy->points.size(), 3);
}

TEST (SxBezierCurve, TranslateRotateAndScaleMoveEveryPoint)
{
    auto c = curveThrough ({ { 1, 0 } });
    c.points.getReference (0).mHandle2 = { 2, 0 };
    // A quarter turn takes (1, 0) to (0, 1), and the factor 2 makes it (0, 2). The handle at (2,
    // 0) ends at (0, 4) in the same way, so handles turn about the given centre, not about their
    // anchor.
    c.rotateAndScale (juce::MathConstants<double>::halfPi, { 0, 0 }, 2.0f);
    EXPECT_NEAR (c.points[0].mAnchor.x, 0.0f, 1e-5f);
    EXPECT_NEAR (c.points[0].mAnchor.y, 2.0f, 1e-5f);
    EXPECT_NEAR (c.points[0].mHandle2.y, 4.0f, 1e-5f);
    c.translate ({ 1, 1 });
    EXPECT_NEAR (c.points[0].mHandle2.x, 1.0f, 1e-5f);
    EXPECT_NEAR (c.points[0].mHandle1.y, 3.0f, 1e-5f);
}

TEST (SxBezierCurve, PropertySetRoundTripAndMissingKeys)
{
    // These coordinates are exact in binary, which lets the round trip be compared with equality
    // instead of a tolerance.
    auto c = curveThrough ({ { 1.5f, 2.25f }, { -3, 4 } }, true);
    c.points.getReference (1).mHandle1 = { 7.125f, -8 };
    c.positivePath = false;
    SxPropertySet set;
    c.saveToPropertySet (set, "Curve");

    SxBezierCurve back;
    back.loadFromPropertySet (set, "Curve");
    EXPECT_TRUE (back.closed);
    EXPECT_FALSE (back.positivePath);
    ASSERT_EQ (back.points.size(), 2);
    EXPECT_EQ (back.points[0].mAnchor, SxPoint (1.5f, 2.25f));
    EXPECT_EQ (back.points[1].mHandle1, SxPoint (7.125f, -8));

    // The anchor already present shows that a missing key leaves the points alone instead of
    // clearing them.
    SxBezierCurve untouched = curveThrough ({ { 9, 9 } });
    untouched.loadFromPropertySet (set, "Missing");
    EXPECT_EQ (untouched.points.size(), 1);

    // Seeds of fuzz/CurveSegmentFuzz: the reader byte ("0" curve, "1" segment), then the stored text.
    auto seeds = testsupport::fuzzSeedFolder ("CurveSegmentFuzz");
    // Writing the seeds from values saved here keeps them in the format that saving produces. It
    // also means that running this test writes to the seed folder.
    EXPECT_TRUE (seeds.getChildFile ("curve").replaceWithText ("0" + set.getValue ("Curve")));
    SxPropertySet segmentSet;
    SxSegment ({ 1, 2 }, { 30, 40 }).saveToPropertySet (segmentSet, "Segment");
    EXPECT_TRUE (seeds.getChildFile ("segment").replaceWithText ("1" + segmentSet.getValue ("Segment")));

    SxPropertySet nested, holder;
    setIntProperty (nested, "PointCount", 1);
    // Point keys begin with the index of the point. The y value and the path flag are absent from
    // this set and come out as 0 and false.
    setFloatProperty (nested, "0mAnchor.x", 4.0f);
    setChildSetProperty (holder, "Curve", nested);
    SxBezierCurve fresh;
    fresh.loadFromPropertySet (holder, "Curve");
    EXPECT_FALSE (fresh.positivePath);
    ASSERT_EQ (fresh.points.size(), 1);
    EXPECT_EQ (fresh.points[0].mAnchor, SxPoint (4, 0));
}

TEST (SxBezierCurve, AHugeStoredCountIsBoundedByTheKeysPresent)
{
    SxPropertySet nested, holder;
    // Looping over or reserving for two billion points would exhaust time or memory, so loading
    // has to be limited by what the set holds.
    setIntProperty (nested, "PointCount", 2000000000);
    setChildSetProperty (holder, "Curve", nested);
    SxBezierCurve c;
    c.loadFromPropertySet (holder, "Curve");
    EXPECT_LE (c.points.size(), 5);

    SxPropertySet garbage;
    garbage.setValue ("Curve", "<a><?x y?>text<?z?></a>");
    // The count left by the first load is the baseline, so the check works for whatever number the
    // bound above permits.
    const int before = c.points.size();
    c.loadFromPropertySet (garbage, "Curve"); // refused text leaves the curve
    EXPECT_EQ (c.points.size(), before);
}

TEST (SxSegment, ExtendToRectReachesTheEdgesFromAnInsideMidpoint)
{
    SxSegment s ({ 40, 50 }, { 60, 50 });
    // The midpoint (50, 50) is inside, so both ends slide along the line to x = 0 and x = 100.
    s.extendToRect ({ 0, 0, 100, 100 });
    EXPECT_EQ (s.mPt1, SxPoint (0, 50));
    EXPECT_EQ (s.mPt2, SxPoint (100, 50));

    // Here the midpoint (150, 50) is outside, and the segment is left as it was.
    SxSegment outside ({ 140, 50 }, { 160, 50 });
    outside.extendToRect ({ 0, 0, 100, 100 });
    EXPECT_EQ (outside.mPt1, SxPoint (140, 50));

    // Equal ends give no direction to extend in.
    SxSegment point ({ 5, 5 }, { 5, 5 });
    point.extendToRect ({ 0, 0, 100, 100 });
    EXPECT_EQ (point.mPt2, SxPoint (5, 5));

    SxSegment same ({ 3, 4 }, { 3, 4 });
    // The value matches hypot (0.01, 0.01), so equal ends give a small nonzero result that can
    // still be divided by.
    EXPECT_NEAR (same.updateDerived(), 0.014142, 1e-5);
}

// A stored curve is XML text inside a project or a style; a refused one leaves the curve as it was.
TEST (SxBezierCurve, HostileStoredCurvesLoadNothingQuickly)
{
    for (const auto& input : testsupport::hostileXmlInputs())
    {
        SxPropertySet set;
        set.setValue ("curve", input.text);
        SxBezierCurve curve;
        // Filled from inside the timed lambda below, so a single load yields both the time and the
        // node count.
        long long nodes = -1;
        EXPECT_SECONDS_LT (testsupport::threadSecondsFor ([&] { nodes = testsupport::xmlNodesReadDuring ([&] { curve.loadFromPropertySet (set, "curve"); }); }),
                   testsupport::hostileXmlSecondsAllowed) << input.fileName;
        // Read at most once, nothing in it expanded.
        EXPECT_LE (nodes, input.nodesReadOnce) << input.fileName << ": XML nodes read";
        // Comparing with a new curve avoids fixing the span count that an empty curve reports.
        EXPECT_EQ (curve.getNumSpans(), SxBezierCurve().getNumSpans()) << input.fileName;
    }
}
