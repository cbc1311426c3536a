/*
 * Checks the SEEDS superpixels from the block pyramid up to the painted picture. A segmentation is
 * set up from a picture, given its starting labels by initialize, and refined by iterate, which
 * moves labels while counts, histograms and feature sums are kept up to date. The central check
 * recounts those tables from the final labels, so an update missed along the way shows. Other
 * tests cover set-ups that must be refused and setters that wait for the next initialize.
 */
#include "SegmentTestImages.h"
#include "drawing/segment/SEEDSRevisedMeanPixels.h"
#include "drawing/segment/SuperpixelLabels.h"

#include <gtest/gtest.h>

using namespace segmenttest;

namespace
{
/** Each superpixel's histogram and count, recounted from the labels and colour bins. */
void expectHistogramsMatchLabels (const SEEDSRevised& seeds, int superpixels)
{
    const int w = seeds.getWidth(), h = seeds.getHeight(), size = seeds.getHistogramSize();
    std::vector<std::int32_t> counts ((size_t) superpixels, 0), histograms ((size_t) superpixels * (size_t) size, 0);
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j)
        {
            // Labels are stored row by row, and i is the row here, also in colorBinAt.
            const int l = seeds.getLabels()[i * w + j];
            // The range is checked before the label is used as an index into the recount.
            ASSERT_GE (l, 0);
            ASSERT_LT (l, superpixels);
            ++counts[(size_t) l];
            // One flat table: the bins of superpixel l start at l * size.
            ++histograms[(size_t) l * (size_t) size + (size_t) seeds.colorBinAt (i, j)];
        }
    for (int s = 0; s < superpixels; ++s)
    {
        EXPECT_GT (counts[(size_t) s], 0) << "superpixel " << s << " is empty";
        EXPECT_EQ (seeds.topCount (s), counts[(size_t) s]) << s;
        for (int k = 0; k < size; ++k)
            ASSERT_EQ (seeds.topHistogram (s)[k], histograms[(size_t) s * (size_t) size + (size_t) k]) << s << " bin " << k;
    }
}
} // namespace

TEST (SuperpixelSeeds, AutomaticBlocksAndLevels)
{
    struct Case { int w, h, desired, bw, bh, levels, count; };
    // A top block is the base block doubled once per level above the first. For 1024 x 768 that is
    // 3 * 2^4 = 48 pixels a side, so 21 x 16 = 336 superpixels; for 640 x 480 it is 32 x 48, so 20
    // x 10 = 200.
    for (auto c : { Case { 1024, 768, 400, 3, 3, 5, 336 }, Case { 640, 480, 200, 2, 3, 5, 200 }, Case { 100, 100, 2000, 2, 2, 2, 625 } })
    {
        int bw = 0, bh = 0, levels = 0;
        SEEDSRevised::chooseBlocks (c.w, c.h, c.desired, bw, bh, levels);
        EXPECT_EQ (std::tuple (bw, bh, levels), std::tuple (c.bw, c.bh, c.levels)) << c.w << "x" << c.h;
        SxImageRgbaBytes image (c.w, c.h);
        SEEDSRevised seeds (image, c.desired, 5, 0, 0.1f);
        EXPECT_EQ (seeds.getNumberOfSuperpixels(), c.count);
    }
}

TEST (SuperpixelSeeds, PyramidOfATenBySevenPicture)
{
    auto image = photo (10, 7);
    SEEDSRevised seeds (*image, 2, 2, 2, 3, 0, 0.1f);
    // Each level rounds down: 7 / 2 = 3 rows and 10 / 2 = 5 columns, then 3 / 2 = 1 and 5 / 2 = 2.
    // What is left over joins the last block, so no pixel stays unlabelled.
    EXPECT_EQ (seeds.blockRowsAtLevel (1), 3);
    EXPECT_EQ (seeds.blockColumnsAtLevel (1), 5);
    EXPECT_EQ (seeds.blockRowsAtLevel (2), 1);
    EXPECT_EQ (seeds.blockColumnsAtLevel (2), 2);
    EXPECT_EQ (seeds.getNumberOfSuperpixels(), 2);
    seeds.initialize();
    // Refinement starts one level below the top and has worked down to single pixels, level 0,
    // after iterate.
    EXPECT_EQ (seeds.getCurrentLevel(), 1);
    // The second top block takes level-1 columns 2 to 4 (pixel columns 4 to 9), all 7 rows.
    EXPECT_EQ (seeds.topCount (0), 4 * 7);
    EXPECT_EQ (seeds.topCount (1), 6 * 7);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 5; ++j)
            EXPECT_EQ (seeds.getLabels()[i * 10 + j], j < 2 ? 0 : 1) << i << "," << j;
    seeds.iterate (2);
    EXPECT_EQ (seeds.getCurrentLevel(), 0);
    expectHistogramsMatchLabels (seeds, 2);
}

TEST (SuperpixelSeeds, HistogramsFollowTheLabelsAndNoSuperpixelEmpties)
{
    auto image = photo (97, 61);
    for (int neighborhood : { 0, 1, 2 })
        for (int bins : { 1, 3, 5 })
        {
            SEEDSRevised seeds (*image, 60, bins, neighborhood, 0.1f);
            seeds.initialize();
            seeds.iterate (3);
            // The histogram has bins³ entries, one bin per combination of the three channels, so a
            // single bin leaves one entry.
            EXPECT_TRUE (bins != 1 || seeds.getHistogramSize() == 1);
            expectHistogramsMatchLabels (seeds, seeds.getNumberOfSuperpixels());
        }
}

