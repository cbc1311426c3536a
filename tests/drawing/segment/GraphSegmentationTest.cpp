/*
 * Checks the graph segmentation, which links neighbouring pixels by weighted edges, merges them in
 * order of weight into a DisjointSetForest, and can repaint each resulting set in one colour. The
 * tests look at the forest's bookkeeping, compare set counts with a separate count of connected
 * regions, and try limits such as NaN, empty pictures and too little edge memory. The memory limit
 * and the shared random generator are state outside a single call, so a test that changes the
 * limit has to put it back.
 */
#include "SegmentTestImages.h"
#include "drawing/segment/GraphSegmentation.h"
#include "imaging/SxRandom.h"

#include <gtest/gtest.h>

#if CORVELLA_HAVE_XIMGPROC
 #include <opencv2/ximgproc/segmentation.hpp>
#endif

#include <cmath>
#include <limits>

using namespace segmenttest;

namespace
{
// Smoothing would blend the borders of flat patches, so tests that expect exact counts turn it
// off.
constexpr float noSmoothing = 0.0f;

/** Checks the forest's own bookkeeping and returns its roots. */
std::set<int> checkForest (DisjointSetForest& forest, int minSize)
{
    std::set<int> roots;
    for (int v = 0; v < forest.elementCount; ++v)
    {
        // A finished forest is flattened: each element points straight at its root. Callers may
        // therefore use parent as the region's id without calling find.
        const int parent = forest.element (v).parent;
        EXPECT_EQ (forest.element (parent).parent, parent) << "element " << v << " is not one step from its root";
        roots.insert (parent);
    }
    long long total = 0;
    for (int r : roots)
    {
        total += forest.size (r);
        EXPECT_EQ (sxAlpha (forest.element (r).color), 255);
        // A single remaining set has no neighbour to join, so it may stay under the minimum, as a
        // 1 x 1 picture with a minimum of 20 does.
        if (roots.size() > 1)
        {
            EXPECT_GE (forest.size (r), minSize) << "region " << r << " stayed under the minimum size";
        }
    }
    // Only roots carry a colour; the other elements must hold 0.
    for (int v = 0; v < forest.elementCount; ++v)
        EXPECT_TRUE (roots.count (v) > 0 || forest.element (v).color == 0u) << v;
    EXPECT_EQ (total, forest.elementCount);
    EXPECT_EQ ((int) roots.size(), forest.setCount);
    return roots;
}
} // namespace

TEST (GraphSegmentation, ForestsKeepTheirInvariants)
{
    auto image = photo (64, 48);
    const auto before = wordsOf (*image);
    for (int minSize : { 1, 20, 150 })
    {
        auto forest = segmentGraph (*image, 0.8f, 300.0f, (float) minSize);
        ASSERT_NE (forest, nullptr);
        ASSERT_EQ (forest->elementCount, 64 * 48);
        auto roots = checkForest (*forest, minSize);
        EXPECT_GT (roots.size(), 1u);
        // A root's colour is the mean of its pixels.
        const int r = *roots.begin();
        // Elements are numbered row by row, so v % 64 is the column and v / 64 the row. The mean
        // is truncated by integer division, and it is taken from the original pixels although the
        // edges were weighted after smoothing with 0.8.
        long long red = 0, count = 0;
        for (int v = 0; v < forest->elementCount; ++v)
            if (forest->element (v).parent == r)
                red += sxRed (image->getPixel (v % 64, v / 64)), ++count;
        EXPECT_EQ (sxRed (forest->element (r).color), red / count);
    }
    // Smoothing must not write into the caller's picture.
    EXPECT_EQ (wordsOf (*image), before);
}

TEST (GraphSegmentation, FlatPatchesWithoutThresholdAreThe8ConnectedRegions)
{
    for (juce::uint32 seed : { 1u, 2u, 3u })
        for (int colours : { 2, 3, 4 })
        {
            // With a threshold of 0 only edges of weight 0 merge, that is, pixels of equal colour.
            // Diagonal edges count too, so the sets have to match the 8-connected regions.
            auto image = patchwork (23, 17, colours, seed);
            auto forest = segmentGraph (*image, noSmoothing, 0.0f, 1.0f);
            ASSERT_NE (forest, nullptr);
            EXPECT_EQ (forest->setCount, countRegions8 (*image)) << seed << "/" << colours;
            checkForest (*forest, 1);
        }
}

