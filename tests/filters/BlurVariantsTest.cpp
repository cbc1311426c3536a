/*
 * Checks a family of blurs in three ways: against OpenCV filters given the same taps, against slow
 * reference loops written out in the tests, and against small results worked by hand. The OpenCV
 * comparisons allow a small gap or leave out the edges, while the reference loops must match
 * exactly, so they repeat the same truncation, radius caps and summing order as the blurs. Those
 * loops are compared at baseline, AVX2 and AVX-512 widths through ScopedVectorWidth. Where a blur
 * is also run in place, that run comes after the one into a separate output, because it overwrites
 * the source.
 */
#include "FilterTestHelpers.h"

#include "filters/blur/SxBlurVariants.h"
#include "imaging/SxPixelArea.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <tuple>

using namespace filtertest;

namespace
{
// Returns the largest difference between two bytes at the same place. The reshape to one channel
// is needed because minMaxLoc takes no multi-channel matrix when it works without a mask; it also
// makes each colour byte count on its own.
int largestGap (const cv::Mat& a, const cv::Mat& b)
{
    cv::Mat diff;
    cv::absdiff (a, b, diff);
    double worst = 0;
    cv::minMaxLoc (diff.reshape (1), nullptr, &worst);
    return (int) worst;
}
} // namespace

TEST (GaussianBlurAlpha, KernelOfRadiusOne)
{
    // D = 2.35, f = 3: weights 255, 93, 4, 0; the taps -3..2 weigh 0, 4, 93, 255, 93, 4 (449).
    const double d = std::abs (1.35f * 1.0) + 1.0;
    int f = 0;
    // This sigma makes the Gaussian fall to 1/255 at distance d, so a centre weight of 255 has
    // dropped to 1 there. With d = 2.35, offset 1 gives 255 * exp (-1.003) = 93.5, kept as 93, and
    // offset 2 gives 4.6, kept as 4.
    const auto w = gaussianKernel (std::sqrt (d * d / (2.0 * std::log (255.0))), f);
    EXPECT_EQ (f, 3);
    EXPECT_EQ (w, (std::vector<int> { 0, 4, 93, 255, 93, 4, 0 }));

    // One row is enough: the column pass sees the same replicated value under every tap and gives
    // it back unchanged, so the result shows the row taps alone. The centre becomes 255 * 255 /
    // 449 = 144.8, truncated to 144.
    SxImageAlphaByte impulse (9, 1);
    std::fill (impulse.pixels, impulse.pixels + 9, (juce::uint8) 0);
    impulse.pixels[4] = 255;
    gaussianBlurAlpha (impulse, 1.0);
    const std::vector<juce::uint8> expected { 0, 0, 2, 52, 144, 52, 2, 0, 0 }; // 255 w / 449 at offsets ..., +2 weighs 4
    EXPECT_EQ (bytesOf (impulse), expected);
}

TEST (GaussianBlurAlpha, MatchesOpenCvWithTheSameTaps)
{
    for (double radius : { 1.0, 3.5, 9.0 })
        for (bool noisy : { false, true })
        {
            auto mask = noisy ? noiseMask (70, 45) : photoMask (70, 45);
            const double d = std::abs ((double) 1.35f * radius) + 1.0;
            int f = 0;
            const auto w = gaussianKernel (std::sqrt (d * d / (2.0 * std::log (255.0))), f);
            // The kernel has 2 f taps, an even number, although w holds 2 f + 1 weights. Tap i
            // stands for offset i - f, so the last weight, at offset +f, is left out of both the
            // taps and the total.
            cv::Mat kernel (2 * f, 1, CV_64F);
            double total = 0;
            for (int i = 0; i < 2 * f; ++i)
                total += w[(size_t) i];
            for (int i = 0; i < 2 * f; ++i)
                kernel.at<double> (i) = w[(size_t) i] / total;
            cv::Mat expected;
            // The anchor f places the even kernel over offsets -f to f - 1; the default centre
            // would do the same only by convention of the kernel size. This must run before
            // gaussianBlurAlpha, which overwrites the mask. OpenCV rounds where the blur truncates
            // after each pass, hence the allowed gap of 2.
            cv::sepFilter2D (matOf (*mask), expected, CV_8U, kernel, kernel, cv::Point (f, f), 0, cv::BORDER_REPLICATE);
            gaussianBlurAlpha (*mask, radius);
            EXPECT_LE (largestGap (matOf (*mask), expected), 2) << radius << " " << noisy;
        }
}

