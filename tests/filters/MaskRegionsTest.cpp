#include "FilterTestHelpers.h"
#include "filters/regions/SxMaskRegions.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace
{
using filtertest::awkwardSizes;
using filtertest::matOf;
using imagingtest::bytesOf;

SxRef<SxImageAlphaByte> discMask (int size, int cx, int cy, int r)
{
    auto mask = makeSxRef<SxImageAlphaByte> (size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            mask->getLine (y)[x] = (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r ? 255 : 0;
    return mask;
}

TEST (MaskRegions, OneDiscIsOneRegionWithItsBoundsSeedAndLabels)
{
    auto mask = discMask (64, 30, 34, 10);
    SxImage16 labels (64, 64);
    std::vector<SxRectF> regions;
    std::vector<juce::Point<float>> seeds;
    findMaskRegions (*mask, &labels, regions, seeds, 128, true);

    ASSERT_EQ (regions.size(), 1u);
    EXPECT_EQ (regions[0], SxRectF (20.0f, 24.0f, 40.0f, 44.0f));
    ASSERT_EQ (seeds.size(), 1u);
    EXPECT_EQ (seeds[0], juce::Point<float> (30.0f, 24.0f));
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ (labels.getLine (y)[x], mask->getLine (y)[x] == 255 ? 1 : 0) << x << "," << y;
}

TEST (MaskRegions, SquaresTouchingAtACornerAreTwoRegions)
{
    auto mask = makeSxRef<SxImageAlphaByte> (20, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            mask->getLine (y)[x] = ((x < 10) == (y < 10)) ? 255 : 0;
    std::vector<SxRectF> regions;
    std::vector<juce::Point<float>> seeds;
    findMaskRegions (*mask, nullptr, regions, seeds, 200, true);
    ASSERT_EQ (regions.size(), 2u);
    EXPECT_EQ (regions[0], SxRectF (0, 0, 9, 9));
    EXPECT_EQ (regions[1], SxRectF (10, 10, 19, 19));
}

TEST (MaskRegions, ScanStopsAtAThousandRegions)
{
    auto mask = makeSxRef<SxImageAlphaByte> (200, 40);
    for (int i = 0; i < 2000; ++i)
        mask->getLine ((i / 100) * 2)[(i % 100) * 2] = 255;
    std::vector<SxRectF> regions;
    std::vector<juce::Point<float>> seeds;
    findMaskRegions (*mask, nullptr, regions, seeds, 1, true);
    EXPECT_EQ (regions.size(), 1000u);
    EXPECT_EQ (seeds.size(), 1000u);
}

TEST (MaskRegions, ScanModeGivesOneBoxOrNothingAndAreasAreClipped)
{
    auto mask = discMask (32, 10, 12, 3);
    std::vector<SxRectF> regions;
    std::vector<juce::Point<float>> seeds;
    const SxRectF beyond (-50.0f, -50.0f, 500.0f, 500.0f);
    findMaskRegions (*mask, nullptr, regions, seeds, 128, false, &beyond);
    ASSERT_EQ (regions.size(), 1u);
    EXPECT_EQ (regions[0], SxRectF (7, 9, 13, 15));
    EXPECT_TRUE (seeds.empty());

    regions.clear();
    findMaskRegions (*makeSxRef<SxImageAlphaByte> (8, 8), nullptr, regions, seeds, 1, false);
    EXPECT_TRUE (regions.empty());
}

TEST (MaskRegions, GradedFillStretchesValuesAndThreshold255IsSafe)
{
    auto source = makeSxRef<SxImageAlphaByte> (3, 1);
    source->pixels[0] = 100;
    source->pixels[1] = 255;
    source->pixels[2] = 50;
    auto target = makeSxRef<SxImageAlphaByte> (3, 1);
    SxRectF bounds;
    floodFillGraded (*source, *target, 100, bounds, 0, 0);
    EXPECT_EQ (bytesOf (*target), (std::vector<juce::uint8> { 1, 255, 0 }));
    EXPECT_EQ (bounds, SxRectF (0, 0, 1, 0));

    auto top = makeSxRef<SxImageAlphaByte> (3, 1);
    floodFillGraded (*source, *top, 255, bounds, 1, 0);
    EXPECT_EQ (bytesOf (*top), (std::vector<juce::uint8> { 0, 255, 0 }));
}

TEST (MaskRegions, OnePixelMaskIsLabelled)
{
    auto mask = makeSxRef<SxImageAlphaByte> (1, 1);
    mask->pixels[0] = 255;
    SxImage16 labels (1, 1);
    SxRectF bounds;
    floodFillLabel (*mask, labels, 10, bounds, 0, 0, 7);
    EXPECT_EQ (labels.pixels[0], 7);
    EXPECT_EQ (bounds, SxRectF (0, 0, 0, 0));
}

TEST (MaskRegions, StartThatDoesNotQualifyStillFillsLeftwards)
{
    auto mask = makeSxRef<SxImageAlphaByte> (4, 1);
    mask->pixels[0] = mask->pixels[1] = 255;
    SxImage16 labels (4, 1);
    SxRectF bounds;
    floodFillLabel (*mask, labels, 128, bounds, 0, 0, 0);
    EXPECT_EQ (labels.pixels[0], 0); // label 0 would mark nothing
    floodFillLabel (*mask, labels, 128, bounds, 2, 0, 3);
    EXPECT_EQ (std::vector<juce::uint16> (labels.pixels, labels.pixels + 4), (std::vector<juce::uint16> { 3, 3, 0, 0 }));
    EXPECT_EQ (bounds, SxRectF (0, 0, 2, 0));
}

TEST (MaskRegions, FloodModeMatchesOpenCvComponents)
{
    for (juce::uint32 seed : { 3u, 11u, 29u })
    {
        auto mask = filtertest::photoMask (160, 120, seed);
        std::vector<SxRectF> regions;
        std::vector<juce::Point<float>> seeds;
        findMaskRegions (*mask, nullptr, regions, seeds, 160, true);
        ASSERT_LT (regions.size(), 1000u);

        cv::Mat binary;
        cv::threshold (matOf (*mask), binary, 159, 255, cv::THRESH_BINARY);
        cv::Mat labels, stats, centroids;
        const int n = cv::connectedComponentsWithStats (binary, labels, stats, centroids, 4, CV_32S) - 1;
        ASSERT_EQ ((int) regions.size(), n);

        std::vector<std::array<int, 4>> ours, theirs;
        for (auto& r : regions)
            ours.push_back ({ (int) r.left, (int) r.top, (int) r.right, (int) r.bottom });
        for (int i = 1; i <= n; ++i)
            theirs.push_back ({ stats.at<int> (i, cv::CC_STAT_LEFT), stats.at<int> (i, cv::CC_STAT_TOP),
                                stats.at<int> (i, cv::CC_STAT_LEFT) + stats.at<int> (i, cv::CC_STAT_WIDTH) - 1,
                                stats.at<int> (i, cv::CC_STAT_TOP) + stats.at<int> (i, cv::CC_STAT_HEIGHT) - 1 });
        std::sort (ours.begin(), ours.end());
        std::sort (theirs.begin(), theirs.end());
        EXPECT_EQ (ours, theirs) << "seed " << seed;
    }
}

TEST (MaskRegions, CleaningInvertsNegativesAndRefusesEmptyResults)
{
    auto negative = discMask (48, 24, 24, 8);
    auto positive = makeSxRef<SxImageAlphaByte> (*negative);
    for (int i = 0; i < 48 * 48; ++i)
        negative->pixels[i] = (juce::uint8) (255 - negative->pixels[i]);
    EXPECT_TRUE (cleanMaskRegions (*negative, 4));
    EXPECT_EQ (bytesOf (*negative), bytesOf (*positive));

    auto black = makeSxRef<SxImageAlphaByte> (16, 16);
    EXPECT_FALSE (cleanMaskRegions (*black, 4));
    EXPECT_EQ (bytesOf (*black), std::vector<juce::uint8> (256, 0));

    auto white = makeSxRef<SxImageAlphaByte> (16, 16);
    std::fill (white->pixels, white->pixels + 256, (juce::uint8) 255);
    EXPECT_FALSE (cleanMaskRegions (*white, 4));
    EXPECT_EQ (bytesOf (*white), std::vector<juce::uint8> (256, 255));
}

TEST (MaskRegions, TooManyRegionsAreSmoothedOrRefused)
{
    auto dots = makeSxRef<SxImageAlphaByte> (40, 40);
    for (int y = 2; y < 38; y += 4)
        for (int x = 2; x < 38; x += 4)
            dots->getLine (y)[x] = 255;
    const auto before = bytesOf (*dots);
    EXPECT_FALSE (cleanMaskRegions (*dots, 3));
    EXPECT_EQ (bytesOf (*dots), before);
    EXPECT_FALSE (cleanMaskRegions (*dots, -5));
}

TEST (MaskRegions, AwkwardSizesRunClean)
{
    for (auto [w, h] : awkwardSizes())
    {
        auto mask = makeSxRef<SxImageAlphaByte> (w, h);
        if (mask->hasPixels())
            std::fill (mask->pixels, mask->pixels + (size_t) w * (size_t) h, (juce::uint8) 255);
        SxImage16 labels (w, h);
        std::vector<SxRectF> regions;
        std::vector<juce::Point<float>> seeds;
        findMaskRegions (*mask, &labels, regions, seeds, 128, true);
        EXPECT_EQ (regions.size(), w * h > 0 ? 1u : 0u);
        SxRectF bounds;
        floodFillLabel (*mask, labels, 0, bounds, -3, 99, 2);
        auto target = makeSxRef<SxImageAlphaByte> (w, h);
        floodFillGraded (*mask, *target, 0, bounds, 0, 0);
        cleanMaskRegions (*mask, 2);
    }
}
} // namespace
