/*
 * Checks the median filters byte for byte against OpenCV and against two slow medians written
 * here, plainMedian, which partly sorts each window, and countedMedian, which counts values for
 * the large windows. The filters may cut the work into stripes, split it in two halves, use
 * different vector widths or write over their source, and none of this may change a byte. The
 * threaded calls work in place, so the tests compute the expected bytes, or take a copy, before
 * making them.
 */
#include "FilterTestHelpers.h"

#include "filters/median/SxMedianFilter.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>

using namespace filtertest;

namespace
{
/** The replicate-border median written out plainly. */
std::vector<juce::uint8> plainMedian (const juce::uint8* in, int w, int h, int channels, int r)
{
    std::vector<juce::uint8> out ((size_t) w * (size_t) h * (size_t) channels);
    std::vector<juce::uint8> window;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c)
            {
                // Clamping repeats edge pixels instead of dropping them, so a window has (2r + 1)²
                // samples, an odd number, and size / 2 is the exact middle: index 4 of 9 for r =
                // 1.
                window.clear();
                for (int j = y - r; j <= y + r; ++j)
                    for (int i = x - r; i <= x + r; ++i)
                        window.push_back (in[((size_t) std::clamp (j, 0, h - 1) * (size_t) w + (size_t) std::clamp (i, 0, w - 1)) * (size_t) channels + (size_t) c]);
                std::nth_element (window.begin(), window.begin() + (long) window.size() / 2, window.end());
                out[((size_t) y * (size_t) w + (size_t) x) * (size_t) channels + (size_t) c] = window[window.size() / 2];
            }
    return out;
}

std::vector<juce::uint8> rgbaBytes (const SxImageRgbaBytes& image)
{
    return { image.getLine (0), image.getLine (0) + (size_t) image.width * (size_t) image.height * 4 };
}
} // namespace

TEST (MedianFilter, EqualsOpenCvOnMasksAndColourImages)
{
    for (int r = 0; r <= 7; ++r)
    {
        auto mask = photoMask (67, 41, (juce::uint32) r + 1);
        SxImageAlphaByte out (67, 41);
        medianFilterAlpha (*mask, out, r);
        cv::Mat expected;
        // medianBlur takes the window's full width, not its radius, and repeats border pixels as
        // plainMedian does. Radius 0 gives width 1, a plain copy.
        cv::medianBlur (matOf (*mask), expected, 2 * r + 1);
        EXPECT_TRUE (std::equal (expected.data, expected.data + expected.total(), out.pixels)) << "mask, radius " << r;

        auto image = noiseImage (53, 37, (juce::uint32) r + 5);
        SxImageRgbaBytes colourOut (53, 37);
        medianFilterRgba (*image, colourOut, r);
        cv::medianBlur (matOf (*image), expected, 2 * r + 1);
        // total() counts pixels, so four channels need the factor 4.
        EXPECT_TRUE (std::equal (expected.data, expected.data + expected.total() * 4, colourOut.getLine (0))) << "rgba, radius " << r;
    }
}

TEST (MedianFilter, ManyStripesEqualOpenCv)
{
    for (int r : { 5, 7 })
    {
        auto mask = photoMask (2000, 40);
        SxImageAlphaByte out (2000, 40);
        medianFilterAlpha (*mask, out, r);
        cv::Mat expected;
        cv::medianBlur (matOf (*mask), expected, 2 * r + 1);
        EXPECT_TRUE (std::equal (expected.data, expected.data + expected.total(), out.pixels)) << r;
    }
}

TEST (MedianFilter, StripeBudgetsGiveTheSameBytes)
{
    auto image = noiseImage (301, 23);
    const auto expected = plainMedian (image->getLine (0), 301, 23, 4, 4);
    // The budget may change how the work is divided but not the result, and 0 has to work as well.
    for (size_t budget : { (size_t) 0, (size_t) 1088 * 12, (size_t) 1088 * 40, medianStripeBudget })
    {
        SxImageRgbaBytes out (301, 23);
        // The two 4s are the radius and then the bytes a pixel; the strides before them are in
        // bytes, hence 301 * 4.
        medianFilterBytes (image->getLine (0), out.getLine (0), 301, 23, 301 * 4, 301 * 4, 4, 4, budget);
        EXPECT_EQ (rgbaBytes (out), expected) << budget;
    }
}

