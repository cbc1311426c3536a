/*
 * Checks the dab a brush builds from its diameter, softness, strength and optional shape, and the
 * scaled copies it caches. A dab's size follows the diameter, and its bytes run from the strength
 * at the centre to 0 at the rim.
 */
#include "imaging/SxBrush.h"

#include <gtest/gtest.h>

TEST (SxBrush, DabSizesCentreAndEdge)
{
    // A diameter far below one pixel still gives a dab of one pixel, never an empty image.
    SxBrush tiny (0.005f, 0.5f, 1.0f);
    EXPECT_EQ (tiny.getDab().width, 1);
    EXPECT_EQ (tiny.getDab().height, 1);

    SxBrush brush (10.0f, 0.5f, 1.0f);
    const auto& dab = brush.getDab();
    ASSERT_EQ (dab.width, 10);
    ASSERT_EQ (dab.height, 10);
    EXPECT_EQ (dab.getLine (5)[5], 255) << "centre at (5, 5)";
    EXPECT_EQ (dab.getLine (5)[0], 0) << "column 0 lies on the outer radius";
    EXPECT_EQ (dab.getLine (0)[5], 0);
    // Column 2 is 3 pixels from the centre, between the full core and the rim at 5.
    EXPECT_GT (dab.getLine (5)[2], 0);
    EXPECT_LT (dab.getLine (5)[2], 255) << "inside the soft ramp";
}

TEST (SxBrush, HardDiscHoldsTruncatedStrength)
{
    SxBrush brush (10.0f, 0.0f, 0.75f);
    const auto& dab = brush.getDab();
    // 0.75 * 255 = 191.25, stored as 191.
    EXPECT_EQ (dab.getLine (5)[5], 191);
    EXPECT_EQ (dab.getLine (5)[1], 191);
    EXPECT_EQ (dab.getLine (0)[0], 0);
}

TEST (SxBrush, ScaledCopies)
{
    SxBrush brush (20.0f, 0.5f, 1.0f);
    const auto* dab = &brush.getDab();
    EXPECT_EQ (&brush.getScaledDab (1.0f), dab) << "scale 1 is the dab itself";

    const auto& half = brush.getScaledDab (0.5f);
    EXPECT_EQ (half.width, 10);
    EXPECT_EQ (&brush.getScaledDab (0.5f), &half) << "cached";
    EXPECT_EQ (&brush.getScaledDab (1.0f), dab);
    // Asking for scale 1 just before does not change which copy is read. The full dab is softer at
    // (5, 5), which lies about 7 of its 10 pixels from the centre.
    EXPECT_EQ (brush.dabValueAt (5.0f, 5.0f), half.getLine (5)[5]) << "reads the last scaled copy";

    const auto& none = brush.getScaledDab (0.001f);
    EXPECT_EQ (none.width, 1);
    EXPECT_EQ (none.height, 1);
}

TEST (SxBrush, ShapeSetsHeightAndScalesValues)
{
    auto shape = makeSxRef<SxImageAlphaByte> (4, 2);
    std::fill_n (shape->pixels, 8, (juce::uint8) 128);
    SxBrush brush (10.0f, 0.0f, 1.0f);
    brush.setShape (shape);
    const auto& dab = brush.getDab();
    EXPECT_EQ (dab.width, 10);
    // The height follows the shape's proportions: 10 * 2 / 4 = 5.
    EXPECT_EQ (dab.height, 5);
    EXPECT_EQ (dab.getLine (2)[5], 128);
}

TEST (SxBrush, UnusableDiametersStayBounded)
{
    // NaN fails every comparison, so it needs its own handling beside negative and huge diameters.
    for (float d : { std::nanf (""), -5.0f, 1.0e30f })
    {
        SxBrush brush (d, 0.5f, 1.0f);
        EXPECT_LE (brush.getDab().width, (int) SxBrush::maximumDiameter + 1);
    }
}