TEST (StackBlur, MatchesTheTriangleKernel)
{
    for (float radius : { 1.0f, 2.7f, 6.0f, 70.0f }) // 70: past the division table
    {
        auto image = noiseImage (160, 150);
        // The radius is cut to a whole number, not rounded: 2.7 blurs like 2, with weights 1, 2,
        // 3, 2, 1 over 9. The weights of radius r add up to (r + 1)^2, so a flat area keeps its
        // level.
        const int r = (int) radius;
        cv::Mat kernel (2 * r + 1, 1, CV_64F);
        for (int j = -r; j <= r; ++j)
            kernel.at<double> (j + r) = (double) (r + 1 - std::abs (j)) / ((r + 1.0) * (r + 1.0));
        cv::Mat expected;
        cv::sepFilter2D (matOf (*image), expected, CV_8U, kernel, kernel, cv::Point (-1, -1), 0, cv::BORDER_REPLICATE);
        SxImageRgbaBytes out (160, 150);
        stackBlurRgba (*image, out, radius);
        EXPECT_LE (largestGap (matOf (out), expected), 2) << radius;

        // The in-place run has to give the same words as the run into a separate image, so the
        // blur may not read pixels it has already replaced. The image is made anew for each radius
        // because this call destroys it.
        stackBlurRgba (*image, *image, radius);
        EXPECT_EQ (wordsOf (*image), wordsOf (out));
    }
    auto image = noiseImage (5, 5);
    SxImageRgbaBytes out (5, 5);
    // A radius below 1 truncates to 0, which has to come out as an exact copy.
    stackBlurRgba (*image, out, 0.9f);
    EXPECT_EQ (wordsOf (out), wordsOf (*image));
    SxImageRgbaBytes larger (6, 6);
    stackBlurRgba (*image, larger, 2.0f); // a source smaller than the destination is refused
    EXPECT_EQ (wordsOf (larger), std::vector<juce::uint32> (36, 0));
}

TEST (PlaneBlurs, SixteenBitBoxEqualsOpenCvInside)
{
    SxUint16Plane plane (50, 40), out (50, 40);
    juce::uint32 state = 9;
    for (int i = 0; i < 2000; ++i)
    {
        // A linear congruential step with 32-bit wraparound gives repeatable noise. The sample is
        // taken from the top 16 bits because the low bits of such a generator repeat after short
        // periods.
        state = state * 1664525u + 1013904223u;
        plane.pixels[i] = (juce::uint16) (state >> 16);
    }
    for (float radius : { 1.0f, 3.4f })
    {
        // This radius is rounded, unlike the stack blur's: 3.4 becomes 3, a window of 7 x 7 = 49
        // samples.
        const int r = (int) (radius + 0.5f);
        boxBlurUint16Plane (plane, out, radius);
        cv::Mat source (40, 50, CV_16U, plane.pixels), sums;
        // Unnormalised sums in double are exact here, since 49 * 65535 is far below 2^53. The
        // division and truncation are then done in the comparison, which lets the test ask for
        // equality instead of a tolerance.
        cv::boxFilter (source, sums, CV_64F, cv::Size (2 * r + 1, 2 * r + 1), cv::Point (-1, -1), false);
        // Only pixels whose whole window lies inside the plane are compared, because boxFilter's
        // default border reflects samples into the window and so gives other values near the
        // edges.
        for (int y = r; y < 40 - r; ++y)
            for (int x = r; x < 50 - r; ++x)
                ASSERT_EQ (out.getLine (y)[x], (int) (sums.at<double> (y, x) / ((2 * r + 1) * (2 * r + 1)))) << x << "," << y;
    }
    // Radius 0.5 must copy the plane, although adding 0.5 and truncating would give 1. The float
    // box differs: its radius 0.2 below still blurs with r = 1.
    boxBlurUint16Plane (plane, out, 0.5f);
    EXPECT_TRUE (std::equal (plane.pixels, plane.pixels + 2000, out.pixels));
}