TEST (MedianFilter, ImagesSmallerThanTheWindowUseReplicatedBorders)
{
    struct Case { int w, h, r; };
    // At 1 x 1 with radius 3, all 49 samples are the same pixel. At 5 x 17 with radius 4, the
    // 9-wide window overhangs both sides at the middle column yet fits the height; 17 x 5 turns
    // this round.
    for (auto c : { Case { 1, 1, 3 }, Case { 1, 9, 2 }, Case { 9, 1, 2 }, Case { 3, 2, 5 }, Case { 5, 17, 4 }, Case { 17, 5, 4 } })
    {
        auto mask = noiseMask (c.w, c.h);
        SxImageAlphaByte out (c.w, c.h);
        medianFilterAlpha (*mask, out, c.r);
        EXPECT_EQ (bytesOf (out), plainMedian (mask->pixels, c.w, c.h, 1, c.r)) << c.w << "x" << c.h << " r " << c.r;

        auto image = noiseImage (c.w, c.h);
        SxImageRgbaBytes colourOut (c.w, c.h);
        medianFilterRgba (*image, colourOut, c.r);
        EXPECT_EQ (rgbaBytes (colourOut), plainMedian (image->getLine (0), c.w, c.h, 4, c.r));
    }
}

TEST (MedianFilter, EmptyImagesAndHugeOrOddRadiiStaySafe)
{
    SxImageAlphaByte empty (0, 0), emptyOut (0, 0);
    medianFilterAlpha (empty, emptyOut, 3);
    medianFilterThreaded (empty, 3);

    auto mask = noiseMask (6, 4);
    SxImageAlphaByte out (6, 4);
    // The radius is limited to the longer side, here 6. Without a limit, 2r + 1 would not fit a
    // 32-bit int. The expected bytes need the same limit, since a wider window repeats edge pixels
    // more often and can give another median.
    medianFilterAlpha (*mask, out, 1 << 30);
    EXPECT_EQ (bytesOf (out), plainMedian (mask->pixels, 6, 4, 1, 6));

    auto image = noiseImage (5, 5);
    SxImageRgbaBytes copy (5, 5);
    // NaN, negative values and fractions below 1 all act as radius 0, which copies the image. NaN
    // has to be caught before the conversion, as casting it to an int is undefined.
    for (float radius : { std::nanf (""), -3.0f, 0.9f })
    {
        medianFilterRgba (*image, copy, radius);
        EXPECT_EQ (rgbaBytes (copy), rgbaBytes (*image)) << radius;
    }
    medianFilterRgba (*image, copy, 1.9f); // truncated to 1
    EXPECT_EQ (rgbaBytes (copy), plainMedian (image->getLine (0), 5, 5, 4, 1));
}

TEST (MedianFilter, InPlaceEqualsSeparateDestination)
{
    auto image = noiseImage (40, 30);
    SxImageRgbaBytes out (40, 30);
    // The separate destination has to come first, because the in-place call overwrites the source
    // both runs need.
    medianFilterRgba (*image, out, 3);
    medianFilterRgba (*image, *image, 3);
    EXPECT_EQ (rgbaBytes (*image), rgbaBytes (out));

    auto mask = photoMask (40, 30);
    SxImageAlphaByte maskOut (40, 30);
    medianFilterAlpha (*mask, maskOut, 2);
    medianFilterAlpha (*mask, *mask, 2);
    EXPECT_EQ (bytesOf (*mask), bytesOf (maskOut));
}