TEST (GraphSegmentation, MinimumSizeIsTruncatedAndClamped)
{
    // A 4 x 5 block (20 pixels) in a flat field: kept at 20, absorbed at 21.
    auto image = uniformImage (12, 12, makeSxColour (255, 10, 10, 10));
    for (int y = 3; y < 8; ++y)
        for (int x = 4; x < 8; ++x)
            image->setPixel (makeSxColour (255, 250, 250, 250), x, y);
    const auto count = [&] (float minSize) { return segmentGraph (*image, noSmoothing, 0.0f, minSize)->setCount; };
    // 20.9 is cut to 20, which the block of 20 pixels still meets. NaN and negative sizes absorb
    // nothing, while 1e30, far beyond the range of int, has to be clamped and so joins everything.
    EXPECT_EQ (count (20.0f), 2);
    EXPECT_EQ (count (20.9f), 2);
    EXPECT_EQ (count (21.0f), 1);
    EXPECT_EQ (count (std::numeric_limits<float>::quiet_NaN()), 2);
    EXPECT_EQ (count (-5.0f), 2);
    EXPECT_EQ (count (1.0e30f), 1);
}

TEST (GraphSegmentation, NanThresholdMergesNothingAndNanSigmaDoesNotSmooth)
{
    auto image = photo (9, 7);
    auto forest = segmentGraph (*image, noSmoothing, std::numeric_limits<float>::quiet_NaN(), 1.0f);
    ASSERT_NE (forest, nullptr);
    // Comparisons with NaN are false, so no edge merges and the 9 * 7 = 63 pixels stay separate.
    EXPECT_EQ (forest->setCount, 63);

    auto flat = patchwork (15, 11, 3, 4);
    auto a = segmentGraph (*flat, std::numeric_limits<float>::quiet_NaN(), 0.0f, 1.0f);
    auto b = segmentGraph (*flat, std::numeric_limits<float>::infinity(), 0.0f, 1.0f);
    // A sigma that is not finite has to act like no smoothing, or the patches would blur and the
    // counts change.
    EXPECT_EQ (a->setCount, countRegions8 (*flat));
    EXPECT_EQ (b->setCount, countRegions8 (*flat));
}

TEST (GraphSegmentation, TinyAndFlatPicturesGetTheirExpectedSets)
{
    auto one = imageOf (1, 1, { makeSxColour (17, 40, 50, 60) });
    auto forest = segmentGraph (*one, 0.8f, 500.0f, 20.0f);
    ASSERT_NE (forest, nullptr);
    EXPECT_EQ (forest->setCount, 1);
    // The root's colour is opaque even though the pixel's alpha is 17.
    EXPECT_EQ (forest->element (0).color, makeSxColour (255, 40, 50, 60));

    // An empty picture still gives a forest, one with 0 sets, so null is left to mean a refusal.
    struct Case { int w, h, sets; };
    for (auto c : { Case { 0, 0, 0 }, Case { 1, 9, 1 }, Case { 9, 1, 1 }, Case { 31, 17, 1 } })
    {
        auto flat = uniformImage (c.w, c.h, makeSxColour (99, 1, 2, 3));
        for (float k : { 0.0f, 1.0f, 1000.0f })
        {
            auto f = segmentGraph (*flat, 0.8f, k, 1.0f);
            ASSERT_NE (f, nullptr);
            EXPECT_EQ (f->setCount, c.sets) << c.w << "x" << c.h;
        }
        SegmentRandom random (5);
        // Repainting returns the number of sets and keeps each pixel's alpha of 99. The picture is
        // still flat afterwards, so the palette call below finds the same sets.
        EXPECT_EQ (segmentGraphRandomColors (*flat, 0.8f, 10.0f, 1.0f, random), c.sets);
        std::set<juce::uint32> colours;
        for (auto word : wordsOf (*flat))
        {
            EXPECT_EQ (sxAlpha (word), 99);
            colours.insert (word);
        }
        // An empty picture adds no colour, hence at most one instead of exactly one.
        EXPECT_LE (colours.size(), 1u);
        EXPECT_EQ (segmentGraphPaletteColors (*flat, 0.8f, 10.0f, 1.0f, { makeSxColour (0, 7, 8, 9) }), c.sets);
        for (auto word : wordsOf (*flat))
            EXPECT_EQ (word, makeSxColour (99, 7, 8, 9));
    }
}

