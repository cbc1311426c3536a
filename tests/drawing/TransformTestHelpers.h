/*
 * Gives the transform tests a transform whose corners are already updated, and a point comparison
 * that checks x and y separately within an absolute tolerance.
 */
#pragma once

#include "drawing/transform/SxTransform.h"

#include <gtest/gtest.h>

namespace transformtest
{
constexpr double pi = juce::MathConstants<double>::pi;

/** A transform with current corners. */
inline SxTransform placed (SxPoint centre, double angle, SxPoint size)
{
    SxTransform t (centre, angle, size);
    t.updateCorners();
    return t;
}

inline void expectNear (SxPoint actual, SxPoint expected, float tolerance = 1.0e-3f)
{
    EXPECT_NEAR (actual.x, expected.x, tolerance);
    EXPECT_NEAR (actual.y, expected.y, tolerance);
}
} // namespace transformtest
