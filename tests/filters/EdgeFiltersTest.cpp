/*
 * Checks three edge operations on small synthetic images: a Sobel filter, a SUSAN edge drawer and
 * a line thinner. The Sobel tests compare with hand-worked values, with in-place runs and, where
 * OpenCV is built in, with its derivatives. The SUSAN tests run the whole drawer and also its
 * steps one at a time, which share a map where 100 means no edge and values below 8 mark an edge
 * point. The thinner is tested through its table of neighbourhood codes and then on drawn shapes.
 */
#include "FilterTestImages.h"
#include "core/SxPixelHelpers.h"
#include "filters/edges/SxSobelEdges.h"
#include "filters/edges/SxSusanEdges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>

#if CORVELLA_HAVE_OPENCV
 #include <opencv2/core.hpp>
 #include <opencv2/imgproc.hpp>
#endif

namespace
{
// Columns from at onwards are high, so the edge lies between at - 1 and at.
SxImageAlphaByte verticalStep (int w, int h, int at, juce::uint8 low = 0, juce::uint8 high = 255)
{
    SxImageAlphaByte image (w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.getLine (y)[x] = x < at ? low : high;
    return image;
}

TEST (SobelEdges, StepFlatAndBorder)
{
    const auto step = verticalStep (10, 6, 5);
    SxImageAlphaByte out (10, 6);
    sobelEdgesAlpha (step, out);
    // A 3 x 3 kernel sees the step from both columns beside it, 4 and 5, where |gx| = (1 + 2 + 1)
    // * 255 = 1020 is cut to 255. Row 0 holds the same step but must come out as 0, because the
    // border gets no gradient.
    const std::vector<juce::uint8> interiorRow { 0, 0, 0, 0, 255, 255, 0, 0, 0, 0 };
    for (int y = 1; y < 5; ++y)
        EXPECT_EQ (std::vector<juce::uint8> (out.getLine (y), out.getLine (y) + 10), interiorRow);
    EXPECT_EQ (std::vector<juce::uint8> (out.getLine (0), out.getLine (0) + 10), std::vector<juce::uint8> (10, 0));

    SxImageAlphaByte flat (8, 8);
    std::fill (flat.pixels, flat.pixels + 64, (juce::uint8) 140);
    sobelEdgesAlpha (flat, flat);
    EXPECT_EQ (filterstest::bytesOf (flat), std::vector<juce::uint8> (64, 0));

    // A gentle step of 10 gives |gx| = 40.
    sobelEdgesAlpha (verticalStep (10, 6, 5, 100, 110), out);
    EXPECT_EQ (out.getLine (2)[4], 40);
}

TEST (SobelEdges, InPlaceColourKeepsAlphaAndSameOnAnyCpuCount)
{
    const auto run = []
    {
        SxImageRgbaBytes image (211, 157), out (211, 157);
        filterstest::fillPhotoLike (image, 8);
        // The destination gets an alpha of its own, x + y modulo 256, so that the check below can
        // tell kept alpha from alpha copied over from the source.
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x)
                out.setPixel (makeSxColour ((juce::uint8) (x + y), 1, 2, 3), x, y);
        sobelEdgesRgba (image, out);
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x)
                if (sxAlpha (out.getPixel (x, y)) != (juce::uint8) (x + y))
                    ADD_FAILURE() << "alpha changed at " << x << ", " << y;

        SxImageRgbaBytes inPlace (image);
        sobelEdgesRgba (inPlace, inPlace);
        // Alpha sits in the low byte and is masked out: inPlace has the photo's alpha, out the
        // pattern written above.
        for (int i = 0; i < image.width * image.height; ++i)
            EXPECT_EQ (inPlace.pixels[i] & 0xffffff00u, out.pixels[i] & 0xffffff00u);

        SxImageAlphaByte mask (211, 157), maskOut (211, 157);
        filterstest::fillPhotoLike (mask, 9);
        sobelEdgesAlpha (mask, maskOut);
        sobelEdgesAlpha (mask, mask);
        EXPECT_EQ (filterstest::bytesOf (mask), filterstest::bytesOf (maskOut));
        auto words = filterstest::wordsOf (out);
        // Colour words and mask bytes go into one vector, so one comparison across the CPU counts
        // covers both filters.
        words.insert (words.end(), mask.pixels, mask.pixels + mask.width * mask.height);
        return words;
    };
    EXPECT_TRUE (filterstest::sameOnAnyCpuCount (run));
}

TEST (SobelEdges, TinyAndMismatchedImages)
{
    for (auto [w, h] : filterstest::tinySizes())
    {
        // b is larger than a, and d has width and height swapped, so source and destination
        // disagree in both directions. No result is checked; the calls only have to return.
        SxImageAlphaByte a (w, h), b (w + 3, h + 1);
        SxImageRgbaBytes c (w, h), d (h, w);
        filterstest::fillPhotoLike (a, 1);
        sobelEdgesAlpha (a, b);
        sobelEdgesAlpha (b, a);
        sobelEdgesRgba (c, d);
        sobelEdgesRgba (c, c);
    }
}