TEST (SuperpixelSeeds, MeanVariantKeepsItsSums)
{
    auto image = photo (80, 50);
    for (float spatial : { 0.0f, 0.25f, 1.0f })
    {
        SEEDSRevisedMeanPixels seeds (*image, 40, 5, 1, 0.1f, spatial);
        seeds.iterate (4); // initialises itself
        ASSERT_TRUE (seeds.areMeansReady());
        const int n = seeds.getNumberOfSuperpixels();
        expectHistogramsMatchLabels (seeds, n);
        // Five features per pixel, summed afresh from the final labels. The kept sums may differ
        // by up to 0.5, unlike the counts, which must match exactly.
        std::vector<double> sums ((size_t) n * 5, 0.0);
        for (int i = 0; i < 50; ++i)
            for (int j = 0; j < 80; ++j)
                for (int k = 0; k < 5; ++k)
                    sums[(size_t) seeds.getLabels()[i * 80 + j] * 5 + (size_t) k] += seeds.pixelFeatures (i, j)[k];
        for (int s = 0; s < n; ++s)
            for (int k = 0; k < 5; ++k)
                EXPECT_NEAR (seeds.superpixelSums (s)[k], sums[(size_t) s * 5 + (size_t) k], 0.5) << s << " feature " << k;
    }
}

TEST (SuperpixelSeeds, RefusedSetUpsHaveNoSuperpixels)
{
    auto image = photo (40, 30);
    struct Case { int levels, bw, bh, bins; };
    // Each case breaks one limit: too few or too many levels, a block side of zero or below, top
    // blocks larger than the 40 x 30 picture, or too large a histogram.
    for (auto c : { Case { 0, 2, 2, 4 }, Case { 13, 2, 2, 4 }, Case { 2, 0, 2, 4 }, Case { 2, 2, -1, 4 },
                    Case { 5, 4, 4, 4 }, // top blocks of 64 x 64 do not fit
                    Case { 1, 2, 2, 1024 } }) // 1024³ bins per block exceeds a GiB
    {
        SEEDSRevised seeds (*image, c.levels, c.bw, c.bh, c.bins, 0, 0.1f);
        // Iterating a refused set-up must do nothing rather than touch tables that do not exist.
        seeds.iterate (2);
        EXPECT_FALSE (seeds.hasSuperpixels()) << c.levels << " " << c.bw << " " << c.bh << " " << c.bins;
        EXPECT_EQ (countSuperpixels (seeds.getLabels(), 30, 40), 0);
    }
    // Zero bins are not refused but count as one.
    SEEDSRevised zeroBins (*image, 2, 2, 2, 0, 0, 0.1f);
    zeroBins.initialize();
    EXPECT_TRUE (zeroBins.hasSuperpixels());
    EXPECT_EQ (zeroBins.getHistogramSize(), 1);
}

TEST (SuperpixelSeeds, SettersActAtTheNextInitialize)
{
    auto image = photo (64, 48);
    SEEDSRevised seeds (*image, 3, 2, 2, 4, 0, 0.1f);
    seeds.initialize();
    // The tables still have the first pyramid's size, so the new values must not reach the running
    // one. Three levels of 2 x 2 and two levels of 4 x 4 both end in 8 x 8 top blocks, hence 48
    // superpixels each time.
    seeds.setBlockSize (4, 4);
    seeds.setLevels (2);
    seeds.iterate (2); // still the first pyramid: 8 x 6 superpixels
    expectHistogramsMatchLabels (seeds, 48);
    seeds.initialize();
    EXPECT_EQ (seeds.getNumberOfSuperpixels(), 8 * 6);
    seeds.iterate (2);
    expectHistogramsMatchLabels (seeds, 48);
}

TEST (SuperpixelSeeds, ImageEntryPaintsSuperpixelsAndKeepsAlpha)
{
    auto image = photo (120, 90);
    const auto alpha = alphaBytesOf (*image);
    SegmentRandom random (3);
    seedsSuperpixelImage (*image, 50, 4, 5, 1, 0.1f, 0.2f, random);
    EXPECT_EQ (alphaBytesOf (*image), alpha);
    std::set<juce::uint32> colours;
    for (auto word : wordsOf (*image))
        colours.insert (word & 0xffffff00u);
    // Superpixels that share a colour count once in the set, so the test gives a range instead of
    // an exact number.
    EXPECT_LE (colours.size(), 56u);
    EXPECT_GE (colours.size(), 30u);

    for (auto [w, h] : tinySizes())
    {
        auto tiny = photo (w, h);
        const auto before = wordsOf (*tiny);
        seedsSuperpixelImage (*tiny, 400, 4, 5, 1, 0.1f, 0.2f);
        // The smallest top block is 4 x 4 pixels (2 x 2 blocks, two levels).
        if (w < 4 || h < 4)
        {
            // No superpixel fits, and the picture must come back unchanged.
            EXPECT_EQ (wordsOf (*tiny), before) << w << "x" << h;
        }
        EXPECT_EQ (alphaBytesOf (*tiny).size(), (size_t) (w * h));
    }
    auto flat = uniformImage (40, 40, makeSxColour (77, 10, 20, 30));
    seedsSuperpixelImage (*flat, 16, 3, 5, 0, 0.1f, 0.0f);
    for (auto word : wordsOf (*flat))
        EXPECT_EQ (sxAlpha (word), 77);
}