TEST (PlaneBlurs, FloatBoxEqualsOpenCvInside)
{
    SxFloatPlane plane (45, 30), out (45, 30);
    // The values stay between 20 and 220, clear of zero, so the relative tolerance used below
    // never shrinks to nothing.
    for (int i = 0; i < 45 * 30; ++i)
        plane.values[i] = std::sin ((float) i * 0.37f) * 100.0f + 120.0f;
    for (float radius : { 0.2f, 2.0f, 4.6f })
    {
        const int r = std::max (1, (int) (radius + 0.5f));
        boxBlurFloatPlane (plane, out, radius);
        cv::Mat source (30, 45, CV_32F, plane.values), expected;
        // The float box is 2 r wide, not 2 r + 1, and leans right and down: anchor r - 1 makes it
        // cover x - r + 1 to x + r. With r = 1 that is the pixel and its right neighbour, and
        // likewise in y.
        cv::boxFilter (source, expected, CV_32F, cv::Size (2 * r, 2 * r), cv::Point (r - 1, r - 1), true);
        for (int y = r; y < 30 - r; ++y)
            for (int x = r; x < 45 - r; ++x)
                ASSERT_NEAR (out.getLine (y)[x], expected.at<float> (y, x), std::abs (expected.at<float> (y, x)) * 1e-5f) << radius;
    }
}

TEST (PlaneBlurs, FloatBoxEqualsThePlainRunningSums)
{
    // The plain form: one row at a time, column sums then a running sum along the row,
    // all in double, each value (1 / count) * sum.
    const auto plain = [] (const SxFloatGrid& in, SxFloatGrid& out, int r, const SxPixelArea& area)
    {
        const int w = in.width, h = in.height, first = -r + 1, last = r;
        std::vector<double> columns ((size_t) w, 0.0);
        const auto addRow = [&] (int y, int sign)
        {
            for (int x = 0; x < w; ++x)
                columns[(size_t) x] += sign * (double) in.getLine (y)[x];
        };
        // Fills the column sums for the first row of the area, taking just the rows that exist.
        // From then on each output row changes them by one row leaving and one entering.
        for (int y = std::max (0, area.top + first); y <= std::min (h - 1, area.top + last); ++y)
            addRow (y, 1);
        for (int y = area.top; y <= area.bottom; ++y)
        {
            if (y > area.top)
            {
                // The leaving row is subtracted before the entering one is added. In floating
                // point another order could round differently, and the results are compared for
                // equality, so this order is part of what is tested.
                if (y + first - 1 >= 0)
                    addRow (y + first - 1, -1);
                if (y + last <= h - 1)
                    addRow (y + last, 1);
            }
            // Counts the rows of the window that lie inside the plane. With h = 10, r = 3 and y =
            // 0 the window spans rows -2 to 3, of which 0 to 3 exist, so rows is 4. Edge pixels
            // are thus averaged over fewer samples instead of replicated ones.
            const long long rows = std::min (h - 1, y + last) - std::max (0, y + first) + 1;
            double sum = 0.0;
            for (int x = std::max (0, area.left + first); x <= std::min (w - 1, area.left + last); ++x)
                sum += columns[(size_t) x];
            for (int x = area.left; x <= area.right; ++x)
            {
                if (x > area.left)
                {
                    if (x + first - 1 >= 0)
                        sum -= columns[(size_t) (x + first - 1)];
                    if (x + last <= w - 1)
                        sum += columns[(size_t) (x + last)];
                }
                const long long count = rows * (std::min (w - 1, x + last) - std::max (0, x + first) + 1);
                // Multiplying by the reciprocal can differ in the last bit from dividing by count,
                // so the two forms are not interchangeable under an exact comparison.
                out.getLine (y)[x] = (float) ((1.0 / (double) count) * sum);
            }
        }
    };
    // Every vector width: the wider ones take four rows at a time, one a lane.
    for (auto width : { SxVectorWidth::baseline, SxVectorWidth::avx2, SxVectorWidth::avx512 })
    {
    const ScopedVectorWidth limit (width);
    // Seeding inside the width loop gives every vector width the same planes, radii and regions.
    juce::Random random (17);
    for (int trial = 0; trial < 24; ++trial)
    {
        const int w = 1 + random.nextInt (37), h = 1 + random.nextInt (23), r = 1 + random.nextInt (9);
        SxFloatGrid plane (w, h), out (w, h), expected (w, h);
        // Magnitudes far apart, so the double sums round and their order shows.
        for (int i = 0; i < w * h; ++i)
            plane.values[i] = (random.nextFloat() * 1000.0f - 300.0f) * std::ldexp (1.0f, random.nextInt (81) - 40);
        const bool withRegion = trial % 3 == 0;
        const SxRectF region (1.0f, 2.0f, 5.0f, 7.0f);
        const auto area = SxPixelArea::ofRegion (withRegion ? &region : nullptr, w, h);
        boxBlurFloatPlane (plane, out, (float) r, withRegion ? &region : nullptr);
        // A plane too small to reach the region has an empty area; the reference is then skipped
        // and expected stays as constructed, so the blur must leave out untouched as well. Capping
        // r at the larger side loses nothing, since such a window already covers the plane from
        // every pixel.
        if (! area.isEmpty())
            plain (plane, expected, std::min (r, std::max (w, h)), area);
        ASSERT_TRUE (std::equal (out.values, out.values + w * h, expected.values)) << w << " x " << h << " r " << r << " width " << (int) width;
        // In place is checked without a region only: outside a region the plane would keep its
        // input values, while expected holds none of them.
        if (! withRegion)
        {
            boxBlurFloatPlane (plane, plane, (float) r);
            ASSERT_TRUE (std::equal (plane.values, plane.values + w * h, expected.values)) << "in place";
        }
    }
    }
}

