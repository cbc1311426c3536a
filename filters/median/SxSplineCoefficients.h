#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** The second derivatives M0..Mn-1 of the natural cubic spline through points of
    ascending x (M0 = Mn-1 = 0), solved in single precision by tridiagonal
    elimination. Fewer than two points give an empty vector. Points sharing an x
    are merged into one keeping the last y (each gets the merged point's value),
    so they never divide by zero. */
std::vector<float> computeSplineCoefficients (const std::vector<juce::Point<float>>& points);

/** The points with runs of equal x merged into their last point. */
std::vector<juce::Point<float>> mergeEqualX (const std::vector<juce::Point<float>>& points);
