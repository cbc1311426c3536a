/*
 * Checks that rendering an image as two overlapping halves gives the same pixels as rendering it
 * in one go. The render used is a vertical filter that reaches as far as the overlap, so a half
 * given too few rows shows up at the seam. A second case paints each half in its own colour to
 * show which rows of the result each render supplies.
 */
#include "../../imaging/ImagingTestHelpers.h"
#include "drawing/shading/SxDualCoreSplit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

namespace
{
/** Each output pixel is the mean red of the source column over rows y - r .. y + r
    (inside the rows given), so a half reads its overlap band. */
void verticalMean (const SxImageRgbaBytes& source, SxImageRgbaBytes& out, int r)
{
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
        {
            int sum = 0, count = 0;
            // The window is cut at the ends of the source and the divisor is the number of rows
            // found: with r = 1, row 0 averages rows 0 and 1 only.
            for (int k = y - r; k <= y + r; ++k)
                if (k >= 0 && k < source.height)
                {
                    sum += sxRed (source.getPixel (x, k));
                    ++count;
                }
            out.setPixel (makeSxColour (255, (juce::uint8) (sum / count), 0, 0), x, y);
        }
}

TEST (DualCoreSplit, HalvesMergeToTheWholeImageRender)
{
    for (int h : { 1, 2, 3, 4, 5, 6, 7, 100, 101 })
        for (int overlap : { 0, 2, 5 })
        {
            auto image = imagingtest::noiseImage (9, h);
            // The overlap a split can give; the mean reaches that far.
            const int r = std::min ({ overlap, h / 2, h - h / 2 });
            auto expected = makeSxRef<SxImageRgbaBytes> (9, h);
            // Must run before the split render, which overwrites image in place.
            verticalMean (*image, *expected, r);

            // Atomic, so the counts hold even if the two callbacks run on different threads.
            std::atomic<int> tops { 0 }, bottoms { 0 };
            renderDualCoreHalves (*image, overlap,
                                  [&] (SxImageRgbaBytes& block, const SxImageRgbaBytes& view) { ++tops; verticalMean (view, block, r); },
                                  [&] (SxImageRgbaBytes& block, const SxImageRgbaBytes& view) { ++bottoms; verticalMean (view, block, r); });
            // One row gives h / 2 = 0 top rows, so only the bottom render runs.
            EXPECT_EQ (tops.load(), h >= 2 ? 1 : 0) << h;
            EXPECT_EQ (bottoms.load(), 1);
            EXPECT_EQ (imagingtest::wordsOf (*image), imagingtest::wordsOf (*expected)) << h << " rows, overlap " << overlap;
        }
}

TEST (DualCoreSplit, TopRowsComeFromTheTopRenderAndTheRestFromTheBottom)
{
    auto image = imagingtest::noiseImage (5, 11);
    renderDualCoreHalves (*image, 3,
                          [] (SxImageRgbaBytes& block, const SxImageRgbaBytes&) {
                              // The split is at 11 / 2 = 5; the top block adds 3 overlap rows and
                              // covers rows 0 to 7.
                              EXPECT_EQ (block.height, 5 + 3);
                              for (int y = 0; y < block.height; ++y)
                                  for (int x = 0; x < block.width; ++x)
                                      block.setPixel (0x11111111u, x, y);
                          },
                          [] (SxImageRgbaBytes& block, const SxImageRgbaBytes& view) {
                              // The bottom block starts 3 rows above the split, at row 2, and so
                              // has 9 rows.
                              EXPECT_EQ (block.height, 11 - (5 - 3));
                              EXPECT_EQ (view.height, block.height);
                              for (int y = 0; y < block.height; ++y)
                                  for (int x = 0; x < block.width; ++x)
                                      block.setPixel (0x22222222u, x, y);
                          });
    // Both renders paint rows 2 to 7, yet the colour must change exactly at row 5.
    for (int y = 0; y < 11; ++y)
        EXPECT_EQ (image->getPixel (2, y), y < 5 ? 0x11111111u : 0x22222222u) << y;
}
} // namespace