#if CORVELLA_HAVE_OPENCV
TEST (SobelEdgesAgainstOpenCV, InteriorEqualsSumOfAbsoluteDerivatives)
{
    SxImageAlphaByte image (233, 171), out (233, 171);
    filterstest::fillPhotoLike (image, 12);
    sobelEdgesAlpha (image, out);
    const cv::Mat source (image.height, image.width, CV_8UC1, image.pixels);
    cv::Mat dx, dy;
    // Signed 16-bit output keeps negative derivatives and the full range of -1020 to 1020, which 8
    // bits would cut off. The border is left out of the comparison below because OpenCV extends
    // the image there.
    cv::Sobel (source, dx, CV_16S, 1, 0, 3);
    cv::Sobel (source, dy, CV_16S, 0, 1, 3);
    for (int y = 1; y < image.height - 1; ++y)
        for (int x = 1; x < image.width - 1; ++x)
            ASSERT_EQ (out.getLine (y)[x], std::min (std::abs ((int) dx.at<short> (y, x)) + std::abs ((int) dy.at<short> (y, x)), 255))
                << x << ", " << y;
}
#endif

//==============================================================================
TEST (SusanEdges, BrightnessTable)
{
    const SusanBrightnessTable table (20, 6);
    // Each entry is 100 * exp (-(k / 20)^6), truncated: k = 10 gives 98.4 and so 98, k = 20 gives
    // 36.8 and so 36, k = 26 gives 0.8 and so 0. A difference of two bytes can have either sign,
    // so the table takes negative k too.
    const struct { int k, expected; } cases[] = { { 0, 100 }, { 10, 98 }, { -10, 98 }, { 20, 36 }, { -20, 36 },
                                                  { 25, 2 }, { -25, 2 }, { 26, 0 }, { -26, 0 }, { 255, 0 }, { -256, 0 } };
    for (const auto& c : cases)
        EXPECT_EQ (table.at (c.k), c.expected) << c.k;

    const SusanBrightnessTable squared (20, 2);
    EXPECT_EQ (squared.at (20), 36);
    EXPECT_EQ (squared.at (10), 77); // exp (-0.25)
}

TEST (SusanEdges, FlatAndTinyImagesTurnWhite)
{
    for (auto [w, h] : std::vector<std::pair<int, int>> { { 20, 20 }, { 4, 30 }, { 30, 4 }, { 0, 0 }, { 1, 1 }, { 1, 9 }, { 9, 1 } })
    {
        SxImageAlphaByte image (w, h);
        std::fill (image.pixels, image.pixels + w * h, (juce::uint8) 90);
        // Below 5 pixels either way the result must be white whatever the content, so those images
        // get a pattern with edges in it instead of the flat grey.
        if (w < 5 || h < 5)
            filterstest::fillPhotoLike (image, 3);
        drawSusanEdges (image);
        EXPECT_EQ (filterstest::bytesOf (image), std::vector<juce::uint8> ((size_t) (w * h), 255)) << w << "x" << h;
    }
}

TEST (SusanEdges, StepGivesOneThinLine)
{
    auto image = verticalStep (30, 30, 15, 40, 200);
    drawSusanEdges (image);
    for (int y = 0; y < 30; ++y)
    {
        int black = 0;
        for (int x = 0; x < 30; ++x)
        {
            if (image.getLine (y)[x] == 0)
            {
                ++black;
                EXPECT_TRUE (x >= 13 && x <= 16) << x << ", " << y;
            }
            else
            {
                EXPECT_EQ (image.getLine (y)[x], 255);
            }
        }
        EXPECT_LE (black, 2) << "row " << y;
        // Only rows clear of the border must show the line; those nearer the top and bottom may
        // have none.
        if (y >= 5 && y < 25)
        {
            EXPECT_GE (black, 1) << "row " << y;
        }
    }
}

TEST (SusanEdges, ThinningDropsIsolatedPoints)
{
    const int w = 16, h = 16;
    std::vector<int> response ((size_t) (w * h), 50);
    std::vector<juce::uint8> map ((size_t) (w * h), 100);
    // The lone point at (8, 8) has no neighbours to form a line with, so thinning sets it back to
    // 100.
    map[8 * w + 8] = 1;
    map[2 * w + 2] = 2; // too near the border for the thinning to look at
    susanThin (response.data(), map.data(), w, h);
    EXPECT_EQ (map[8 * w + 8], 100);
    EXPECT_EQ (map[2 * w + 2], 2);

    std::vector<juce::uint8> image ((size_t) (w * h), 255);
    drawEdgePoints (image.data(), map.data(), w, h, 0);
    EXPECT_EQ (image[2 * w + 2], 0);
    EXPECT_EQ (std::count (image.begin(), image.end(), 0), 1);
}