TEST (PlaneBlurs, RegionsAndHann)
{
    SxFloatGrid plane (10, 8), out (10, 8);
    for (int i = 0; i < 80; ++i)
        plane.values[i] = (float) (i % 7);
    // The last value reaches far past the 8 rows, so the region has to be clipped to the plane.
    const SxRectF region (2.0f, 3.0f, 4.0f, 100.0f);
    hannBlurFloatPlane (plane, out, 2.0f, &region);
    EXPECT_EQ (out.getLine (0)[0], 0.0f); // outside the region: untouched
    EXPECT_NE (out.getLine (3)[3], 0.0f);

    SxFloatGrid flat (6, 6), flatOut (6, 6);
    // A constant plane must stay constant right up to the borders, which holds only if the weights
    // are normalised over the samples actually used there.
    std::fill (flat.values, flat.values + 36, 5.0f);
    hannBlurFloatPlane (flat, flatOut, 3.0f);
    for (int i = 0; i < 36; ++i)
        EXPECT_NEAR (flatOut.values[i], 5.0f, 1e-5f);
    hannBlurFloatPlane (plane, out, 0.0f); // radius 0: a copy
    EXPECT_TRUE (std::equal (plane.values, plane.values + 80, out.values));
}

TEST (AlphaWeightedBoxBlur, OneOpaquePixelColoursItsWindows)
{
    SxImageRgbaBytes image (5, 5), out (5, 5);
    image.setPixel (makeSxColour (255, 200, 100, 50), 2, 2);
    // Each 3 x 3 window holding the opaque pixel has a mean alpha of 255 / 9 = 28. Its colour is
    // weighted by alpha, so the transparent neighbours do not darken it and it stays 200, 100, 50.
    // The window at (0, 0) reaches only to (1, 1) and stays empty.
    alphaWeightedBoxBlurRgba (image, out, 1.0f);
    EXPECT_EQ (out.getPixel (2, 2), makeSxColour (255 / 9, 200, 100, 50));
    EXPECT_EQ (out.getPixel (0, 0), 0u);
    EXPECT_EQ (out.getPixel (1, 1), makeSxColour (255 / 9, 200, 100, 50));
    image.setPixel (makeSxColour (255, 200, 100, 50), 0, 0);
    alphaWeightedBoxBlurRgba (image, out, 1.0f);
    EXPECT_EQ (out.getPixel (0, 0), makeSxColour (255 / 4, 200, 100, 50)); // a corner window holds 4 pixels
}

