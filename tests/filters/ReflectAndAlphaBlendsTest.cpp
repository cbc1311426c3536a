/*
 * Checks byte blends, reflect and solarise on one-pixel images with results worked out by hand,
 * and spline coefficients against a double precision solve. alphaBlend wraps a blend in three 1 x
 * 1 masks so that a table row can pick it by number; larger images cover regions, in-place use and
 * sizes that don't match. solveInDouble sets up the natural spline equations as a dense matrix and
 * is the reference for random curves.
 */
#include "FilterTestHelpers.h"
#include "FilterTestImages.h"
#include "ToneTestImages.h"
#include "core/SxPixelHelpers.h"
#include "filters/median/SxSplineCoefficients.h"
#include "filters/tone/SxAlphaBlends.h"
#include "filters/tone/SxReflectSolarise.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
SxImageAlphaByte byteImage (int w, int h, juce::uint8 value) { return tonetest::filledMask (w, h, value); }

SxImageRgbaBytes greyImage (int w, int h, juce::uint8 value, juce::uint8 alpha = 255)
{
    return tonetest::filled (w, h, makeSxColour (alpha, value, value, value));
}

// The destination starts out holding d, since lightenScaled reads it as an input as well as
// writing it. Numbers outside 0 to 3 run lightenScaled, and factor matters only there.
int alphaBlend (int which, int a, int b, int d = 0, float factor = 1.0f)
{
    auto da = byteImage (1, 1, (juce::uint8) a), db = byteImage (1, 1, (juce::uint8) b), dd = byteImage (1, 1, (juce::uint8) d);
    switch (which)
    {
        case 0: screenAlpha (dd, da, db); break;
        case 1: hardLightAlpha (dd, da, db); break;
        case 2: overlayAlpha (dd, da, db); break;
        case 3: multiplyAlpha (dd, da, db); break;
        default: lightenScaled (dd, da, db, factor); break;
    }
    return dd.pixels[0];
}

TEST (AlphaBlends, ByteFormulas)
{
    // The order has to match the case numbers in alphaBlend, because the values are passed as
    // plain ints; lighten, as 4, reaches the default branch.
    enum { screen, hardLight, overlay, multiply, lighten };
    // Hard light picks its formula by b, overlay by a. With a = 200, b = 128 gives 255 - 13970 /
    // 255 = 201, while b = 100 gives 40000 / 255 = 156. Overlay of 127 and 255 is 2 * 127 * 255 >>
    // 8 = 253.
    const struct { int which, a, b, d; float factor; int expected; } cases[] = {
        { multiply, 255, 255, 0, 1, 254 },   // shifted by 8, not divided by 255
        { multiply, 128, 2, 0, 1, 1 },
        { overlay, 127, 255, 0, 1, 253 },
        { overlay, 128, 0, 0, 1, 2 },
        { screen, 0, 0, 0, 1, 0 },
        { screen, 100, 255, 0, 1, 255 },
        { screen, 128, 128, 0, 1, 191 },
        { hardLight, 200, 128, 0, 1, 255 - 2 * 127 * 55 / 255 },
        { hardLight, 200, 100, 0, 1, 2 * 200 * 100 / 255 },
        { lighten, 90, 0, 37, 1, 37 },        // B = 0 keeps D
        { lighten, 90, 255, 37, 1, 255 },     // B = 255 gives c = max (A, B x)
        { lighten, 90, 255, 37, 0.1f, 90 },
        { lighten, 90, 255, 37, 4.0f, 255 },  // c capped rather than wrapping
    };
    for (const auto& c : cases)
        EXPECT_EQ (alphaBlend (c.which, c.a, c.b, c.d, c.factor), c.expected) << c.which << ": " << c.a << ", " << c.b;
}

