/*
 * Checks an elliptical falloff mask, its geometry and the line segments used beside it. A shape is
 * set up through its fields and then rendered with two flags, one to invert the mask and one to
 * draw only the bounding box. Rendering adds dither from the calling thread's generator, so the
 * byte-exact tests seed that generator right before each mask. The same checksums must then come
 * out at every vector width and processor count tried, which ties each pixel to its own draw.
 */
#include "ImagingTestHelpers.h"
#include "core/SxPropertySet.h"
#include "imaging/FalloffShape.h"
#include "imaging/SxRandom.h"
#include "imaging/SxSegment.h"

#include "core/PlatformQueries.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The fields are set directly, so updateTrig comes last, once the angle is in place.
FalloffShape shapeAt (SxPoint centre, SxPoint radius, double orientation = 0.0)
{
    FalloffShape s;
    s.centre = centre;
    s.radius = radius;
    s.mOrientation = orientation;
    s.updateTrig();
    return s;
}
} // namespace

TEST (FalloffShape, MaskAtCentreAndEdgeAndInverted)
{
    auto shape = shapeAt ({ 50, 50 }, { 50, 50 });
    // An odd size puts pixel 50 exactly in the middle, with columns 0 and 100 both one full radius
    // away. The mask is 0 at the centre and 255 at the rim, and the loose bounds leave room for
    // the dither.
    SxImageAlphaByte mask (101, 101), inverted (101, 101);
    shape.renderMask (mask, false, false);
    shape.renderMask (inverted, true, false);
    EXPECT_LE (mask.getLine (50)[50], 1);
    EXPECT_GE (mask.getLine (50)[0], 253);
    EXPECT_GE (mask.getLine (50)[100], 253);
    EXPECT_GE (inverted.getLine (50)[50], 253);
    EXPECT_LE (inverted.getLine (50)[0], 1);

    // With inner at 0.5 the falloff starts halfway out, and everything nearer stays flat apart
    // from a dither step of 1.
    shape.inner = 0.5;
    shape.renderMask (mask, false, false);
    for (int y = 0; y < 101; ++y)
        for (int x = 0; x < 101; ++x)
            if (shape.normalizedDistance ({ (float) x, (float) y }) <= 0.5)
            {
                ASSERT_LE (mask.getLine (y)[x], 1);
            }
}

TEST (FalloffShape, QuarterTurnEqualsSwappedRadii)
{
    auto turned = shapeAt ({ 40, 40 }, { 40, 10 }, juce::MathConstants<double>::halfPi);
    auto upright = shapeAt ({ 40, 40 }, { 10, 40 });
    SxImageAlphaByte a (81, 81), b (81, 81);
    // The second mask takes the draws after the first one's, so the two dithers differ. The cosine
    // of a quarter turn is not exactly 0 in floating point either, hence a tolerance and not
    // equality.
    turned.renderMask (a, false, false);
    upright.renderMask (b, false, false);
    int worst = 0;
    for (int i = 0; i < 81 * 81; ++i)
        worst = std::max (worst, std::abs ((int) a.pixels[i] - (int) b.pixels[i]));
    EXPECT_LE (worst, 4) << "equal up to the dither and rounding";
}

TEST (FalloffShape, HandlesBoxInsideAndBoxOnlyRender)
{
    auto shape = shapeAt ({ 100, 100 }, { 20, 10 });
    EXPECT_EQ (shape.edgeHandle (0), SxPoint (100.0f, 90.0f));
    EXPECT_EQ (shape.edgeHandle (1), SxPoint (120.0f, 100.0f));
    // Index 4 is past the last handle and gives the origin.
    EXPECT_EQ (shape.edgeHandle (4), SxPoint (0.0f, 0.0f));
    // The right and bottom edges name the last pixel inside: 100 + 20 - 1 = 119 and 100 + 10 - 1 =
    // 109.
    EXPECT_EQ (shape.boundingBox(), SxRectF (80.0f, 90.0f, 119.0f, 109.0f));
    EXPECT_FALSE (shape.isInside ({ 120.0f, 100.0f })) << "the outline is outside";
    EXPECT_TRUE (shape.isInside ({ 110.0f, 100.0f }));

    // The unit point maps to (100 + 0.5 * 20, 100 - 0.25 * 10) = (110, 97.5) and must come back
    // unchanged.
    auto p = shape.toUnit (shape.toImage ({ 0.5f, -0.25f }));
    EXPECT_NEAR (p.x, 0.5f, 1.0e-5f);
    EXPECT_NEAR (p.y, -0.25f, 1.0e-5f);

    SxImageAlphaByte mask (300, 300);
    // The value 77 marks pixels the box-only render has not written.
    std::fill_n (mask.pixels, 300 * 300, (juce::uint8) 77);
    shape.renderMask (mask, false, true);
    EXPECT_EQ (mask.getLine (0)[0], 77) << "outside the box keeps its value";
    EXPECT_LE (mask.getLine (100)[100], 1);

    // The new size comes first and the old one second, so a stretch from 200 to 400 doubles both
    // the centre and the radii.
    shape.rescale ({ 400, 400 }, { 200, 200 }, Size::stretch);
    EXPECT_EQ (shape.centre, SxPoint (200.0f, 200.0f));
    EXPECT_EQ (shape.radius, SxPoint (40.0f, 20.0f));
}