TEST (GraphSegmentation, RepaintedRegionsAreFlatKeepAlphaAndRepeatWithTheSeed)
{
    auto source = patchwork (20, 14, 3, 9);
    // Gives neighbouring pixels different alphas, at most 19 * 12 + 13 = 241, so they fit a byte.
    // Alpha is the lowest byte of the word, which is why the comparisons below mask with
    // 0xffffff00, and it must not split a region.
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 20; ++x)
            source->getLine (y)[x * 4] = (juce::uint8) (x * 12 + y);
    auto first = source->clone(), second = source->clone();
    SegmentRandom a (77), b (77);
    const int sets = segmentGraphRandomColors (*first, noSmoothing, 0.0f, 1.0f, a);
    segmentGraphRandomColors (*second, noSmoothing, 0.0f, 1.0f, b);
    EXPECT_EQ (sets, countRegions8 (*source));
    EXPECT_EQ (wordsOf (*first), wordsOf (*second));
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 20; ++x)
        {
            EXPECT_EQ (sxAlpha (first->getPixel (x, y)), sxAlpha (source->getPixel (x, y)));
            // Pixels that were one colour and touch stay one colour.
            if (x > 0 && (source->getPixel (x - 1, y) & 0xffffff00u) == (source->getPixel (x, y) & 0xffffff00u))
            {
                EXPECT_EQ (first->getPixel (x - 1, y) & 0xffffff00u, first->getPixel (x, y) & 0xffffff00u);
            }
        }

    const std::vector<juce::uint32> palette { makeSxColour (0, 1, 1, 1), makeSxColour (0, 2, 2, 2), makeSxColour (0, 3, 3, 3) };
    auto painted = source->clone();
    // The palette call is given no generator, so the shared one is seeded to make the run
    // repeatable.
    seedSharedRandom (3);
    segmentGraphPaletteColors (*painted, noSmoothing, 0.0f, 1.0f, palette);
    for (auto word : wordsOf (*painted))
        EXPECT_TRUE (sxRed (word) >= 1 && sxRed (word) <= 3 && sxRed (word) == sxBlue (word));
}

TEST (GraphSegmentation, EmptyPalettesAndOversizedPicturesLeaveTheImageAlone)
{
    auto image = photo (40, 30);
    const auto before = wordsOf (*image);
    EXPECT_EQ (segmentGraphPaletteColors (*image, 0.8f, 100.0f, 5.0f, {}), 0);
    EXPECT_EQ (wordsOf (*image), before);

    // The edge array takes 48 bytes a pixel; below that the picture is refused.
    const auto previous = setMaxSegmentEdgeBytes (40 * 30 * 48 - 1);
    // The limit is one byte short of 40 * 30 * 48 = 57600. segmentGraph answers with null and the
    // repainting calls with 0; the palette here has an entry, so its 0 comes from the limit.
    EXPECT_EQ (segmentGraph (*image, 0.8f, 100.0f, 5.0f), nullptr);
    EXPECT_EQ (segmentGraphRandomColors (*image, 0.8f, 100.0f, 5.0f), 0);
    EXPECT_EQ (segmentGraphPaletteColors (*image, 0.8f, 100.0f, 5.0f, { 0u }), 0);
    EXPECT_EQ (wordsOf (*image), before);
    // Exactly enough is accepted. An edge holds a float and two ints, 12 bytes, and four edges for
    // each pixel make the 48.
    setMaxSegmentEdgeBytes (40 * 30 * 48);
    EXPECT_NE (segmentGraph (*image, 0.8f, 100.0f, 5.0f), nullptr);
    // The limit outlives this test, so leaving it changed would affect later ones.
    setMaxSegmentEdgeBytes (previous);
}

