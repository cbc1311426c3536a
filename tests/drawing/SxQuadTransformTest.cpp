/*
 * Checks the mapping between a quad given by four corners and the unit square, in both directions.
 * Corners 0 to 3 stand for the unit points (0, 0), (0, 1), (1, 0) and (1, 1), so corner 1 lies
 * along v and corner 2 along u. Rectangles must agree with an ordinary placed transform and the
 * trapezoid must invert exactly, while a general quad is inverted only approximately. Quads that
 * cannot be inverted map to (-1, -1).
 */
#include "drawing/transform/SxQuadTransform.h"

#include "drawing/transform/SxTransform.h"

#include "TransformTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The mapping overwrites the coordinates it is given; taking p by value keeps the caller's point,
// often a corner of the quad itself, unchanged.
SxPoint toUnit (const SxQuadTransform& q, SxPoint p)
{
    q.mapToUnit (p.x, p.y);
    return p;
}

SxPoint fromUnit (const SxQuadTransform& q, SxPoint p)
{
    q.mapFromUnit (p.x, p.y);
    return p;
}

void expectNear (SxPoint actual, SxPoint expected, float tolerance = 1.0e-4f)
{
    transformtest::expectNear (actual, expected, tolerance);
}
} // namespace

TEST (SxQuadTransform, RectangleMapsLikeAPlacedTransform)
{
    const SxQuadTransform quad ({ 10, 20 }, { 10, 60 }, { 90, 20 }, { 90, 60 });
    // Centre (50, 40) with size 80 x 40 spans 10 to 90 and 20 to 60, the same rectangle as the
    // quad.
    const auto placed = transformtest::placed ({ 50, 40 }, 0.0, { 80, 40 });
    const SxPoint units[] = { { 0, 0 }, { 0, 1 }, { 1, 0 }, { 1, 1 } };
    for (size_t k = 0; k < 4; ++k)
        expectNear (toUnit (quad, quad.corners[k]), units[k]);
    for (SxPoint p : { SxPoint (33, 27), SxPoint (71.5f, 55) })
        expectNear (toUnit (quad, p), placed.mapToUnit (p));
    // The box includes its border: a corner counts as inside, a tenth of a pixel to the left does
    // not.
    EXPECT_TRUE (quad.isInsideCornerBox ({ 10, 60 }));
    EXPECT_FALSE (quad.isInsideCornerBox ({ 9.9f, 30 }));
}

TEST (SxQuadTransform, TrapezoidInvertsExactly)
{
    // The edge at v = 0 is 100 long and the one at v = 1 is 150, so the width at v is 100 + 50v.
    // At v = 0.75 it is 137.5, and a quarter of that gives x = 34.375.
    const SxQuadTransform quad ({ 0, 0 }, { 0, 100 }, { 100, 0 }, { 150, 100 });
    expectNear (toUnit (quad, { 62.5f, 50 }), { 0.5f, 0.5f });
    expectNear (toUnit (quad, { 34.375f, 75 }), { 0.25f, 0.75f });
    expectNear (fromUnit (quad, { 0.5f, 0.5f }), { 62.5f, 50 });
    expectNear (fromUnit (quad, { 0.25f, 0.75f }), { 34.375f, 75 });
}

TEST (SxQuadTransform, GeneralQuadApproximatesTheInverse)
{
    const SxQuadTransform quad ({ 0, 0 }, { 10, 100 }, { 100, 0 }, { 130, 120 });
    expectNear (toUnit (quad, quad.corners[0]), { 0, 0 });
    expectNear (toUnit (quad, quad.corners[1]), { 0, 1 });
    expectNear (toUnit (quad, quad.corners[2]), { 1, 0 });
    // Three corners come back exactly but the fourth falls short in v, so mapping into the unit
    // square does not fully undo the opposite direction for such quads.
    const auto c3 = toUnit (quad, quad.corners[3]);
    EXPECT_NEAR (c3.x, 1.0f, 1e-5);
    EXPECT_NEAR (c3.y, 1.2f / 1.236f, 1e-4); // about 0.971, not 1
}

TEST (SxQuadTransform, UnitScaleAndCentre)
{
    SxQuadTransform quad ({ 0, 0 }, { 0, 10 }, { 10, 0 }, { 10, 10 });
    expectNear (quad.getCentre(), { 5, 5 });
    // With a unit scale the far corner is (640, 480) instead of (1, 1). The larger numbers carry
    // larger rounding errors, hence the wider tolerance below.
    quad.unitScale = { 640, 480 };
    expectNear (fromUnit (quad, { 640, 480 }), quad.corners[3]);
    expectNear (toUnit (quad, quad.corners[2]), { 640, 0 }, 1e-3f);

    quad.setCorner (3, { 20, 20 });
    EXPECT_EQ (quad.getCorner (3), SxPoint (20, 20));
    quad.setCorner (4, { 1, 1 }); // ignored
    EXPECT_EQ (quad.getCorner (4), SxPoint());
}

TEST (SxQuadTransform, DegenerateQuadsMapOutsideNeverToNaN)
{
    struct Case { const char* what; SxPoint c0, c1, c2, c3; };
    // Each case loses area against the line from c0 to c2: the line has no length, or c1 or c3
    // lies on it.
    const Case cases[] = {
        { "c0 = c2", { 5, 5 }, { 5, 50 }, { 5, 5 }, { 50, 50 } },
        { "c1 on the line through c0 and c2", { 0, 0 }, { 50, 0 }, { 100, 0 }, { 100, 100 } },
        { "c3 on the line through c0 and c2", { 0, 0 }, { 0, 100 }, { 100, 0 }, { 150, 0 } },
    };
    for (const auto& c : cases)
    {
        const SxQuadTransform quad (c.c0, c.c1, c.c2, c.c3);
        EXPECT_FALSE (quad.isValid()) << c.what;
        for (SxPoint p : { SxPoint (10, 10), c.c0, SxPoint (99, 1) })
        {
            const auto unit = toUnit (quad, p);
            // Exact comparison also rules out NaN, which equals nothing. (-1, -1) lies outside the
            // unit square, so a caller testing for 0 to 1 skips the point.
            EXPECT_EQ (unit, SxPoint (-1, -1)) << c.what;
        }
    }

    SxQuadTransform unset;
    EXPECT_FALSE (unset.isValid());
    EXPECT_EQ (toUnit (unset, { 3, 3 }), SxPoint (-1, -1));
}