TEST (SxSegment, CrossingParallelApartAndTouching)
{
    SxPoint out (-1.0f, -1.0f);
    EXPECT_TRUE (SxSegment ({ 0, 0 }, { 10, 10 }).intersect (SxSegment ({ 0, 10 }, { 10, 0 }), out));
    EXPECT_EQ (out, SxPoint (5.0f, 5.0f));

    EXPECT_TRUE (SxSegment ({ 0, 0 }, { 3, 1 }).intersect (SxSegment ({ 0, 1 }, { 3, 0 }), out));
    // Rounding halves to even would give (2, 0) here, so this pair tells the two rules apart.
    EXPECT_EQ (out, SxPoint (2.0f, 1.0f)) << "(1.5, 0.5) rounded half away from zero";

    // Reset so that the misses below can be shown to leave the output point alone.
    out = { -1.0f, -1.0f };
    EXPECT_FALSE (SxSegment ({ 0, 0 }, { 10, 0 }).intersect (SxSegment ({ 0, 5 }, { 10, 5 }), out)) << "parallel";
    // These overlap from 2 to 10, but an overlap has no single crossing point and counts as a
    // miss.
    EXPECT_FALSE (SxSegment ({ 0, 0 }, { 10, 0 }).intersect (SxSegment ({ 2, 0 }, { 20, 0 }), out)) << "one line";
    // The endless lines do meet, at (3.75, 3.75), but that lies beyond the ends of both segments.
    EXPECT_FALSE (SxSegment ({ 0, 0 }, { 1, 1 }).intersect (SxSegment ({ 5, 0 }, { 6, -3 }), out)) << "apart";
    EXPECT_EQ (out, SxPoint (-1.0f, -1.0f));

    EXPECT_TRUE (SxSegment ({ 0, 0 }, { 4, 4 }).intersect (SxSegment ({ 4, 4 }, { 8, 0 }), out));
    EXPECT_EQ (out, SxPoint (4.0f, 4.0f)) << "a shared end point";

    EXPECT_FALSE (SxSegment ({ 1.0e30f, 0 }, { std::nanf (""), 4 }).intersect (SxSegment ({ 0, 0 }, { 1, 1 }), out));

    EXPECT_EQ (SxSegment ({ 0, 0 }, { 1, 0 }).distanceToSegment (SxSegment ({ 0, 3 }, { 1, 3 })), 3.0);
    // Distances are capped at 65535, so a gap of a million reports the cap.
    EXPECT_EQ (SxSegment ({ 0, 0 }, { 1, 0 }).distanceToSegment (SxSegment ({ 0, 1.0e6f }, { 1, 1.0e6f })), 65535.0);
}

TEST (SxSegment, UpdateDerivedRectangleEdgesAndRecord)
{
    SxSegment point ({ 3, 4 }, { 3, 4 });
    // A segment without length has its second point moved by 0.01 in x and y, so the returned
    // length is 0.01 * sqrt (2) = 0.01414 and not zero.
    EXPECT_NEAR (point.updateDerived(), 0.01414, 1.0e-4);
    EXPECT_EQ (point.mPt2, SxPoint (3.01f, 4.01f));

    SxPoint out;
    EXPECT_TRUE (intersectSegment (SxRectF (0, 0, 10, 10), SxSegment ({ 5, 5 }, { 5, 20 }), out));
    EXPECT_EQ (out, SxPoint (5.0f, 10.0f));
    // Only the rectangle's edges count, so a segment wholly inside it does not intersect.
    EXPECT_FALSE (intersectSegment (SxRectF (0, 0, 10, 10), SxSegment ({ 2, 2 }, { 3, 3 }), out));

    SxPropertyValues set;
    SxSegment ({ 1.5f, 2 }, { 3, -4 }).saveToPropertySet (set, "seg");
    SxSegment back;
    back.loadFromPropertySet (set, "seg");
    EXPECT_EQ (back.mPt1, SxPoint (1.5f, 2.0f));
    EXPECT_EQ (back.mPt2, SxPoint (3.0f, -4.0f));
}

