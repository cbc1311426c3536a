/*
 * Turns a few control points into a curve value or a 256-entry lookup table. The list is first
 * completed toward both ends of 0..1, then points with equal x are merged, spline coefficients
 * computed and the interval holding x evaluated. Nothing is cached, so the table repeats this work
 * for each entry.
 */
#include "SxToneCurves.h"

#include "filters/median/SxSplineCoefficients.h"

#include <algorithm>
#include <cmath>

namespace
{
// A second run adds nothing, which lets buildToneCurveTable complete the list before
// toneCurveValue does so again. A single point (0.5, 0.3) becomes (0, 0.3), (0.5, 0.3), (1, 0.3).
void completeEnds (std::vector<juce::Point<float>>& points)
{
    if (points.empty())
        return;
    if (points.front().x != 0.0f)
        points.insert (points.begin(), { 0.0f, points.front().y });
    if (points.back().x != 1.0f)
        points.push_back ({ 1.0f, points.back().y });
}

float clampUnit (float v) noexcept { return std::clamp (v, 0.0f, 1.0f); }

/** The spline value in interval i at the first level step reaching x. */
float evaluateInterval (const std::vector<juce::Point<float>>& p, const std::vector<float>& s, size_t i, float x) noexcept
{
    constexpr float step = 0.003921569f;
    float d = p[i].x;
    while (d < x)
    {
        const float next = d + step;
        if (next == d)
            break; // so far from 0 that the step no longer counts
        d = next;
    }
    // The last step can overshoot a narrow interval: from 0 to 0.005 with x = 0.0045, d goes to
    // 0.0039, then 0.0078, and the right point's y is taken.
    if (d > p[i + 1].x)
        return clampUnit (p[i + 1].y);

    const float h = p[i + 1].x - p[i].x;
    const float a = (d - p[i].x) / h;
    const float b = 1.0f - a;
    const float value = ((a * a * a - a) * s[i + 1] + (b * b * b - b) * s[i]) * h * h / 6.0f + (p[i + 1].y * a + p[i].y * b);
    return clampUnit (value);
}

float evaluate (const std::vector<juce::Point<float>>& completed, float x, bool inclusive, float outside)
{
    const auto points = mergeEqualX (completed);
    if (points.size() < 2)
        return points.empty() ? outside : clampUnit (points.front().y);

    const auto second = computeSplineCoefficients (points);
    // The first match wins, so at a shared knot the inclusive test picks the left interval and the
    // strict one the right.
    for (size_t i = 0; i + 1 < points.size(); ++i)
        if (points[i].x <= x && (inclusive ? x <= points[i + 1].x : x < points[i + 1].x))
            return evaluateInterval (points, second, i, x);
    return outside;
}
} // namespace

float toneCurveValue4 (float x, juce::Point<float> p1, juce::Point<float> p2, juce::Point<float> p3, juce::Point<float> p4)
{
    std::vector<juce::Point<float>> points { p1, p2, p3, p4 };
    completeEnds (points);
    return evaluate (points, x, false, p4.y);
}

float toneCurveValue (float x, std::vector<juce::Point<float>>& points)
{
    completeEnds (points);
    return evaluate (points, x, true, points.empty() ? 0.0f : points.back().y);
}

std::array<int, 256> buildToneCurveTable (std::vector<juce::Point<float>>& points)
{
    // std::clamp would let NaN through, hence the separate test.
    for (auto& point : points)
        point.x = std::isnan (point.x) ? 0.0f : std::clamp (point.x, 0.0f, 1.0f);
    completeEnds (points);

    std::array<int, 256> table {};
    for (int i = 0; i < 256; ++i)
        table[(size_t) i] = (int) (255.0f * toneCurveValue ((float) i / 255.0f, points));
    return table;
}
