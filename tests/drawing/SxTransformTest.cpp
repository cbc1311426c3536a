/*
 * Checks how centre, angle and size become corners, and what follows from them: mapping, coverage,
 * bounds, handle drags, following a frame and storage. Corners are held apart from the other
 * values and are brought up to date by updateCorners, which the placed helper calls for the tests.
 * The test of saving also writes its stored text to disk as fuzz seeds, so it needs a writable
 * seed folder.
 */
#include "TestSupport.h"
#include "drawing/transform/SxTransform.h"
#include "drawing/transform/SxTransformStorage.h"

#include "core/SxPropertySet.h"

#include "TransformTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace transformtest;

TEST (SxTransform, CornersAreSetOnlyByUpdateCorners)
{
    // A default transform is 100 x 100 around the origin, yet its corners stay at (0, 0) until
    // updateCorners runs.
    SxTransform t;
    for (const auto& c : t.corners)
        EXPECT_EQ (c, SxPoint());

    t.updateCorners();
    // Bit 1 of the index selects the right side and bit 0 the bottom, so corner 3 - i is opposite
    // corner i.
    EXPECT_EQ (t.corners[0], SxPoint (-50, -50));
    EXPECT_EQ (t.corners[1], SxPoint (-50, 50));
    EXPECT_EQ (t.corners[2], SxPoint (50, -50));
    EXPECT_EQ (t.corners[3], SxPoint (50, 50));
}

TEST (SxTransform, QuarterTurnPointsTheWidthAxisUp)
{
    // With y growing downwards the width axis is (cos, -sin) and the height axis (sin, cos). At a
    // quarter turn they are (0, -1) and (1, 0), which gives 40 up and 20 to the right.
    const auto t = placed ({ 10, 10 }, pi / 2, { 40, 20 });
    expectNear (t.corners[2] - t.corners[0], { 0, -40 });
    expectNear (t.corners[1] - t.corners[0], { 20, 0 });
}

TEST (SxTransform, MapAndUnmapRoundTripUnderRandomPlacements)
{
    std::mt19937 random (35);
    std::uniform_real_distribution<float> position (-500, 500), size (5, 800), unit (0, 1);
    std::uniform_real_distribution<double> angle (-pi, pi);

    for (int i = 0; i < 200; ++i)
    {
        const auto t = placed ({ position (random), position (random) }, angle (random), { size (random), size (random) });
        const SxPoint units[] = { { 0, 0 }, { 0, 1 }, { 1, 0 }, { 1, 1 } };
        for (size_t k = 0; k < 4; ++k)
        {
            expectNear (t.mapFromUnit (units[k]), t.corners[k], 1.0e-3f * 800);
            expectNear (t.mapToUnit (t.corners[k]), units[k]);
        }

        const SxPoint unitPoint { unit (random), unit (random) };
        expectNear (t.mapToUnit (t.mapFromUnit (unitPoint)), unitPoint);
    }
}

TEST (SxTransform, CoverageIsSoftOutsideTheEdgesAndZeroOnTheFarEdges)
{
    const auto t = placed ({ 20, 20 }, 0, { 20, 20 }); // corners (10, 10) .. (30, 30)
    EXPECT_EQ (t.coverageAt (15, 15, false), 1.0f);
    EXPECT_FLOAT_EQ (t.coverageAt (9.5f, 15, true), 0.5f);
    EXPECT_EQ (t.coverageAt (9.5f, 15, false), 0.0f);
    EXPECT_EQ (t.coverageAt (7, 15, true), 0.0f);
    // The right and bottom edges at 30 already count as outside, even with the soft band.
    for (bool soft : { false, true })
    {
        EXPECT_EQ (t.coverageAt (30, 15, soft), 0.0f) << soft;
        EXPECT_EQ (t.coverageAt (15, 30, soft), 0.0f) << soft;
    }
}

TEST (SxTransform, ZeroSizeCoversNothing)
{
    for (SxPoint size : { SxPoint (0, 10), SxPoint (10, 0), SxPoint (0, 0) })
    {
        const auto t = placed ({ 20, 20 }, 0.3, size);
        for (float x = 15; x < 25; x += 0.5f)
            EXPECT_EQ (t.coverageAt (x, 20, true), 0.0f);
    }
}