TEST (MotionBlur, WalksBothWays)
{
    // Length 10 at angle 0 both ways: samples x - 9 .. x + 9, the pixel itself twice.
    auto image = makeSxRef<SxImageRgbaBytes> (40, 1);
    for (int x = 0; x < 40; ++x)
        image->setPixel (makeSxColour (255, (juce::uint8) (x * 5), 0, 0), x, 0);
    SxImageRgbaBytes out (40, 1);
    motionBlurRgba (*image, out, 10.0f, 0.0f, true);
    // The 19 positions from 11 to 29 add up to 1900, and the second visit to pixel 20 adds 100, so
    // 2000 / 20 samples gives 100. The doubled centre counts in the divisor too.
    int sum = 0;
    for (int x = 11; x <= 29; ++x)
        sum += x * 5;
    sum += 20 * 5;
    EXPECT_EQ (sxRed (out.getPixel (20, 0)), sum / 20);

    // One way: x .. x + 9, cut at the edge.
    motionBlurRgba (*image, out, 10.0f, 0.0f, false);
    // Only five of the ten samples exist from x = 35, and the sum is divided by those five, giving
    // 185. Dividing by the full length would darken the edge.
    EXPECT_EQ (sxRed (out.getPixel (35, 0)), (35 + 36 + 37 + 38 + 39) * 5 / 5);
    motionBlurRgba (*image, *image, 10.0f, 0.0f, false);
    EXPECT_EQ (wordsOf (*image), wordsOf (out));
}

TEST (BlurVariants, AwkwardSizesAndRadiiAreSafe)
{
    for (auto [w, h] : awkwardSizes())
    {
        auto image = noiseImage (w, h);
        auto mask = noiseMask (w, h);
        SxImageRgbaBytes out (w, h);
        // Nothing is compared here; the calls only have to return for an empty, tiny, huge or NaN
        // radius.
        for (float r : { 0.0f, 1.0f, 2.5f, 1e9f, std::nanf ("") })
        {
            stackBlurRgba (*image, out, r);
            alphaWeightedBoxBlurRgba (*image, out, r);
            motionBlurRgba (*image, out, r, 0.7f, true);
            gaussianBlurAlpha (*mask, (double) r);
            SxImage16 plane (w, h), planeOut (w, h);
            boxBlurUint16Plane (plane, planeOut, r);
            SxFloatGrid grid (w, h), gridOut (w, h);
            boxBlurFloatPlane (grid, gridOut, r);
            // The Hann blur gets at most 50 as its radius. NaN fails the comparison and is
            // therefore passed on as it is.
            hannBlurFloatPlane (grid, grid, r > 50.0f ? 50.0f : r);
        }
    }
}

