/*
 * Checks how scaleToFit carries a point from a 100 x 100 size into a 200 x 100 one.
 */
#include "imaging/SxGeometry.h"

#include <gtest/gtest.h>

TEST (Size, ScaleToFitModes)
{
    SxPoint p (0.0f, 0.0f);
    Size::scaleToFit (p, { 200.0f, 100.0f }, { 100.0f, 100.0f }, Size::fitAndCentre);
    EXPECT_EQ (p, SxPoint (50.0f, 0.0f));

    struct Case { int mode; SxPoint expected; };
    // The axis factors are 2 and 1: mode 1 uses both, 2 the larger, 3 and 7 the smaller.
    for (auto c : { Case { 1, { 20.0f, 10.0f } }, Case { 2, { 20.0f, 20.0f } }, Case { 3, { 10.0f, 10.0f } }, Case { 7, { 10.0f, 10.0f } } })
    {
        SxPoint v (10.0f, 10.0f);
        Size::scaleToFit (v, { 200.0f, 100.0f }, { 100.0f, 100.0f }, c.mode);
        EXPECT_EQ (v, c.expected) << "mode " << c.mode;
    }
}