TEST (AlphaBlends, RegionAndMismatchedSizes)
{
    auto a = byteImage (6, 5, 127), b = byteImage (6, 5, 255), d = byteImage (6, 5, 9);
    // These are corners, with right and bottom included: columns 1 to 2 and rows 1 to 3 change to
    // 253, the rest keeps 9.
    const SxRectF region { 1, 1, 2, 3 };
    overlayAlpha (d, a, b, &region);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ (d.getLine (y)[x], (x >= 1 && x <= 2 && y >= 1 && y <= 3) ? 253 : 9) << x << "," << y;

    // A smaller destination or second image limits the loop instead of overrunning it.
    auto small = byteImage (2, 2, 0), big = byteImage (5, 7, 255);
    for (int which = 0; which < 5; ++which)
    {
        alphaBlend (which, 1, 2);
        screenAlpha (small, big, big);
        multiplyAlpha (small, big, byteImage (1, 9, 3));
        lightenScaled (small, big, byteImage (3, 1, 200), 1.0f);
    }
    SxImageAlphaByte empty;
    screenAlpha (empty, big, big);
    hardLightAlpha (big, empty, big);
    multiplyAlpha (small, big, big);
    EXPECT_EQ (small.pixels[3], 254);
}

TEST (ReflectSolarise, ChannelValues)
{
    // Reflect is base * base / (255 - blend), cut to a whole number and capped at 255: 100 over
    // 100 gives 10000 / 155 = 64, and 254 over 16 gives 256, held at 255. A blend of 255 would
    // divide by zero and has to give 255, even for a base of 3.
    const struct { int blend, base, expected; } reflect[] = {
        { 0, 255, 255 }, { 0, 128, 64 }, { 0, 16, 1 }, { 255, 3, 255 }, { 254, 16, 255 }, { 254, 15, 225 }, { 100, 100, 64 },
    };
    for (const auto& c : reflect)
    {
        // The two alphas differ so that the check can tell them apart: the result must carry 99,
        // the base's.
        auto blend = greyImage (1, 1, (juce::uint8) c.blend, 7);
        auto base = greyImage (1, 1, (juce::uint8) c.base, 99);
        SxImageRgbaBytes out (1, 1);
        reflectBlend (out, blend, base);
        EXPECT_EQ (out.pixels[0], makeSxColour (99, (juce::uint8) c.expected, (juce::uint8) c.expected, (juce::uint8) c.expected))
            << c.blend << " over " << c.base;
    }

    // Values from 128 up turn into 255 - value and lower ones stay, so 127 and 128 both end at
    // 127.
    const struct { int in, out; } solarise[] = { { 127, 127 }, { 128, 127 }, { 200, 55 }, { 255, 0 }, { 0, 0 } };
    for (const auto& c : solarise)
    {
        auto image = greyImage (1, 1, (juce::uint8) c.in, 200);
        solariseImage (image, image);
        EXPECT_EQ (image.pixels[0], makeSxColour (200, (juce::uint8) c.out, (juce::uint8) c.out, (juce::uint8) c.out)) << c.in;
    }
}

TEST (ReflectSolarise, InPlaceMatchesCopyAndOddSizes)
{
    SxImageRgbaBytes blend (7, 5), base (7, 5);
    filterstest::fillPhotoLike (blend, 4);
    filterstest::fillPhotoLike (base, 9);
    SxImageRgbaBytes separate (7, 5);
    reflectBlend (separate, blend, base);
    SxImageRgbaBytes inPlace (base);
    reflectBlend (inPlace, blend, inPlace);
    EXPECT_EQ (filterstest::wordsOf (separate), filterstest::wordsOf (inPlace));

    for (auto [w, h] : filtertest::awkwardSizes())
    {
        SxImageRgbaBytes a (w, h), b (w + 1, h + 2);
        reflectBlend (a, b, base);
        solariseImage (b, a);
    }
}