TEST (GaussianBlurAlpha, RowPassesEqualThePlainTapSums)
{
    // The plain Gaussian over taps -f .. f - 1, columns then rows, in integers.
    auto plain = [] (SxImageAlphaByte& image, double radius)
    {
        const int width = image.width, height = image.height;
        // The same cap as in the blur is needed because d also sets sigma, so it changes the
        // weights and not just the reach. A 20 x 10 mask at radius 60 would have d = 82, but the
        // cap makes it 21.
        const double d = std::min (std::abs ((double) 1.35f * radius) + 1.0, (double) std::max (width, height) + 1.0);
        int f = 0;
        const auto w = gaussianKernel (std::sqrt (d * d / (2.0 * std::log (255.0))), f);
        long long total = 0;
        for (int k = 0; k < 2 * f; ++k)
            total += w[(size_t) k];
        auto pass = [&] (bool columns)
        {
            // Each pass reads from a copy, so no tap picks up a pixel that this pass has already
            // written.
            SxImageAlphaByte in (image);
            const int lines = columns ? width : height, n = columns ? height : width;
            for (int l = 0; l < lines; ++l)
                for (int i = 0; i < n; ++i)
                {
                    long long acc = 0;
                    for (int k = -f; k < f; ++k)
                    {
                        const int j = std::clamp (i + k, 0, n - 1);
                        acc += w[(size_t) (k + f)] * (columns ? in.getLine (j)[l] : in.getLine (l)[j]);
                    }
                    (columns ? image.getLine (i)[l] : image.getLine (l)[i]) = (juce::uint8) (acc / total);
                }
        };
        // Columns come first. Both passes truncate to bytes, so swapping them could change the
        // result by a level.
        pass (true);
        pass (false);
    };
    // Random sizes, flat and noisy lines mixed, at every vector width; radius 150 sums in
    // double, radius 60 divides by its total (the others multiply by its reciprocal), and
    // the widest images span several column strips.
    for (auto width : { SxVectorWidth::baseline, SxVectorWidth::avx2, SxVectorWidth::avx512 })
    {
        const ScopedVectorWidth limit (width);
        juce::Random random (27);
        for (double radius : { 0.4, 1.0, 4.0, 9.5, 60.0, 150.0 })
            for (int trial = 0; trial < (radius > 100.0 && width != SxVectorWidth::baseline ? 0 : 5); ++trial)
            {
                const bool wide = trial == 4;
                const int w = wide ? 1100 + random.nextInt (40) : 1 + random.nextInt (90);
                const int h = radius > 100.0 ? 180 + random.nextInt (30) : 1 + random.nextInt (wide ? 20 : 70);
                auto mask = photoMask (w, h, (juce::uint32) trial);
                auto noise = noiseMask (w, h);
                // Replaces every second row with noise, starting at row 0 or 1 by trial, so smooth
                // and noisy rows lie side by side.
                for (int y = trial % 2; y < h; y += 2)
                    std::copy (noise->getLine (y), noise->getLine (y) + w, mask->getLine (y));
                SxImageAlphaByte expected (*mask);
                plain (expected, radius);
                gaussianBlurAlpha (*mask, radius);
                EXPECT_EQ (bytesOf (*mask), bytesOf (expected)) << w << " x " << h << " radius " << radius << " width " << (int) width;
            }
    }
}

