/*
 * Pins down the one-sided Gaussian kernels and the plane smoothing built on them. Kernels are
 * compared with tabulated taps, smoothed planes with OpenCV's blur, and the odd inputs (zero,
 * negative, non-finite or huge sigmas, one-pixel and empty planes, impossible sizes) with the
 * result they must settle to. A kernel is made by gaussianKernel and then scaled in place by
 * normalizeKernel before its taps mean anything here. The pictures come from one deterministic
 * generator, so a failure repeats.
 */
#include "../../filters/FilterTestHelpers.h"
#include "drawing/segment/FloatPlane.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <limits>

namespace
{
// The sum of a ramp that wraps at 200 and noise of 0 to 45, the noise only in alternating 5 x 3
// patches. Pixel (0, 0) lies in a noisy patch, (5, 0) in a quiet one.
std::unique_ptr<FloatPlane> rampPlane (int w, int h)
{
    auto plane = std::make_unique<FloatPlane> (w, h, false);
    juce::uint32 state = 11;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // Steps in quiet patches too, so a pixel's noise depends only on its position in the
            // scan. The unsigned product wraps by definition, and the top four bits give 0 to 15.
            state = state * 1664525u + 1013904223u;
            plane->row (y)[x] = (float) ((x * 7 + y * 3) % 200) + (float) (state >> 28) * ((x / 5 + y / 3) % 2 == 0 ? 3.0f : 0.0f);
        }
    return plane;
}

void expectPlanesNear (const FloatPlane& a, const FloatPlane& b, float tolerance)
{
    // The sizes come first because the loops index both planes by a's size. A failed ASSERT leaves
    // only this helper, not the calling test.
    ASSERT_EQ (a.width, b.width);
    ASSERT_EQ (a.height, b.height);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            ASSERT_NEAR (a.row (y)[x], b.row (y)[x], tolerance) << x << "," << y;
}
} // namespace

TEST (SegmentPlanes, NormalisedKernelsMatchTheirTables)
{
    struct Case { float sigma; std::vector<float> expected; };
    // Tap 0 is the centre and the others count twice, once for each side: 0.786571 + 2 * (0.106451
    // + 0.000264) is 1 up to rounding.
    for (const auto& c : { Case { 0.5f, { 0.786571f, 0.106451f, 0.000264f } },
                           Case { 1.0f, { 0.398943f, 0.241971f, 0.053991f, 0.004432f, 0.000134f } } })
    {
        auto k = gaussianKernel (c.sigma);
        normalizeKernel (k);
        ASSERT_EQ (k.size(), c.expected.size()) << c.sigma;
        for (size_t i = 0; i < k.size(); ++i)
            EXPECT_NEAR (k[i], c.expected[i], 6e-7) << c.sigma << " tap " << i;
    }
    auto k2 = gaussianKernel (2.0f);
    normalizeKernel (k2);
    ASSERT_EQ (k2.size(), 9u);
    EXPECT_NEAR (k2[0], 0.199475f, 6e-7);
}

TEST (SegmentPlanes, TinyNegativeAndNonFiniteSigmasAreTheIdentity)
{
    auto source = rampPlane (13, 9);
    for (float sigma : { 0.0f, 0.01f, 0.005f, -3.0f, std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() })
    {
        auto k = gaussianKernel (sigma);
        normalizeKernel (k);
        // A centre of 1 and one neighbour of 0 copy each pixel, hence the zero tolerance below.
        ASSERT_EQ (k.size(), 2u) << sigma;
        EXPECT_EQ (k[0], 1.0f);
        EXPECT_EQ (k[1], 0.0f);
        auto result = source->smooth (sigma);
        ASSERT_NE (result, nullptr);
        expectPlanesNear (*result, *source, 0.0f);
    }
}

TEST (SegmentPlanes, OnePixelWidePlanesAndHugeSigmasStayInside)
{
    // A column smoothed along its rows sees only itself; a sigma far beyond the plane
    // reads nothing outside the rows and leaves a plane of the same size.
    auto column = rampPlane (1, 17);
    auto smoothedRow = std::make_unique<FloatPlane> (17, 1, false);
    // The result is transposed: 1 x 17 goes in, 17 x 1 comes out, so the target must have the
    // sides swapped. With one pixel per row, the weights add up to 1 on that same pixel.
    column->convolveEvenTransposed (*smoothedRow, [] { auto k = gaussianKernel (3.0f); normalizeKernel (k); return k; }());
    for (int y = 0; y < 17; ++y)
        EXPECT_NEAR (smoothedRow->row (0)[y], column->row (y)[0], 1e-4f);

    auto flat = std::make_unique<FloatPlane> (1, 1, true);
    flat->row (0)[0] = 42.0f;
    for (float sigma : { 1.0f, 1.0e6f, 3.0e38f })
    {
        auto result = flat->smooth (sigma);
        ASSERT_NE (result, nullptr);
        EXPECT_NEAR (result->row (0)[0], 42.0f, 1e-3f);
    }
    auto small = rampPlane (3, 2);
    auto result = small->smooth (1.0e9f);
    ASSERT_NE (result, nullptr);
    EXPECT_EQ (result->width, 3);
    EXPECT_EQ (result->height, 2);

    EXPECT_LE (gaussianKernel (3.0e38f).size(), 4000001u); // the tap count stays an int

    FloatPlane empty (0, 0, true);
    auto none = empty.smooth (2.0f);
    ASSERT_NE (none, nullptr);
    EXPECT_EQ (none->width, 0);
}

TEST (SegmentPlanes, SmoothingMatchesOpenCvGaussianBlur)
{
    auto source = rampPlane (61, 37);
    // Wraps the plane's memory without a copy and with no row step given, so the rows must lie
    // back to back and the plane must outlive the Mat.
    cv::Mat in (source->height, source->width, CV_32F, source->row (0));
    for (float sigma : { 0.5f, 0.8f, 1.0f, 2.0f, 4.5f })
    {
        auto result = source->smooth (sigma);
        ASSERT_NE (result, nullptr);
        const int length = (int) gaussianKernel (sigma).size();
        cv::Mat expected;
        // A one-sided kernel of 3 taps is 5 wide in full, 2 * 3 - 1. The explicit size keeps
        // OpenCV from choosing its own, and the replicated border must match the plane's edge
        // handling.
        cv::GaussianBlur (in, expected, cv::Size (2 * length - 1, 2 * length - 1), sigma, sigma, cv::BORDER_REPLICATE);
        for (int y = 0; y < source->height; ++y)
            for (int x = 0; x < source->width; ++x)
                ASSERT_NEAR (result->row (y)[x], expected.at<float> (y, x), 1e-3f) << sigma << " at " << x << "," << y;
    }
}

TEST (SegmentPlanes, SizesThatCannotBeHeldGiveEmptyPlanes)
{
    // 100000 x 100000 is 10^10 pixels, more than an int can count.
    for (auto [w, h] : { std::pair { -1, 5 }, std::pair { 5, -1 }, std::pair { 100000, 100000 } })
    {
        FloatPlane f (w, h, false);
        RgbPlane r (w, h, true);
        EXPECT_FALSE (f.isValid());
        EXPECT_EQ (f.width, 0);
        EXPECT_FALSE (r.isValid());
        EXPECT_EQ (r.height, 0);
    }
}