TEST (SxTransform, BoundsAreTheTruncatedCornerBox)
{
    // Corners run from (10.5, 20.5) to (30.5, 40.5). Right and bottom are truncated and then
    // reduced by one, 30 - 1 = 29 and 40 - 1 = 39, so they name the last pixel and not the one
    // after it.
    EXPECT_EQ (placed ({ 20.5f, 30.5f }, 0, { 20, 20 }).getBounds(), SxRectF (10, 20, 29, 39));
    // The corners end at x = -90, but the right side expected here is -1, not the -91 that the sum
    // above would give.
    EXPECT_EQ (placed ({ -100, 30 }, 0, { 20, 20 }).getBounds().right, -1.0f);

    // Corners beyond the int range are clamped before truncation, not cast blindly.
    const auto huge = placed ({ 3.0e30f, -3.0e30f }, 0, { 10, 10 }).getBounds();
    EXPECT_GT (huge.right, 2.0e9f);
    EXPECT_LT (huge.top, -2.0e9f);
}

TEST (SxTransform, HandlePositionsAreCornersAndEdgeMidpoints)
{
    const auto t = placed ({ 0, 0 }, 0, { 20, 10 });
    const SxPoint expected[] = { { -10, -5 }, { -10, 5 }, { 10, -5 }, { 10, 5 }, { 0, -5 }, { 0, 5 }, { -10, 0 }, { 10, 0 } };
    for (int h = 0; h < 8; ++h)
        EXPECT_EQ (t.getHandlePosition (h), expected[h]) << h;
}

TEST (SxTransform, EdgeHandleDragWidensSymmetricallyWhenConstrained)
{
    for (double angle : { 0.0, 0.7 })
    {
        auto t = placed ({ 50, 50 }, angle, { 40, 20 });
        // The unit vector along the width, so the pointer moves 10 pixels straight out from the
        // right edge at either angle.
        const SxPoint axisA { (float) std::cos (angle), (float) -std::sin (angle) };
        const auto target = t.getHandlePosition (SxTransform::rightEdge) + axisA * 10.0f;

        auto constrained = t;
        constrained.dragHandle (SxTransform::rightEdge, target, true, false, { 1, 1 });
        // With the centre held, both edges move: 40 + 2 * 10 = 60.
        EXPECT_NEAR (constrained.scale.x, 60, 1e-3);
        EXPECT_EQ (constrained.scale.y, 20);
        expectNear (constrained.center, { 50, 50 });

        auto free = t;
        free.dragHandle (SxTransform::rightEdge, target, false, false, { 1, 1 });
        // The left edge holds, so the width is 40 + 10 = 50 and the centre moves by half the
        // growth.
        EXPECT_NEAR (free.scale.x, 50, 1e-3);
        expectNear (free.center, SxPoint (50, 50) + axisA * 5.0f);
    }
}

TEST (SxTransform, CornerDragKeepsTheOppositeCornerAndStopsAtTheMinimum)
{
    for (int handle = 0; handle < 4; ++handle)
    {
        auto t = placed ({ 100, 100 }, 0.4, { 60, 40 });
        const auto opposite = t.corners[(size_t) (3 - handle)];
        // Going a quarter of the diagonal further out scales both sides by 1.25: 60 to 75 and 40
        // to 50.
        const auto drag = t.corners[(size_t) handle] + (t.corners[(size_t) handle] - opposite) * 0.25f;
        t.dragHandle (handle, drag, false, false, { 5, 5 });
        EXPECT_NEAR (t.scale.x, 75, 1e-2);
        EXPECT_NEAR (t.scale.y, 50, 1e-2);
        t.updateCorners();
        expectNear (t.corners[(size_t) (3 - handle)], opposite, 1e-2f);

        // Past the opposite corner: the minimum, never a mirrored item.
        auto past = placed ({ 100, 100 }, 0.4, { 60, 40 });
        // The pointer is the handle mirrored through the opposite corner; each side then stops at
        // its own minimum.
        past.dragHandle (handle, opposite + (opposite - past.corners[(size_t) handle]), false, false, { 5, 7 });
        EXPECT_EQ (past.scale, SxPoint (5, 7)) << handle;
    }

    auto t = placed ({ 0, 0 }, 0, { 40, 20 }); // aspect 2
    // Size is measured from the opposite corner (-20, -10) to the pointer, 60 x 25, and the width
    // then sets the height, 60 / 2 = 30. The centre stays, so the corner ends at (30, 15) and not
    // under the pointer.
    t.dragHandle (SxTransform::bottomRight, { 40, 15 }, true, true, { 1, 1 }); // w 60, h 25 -> h 30
    EXPECT_EQ (t.scale, SxPoint (60, 30));
    EXPECT_EQ (t.center, SxPoint (0, 0));
}