TEST (MotionBlur, PrefixSumsAndOffsetWalksEqualTheStepByStepWalk)
{
    // The blur as written down: walk the Bresenham line from every pixel, stopping at the edge.
    auto plain = [] (const SxImageRgbaBytes& in, SxImageRgbaBytes& out, float length, float angle, bool bothWays)
    {
        // The length is truncated and held to twice the longer side. A length below 1 gives no
        // steps and returns with out untouched, which the blur must do too.
        const int n = (int) std::clamp (length, 0.0f, 2.0f * (float) std::max (out.width, out.height));
        if (n <= 0)
            return;
        const int dx = (int) (std::cos (angle) * (float) n), dy = (int) (std::sin (angle) * (float) n);
        const int adx = std::abs (dx), ady = std::abs (dy);
        const bool xMajor = adx >= ady;
        const int major = std::max (adx, ady), m = 2 * major, o = 2 * std::min (adx, ady);
        const int sx = (dx > 0) - (dx < 0), sy = (dy > 0) - (dy < 0);
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x)
            {
                long long count = 0, alphaSum = 0, colour[3] = {};
                // Both walks start on the pixel itself, which is why it counts twice when blurring
                // both ways. That start is inside the source, so count is at least 1 and the
                // division below is defined.
                for (int direction = 0; direction < (bothWays ? 2 : 1); ++direction)
                {
                    const int stepX = direction == 0 ? sx : -sx, stepY = direction == 0 ? sy : -sy;
                    int px = x, py = y, error = o - major;
                    for (int i = 0; i < n && px >= 0 && py >= 0 && px < in.width && py < in.height; ++i)
                    {
                        const auto* p = in.getLine (py) + 4 * px;
                        ++count;
                        alphaSum += p[0];
                        for (int c = 0; c < 3; ++c)
                            colour[c] += p[c + 1] * p[0];
                        // Steps along the minor axis whenever the error has reached 0. For dx = 4,
                        // dy = 2 the error starts at 0 with m = 8 and o = 4, and the samples are
                        // (0, 0), (1, 1), (2, 1), (3, 2). The test on m matters for a still walk:
                        // there m is 0 and subtracting it would loop forever.
                        for (; error >= 0 && m != 0; error -= m)
                            (xMajor ? py : px) += xMajor ? stepY : stepX;
                        (xMajor ? px : py) += xMajor ? stepX : stepY;
                        error += o;
                    }
                }
                auto* p = out.getLine (y) + 4 * x;
                p[0] = (juce::uint8) (alphaSum / count);
                // When the mean alpha truncates to 0 the colour bytes are not written, even if
                // alphaSum is above 0. A nonzero alpha implies a nonzero alphaSum, so the division
                // is defined.
                if (p[0] != 0)
                    for (int c = 0; c < 3; ++c)
                        p[c + 1] = (juce::uint8) (colour[c] / alphaSum);
            }
    };
    juce::Random random (31);
    for (int trial = 0; trial < 40; ++trial)
    {
        const int w = 1 + random.nextInt (60), h = 1 + random.nextInt (50);
        auto image = noiseImage (w + random.nextInt (3), h + random.nextInt (3)); // sources may be larger
        // The index runs on past the first row, so this relies on the rows being stored back to
        // back. Every fifteenth pixel becomes transparent; the others keep their noise.
        for (int i = 0; i < w * h; i += 3)
            image->getLine (0)[4 * i] = (juce::uint8) (i % 5 == 0 ? 0 : image->getLine (0)[4 * i]); // some transparency
        // Trial 0 is a still walk: one step, too short to move either way.
        float length = trial == 0 ? 1.3f : random.nextFloat() * 30.0f, angle = trial == 0 ? 0.8f : random.nextFloat() * 7.0f - 3.5f;
        const bool bothWays = trial == 1 || random.nextBool();
        if (trial == 1)
            length = 100.0f; // 200 samples: past the multiply-by-reciprocal divisions
        SxImageRgbaBytes expected (w, h);
        plain (*image, expected, length, angle, bothWays);
        for (auto width : { SxVectorWidth::baseline, SxVectorWidth::avx2, SxVectorWidth::avx512 })
        {
            const imagingtest::ScopedVectorWidth limit (width);
            SxImageRgbaBytes out (w, h);
            motionBlurRgba (*image, out, length, angle, bothWays);
            EXPECT_EQ (wordsOf (out), wordsOf (expected)) << w << " x " << h << " length " << length << " angle " << angle << " vectors " << (int) width;
        }
    }
}

TEST (StackBlur, RunningSumsEqualThePlainWeightedSums)
{
    // Rows then columns, each trunc (sum (r + 1 - |j|) v / (r + 1)^2) with ends replicated.
    auto plain = [] (const SxImageRgbaBytes& in, SxImageRgbaBytes& out, int r)
    {
        const int w = out.width, h = out.height;
        SxImageRgbaBytes rows (w, h);
        const long long total = (long long) (r + 1) * (r + 1);
        // Pass 0 blurs along rows into the byte image, and pass 1 blurs that along columns. The
        // truncation between them is part of the expected result, so the two cannot be merged into
        // one double sum.
        for (int pass = 0; pass < 2; ++pass)
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    for (int c = 0; c < 4; ++c)
                    {
                        long long acc = 0;
                        for (int j = -r; j <= r; ++j)
                            acc += (r + 1 - std::abs (j)) * (pass == 0 ? in.getLine (y)[4 * std::clamp (x + j, 0, w - 1) + c]
                                                                       : rows.getLine (std::clamp (y + j, 0, h - 1))[4 * x + c]);
                        (pass == 0 ? rows : out).getLine (y)[4 * x + c] = (juce::uint8) (acc / total);
                    }
    };
    juce::Random random (41);
    for (int trial = 0; trial < 14; ++trial)
    {
        // Some rows longer than the vector loops' blocks of 64 pixels; the last two
        // trials take the largest radius of the float quotients and the one past it.
        int w = 1 + random.nextInt (trial % 3 == 0 ? 150 : 50), h = 1 + random.nextInt (50);
        int r = 1 + random.nextInt (trial < 10 ? 12 : 60);
        // A width of 300 keeps both radii below the cap at the longer side, so 255 and 256 really
        // reach the blur.
        if (trial >= 12)
            std::tie (w, h, r) = std::tuple (300, 3, trial == 12 ? 255 : 256);
        auto image = noiseImage (w, h, (juce::uint32) trial);
        SxImageRgbaBytes expected (w, h);
        // Here the cap changes the result, unlike for a box: a triangle's weights depend on r even
        // where it overhangs the image. A 30 x 20 image with r = 60 is blurred as r = 30.
        plain (*image, expected, std::min (r, std::max (w, h)));
        for (auto width : { SxVectorWidth::baseline, SxVectorWidth::avx2, SxVectorWidth::avx512 })
        {
            const imagingtest::ScopedVectorWidth limit (width);
            SxImageRgbaBytes out (w, h);
            stackBlurRgba (*image, out, (float) r);
            EXPECT_EQ (wordsOf (out), wordsOf (expected)) << w << " x " << h << " r " << r << " vectors " << (int) width;
        }
    }
}

