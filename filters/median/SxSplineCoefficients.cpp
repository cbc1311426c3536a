/*
 * Turns curve points into the second derivatives of a natural cubic spline. Runs of equal x are
 * first collapsed, the tridiagonal system is solved on what remains, and the results are spread
 * back so that the output has one value per input point.
 */
#include "SxSplineCoefficients.h"

namespace
{
std::vector<float> solveNaturalSpline (const std::vector<juce::Point<float>>& p)
{
    const size_t n = p.size();
    // The first and last rows stay 1 * M = 0, which is the natural end condition.
    std::vector<float> below (n, 0.0f), diagonal (n, 1.0f), above (n, 0.0f), rhs (n, 0.0f);

    for (size_t i = 1; i + 1 < n; ++i)
    {
        below[i] = (p[i].x - p[i - 1].x) / 6.0f;
        diagonal[i] = (p[i + 1].x - p[i - 1].x) / 3.0f;
        above[i] = (p[i + 1].x - p[i].x) / 6.0f;
        // Change of slope at point i: (0,0), (1,1), (2,0) give -1 - 1 = -2 over a diagonal of 2/3,
        // so M1 = -3.
        rhs[i] = (p[i + 1].y - p[i].y) / (p[i + 1].x - p[i].x) - (p[i].y - p[i - 1].y) / (p[i].x - p[i - 1].x);
    }

    for (size_t i = 1; i < n; ++i)
    {
        const float f = below[i] / diagonal[i - 1];
        diagonal[i] -= f * above[i - 1];
        below[i] = 0.0f;
        rhs[i] -= f * rhs[i - 1];
    }

    // Runs upward from n - 2; n must be at least 1, or n - 1 wraps.
    for (size_t i = n - 1; i-- > 0;)
    {
        const float f = above[i] / diagonal[i + 1];
        diagonal[i] -= f * below[i + 1];
        above[i] = 0.0f;
        rhs[i] -= f * rhs[i + 1];
    }

    std::vector<float> result (n);
    for (size_t i = 0; i < n; ++i)
        result[i] = rhs[i] / diagonal[i];
    return result;
}
} // namespace

std::vector<juce::Point<float>> mergeEqualX (const std::vector<juce::Point<float>>& points)
{
    std::vector<juce::Point<float>> merged;
    merged.reserve (points.size());
    for (const auto& point : points)
    {
        if (! merged.empty() && merged.back().x == point.x)
            merged.back().y = point.y;
        else
            merged.push_back (point);
    }
    return merged;
}

std::vector<float> computeSplineCoefficients (const std::vector<juce::Point<float>>& points)
{
    if (points.size() < 2)
        return {};

    const auto merged = mergeEqualX (points);
    const auto solved = merged.size() < 2 ? std::vector<float> (1, 0.0f) : solveNaturalSpline (merged);
    if (merged.size() == points.size())
        return solved;

    // Each original point takes the value of the merged point it became part of.
    std::vector<float> result;
    result.reserve (points.size());
    size_t m = 0;
    for (size_t i = 0; i < points.size(); ++i)
    {
        // Steps on the same x change that starts a new merged point: x of 0, 1, 1, 2 reads solved
        // 0, 1, 1, 2.
        if (i > 0 && points[i].x != points[i - 1].x)
            ++m;
        result.push_back (solved[std::min (m, solved.size() - 1)]);
    }
    return result;
}