TEST (MedianFilter, TwoHalvesEqualOneThread)
{
    struct Case { int w, h, r; };
    // The low heights matter: with 3 rows and radius 6, a window covers the full height from any
    // row, so no part of the image can be filtered from its own rows alone.
    for (auto c : { Case { 31, 40, 3 }, Case { 31, 7, 3 }, Case { 12, 3, 6 }, Case { 5, 1, 2 }, Case { 8, 2, 1 } })
    {
        auto image = noiseImage (c.w, c.h);
        SxImageRgbaBytes expected (c.w, c.h);
        medianFilterRgba (*image, expected, c.r);
        // Pixels near the cut need source pixels from across it, which the in-place filter also
        // overwrites; reading one already filtered would show up here.
        medianFilterThreaded (*image, c.r);
        EXPECT_EQ (rgbaBytes (*image), rgbaBytes (expected)) << c.w << "x" << c.h;

        auto mask = photoMask (c.w, c.h);
        SxImageAlphaByte expectedMask (c.w, c.h);
        medianFilterAlpha (*mask, expectedMask, c.r);
        medianFilterThreaded (*mask, c.r);
        EXPECT_EQ (bytesOf (*mask), bytesOf (expectedMask)) << c.w << "x" << c.h;
    }
}

TEST (MedianFilter, SmallShapesVanishAndWideOnesStay)
{
    // Radius 1: a dot, a 1-pixel line and a 2x2 block go; a 2-pixel line stays; a
    // bright first row survives when the second row is bright too.
    SxImageAlphaByte mask (12, 12), out (12, 12);
    std::fill (mask.pixels, mask.pixels + 144, (juce::uint8) 0);
    mask.getLine (3)[3] = 255;
    for (int y = 0; y < 12; ++y)
    {
        // A 3 x 3 window on the single column holds 3 bright samples of 9, so the median is 0. On
        // either column of the pair it holds 6 of 9, so the median is 255.
        mask.getLine (y)[6] = 255;
        mask.getLine (y)[9] = mask.getLine (y)[10] = 255;
    }
    medianFilterAlpha (mask, out, 1);
    for (int y = 1; y < 11; ++y)
    {
        EXPECT_EQ (out.getLine (y)[3], 0);
        EXPECT_EQ (out.getLine (y)[6], 0);
        EXPECT_EQ (out.getLine (y)[9], 255);
        EXPECT_EQ (out.getLine (y)[10], 255);
    }
}

TEST (MedianFilter, AwkwardSizesEqualThePlainMedianOnEveryPath)
{
    for (auto [w, h] : awkwardSizes())
        for (int r : { 1, 2, 5 })
        {
            auto image = noiseImage (w, h);
            SxImageRgbaBytes out (w, h);
            medianFilterRgba (*image, out, r);
            EXPECT_EQ (rgbaBytes (out), plainMedian (image->getLine (0), w, h, 4, r)) << w << "x" << h << " r " << r;
            // Runs last on this image because it overwrites it; out already equals the plain
            // median and serves as the expected result.
            medianFilterThreaded (*image, r);
            EXPECT_EQ (rgbaBytes (*image), rgbaBytes (out)) << w << "x" << h << " r " << r;

            auto mask = noiseMask (w, h);
            const auto expected = plainMedian (mask->pixels, w, h, 1, r);
            medianFilterThreaded (*mask, r);
            EXPECT_EQ (bytesOf (*mask), expected) << w << "x" << h << " r " << r;
        }
}

