/*
 * Tests the region finder, both flood fills and the mask cleaner, first on small masks whose
 * answers can be worked out by hand, then against OpenCV and a plain search. A pixel qualifies
 * when its value is at least the threshold, and bounds are inclusive: right and bottom name the
 * last pixel, not one past it. For the large comparison, fillCases and patternMask give repeatable
 * input, referenceFill computes the expected marks and bounds, and the results are also folded
 * into one pinned number.
 */
#include "FilterTestHelpers.h"
#include "filters/regions/SxMaskRegions.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <functional>

namespace
{
using filtertest::awkwardSizes;
using filtertest::matOf;
using imagingtest::bytesOf;

// The edge counts as inside, so the disc spans cx - r to cx + r. With (64, 30, 34, 10) that is
// columns 20 to 40 and rows 24 to 44, the bounds expected below.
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
    // The seed is the region's first pixel in row order. Row 24 is 10 above the centre, where only
    // x = 30 satisfies the disc equation.
    EXPECT_EQ (seeds[0], juce::Point<float> (30.0f, 24.0f));
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ (labels.getLine (y)[x], mask->getLine (y)[x] == 255 ? 1 : 0) << x << "," << y;
}

TEST (MaskRegions, SquaresTouchingAtACornerAreTwoRegions)
{
    auto mask = makeSxRef<SxImageAlphaByte> (20, 20);
    // The white quarters meet just diagonally, at (9, 9) and (10, 10), so a fill that followed
    // diagonals would join them.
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
    // Even columns and even rows keep the dots apart, so each of the 2000 is its own region, twice
    // the limit. Setting only the dots relies on a new mask starting at zero.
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
    // With the flag off, the result is one box around the qualifying pixels and no seeds. The area
    // reaches far outside the image and has to be cut to it; the disc then gives 10 - 3 to 10 + 3
    // and 12 - 3 to 12 + 3.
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
    // The stretch is (v - 100) / 155 * 255 + 1, cut at 255. The start value 100 gives 1, so the
    // faintest filled pixel still differs from an unfilled one; 255 would give 256 and is cut; 50
    // is below the threshold and keeps 0.
    floodFillGraded (*source, *target, 100, bounds, 0, 0);
    EXPECT_EQ (bytesOf (*target), (std::vector<juce::uint8> { 1, 255, 0 }));
    EXPECT_EQ (bounds, SxRectF (0, 0, 1, 0));

    auto top = makeSxRef<SxImageAlphaByte> (3, 1);
    // At threshold 255 the divisor 255 - threshold would be 0, so a qualifying pixel has to become
    // 255 without the division.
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
    // Pixel 2 does not qualify, so the fill begins at its left neighbour and marks pixels 1 and 0.
    // The bounds still take in the start, which is why right is 2 and not 1.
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
        // At the limit the scan may have stopped early, and the counts could no longer be
        // compared.
        ASSERT_LT (regions.size(), 1000u);

        cv::Mat binary;
        // THRESH_BINARY keeps values strictly above its threshold, so 159 selects the same bytes
        // as our 160.
        cv::threshold (matOf (*mask), binary, 159, 255, cv::THRESH_BINARY);
        cv::Mat labels, stats, centroids;
        // 4-connectivity matches the fills; the background is OpenCV's label 0, hence the - 1.
        const int n = cv::connectedComponentsWithStats (binary, labels, stats, centroids, 4, CV_32S) - 1;
        ASSERT_EQ ((int) regions.size(), n);

        std::vector<std::array<int, 4>> ours, theirs;
        for (auto& r : regions)
            ours.push_back ({ (int) r.left, (int) r.top, (int) r.right, (int) r.bottom });
        // Left plus width is one past the region, so - 1 gives our inclusive edge: left 5 and
        // width 3 end at column 7.
        for (int i = 1; i <= n; ++i)
            theirs.push_back ({ stats.at<int> (i, cv::CC_STAT_LEFT), stats.at<int> (i, cv::CC_STAT_TOP),
                                stats.at<int> (i, cv::CC_STAT_LEFT) + stats.at<int> (i, cv::CC_STAT_WIDTH) - 1,
                                stats.at<int> (i, cv::CC_STAT_TOP) + stats.at<int> (i, cv::CC_STAT_HEIGHT) - 1 });
        // The two sides need not list their regions in the same order.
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
    // A dark disc on white comes back as a white disc on black, byte for byte, so a disc of radius
    // 8 also passes through the cleaning unchanged.
    EXPECT_TRUE (cleanMaskRegions (*negative, 4));
    EXPECT_EQ (bytesOf (*negative), bytesOf (*positive));

    auto black = makeSxRef<SxImageAlphaByte> (16, 16);
    // With no region to keep, the call returns false and leaves the mask as it was; solid white is
    // likewise refused, not inverted to black.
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

/* The fills against a plain breadth-first search of what they promise: the 4-connected
   open pixels (qualifying, mark 0) around the start, or around its left neighbour when
   the start is not open; bounds around them and the start. Masks of every texture the
   run-based fill meets: noise, blobs, combs, a serpentine, pre-marked walls. */
struct FillCase
{
    int width, height, pattern, threshold, x, y;
    juce::uint32 seed;
};

// Depends on the case alone, so each run gets the same bytes, which the pinned value needs. The
// generator relies on 32-bit wraparound.
SxRef<SxImageAlphaByte> patternMask (const FillCase& c)
{
    auto mask = makeSxRef<SxImageAlphaByte> (c.width, c.height);
    juce::uint32 state = c.seed * 2654435761u + 7u;
    const auto next = [&state] { state = state * 1664525u + 1013904223u; return state >> 8; };
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
        {
            int v = 0;
            switch (c.pattern)
            {
                case 0: v = (int) (next() & 255); break;                                     // noise
                // The right side of || draws a number only where the left side fails, so swapping
                // them would shift the sequence and change the mask.
                case 1: v = ((x / 5 + y / 3) % 4 != 0 || next() % 9 == 0) ? 200 : 20; break; // blobs
                case 2: v = (x % 2 == 0 || y % 17 == 0) ? 255 : 0; break;                    // comb
                // Three open rows alternate with a wall row that has one gap, at the last column
                // in rows 1, 9, 17 and at column 0 in rows 5, 13, 21, so the fill must run back
                // and forth.
                case 3: v = (y % 4 != 1 || (y % 8 == 1 ? x == c.width - 1 : x == 0)) ? 255 : 0; break; // serpentine
                default: v = (x % 97 == 50 && y % 89 == 40) ? 0 : 255; break;                 // one region with holes
            }
            mask->getLine (y)[x] = (juce::uint8) v;
        }
    return mask;
}

// On entry marks holds the walls, and it then serves as the visited set. markOf must therefore not
// return 0: such a pixel would look open again and the search would not end.
template <class Mark>
SxRectF referenceFill (const SxImageAlphaByte& mask, std::vector<Mark>& marks, int threshold, int x, int y,
                       const std::function<Mark (juce::uint8)>& markOf)
{
    SxRectF bounds ((float) x, (float) y, (float) x, (float) y);
    const int w = mask.width, h = mask.height;
    const auto open = [&] (int px, int py)
    {
        return px >= 0 && py >= 0 && px < w && py < h && (int) mask.getLine (py)[px] >= threshold
               && marks[(size_t) py * (size_t) w + (size_t) px] == 0;
    };
    // A start outside the image marks nothing, even if its left neighbour is inside, and the
    // bounds stay on the start.
    if (x < 0 || y < 0 || x >= w || y >= h)
        return bounds;
    std::vector<std::pair<int, int>> queue;
    if (open (x, y))
        queue.push_back ({ x, y });
    else if (open (x - 1, y))
        queue.push_back ({ x - 1, y });
    int minX = x, maxX = x, minY = y, maxY = y;
    // Pixels are marked when queued, not when taken out, so two neighbours cannot queue the same
    // one twice.
    for (auto& q : queue)
        marks[(size_t) q.second * (size_t) w + (size_t) q.first] = markOf (mask.getLine (q.second)[q.first]);
    for (size_t i = 0; i < queue.size(); ++i)
    {
        // Copied, not referenced, because push_back below may move the queue's storage.
        const auto [px, py] = queue[i];
        minX = std::min (minX, px), maxX = std::max (maxX, px), minY = std::min (minY, py), maxY = std::max (maxY, py);
        for (auto [nx, ny] : { std::pair { px - 1, py }, std::pair { px + 1, py }, std::pair { px, py - 1 }, std::pair { px, py + 1 } })
            if (open (nx, ny))
            {
                marks[(size_t) ny * (size_t) w + (size_t) nx] = markOf (mask.getLine (ny)[nx]);
                queue.push_back ({ nx, ny });
            }
    }
    return { (float) minX, (float) minY, (float) maxX, (float) maxY };
}

// Six sizes, five patterns and seven thresholds make 210 cases. The seed counts up through the
// loops, so inserting an entry changes the masks and starts of the cases after it.
std::vector<FillCase> fillCases()
{
    std::vector<FillCase> cases;
    juce::uint32 seed = 1;
    for (auto [w, h] : { std::pair { 1, 1 }, std::pair { 37, 29 }, std::pair { 64, 64 }, std::pair { 130, 7 },
                         std::pair { 7, 130 }, std::pair { 301, 203 } })
        for (int pattern = 0; pattern < 5; ++pattern)
            for (int threshold : { -5, 0, 1, 100, 128, 255, 300 })
            {
                ++seed;
                // The remainder less 1 runs from -1 to w, so a start can fall just outside the
                // image. The first case has seed 2 and w = 1: 15838 % 3 - 1 = 0.
                const int x = (int) ((seed * 7919u) % (juce::uint32) (w + 2)) - 1;
                const int y = (int) ((seed * 104729u) % (juce::uint32) (h + 2)) - 1;
                cases.push_back ({ w, h, pattern, threshold, x, y, seed });
            }
    return cases;
}

TEST (MaskRegions, FillsEqualABreadthFirstSearchAndKeepTheirPinnedBytes)
{
    juce::uint64 pin = 1469598103934665603ull;
    const auto mix = [&pin] (juce::uint64 v) { pin = (pin ^ v) * 1099511628211ull; };
    for (const auto& c : fillCases())
    {
        const auto mask = patternMask (c);
        const size_t n = (size_t) c.width * (size_t) c.height;
        // Some pixels are marked already (by other regions, or by this very label).
        std::vector<juce::uint16> walls (n, 0);
        // About one pixel in 23 becomes a wall marked 1 to 7. The fill below writes label 5, so it
        // must also stop at marks equal to its own.
        for (size_t i = 0; i < n; ++i)
            if ((i * 2654435761u + c.seed) % 23 == 0)
                walls[i] = (juce::uint16) (i % 3 == 0 ? 5 : 1 + i % 7);

        SxImage16 labels (c.width, c.height);
        std::copy (walls.begin(), walls.end(), labels.pixels);
        SxRectF bounds;
        floodFillLabel (*mask, labels, c.threshold, bounds, c.x, c.y, 5);
        auto expected = walls;
        const auto expectedBounds = referenceFill<juce::uint16> (*mask, expected, c.threshold, c.x, c.y,
                                                                 [] (juce::uint8) { return (juce::uint16) 5; });
        ASSERT_EQ (std::vector<juce::uint16> (labels.pixels, labels.pixels + n), expected)
            << c.width << "x" << c.height << " pattern " << c.pattern << " threshold " << c.threshold;
        ASSERT_EQ (bounds, expectedBounds);

        auto target = makeSxRef<SxImageAlphaByte> (c.width, c.height);
        std::vector<juce::uint8> graded (n, 0);
        for (size_t i = 0; i < n; ++i)
            target->pixels[i] = graded[i] = (juce::uint8) (walls[i] * 30);
        SxRectF gradedBounds;
        floodFillGraded (*mask, *target, c.threshold, gradedBounds, c.x, c.y);
        const int t = c.threshold;
        // Threshold 128 and value 200 give 72 / 127 * 255 = 144.6, cut to 144, plus 1 = 145. From
        // 255 up the divisor would be 0 or negative, so the division is skipped. An open pixel
        // gets at least 1, as referenceFill needs.
        const auto stretch = [t] (juce::uint8 v) -> juce::uint8
        {
            return t >= 255 ? 255 : (juce::uint8) std::min (255, (int) ((float) (v - t) / (float) (255 - t) * 255.0f) + 1);
        };
        const auto expectedGraded = referenceFill<juce::uint8> (*mask, graded, t, c.x, c.y, stretch);
        ASSERT_EQ (bytesOf (*target), graded) << c.width << "x" << c.height << " pattern " << c.pattern;
        ASSERT_EQ (gradedBounds, expectedGraded);

        for (size_t i = 0; i < n; ++i)
            mix (labels.pixels[i] * 256u + target->pixels[i]);
        // A start off the image can leave a bound at -1. Casting a negative float straight to an
        // unsigned type is undefined, so it goes through a signed one.
        for (float v : { bounds.left, bounds.top, bounds.right, bounds.bottom, gradedBounds.left, gradedBounds.bottom })
            mix ((juce::uint64) (juce::int64) v);
    }
    // The asserts compare two results of the same run; the pin also notices when both change
    // together. It moves too when the sizes, patterns, generator or order of mixing change.
    EXPECT_EQ (pin, 17841759296711047453ull);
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
        // x = -3 is outside at any width, so this start has to be turned down before a pixel is
        // read. From here on the calls have no expectations; they just have to return for each
        // size.
        floodFillLabel (*mask, labels, 0, bounds, -3, 99, 2);
        auto target = makeSxRef<SxImageAlphaByte> (w, h);
        floodFillGraded (*mask, *target, 0, bounds, 0, 0);
        cleanMaskRegions (*mask, 2);
    }
}
} // namespace