TEST (SusanEdges, DrawEdgePointsStaysInsideTheImage)
{
    const int w = 5, h = 4;
    std::vector<juce::uint8> image ((size_t) (w * h), 7), map ((size_t) (w * h), 100);
    // Opposite corners are the hard case: some of the pixels around each point lie outside the
    // image and have to be skipped when the surroundings are whitened.
    map[0] = 1;
    map[(size_t) (w * h - 1)] = 2;
    drawEdgePoints (image.data(), map.data(), w, h, 0);
    EXPECT_EQ (image[0], 0);
    EXPECT_EQ (image[(size_t) (w * h - 1)], 0);
    EXPECT_EQ (image[(size_t) w], 255); // below the first point
    EXPECT_EQ (image[1], 7);            // not in the whitened set
    drawEdgePoints (image.data(), map.data(), w, h, 1);
}

TEST (SusanEdges, CircleMaskFindsAStep)
{
    const auto image = verticalStep (24, 24, 12, 30, 220);
    const SusanBrightnessTable table (20, 6);
    std::vector<int> response (24 * 24);
    std::vector<juce::uint8> map (24 * 24, 100);
    susanEdges (image.pixels, response.data(), map.data(), table.centre(), 2650, 24, 24);
    for (int y = 4; y < 20; ++y)
    {
        int marked = 0;
        for (int x = 0; x < 24; ++x)
            marked += map[(size_t) (y * 24 + x)] < 8 ? 1 : 0;
        EXPECT_GE (marked, 1) << y;
        EXPECT_LE (marked, 2) << y;
    }
    // Row 2 is too near the top to be examined, so the map keeps its initial 100 even beside the
    // step.
    EXPECT_EQ (map[2 * 24 + 11], 100);
}

//==============================================================================
TEST (ThinLines, DeletionTableHas124CodesAllWithTheCentreSet)
{
    // A code packs a 3 x 3 neighbourhood into nine bits, with 16 for the centre, and an entry of 1
    // means that the centre pixel goes. A lone pixel, 16, and one with a single neighbour, 24 = 16
    // + 8, must stay, or thin lines would vanish or shrink from their ends.
    const auto& table = thinningDeletionTable();
    int count = 0;
    for (int code = 0; code < 512; ++code)
        if (table[(size_t) code] != 0)
        {
            ++count;
            EXPECT_NE (code & 16, 0) << code;
        }
    EXPECT_EQ (count, 124);
    for (int code : { 19, 63, 255, 511 })
        EXPECT_EQ (table[(size_t) code], 1);
    for (int code : { 16, 24, 56, 0, 20 })
        EXPECT_EQ (table[(size_t) code], 0);
}

TEST (ThinLines, FilledRectangleBecomesThinLinesSurviveAndGreyStays)
{
    SxImageAlphaByte image (40, 30);
    for (int y = 5; y < 25; ++y)
        for (int x = 8; x < 32; ++x)
            image.getLine (y)[x] = 230;
    for (int x = 2; x < 38; ++x)
        image.getLine (1)[x] = 255; // a one-pixel line
    image.getLine (28)[3] = 150;     // grey counts as background and stays
    const auto before = filterstest::bytesOf (image);
    thinLines (image);

    int remaining = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
        {
            const int v = image.getLine (y)[x], was = before[(size_t) (y * 40 + x)];
            EXPECT_TRUE (v == was || v == 0) << x << ", " << y;
            if (y >= 5 && y < 25 && v != 0)
                ++remaining;
            // A fully thinned shape has no 2 x 2 block of foreground left.
            if (x + 1 < 40 && y + 1 < 30 && v >= 200)
            {
                EXPECT_FALSE (image.getLine (y)[x + 1] >= 200 && image.getLine (y + 1)[x] >= 200 && image.getLine (y + 1)[x + 1] >= 200)
                    << "2 x 2 block at " << x << ", " << y;
            }
        }
    // The rectangle starts with 24 * 20 = 480 pixels; fewer than 60 may be left, but it must not
    // vanish.
    EXPECT_GT (remaining, 0);
    EXPECT_LT (remaining, 60);
    for (int x = 2; x < 38; ++x)
        EXPECT_EQ (image.getLine (1)[x], 255);
    EXPECT_EQ (image.getLine (28)[3], 150);
}

TEST (ThinLines, SameOnAnyCpuCountAndTinyImages)
{
    const auto run = []
    {
        SxImageAlphaByte image (180, 140);
        filterstest::fillPhotoLike (image, 6);
        thinLines (image);
        return filterstest::bytesOf (image);
    };
    EXPECT_TRUE (filterstest::sameOnAnyCpuCount (run));

    for (auto [w, h] : filterstest::tinySizes())
    {
        SxImageAlphaByte image (w, h);
        std::fill (image.pixels, image.pixels + w * h, (juce::uint8) 255);
        thinLines (image);
    }
}
} // namespace