TEST (MedianFilter, SmallWindowsEqualThePlainMedianAtEveryVectorWidth)
{
    // Widths around the 16, 32 and 64 bytes of the vector blocks, at one and four bytes a pixel.
    juce::Random random (57);
    for (int trial = 0; trial < 24; ++trial)
    {
        // The first six trials take widths 1 to 6; after that, even trials reach 40 and odd ones
        // 140. The fixed seed keeps the sizes the same on each run, so a failure can be repeated.
        const int w = trial < 6 ? 1 + trial : 1 + random.nextInt (trial % 2 == 0 ? 40 : 140), h = 1 + random.nextInt (7);
        auto image = noiseImage (w, h, (juce::uint32) trial);
        auto mask = trial % 3 == 0 ? photoMask (w, h, (juce::uint32) trial) : noiseMask (w, h);
        for (int r : { 1, 2 })
        {
            const auto expected = plainMedian (image->getLine (0), w, h, 4, r);
            const auto expectedMask = plainMedian (mask->pixels, w, h, 1, r);
            for (auto width : { SxVectorWidth::baseline, SxVectorWidth::avx2, SxVectorWidth::avx512 })
            {
                // Has to be a named local: it then lasts until both filters have run, while an
                // unnamed temporary would end with its own statement.
                const ScopedVectorWidth limit (width);
                SxImageRgbaBytes out (w, h);
                medianFilterRgba (*image, out, r);
                EXPECT_EQ (rgbaBytes (out), expected) << w << "x" << h << " r " << r << " vectors " << (int) width;
                SxImageAlphaByte maskOut (w, h);
                medianFilterAlpha (*mask, maskOut, r);
                EXPECT_EQ (bytesOf (maskOut), expectedMask) << w << "x" << h << " r " << r << " vectors " << (int) width;
            }
        }
    }
}

namespace
{
/** Bytes of three kinds: noise, smooth steps with a little grain, and runs of 0 and 255
    (the fullest and emptiest counts a bin can hold). */
std::vector<juce::uint8> medianTestBytes (int w, int h, int channels, int kind, juce::uint32 seed)
{
    std::vector<juce::uint8> bytes ((size_t) w * (size_t) h * (size_t) channels);
    juce::uint32 state = seed;
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        state = state * 1664525u + 1013904223u;
        // The pixel's index in the whole image, not its column, so unless the width is a multiple
        // of 7 the steps shift from row to row.
        const size_t x = i / (size_t) channels;
        // Kind 1 reaches at most 6 * 30 + 7 = 187, so it stays within a byte. Kind 2 is 255 for 3
        // of the 16 values of the top four bits, otherwise 0.
        bytes[i] = kind == 0 ? (juce::uint8) (state >> 24)
                 : kind == 1 ? (juce::uint8) ((x % 7) * 30 + (state >> 29))
                             : (juce::uint8) ((state >> 28) < 3 ? 255 : 0);
    }
    return bytes;
}

/** The replicate-border median by a counting sort of each window (the brute force for
    windows too big to sort element by element in good time). */
std::vector<juce::uint8> countedMedian (const std::vector<juce::uint8>& in, int w, int h, int channels, int r)
{
    std::vector<juce::uint8> out (in.size());
    // The tables hold byte offsets for positions -r to w + r - 1 and h + r - 1, stored r places up
    // to avoid negative indices. Entries x to x + 2r are thus the window around x, with the
    // clamping already done.
    std::vector<size_t> columnAt ((size_t) (w + 2 * r)), rowAt ((size_t) (h + 2 * r));
    for (int i = -r; i < w + r; ++i)
        columnAt[(size_t) (i + r)] = (size_t) std::clamp (i, 0, w - 1) * (size_t) channels;
    for (int j = -r; j < h + r; ++j)
        rowAt[(size_t) (j + r)] = (size_t) std::clamp (j, 0, h - 1) * (size_t) w * (size_t) channels;
    // Half of one less than the sample count, the index of the middle sample: 4 for r = 1, 24 of
    // 49 for r = 3.
    const int middle = 2 * r * r + 2 * r;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c)
            {
                int counts[256] {};
                for (int j = y; j <= y + 2 * r; ++j)
                {
                    const auto* row = in.data() + rowAt[(size_t) j] + (size_t) c;
                    for (int i = x; i <= x + 2 * r; ++i)
                        ++counts[row[columnAt[(size_t) i]]];
                }
                int value = 0;
                // Adds up counts from value 0 until they pass the middle index. With r = 1, five
                // zeros give 5 > 4 and the median 0; four zeros give 4, so the walk goes on to the
                // next value present. It ends by 255, as the total exceeds middle.
                for (int seen = counts[0]; seen <= middle; seen += counts[++value]) {}
                out[((size_t) y * (size_t) w + (size_t) x) * (size_t) channels + (size_t) c] = (juce::uint8) value;
            }
    return out;
}
} // namespace

