/*
 * Exercises the selections that turn colour, hue, Lab distance or a flood from a seed into an
 * alpha mask. Small images pin exact mask bytes, including what happens to pixels that are not
 * selected. The soft flood reads the mask as well as writing it, so it is checked against OpenCV's
 * flood fill on a maze and against a plain breadth-first search on many patterns with prefilled
 * masks. The last tests cover the CPU count and masks of the wrong size.
 */
#include "FilterTestHelpers.h"
#include "FilterTestImages.h"
#include "core/SxImageRgbaFloat.h"
#include "core/SxPixelHelpers.h"
#include "filters/select/SxColourSelections.h"
#include "imaging/SxColourSpaces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include <opencv2/imgproc.hpp>

namespace
{
using filterstest::fillPhotoLike;
using filterstest::sameOnAnyCpuCount;
using filterstest::tinySizes;
using imagingtest::bytesOf;

TEST (ColourSelections, ToleranceZeroSelectsNothing)
{
    SxImageRgbaBytes image (11, 7);
    fillPhotoLike (image, 2);
    SxImageAlphaByte mask (11, 7);
    for (int tolerance : { 0, -5 })
    {
        // Pixels that are not selected get 255 minus the selection value, here 255 - 200 = 55. At
        // tolerance 0 or below that includes the picked pixel itself.
        selectByColourTolerance (image, mask, image.getPixel (3, 3), tolerance, 200);
        EXPECT_EQ (bytesOf (mask), std::vector<juce::uint8> (77, 55));
    }
    selectByColourTolerance (image, mask, image.getPixel (3, 3), 1, 200);
    EXPECT_EQ (mask.getLine (3)[3], 200) << "tolerance 1 takes the exact colour";
}

TEST (ColourSelections, HueRangeWrapsAcrossZeroAndSkipsGrey)
{
    // Hue 3: red with a touch of green. Hue 20 is outside 355 +- 10.
    SxImageRgbaBytes image (3, 1);
    // The hue is 60 x 13 / 255, about 3. The range 355 +- 10 runs from 345 over 360 to 5, so it
    // lies inside; 60 x 85 / 255 = 20 does not.
    image.setPixel (makeSxColour (255, 255, 13, 0), 0, 0);
    image.setPixel (makeSxColour (255, 128, 128, 128), 1, 0);
    image.setPixel (makeSxColour (255, 255, 85, 0), 2, 0);
    SxImageAlphaByte mask (3, 1);
    // A marker on the grey pixel: having no hue, it must keep its old mask value, whereas a
    // coloured pixel outside the range ends at 0.
    mask.pixels[1] = 9;
    selectHueRange (image, mask, 355, 10, 77);
    EXPECT_EQ (bytesOf (mask), (std::vector<juce::uint8> { 77, 9, 0 }));
}

TEST (ColourSelections, HueListWritesItsFillAndHonoursTheLightnessLimit)
{
    SxImageRgbaBytes image (2, 1);
    image.setPixel (makeSxColour (255, 0, 200, 0), 0, 0);
    image.setPixel (makeSxColour (255, 255, 255, 255), 1, 0);
    SxImageAlphaByte mask (2, 1);
    // Unselected pixels start at 255 - 250 = 5, and this fill happens even when there is no hue to
    // look for.
    selectByHueList (image, mask, {}, 30, 2, 250);
    EXPECT_EQ (bytesOf (mask), (std::vector<juce::uint8> { 5, 5 })) << "an empty list still writes the initial fill";
    selectByHueList (image, mask, { makeSxColour (255, 10, 250, 10) }, 30, 1, 250);
    EXPECT_EQ (mask.pixels[0], 250);
    selectByHueList (image, mask, { makeSxColour (255, 10, 250, 10) }, 30, 0, 250);
    EXPECT_EQ (mask.pixels[0], 5) << "a limit of 0 excludes every pixel";
}

TEST (ColourSelections, LabRangeIsToLabPlusTheRangeSelection)
{
    SxImageRgbaBytes image (20, 12);
    fillPhotoLike (image, 7);
    SxImageAlphaByte ours (20, 12), reference (20, 12);
    const std::vector<juce::uint32> colours { image.getPixel (2, 2), image.getPixel (15, 9) };
    selectColourRangeLabRgba (image, ours, colours, 12.0f);
    SxImageRgbaFloat lab (20, 12);
    toLab (image, lab);
    selectColourRangeLab (lab, reference, colours, 12.0f);
    EXPECT_EQ (bytesOf (ours), bytesOf (reference));
    // The colour picked at (2, 2) must itself be selected; otherwise two equally empty masks would
    // pass the comparison.
    EXPECT_EQ (ours.getLine (2)[2], 255);
}

TEST (ColourSelections, SoftFloodOnUniformImageFillsEverything)
{
    SxImageRgbaBytes image (17, 9);
    std::fill_n (image.pixels, 17 * 9, makeSxColour (255, 40, 80, 120));
    SxImageAlphaByte mask (17, 9);
    // The fractional seed falls inside pixel (5, 4). Tolerances of 0 still let the seed's exact
    // colour spread.
    softFloodSelect (image, mask, 5.7f, 4.2f, 0, 0, 0, 0);
    EXPECT_EQ (bytesOf (mask), std::vector<juce::uint8> (17 * 9, 255));

    SxImageAlphaByte untouched (17, 9);
    // One seed left of the image, one at y = 9 just below its last row, and one too large for an
    // int, which must be rejected before any conversion to an integer.
    for (auto seed : { std::pair { -1.0f, 0.0f }, std::pair { 0.0f, 9.0f }, std::pair { 1.0e30f, 1.0f } })
        softFloodSelect (image, untouched, seed.first, seed.second, 10, 10, 10, 10);
    EXPECT_EQ (bytesOf (untouched), std::vector<juce::uint8> (17 * 9, 0)) << "a seed outside changes nothing";
}

TEST (ColourSelections, SoftFloodGradesAndStopsAtFullMask)
{
    SxImageRgbaBytes image (5, 1);
    // Red rises by 10 per pixel, so at tolerance 40 the distances are 0, 0.25, 0.5, 0.75 and 1.
    // The first three give 255, 191 and 127; the last would get no level even if pixel 3 did not
    // block the way.
    for (int x = 0; x < 5; ++x)
        image.setPixel (makeSxColour (255, (juce::uint8) (100 + 10 * x), 0, 0), x, 0);
    SxImageAlphaByte mask (5, 1);
    mask.pixels[3] = 255; // a value already at 255 stops the fill there
    softFloodSelect (image, mask, 0.0f, 0.0f, 40, 1, 1, 1);
    // dist = |dr| / 40: levels trunc (255 - 255 d).
    EXPECT_EQ (bytesOf (mask), (std::vector<juce::uint8> { 255, (juce::uint8) (int) (255.0f - 0.25f * 255.0f),
                                                          (juce::uint8) (int) (255.0f - 0.5f * 255.0f), 255, 0 }));
}

TEST (ColourSelections, SoftFloodEqualsOpenCvFloodFillOnALargeSerpentine)
{
    // One-pixel corridors joined at alternate ends: every row of every corridor is a
    // separate scan, millions of work-list points in all.
    constexpr int w = 4000, h = 3000;
    SxImageRgbaBytes image (w, h);
    cv::Mat labels (h, w, CV_8UC1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // Odd columns are walls with one gap each, in turn at the bottom and at the top: x = 1
            // opens at y = h - 1 and x = 3 at y = 0. The fill must therefore run the full height
            // of each corridor to reach the next.
            const bool wall = x % 2 == 1 && ! ((x / 2) % 2 == 0 ? y == h - 1 : y == 0);
            image.setPixel (wall ? makeSxColour (255, 30, 30, 30) : makeSxColour (255, 200, 180, 10), x, y);
            labels.at<juce::uint8> (y, x) = wall ? 1 : 2;
        }
    SxImageAlphaByte mask (w, h);
    softFloodSelect (image, mask, 0.0f, 0.0f, 0, 0, 0, 0);

    // OpenCV requires a mask one pixel larger on each side; the border is cut off again below.
    cv::Mat cvMask = cv::Mat::zeros (h + 2, w + 2, CV_8UC1);
    // With zero differences only equal labels join. The flags ask for 4-connectivity, write to the
    // mask alone and put the fill value 255 in bits 8 to 15.
    cv::floodFill (labels, cvMask, cv::Point (0, 0), cv::Scalar(), nullptr, cv::Scalar (0), cv::Scalar (0),
                   4 | cv::FLOODFILL_MASK_ONLY | (255 << 8));
    const cv::Mat expected = cvMask (cv::Rect (1, 1, w, h)).clone();
    EXPECT_EQ (cv::countNonZero (filtertest::matOf (mask) != expected), 0);
    EXPECT_EQ (mask.getLine (h - 1)[w - 2], 255) << "the far end of the serpentine is reached";
}

/* The soft flood against a plain breadth-first search of what it promises: a pixel is
   open when its mask value is below its level (255 for the seed's own colour, else
   255 - 255 d while d < 1), and the open pixels 4-connected to the seed (or to its left
   neighbour when the seed is not open) are raised to their levels. */
std::vector<juce::uint8> referenceSoftFlood (const SxImageRgbaBytes& image, std::vector<juce::uint8> mask, int sx, int sy,
                                             const int tolerances[4])
{
    const int w = image.width, h = image.height;
    const auto* seed = image.getLine (sy) + 4 * sx;
    const auto level = [&] (int x, int y)
    {
        const auto* p = image.getLine (y) + 4 * x;
        // All four bytes count, alpha included. An exact match is always 255, whatever the
        // tolerances.
        if (std::equal (p, p + 4, seed))
            return 255;
        float terms[4];
        for (int c = 0; c < 4; ++c)
        {
            const float t = (float) std::max (tolerances[c], 0);
            // A tolerance of 0 becomes a tiny divisor, so a difference of a single level already
            // gives 10000 and closes the pixel without a division by zero.
            const float d = ((float) p[c] - (float) seed[c]) / (t == 0.0f ? 0.0001f : t);
            terms[c] = d * d;
        }
        // Float addition depends on its order, and the level is truncated afterwards. Another
        // order could shift a level by one and break the exact comparison.
        const float sum = terms[2] + terms[1] + terms[3] + terms[0];
        if (sum >= 1.0f)
            return 0;
        const float dist = std::sqrt (sum);
        return dist >= 1.0f ? 0 : (int) (255.0f - dist * 255.0f);
    };
    // The bounds are tested before the mask is indexed. A pixel raised to its level is no longer
    // below it, so this test also serves as the visited mark and makes the search end. A level of
    // 0 is never open.
    const auto open = [&] (int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && mask[(size_t) (y * w + x)] < level (x, y); };
    std::vector<std::pair<int, int>> queue;
    if (open (sx, sy))
        queue.push_back ({ sx, sy });
    else if (open (sx - 1, sy))
        queue.push_back ({ sx - 1, sy });
    // The start pixel is raised before the search; otherwise its neighbours would find it open and
    // queue it again.
    for (auto [x, y] : queue)
        mask[(size_t) (y * w + x)] = (juce::uint8) level (x, y);
    // Indexed because push_back may move the queue's storage. For the same reason the point is
    // copied out, not held by reference.
    for (size_t i = 0; i < queue.size(); ++i)
    {
        const auto [x, y] = queue[i];
        for (auto [nx, ny] : { std::pair { x - 1, y }, std::pair { x + 1, y }, std::pair { x, y - 1 }, std::pair { x, y + 1 } })
            if (open (nx, ny))
            {
                // Raised when queued, not when taken out, so no pixel enters the queue twice.
                mask[(size_t) (ny * w + nx)] = (juce::uint8) level (nx, ny);
                queue.push_back ({ nx, ny });
            }
    }
    return mask;
}

TEST (ColourSelections, SoftFloodEqualsABreadthFirstSearchAndKeepsItsPinnedBytes)
{
    // Folds each mask byte of every case into one number, in loop order. Reordering the loops,
    // changing a size or adding a draw from next() changes the final value even if the flood is
    // unchanged.
    juce::uint64 pin = 1469598103934665603ull;
    juce::uint32 state = 99;
    const auto next = [&state] { state = state * 1664525u + 1013904223u; return state >> 8; };
    for (auto [w, h] : { std::pair { 1, 1 }, std::pair { 37, 29 }, std::pair { 64, 40 }, std::pair { 130, 7 }, std::pair { 7, 130 },
                         std::pair { 203, 151 } })
        for (int pattern = 0; pattern < 4; ++pattern)
            for (const auto& tolerances : { std::array { 0, 0, 0, 0 }, std::array { 0, 30, 20, 60 }, std::array { 5, 0, 90, 0 } })
            {
                // Few colours, so long stretches share the seed's colour: a blend of two
                // colours in blobs, combs or vertical corridors, with some near misses.
                SxImageRgbaBytes image (w, h);
                SxImageAlphaByte mask (w, h);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                    {
                        bool far = false;
                        switch (pattern)
                        {
                            case 0: far = next() % 3 == 0; break;
                            case 1: far = (x / 4 + y / 3) % 5 == 0; break;
                            case 2: far = x % 2 == 1 && ! ((x / 2) % 2 == 0 ? y == h - 1 : y == 0); break;
                            // The second draw happens only where the first condition is false, so
                            // the number of draws depends on the position. Rewriting this
                            // expression would shift all later random values.
                            default: far = (x % 16 == 15 && y % 9 != 4) || next() % 29 == 0; break;
                        }
                        // About one pixel in seven gets a red of 180 to 199 in place of 190, close
                        // enough to be graded when red has a tolerance.
                        const auto near = (juce::uint8) (next() % 7 == 0 ? 180 + next() % 20 : 190);
                        image.setPixel (far ? makeSxColour (255, 30, 30, 30) : makeSxColour (255, near, 120, 60), x, y);
                        // Some mask values are filled in beforehand, since a pixel already at or
                        // above its level must stop the flood.
                        mask.getLine (y)[x] = (juce::uint8) (next() % 11 == 0 ? next() % 256 : 0);
                    }
                const int sx = (int) (next() % (juce::uint32) w), sy = (int) (next() % (juce::uint32) h);
                // The flood takes its tolerances as red, green, blue, alpha, while the reference
                // indexes them by byte position in the pixel, where alpha comes first.
                const int order[4] = { tolerances[3], tolerances[0], tolerances[1], tolerances[2] }; // alpha, red, green, blue
                // Computed before the call below, which overwrites the mask that both start from.
                const auto expected = referenceSoftFlood (image, bytesOf (mask), sx, sy, order);
                softFloodSelect (image, mask, (float) sx + 0.5f, (float) sy, tolerances[0], tolerances[1], tolerances[2], tolerances[3]);
                ASSERT_EQ (bytesOf (mask), expected) << w << "x" << h << " pattern " << pattern;
                for (auto v : bytesOf (mask))
                    pin = (pin ^ v) * 1099511628211ull;
            }
    EXPECT_EQ (pin, 1261321798674515004ull);
}

TEST (ColourSelections, SameOnAnyCpuCount)
{
    EXPECT_TRUE (sameOnAnyCpuCount ([]
    {
        SxImageRgbaBytes image (40, 200);
        fillPhotoLike (image, 3);
        SxImageAlphaByte a (40, 200), b (40, 200), c (40, 200);
        selectByColourTolerance (image, a, image.getPixel (5, 5), 30, 255);
        selectHueRange (image, b, 120, 40, 200);
        // These are raw words with alpha in the lowest byte and blue in the highest: an opaque
        // blue, then a magenta with alpha 0.
        selectByHueList (image, c, { 0xff0000ffu, 0xff00ff00u }, 25, 1, 180);
        // The three masks are joined into one byte list, so a single comparison covers all the
        // selections.
        auto bytes = bytesOf (a);
        for (auto* m : { &b, &c })
        {
            auto more = bytesOf (*m);
            bytes.insert (bytes.end(), more.begin(), more.end());
        }
        return bytes;
    }));
}

TEST (ColourSelections, TinyImagesAndMismatchedMasks)
{
    for (auto [w, h] : tinySizes())
    {
        SxImageRgbaBytes image (w, h);
        // The second mask is one column wider than the image, and each selection must leave it at
        // its initial zeros.
        SxImageAlphaByte mask (w, h), wrong (w + 1, h);
        for (auto* m : { &mask, &wrong })
        {
            selectByColourTolerance (image, *m, 0u, 3, 255);
            selectHueRange (image, *m, 10, 5, 255);
            selectByHueList (image, *m, { 0xffffffffu }, 10, 1, 255);
            selectColourRangeLabRgba (image, *m, { 0xffffffffu }, 5.0f);
            softFloodSelect (image, *m, 0.0f, 0.0f, 5, 5, 5, 5);
        }
        EXPECT_EQ (bytesOf (wrong), std::vector<juce::uint8> ((size_t) ((w + 1) * h), 0));
    }
}
} // namespace