std::vector<double> solveInDouble (const std::vector<juce::Point<float>>& p)
{
    // Dense Gaussian elimination with partial pivoting as the reference.
    const size_t n = p.size();
    // One row per point, with the right-hand side in column n. The unknowns are the second
    // derivatives; the first and last rows fix them at 0, which makes the spline natural. At least
    // one point and strictly rising x are needed, because the rows divide by the gaps.
    std::vector<std::vector<double>> m (n, std::vector<double> (n + 1, 0.0));
    m[0][0] = m[n - 1][n - 1] = 1.0;
    for (size_t i = 1; i + 1 < n; ++i)
    {
        const double x0 = p[i - 1].x, x1 = p[i].x, x2 = p[i + 1].x;
        m[i][i - 1] = (x1 - x0) / 6;
        m[i][i] = (x2 - x0) / 3;
        m[i][i + 1] = (x2 - x1) / 6;
        // Change of slope at point i. For (0, 0), (1, 1), (2, 0) it is -1 - 1 = -2 and the
        // diagonal is 2 / 3, so the middle value becomes -3.
        m[i][n] = ((double) p[i + 1].y - p[i].y) / (x2 - x1) - ((double) p[i].y - p[i - 1].y) / (x1 - x0);
    }
    for (size_t c = 0; c < n; ++c)
    {
        size_t best = c;
        for (size_t r = c + 1; r < n; ++r)
            if (std::abs (m[r][c]) > std::abs (m[best][c]))
                best = r;
        std::swap (m[c], m[best]);
        // Clearing the column above the pivot as well as below it leaves a diagonal matrix, so no
        // back substitution is needed.
        for (size_t r = 0; r < n; ++r)
            if (r != c)
            {
                const double f = m[r][c] / m[c][c];
                for (size_t k = c; k <= n; ++k)
                    m[r][k] -= f * m[c][k];
            }
    }
    std::vector<double> result (n);
    for (size_t i = 0; i < n; ++i)
        result[i] = m[i][n] / m[i][i];
    return result;
}

TEST (SplineCoefficients, KnownCases)
{
    EXPECT_TRUE (computeSplineCoefficients ({}).empty());
    EXPECT_TRUE (computeSplineCoefficients ({ { 0.5f, 0.5f } }).empty());
    EXPECT_EQ (computeSplineCoefficients ({ { 0, 0 }, { 1, 1 } }), (std::vector<float> { 0, 0 }));

    const auto peak = computeSplineCoefficients ({ { 0, 0 }, { 1, 1 }, { 2, 0 } });
    ASSERT_EQ (peak.size(), 3u);
    EXPECT_FLOAT_EQ (peak[0], 0.0f);
    EXPECT_FLOAT_EQ (peak[1], -3.0f);
    EXPECT_FLOAT_EQ (peak[2], 0.0f);

    for (float m : computeSplineCoefficients ({ { 0, 1 }, { 0.5f, 2 }, { 2, 5 }, { 3, 7 } }))
        EXPECT_NEAR (m, 0.0f, 1e-5f);
}

TEST (SplineCoefficients, AgreesWithDoubleSolve)
{
    std::mt19937 random (5);
    std::uniform_real_distribution<float> gap (0.05f, 1.0f), level (0.0f, 1.0f);
    for (int trial = 0; trial < 20; ++trial)
    {
        std::vector<juce::Point<float>> points;
        float x = 0;
        // Gaps of at least 0.05 keep x strictly rising, as solveInDouble requires; the trials run
        // from 3 to 22 points.
        for (int i = 0; i < 3 + trial; ++i, x += gap (random))
            points.push_back ({ x, level (random) });
        const auto ours = computeSplineCoefficients (points);
        const auto reference = solveInDouble (points);
        ASSERT_EQ (ours.size(), points.size());
        for (size_t i = 0; i < ours.size(); ++i)
            EXPECT_NEAR (ours[i], reference[i], 1e-3) << trial << ": " << i;
    }
}

TEST (SplineCoefficients, EqualXIsMergedNotDividedByZero)
{
    // The result keeps one entry per input point, so the merged pair shares a value. It is -3
    // because the later point, y = 1, counts; y = 0.3 would have given -0.9.
    const auto merged = computeSplineCoefficients ({ { 0, 0 }, { 1, 0.3f }, { 1, 1 }, { 2, 0 } });
    ASSERT_EQ (merged.size(), 4u);
    for (float m : merged)
        EXPECT_TRUE (std::isfinite (m));
    EXPECT_FLOAT_EQ (merged[1], -3.0f);
    EXPECT_FLOAT_EQ (merged[2], -3.0f);
    EXPECT_EQ (computeSplineCoefficients ({ { 1, 0 }, { 1, 1 } }), (std::vector<float> { 0, 0 }));
}
} // namespace