// Checksums of masks drawn before the row-wise mask loop: with the render
// thread's generator seeded, the falloff and its dither keep their bytes.
TEST (FalloffShape, MaskBytesStayTheSameForASeededThread)
{
    struct Case { SxPoint centre, radius; double orientation, inner; bool invert, boxOnly; juce::uint64 expected; };
    const Case cases[] = {
        { { 160.0f, 100.0f }, { 208.0f, 130.0f }, 0.0, 0.0, false, false, 12694904780252970418ull },
        { { 160.0f, 100.0f }, { 56.0f, 35.0f }, 0.0, 0.0, true, false, 721712885009431480ull },
        { { 90.5f, 70.25f }, { 40.0f, 25.0f }, 0.0, 0.3, false, true, 11719810895540120655ull },
        { { 150.0f, 90.0f }, { 70.0f, 30.0f }, 0.6, 0.2, true, false, 17457770027083436277ull },
    };

    // Seeded the same, the thread's generator gives the draw after the mask's.
    seedThreadRandom (77);
    // 320 * 200 = 64000 draws, one for each pixel of the masks below.
    for (int i = 0; i < 320 * 200; ++i)
        threadRandomFloat();
    const float after = threadRandomFloat();

    for (int cpus : { 1, 2, 4 })
    {
        setCpuCountSourceForTesting ([cpus] { return cpus; });
        for (auto& c : cases)
        {
            FalloffShape shape;
            shape.centre = c.centre;
            shape.radius = c.radius;
            shape.mOrientation = c.orientation;
            shape.inner = c.inner;
            SxImageAlphaByte mask (320, 200);
            // Each render moves the generator on, so it is seeded again for every mask.
            seedThreadRandom (77);
            shape.renderMask (mask, c.invert, c.boxOnly);
            EXPECT_EQ (imagingtest::checksumOf (mask), c.expected) << c.radius.x << " on " << cpus;
            // The count of draws is checked for whole masks only.
            if (! c.boxOnly)
            {
                EXPECT_EQ (threadRandomFloat(), after) << "one draw a pixel";
            }
        }
    }
    // Later tests would otherwise keep the forced count of 4.
    setCpuCountSourceForTesting (nullptr);
}

namespace
{
// It holds no angle, so FalloffShape keeps its default orientation.
struct UprightShape { SxPoint centre, radius; double inner; };

/** The checksum of the shape's width x height mask, drawn with the thread's
    generator seeded, at the current vector width and processor count. */
juce::uint64 uprightMaskChecksum (const UprightShape& s, int width, int height, bool invert, bool boxOnly, int seed)
{
    FalloffShape shape;
    shape.centre = s.centre;
    shape.radius = s.radius;
    shape.inner = s.inner;
    SxImageAlphaByte mask (width, height);
    seedThreadRandom (seed);
    shape.renderMask (mask, invert, boxOnly);
    return imagingtest::checksumOf (mask);
}

/** One checksum over upright masks of every inner radius and direction at one
    size (the thread's generator seeded), as drawn at the current vector width
    and processor count. */
juce::uint64 uprightMasksChecksumAt (int width, int height)
{
    // Radii of 0.6 times the size put the middle of each side at about 0.5 / 0.6 = 0.83 and the
    // corners near 1.18, so one mask holds both falloff and flat outside. The last shape's radius
    // of 1.0e-30 turns an offset of one pixel into 1.0e30 radii.
    const UprightShape shapes[] = {
        { { (float) (width / 2), (float) (height / 2) }, { (float) width * 0.6f, (float) height * 0.6f }, 0.0 },
        { { (float) (width / 2), (float) (height / 2) }, { (float) width * 0.05f, (float) height * 1.3f }, 0.0 },
        { { 3.5f, -2.25f }, { 40.0f, 25.0f }, 0.3 },
        { { 10.0f, 5.0f }, { 30.0f, 20.0f }, 1.0 },      // no falloff band: the quotient is infinite or NaN
        { { 0.0f, 0.0f }, { 0.0f, 0.0f }, 0.0 },         // no radius: NaN at the centre
        { { 8.0f, 4.0f }, { 1.0e-30f, 7.0f }, 0.5 },
    };

    // Folds 6 * 2 * 2 = 24 checksums into one. The multiplication after each xor makes the order
    // count, and unsigned overflow simply wraps, so reordering the shapes or the loops changes
    // every expected value below.
    juce::uint64 h = 1469598103934665603ull;
    for (auto& s : shapes)
        for (bool invert : { false, true })
            for (bool boxOnly : { false, true })
                h = (h ^ uprightMaskChecksum (s, width, height, invert, boxOnly, width * 31 + height)) * 1099511628211ull;
    return h;
}
} // namespace