TEST (SxTransform, FollowingAFrame)
{
    const auto frame = placed ({ 100, 100 }, 0, { 100, 100 });
    const auto item = placed ({ 120, 90 }, 0.3, { 30, 10 });

    auto same = item;
    same.followFrameSimple (frame, frame);
    expectNear (same.center, item.center);
    expectNear (same.scale, item.scale);
    EXPECT_NEAR (same.orientation, item.orientation, 1e-9);

    auto doubled = item;
    // The new frame comes first and the old one second. The item's offset from the frame's centre,
    // (20, -10), doubles to (40, -20).
    doubled.followFrameSimple (placed ({ 100, 100 }, 0, { 200, 200 }), frame);
    expectNear (doubled.scale, item.scale * 2.0f);
    expectNear (doubled.center, { 140, 80 });

    auto exact = item;
    exact.followFrame (frame, frame);
    expectNear (exact.center, item.center, 1e-2f);
    expectNear (exact.scale, item.scale, 1e-1f);
    EXPECT_NEAR (exact.orientation, item.orientation, 1e-3);

    auto turned = item;
    turned.followFrame (placed ({ 100, 100 }, 0.5, { 100, 100 }), frame);
    EXPECT_NEAR (turned.orientation, 0.8, 1e-3);
    expectNear (turned.scale, item.scale, 1e-1f);
}

TEST (SxTransform, SavedAndLoadedInBothModes)
{
    SxSelectableTransform item ({ 400, 300 }, 0.25, { 200, 100 });
    item.isSelected = true;

    // Relative to 1000 x 1000: a 2000 x 1000 placement loads at half size into 1000 x 500.
    SxPropertyValues relative;
    // In the 1000 x 1000 space the centre is (200, 300) and the size (100, 100); the 1000 x 500
    // target then halves y only.
    saveTransformToPropertySet (item, relative, "t", { 2000, 1000 }, 1);
    SxSelectableTransform loaded;
    loadTransformFromPropertySet (loaded, relative, "t", { 1000, 500 }, 1);
    expectNear (loaded.center, { 200, 150 });
    expectNear (loaded.scale, { 100, 50 });
    EXPECT_NEAR (loaded.orientation, 0.25, 1e-6);
    EXPECT_TRUE (loaded.isSelected);
    EXPECT_NE (loaded.corners[0], SxPoint()); // corners are current

    // Pixels refitted by the stored size: half, then centred (+250 in y).
    SxPropertyValues pixels;
    saveTransformToPropertySet (item, pixels, "t", { 2000, 1000 }, 0);
    // The fit factor is the smaller of 1000 / 2000 and 1000 / 1000, so y becomes 300 * 0.5 + (1000
    // - 500) / 2 = 400.
    loadTransformFromPropertySet (loaded, pixels, "t", { 1000, 1000 }, 0);
    expectNear (loaded.center, { 200, 400 });
    expectNear (loaded.scale, { 100, 50 });

    // Seeds of fuzz/TransformLoadFuzz: the mode byte ("1" is odd, "0" even), then the stored text.
    auto seeds = testsupport::fuzzSeedFolder ("TransformLoadFuzz");
    ASSERT_TRUE (seeds.createDirectory());
    ASSERT_TRUE (seeds.getChildFile ("relative").replaceWithText ("1" + relative.getValue ("t")));
    ASSERT_TRUE (seeds.getChildFile ("pixels").replaceWithText ("0" + pixels.getValue ("t")));
}

TEST (SxTransform, LoadingDamagedValues)
{
    SxSelectableTransform loaded;
    loaded.isSelected = true;
    SxPropertyValues empty;
    // An absent key clears the transform, selection and default size included, rather than leaving
    // the old state.
    loadTransformFromPropertySet (loaded, empty, "t", { 800, 600 }, 0);
    EXPECT_EQ (loaded.center, SxPoint());
    EXPECT_EQ (loaded.scale, SxPoint());
    EXPECT_FALSE (loaded.isSelected);

    // Non-finite numbers read as 0; a stored size of 0 or less is the 1000 x 1000 space.
    SxPropertySet nested;
    // From the 1000 space into 2000 pixels y doubles: 500 to 1000 and 100 to 200. The orientation
    // 1e999 is beyond the range of a double, so it counts as non-finite too.
    setStringProperty (nested, "origImageSize.x", "-5");
    setStringProperty (nested, "origImageSize.y", "1000");
    setStringProperty (nested, "transform.center.x", "inf");
    setStringProperty (nested, "transform.center.y", "500");
    setStringProperty (nested, "transform.scale.x", "nan");
    setStringProperty (nested, "transform.scale.y", "100");
    setStringProperty (nested, "transform.orientation", "1e999");
    SxPropertyValues stored;
    setChildSetProperty (stored, "t", nested);
    loadTransformFromPropertySet (loaded, stored, "t", { 2000, 2000 }, 1);
    EXPECT_EQ (loaded.center, SxPoint (0, 1000));
    EXPECT_EQ (loaded.scale, SxPoint (0, 200));
    EXPECT_EQ (loaded.orientation, 0.0);
}