TEST (AlphaWeightedBoxBlur, RunningSumsEqualThePlainWindow)
{
    // Over the clipped window: alpha trunc (sum a / n), colour trunc (sum c a / sum a) or 0.
    auto plain = [] (const SxImageRgbaBytes& in, SxImageRgbaBytes& out, int r)
    {
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x)
            {
                long long n = 0, a = 0, c[3] = {};
                for (int v = std::max (0, y - r); v <= std::min (out.height - 1, y + r); ++v)
                    for (int u = std::max (0, x - r); u <= std::min (out.width - 1, x + r); ++u)
                    {
                        const auto* p = in.getLine (v) + 4 * u;
                        ++n;
                        a += p[0];
                        for (int k = 0; k < 3; ++k)
                            c[k] += p[k + 1] * p[0];
                    }
                auto* p = out.getLine (y) + 4 * x;
                p[0] = (juce::uint8) (a / n);
                // Colour depends on the alpha sum, not on the truncated mean. One pixel of alpha 1
                // among nine gives alpha 0 but still passes on its colour, which differs from the
                // motion blur.
                for (int k = 0; k < 3; ++k)
                    p[k + 1] = a == 0 ? 0 : (juce::uint8) (c[k] / a);
            }
    };
    // Every vector width; odd widths leave a tail after the four-pixel steps, and the
    // last trials are wider than their windows on both sides.
    for (auto width : { SxVectorWidth::baseline, SxVectorWidth::avx2, SxVectorWidth::avx512 })
    {
        const ScopedVectorWidth limit (width);
        juce::Random random (43);
        for (int trial = 0; trial < 14; ++trial)
        {
            const int w = trial >= 10 ? 60 + random.nextInt (30) : 1 + random.nextInt (40);
            const int h = 1 + random.nextInt (40), r = 1 + random.nextInt (15);
            auto image = noiseImage (w, h, (juce::uint32) trial);
            // Even pixels get alpha 0 or 1, for example 0, 1, 1, 0 at i = 0, 2, 4, 6, so small
            // alpha sums occur often and the odd pixels keep their noise.
            for (int i = 0; i < w * h; i += 2)
                image->getLine (0)[4 * i] = (juce::uint8) (i % 3 == 0 ? 0 : 1); // thin and empty alpha
            SxImageRgbaBytes expected (w, h), out (w, h);
            plain (*image, expected, std::min (r, std::max (w, h)));
            alphaWeightedBoxBlurRgba (*image, out, (float) r);
            EXPECT_EQ (wordsOf (out), wordsOf (expected)) << w << " x " << h << " r " << r << " width " << (int) width;
            alphaWeightedBoxBlurRgba (*image, *image, (float) r);
            EXPECT_EQ (wordsOf (*image), wordsOf (expected)) << "in place";
        }
    }
}