TEST (MedianFilter, HistogramPathEqualsSortedWindowsAtEveryVectorWidth)
{
    // Sizes narrower and shorter than the window, 1 x 1, odd widths; budgets that cut
    // the image into many stripes; one to four bytes a pixel; radii up to the widest
    // 16-bit counts hold and one past it (a radius is kept to the longer side).
    struct Case { int w, h, r; };
    juce::Random random (91);
    // Radius 127 gives 255 * 255 = 65025 samples, which a 16-bit count still holds; radius 128
    // gives 66049, which it does not. The images of 129, 130 and 140 pixels are long enough for
    // these radii to stay as asked, while 31 x 7 brings 127 down to 31.
    std::vector<Case> cases { { 1, 1, 3 }, { 1, 12, 4 }, { 12, 1, 4 }, { 5, 3, 9 }, { 3, 40, 8 }, { 40, 3, 8 },
                              { 77, 19, 3 }, { 61, 9, 32 }, { 9, 61, 32 }, { 31, 7, 127 }, { 2, 129, 127 },
                              { 130, 2, 127 }, { 140, 1, 128 } };
    for (int trial = 0; trial < 24; ++trial)
        cases.push_back ({ 1 + random.nextInt (90), 1 + random.nextInt (24), 3 + random.nextInt (14) });

    int index = 0;
    for (auto c : cases)
    {
        ++index;
        // Cycles of 4 and 3 have no common factor, so the 37 cases cover all twelve pairs of
        // channel count and byte kind. Inserting a case shifts the pairs of those after it.
        const int channels = 1 + index % 4, kind = index % 3;
        const auto bytes = medianTestBytes (c.w, c.h, channels, kind, (juce::uint32) index);
        // countedMedian does not limit the radius itself, so the limit is applied here to match
        // the filter.
        const auto expected = countedMedian (bytes, c.w, c.h, channels, std::min (c.r, std::max (c.w, c.h)));
        const int stride = c.w * channels;
        for (size_t budget : { (size_t) 0, (size_t) 1088 * (size_t) (2 * c.r + 3), (size_t) 1088 * (size_t) (2 * c.r + 20), medianStripeBudget })
            for (auto width : { SxVectorWidth::baseline, SxVectorWidth::avx2, SxVectorWidth::avx512 })
            {
                const ScopedVectorWidth limit (width);
                std::vector<juce::uint8> out (bytes.size());
                medianFilterBytes (bytes.data(), out.data(), c.w, c.h, stride, stride, c.r, channels, budget);
                EXPECT_EQ (out, expected) << c.w << "x" << c.h << " r " << c.r << " channels " << channels
                                          << " budget " << budget << " vectors " << (int) width;
            }
    }
}

TEST (MedianFilter, HistogramPathInTwoHalvesEqualsSortedWindowsAtEveryVectorWidth)
{
    struct Case { int w, h, r; };
    for (auto c : { Case { 45, 38, 5 }, Case { 23, 9, 8 }, Case { 70, 50, 11 } })
    {
        auto image = noiseImage (c.w, c.h);
        auto mask = photoMask (c.w, c.h);
        const auto expected = plainMedian (image->getLine (0), c.w, c.h, 4, c.r);
        const auto expectedMask = plainMedian (mask->pixels, c.w, c.h, 1, c.r);
        for (auto width : { SxVectorWidth::baseline, SxVectorWidth::avx2, SxVectorWidth::avx512 })
        {
            const ScopedVectorWidth limit (width);
            // A fresh copy for each vector width, because the threaded filter works in place and a
            // second pass would start from filtered pixels.
            SxImageRgbaBytes colour (*image);
            medianFilterThreaded (colour, c.r);
            EXPECT_EQ (rgbaBytes (colour), expected) << c.w << "x" << c.h << " vectors " << (int) width;
            SxImageAlphaByte alpha (*mask);
            medianFilterThreaded (alpha, c.r);
            EXPECT_EQ (bytesOf (alpha), expectedMask) << c.w << "x" << c.h << " vectors " << (int) width;
        }
    }
}