// Checksums of upright masks drawn by the one-value-at-a-time loop: every
// vector width and processor count must keep them, over widths on either side
// of the vector steps and shapes whose falloff is infinite or NaN.
TEST (FalloffShape, EveryVectorWidthAndProcessorCountKeepsUprightMaskBytes)
{
    struct Case { int width, height; juce::uint64 expected; };
    const Case cases[] = {
        { 1, 1, 1539332188015870943ull },
        { 7, 3, 6103951688276042678ull },
        { 15, 9, 17827068345968234051ull },
        { 16, 16, 13166505456532290947ull },
        { 17, 40, 14440494473955530995ull },
        { 67, 33, 7224879719030340179ull },
        { 320, 200, 12735088130272646913ull },
    };

    for (const auto limit : { SxVectorWidth::avx512, SxVectorWidth::avx2, SxVectorWidth::baseline })
        for (int cpus : { 1, 2, 4 })
        {
            // Both guards need names: an unnamed temporary would end with its own statement,
            // before any mask is drawn.
            imagingtest::ScopedVectorWidth width (limit);
            imagingtest::ScopedCpuCount count (cpus);
            for (auto& c : cases)
                EXPECT_EQ (uprightMasksChecksumAt (c.width, c.height), c.expected)
                    << c.width << " x " << c.height << " at width " << (int) limit << " on " << cpus;
        }
}

// Off-centre and half-pixel centres, whole masks and boxes: the wide loops
// (which work out the falloff of a mirrored row once for both halves) give
// the bytes of the one-value-at-a-time loop.
TEST (FalloffShape, UprightMasksOfAnyCentreMatchThePlainLoop)
{
    // In a 322 x 201 mask, a centre at 160.5 pairs column 0 with 321, while 99.5 pairs row 0 with
    // 199 and leaves row 200 without a partner. The centre at x = -20.5 has no column to its left.
    // At 100.25 the nearest columns are 0.25 and 0.75 away, so none mirror each other.
    const UprightShape shapes[] = {
        { { 160.5f, 99.5f }, { 150.0f, 90.0f }, 0.0 },
        { { 37.0f, 20.0f }, { 30.0f, 18.0f }, 0.25 },
        { { 301.0f, 150.0f }, { 120.0f, 60.0f }, 0.0 },
        { { -20.5f, 60.0f }, { 90.0f, 70.0f }, 0.0 },
        { { 100.25f, 100.0f }, { 64.0f, 64.0f }, 0.0 },
    };

    // Gives 20 checksums in a fixed order, so two settings can be compared as whole vectors. The
    // guards end on return, and each call therefore sets its own width and count.
    auto masksAt = [&] (SxVectorWidth limit, int cpus)
    {
        imagingtest::ScopedVectorWidth width (limit);
        imagingtest::ScopedCpuCount count (cpus);
        std::vector<juce::uint64> sums;
        for (auto& s : shapes)
            for (bool invert : { false, true })
                for (bool boxOnly : { false, true })
                    sums.push_back (uprightMaskChecksum (s, 322, 201, invert, boxOnly, 3));
        return sums;
    };

    // The reference is drawn in the same run, with the narrowest setting and one processor, so
    // this test needs no stored numbers.
    const auto plain = masksAt (SxVectorWidth::baseline, 1);
    for (const auto limit : { SxVectorWidth::avx512, SxVectorWidth::avx2, SxVectorWidth::baseline })
        for (int cpus : { 1, 2, 4 })
            EXPECT_EQ (masksAt (limit, cpus), plain) << "width " << (int) limit << " on " << cpus;
}