TEST (GraphSegmentation, EdgesAreMergedInWeightOrderWithStableTies)
{
    // Two chains of equal weights; the threshold of a grown region shrinks with c / size.
    std::vector<GraphEdge> edges { { 3.0f, 2, 3 }, { 1.0f, 0, 1 }, { 1.0f, 1, 2 }, { 9.0f, 3, 4 }, { -1.0f, 4, 5 } };
    // Single elements start with a threshold of 4 / 1 = 4. The edge of weight -1 joins 4 and 5,
    // the first edge of weight 1 joins 0 and 1 and sets 1 + 4 / 2 = 3, and the second adds element
    // 2. The edge of weight 9 exceeds the 4 of element 3, so it joins nothing. The caller's array
    // is sorted in place, which is why the order can be read from it afterwards.
    auto forest = segmentEdges (6, (int) edges.size(), edges.data(), 4.0f);
    ASSERT_NE (forest, nullptr);
    std::vector<float> order;
    for (auto& e : edges)
        order.push_back (e.weight);
    EXPECT_EQ (order, (std::vector<float> { -1.0f, 1.0f, 1.0f, 3.0f, 9.0f }));
    EXPECT_EQ (edges[1].a, 0); // the tie keeps its order
    // {4,5} and {0,1,2} merge; 3 joins {0,1,2} (3 <= 1 + 4/3? no: 3 > 2.33), so it stays alone.
    EXPECT_EQ (forest->find (0), forest->find (2));
    EXPECT_EQ (forest->find (4), forest->find (5));
    EXPECT_NE (forest->find (3), forest->find (2));
    EXPECT_EQ (forest->setCount, 3);
    EXPECT_TRUE (floatLess (1.0f, 2.0f));
    // Equal weights must compare as false, since sorting needs a strict order.
    EXPECT_FALSE (floatLess (2.0f, 2.0f));
}

TEST (GraphSegmentation, WatershedEntryRepaintsThePicture)
{
    auto image = photo (32, 24);
    const auto before = wordsOf (*image);
    EXPECT_TRUE (watershedSegmentImage (*image, 1.0f));
    EXPECT_NE (wordsOf (*image), before);
}

#if CORVELLA_HAVE_XIMGPROC
TEST (GraphSegmentation, RegionCountIsCloseToOpenCvs)
{
    auto image = photo (320, 240);
    // cv::Mat takes rows before columns and is indexed by (y, x); the channels are stored blue
    // first.
    cv::Mat bgr (240, 320, CV_8UC3);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
        {
            const auto word = image->getPixel (x, y);
            bgr.at<cv::Vec3b> (y, x) = { sxBlue (word), sxGreen (word), sxRed (word) };
        }
    struct Case { float sigma, k; int minSize; };
    for (auto c : { Case { 0.5f, 300.0f, 20 }, Case { 0.8f, 500.0f, 50 }, Case { 1.0f, 200.0f, 100 } })
    {
        auto theirs = cv::ximgproc::segmentation::createGraphSegmentation (c.sigma, c.k, c.minSize);
        cv::Mat labels;
        theirs->processImage (bgr, labels);
        double maxLabel = 0;
        cv::minMaxLoc (labels, nullptr, &maxLabel);
        // Labels start at 0, so the number of regions is the largest label plus 1.
        const int expected = (int) maxLabel + 1;
        auto ours = segmentGraph (*image, c.sigma, c.k, (float) c.minSize);
        ASSERT_NE (ours, nullptr);
        // OpenCV joins each pixel to its four edge neighbours only; the diagonal edges
        // here give more chances to merge, so the count may fall below theirs, never far above.
        EXPECT_LE (ours->setCount, 1.1 * expected) << c.sigma << " " << c.k << " " << c.minSize;
        // With 100 regions from OpenCV, counts from 55 to 110 pass.
        EXPECT_GE (ours->setCount, 0.55 * expected) << c.sigma << " " << c.k << " " << c.minSize;
    }
}
#endif
