/*
 * Checks the sliding median, the difference of blurs, the sketch and photocopy filters, adaptive
 * thresholds, the blur bevel and the gradient map. Where a filter has a plain definition, the test
 * computes it the slow way, as plainMedian does by sorting, and compares byte for byte; elsewhere
 * flat pictures, steps and single pixels give results that can be foreseen. Tiny and mismatched
 * images check that the calls get through at all. A comparison with OpenCV is built only where
 * that library is available.
 */
#include "FilterTestImages.h"
#include "core/SxPixelHelpers.h"
#include "filters/alpha/SxAlphaHelpers.h"
#include "filters/alpha/SxRoundBevel.h"
#include "filters/blur/SxBlurVariants.h"
#include "filters/blur/SxDifferenceOfBlurs.h"
#include "imaging/SxFractionalBlurs.h"
#include "imaging/SxVectorPaths.h"
#include "filters/colour/SxDeriche.h"
#include "filters/edges/SxSketchFilters.h"
#include "filters/edges/SxSobelEdges.h"
#include "filters/median/SxSlidingMedian.h"
#include "filters/tone/SxPosterise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <cmath>

#if CORVELLA_HAVE_OPENCV
 #include <opencv2/core.hpp>
 #include <opencv2/imgproc.hpp>
#endif

namespace
{
SxImageAlphaByte filled (int w, int h, juce::uint8 value)
{
    SxImageAlphaByte image (w, h);
    std::fill (image.pixels, image.pixels + (size_t) w * (size_t) h, value);
    return image;
}

/** The windowed median by sorting: each colour channel, edge pixels repeated. */
SxImageRgbaBytes plainMedian (const SxImageRgbaBytes& source, int r)
{
    // Starting from a copy keeps the source's alpha, since the loops below write just bytes 1 to 3
    // of a pixel.
    SxImageRgbaBytes out (source);
    // The window has an odd number of values, so rounding up gives the middle one: radius 1 has 9
    // values, rank 5, index 4 after sorting.
    const int side = 2 * r + 1, rank = (int) std::ceil ((float) (side * side) * 0.5f);
    std::vector<int> window;
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < source.width; ++x)
            for (int channel = 1; channel < 4; ++channel)
            {
                window.clear();
                for (int dy = -r; dy <= r; ++dy)
                    for (int dx = -r; dx <= r; ++dx)
                    {
                        // Positions past the border read the nearest edge pixel, so every window
                        // is full and one rank serves everywhere.
                        const int sx = juce::jlimit (0, source.width - 1, x + dx), sy = juce::jlimit (0, source.height - 1, y + dy);
                        window.push_back (source.getLine (sy)[4 * sx + channel]);
                    }
                std::sort (window.begin(), window.end());
                out.getLine (y)[4 * x + channel] = (juce::uint8) window[(size_t) rank - 1];
            }
    return out;
}

TEST (SlidingMedian, EqualsTheWindowedMedianWithEitherAlphaRule)
{
    juce::Random random (23);
    for (int round = 0; round < 4; ++round)
    {
        // Both sides are at least 13 so that radius 4 is still filtered; when the radius is too
        // large for the image the filter just copies, as CopyRules shows.
        const int w = round == 0 ? 41 : 13 + random.nextInt (50), h = round == 0 ? 29 : 13 + random.nextInt (40);
        SxImageRgbaBytes source (w, h), fromSource (w, h), kept (w, h);
        filterstest::fillPhotoLike (source, 21 + round);
        // Alphas that count up and wrap at 256 make it visible whether medianFilterSliding leaves
        // the destination's alpha alone.
        for (int i = 0; i < kept.width * kept.height; ++i)
            kept.pixels[i] = makeSxColour ((juce::uint8) i, 0, 0, 0);
        const auto keptAlpha = filterstest::wordsOf (kept);

        for (float radius : { 1.0f, 2.6f, 4.0f })
        {
            // The filters have to round the radius the same way, so 2.6 is compared with a window
            // of radius 3.
            const auto expected = plainMedian (source, (int) std::round (radius));
            slidingMedianFilterRgba (source, fromSource, radius);
            medianFilterSliding (source, kept, radius);
            for (int i = 0; i < source.width * source.height; ++i)
            {
                // The mask keeps the three colour bytes. The low byte is alpha, which comes from
                // the source here and from the old destination in the check below.
                ASSERT_EQ (fromSource.pixels[i], (expected.pixels[i] & 0xffffff00u) | sxAlpha (source.pixels[i])) << i << " " << w << " x " << h;
                ASSERT_EQ (kept.pixels[i], (expected.pixels[i] & 0xffffff00u) | sxAlpha (keptAlpha[(size_t) i])) << i;
            }
        }
    }
}

TEST (SlidingMedian, CopyRules)
{
    SxImageRgbaBytes source (12, 9), out (12, 9);
    filterstest::fillPhotoLike (source, 2);
    // On 12 x 9 the largest radius filtered here is 3. Since 3.1 would round to 3 but is copied,
    // the limit applies to the radius before rounding; 0.4 rounds to 0, which leaves nothing to
    // filter.
    const struct { float radius; bool copies; } cases[] = { { 0.0f, true }, { 0.4f, true }, { 3.0f, false }, { 3.1f, true },
                                                            { 100.0f, true }, { -2.0f, true }, { std::nanf (""), true } };
    for (const auto& c : cases)
    {
        // Without clearing, a call that wrote nothing could pass as a copy because of what an
        // earlier one left behind.
        out.clear();
        slidingMedianFilterRgba (source, out, c.radius);
        EXPECT_EQ (filterstest::wordsOf (out) == filterstest::wordsOf (source), c.copies) << c.radius;
    }

    // A single bright pixel goes with radius 1; a bright column two wide stays.
    SxImageRgbaBytes dots (9, 9);
    // At radius 1 the bright dot is 1 of 9 values and loses, while around (6, 4) and (7, 4) the
    // two columns fill 6 of 9 and win.
    dots.setPixel (makeSxColour (255, 255, 255, 255), 4, 4);
    for (int y = 0; y < 9; ++y)
        for (int x : { 6, 7 })
            dots.setPixel (makeSxColour (255, 200, 200, 200), x, y);
    slidingMedianFilterRgba (dots, dots, 1.0f);
    EXPECT_EQ (sxRed (dots.getPixel (4, 4)), 0);
    EXPECT_EQ (sxAlpha (dots.getPixel (4, 4)), 255);
    EXPECT_EQ (sxRed (dots.getPixel (6, 4)), 200);
    EXPECT_EQ (sxRed (dots.getPixel (7, 4)), 200);

    // The bin returned is the first whose running total reaches the target, or 0 if none does.
    // With 2 in bin 3 and 4 in bin 9, a target of 3 is met at 9, while 7 is more than the 6
    // counted.
    int counters[256] = {};
    EXPECT_EQ (findCumulativeBin (counters, 5), 0);
    counters[3] = 2;
    counters[9] = 4;
    EXPECT_EQ (findCumulativeBin (counters, 0), 0);
    EXPECT_EQ (findCumulativeBin (counters, 2), 3);
    EXPECT_EQ (findCumulativeBin (counters, 3), 9);
    EXPECT_EQ (findCumulativeBin (counters, 7), 0);
}

#if CORVELLA_HAVE_OPENCV
TEST (SlidingMedianAgainstOpenCV, ColourChannelsEqualMedianBlur)
{
    SxImageRgbaBytes source (97, 71), out (97, 71);
    filterstest::fillPhotoLike (source, 31);
    for (int r : { 1, 3 })
    {
        slidingMedianFilterRgba (source, out, (float) r);
        // The Mat wraps the pixels without copying them and takes the rows to lie back to back, so
        // source has to outlive it.
        const cv::Mat in (source.height, source.width, CV_8UC4, source.pixels);
        cv::Mat reference;
        // OpenCV takes the full side of the window, not a radius, and filters all four channels.
        // The comparison starts at channel 1 because the sliding median passes alpha through
        // instead.
        cv::medianBlur (in, reference, 2 * r + 1);
        for (int y = 0; y < source.height; ++y)
            for (int x = 0; x < source.width; ++x)
                for (int c = 1; c < 4; ++c)
                    ASSERT_EQ (out.getLine (y)[4 * x + c], reference.at<cv::Vec4b> (y, x)[c]) << x << ", " << y;
    }
}
#endif

TEST (SlidingMedian, SameOnAnyCpuCountAndTinyImages)
{
    const auto run = []
    {
        SxImageRgbaBytes source (300, 220), out (300, 220);
        filterstest::fillPhotoLike (source, 5);
        slidingMedianFilterRgba (source, out, 3.0f);
        return filterstest::wordsOf (out);
    };
    EXPECT_TRUE (filterstest::sameOnAnyCpuCount (run));
    for (auto [w, h] : filterstest::tinySizes())
    {
        SxImageRgbaBytes a (w, h), b (w, h), c (w + 1, h);
        slidingMedianFilterRgba (a, b, 0.3f);
        medianFilterSliding (a, a, 1.0f);
        slidingMedianFilterRgba (a, c, 1.0f);
    }
}

//==============================================================================
TEST (DifferenceOfBlurs, FlatGivesZerosEdgesStretchTo255)
{
    // Both blurs of a flat picture are equal, so the largest difference is 0 and the stretch must
    // not divide by it.
    auto flat = filled (20, 20, 170);
    SxImageAlphaByte out (20, 20);
    differenceOfBlursAlpha (flat, out, 3.0f);
    EXPECT_EQ (filterstest::bytesOf (out), std::vector<juce::uint8> (400, 0));

    SxImageAlphaByte photo (64, 48), edges (64, 48);
    filterstest::fillPhotoLike (photo, 4);
    differenceOfBlursAlpha (photo, edges, 2.0f);
    const auto bytes = filterstest::bytesOf (edges);
    // The stretch factor 255 / M is rounded to single precision first, so the top may land on 254.
    EXPECT_GE (*std::max_element (bytes.begin(), bytes.end()), 254);

    for (auto [w, h] : filterstest::tinySizes())
    {
        SxImageAlphaByte a (w, h), b (w, h), c (h, w + 1);
        differenceOfBlursAlpha (a, b, 1e9f);
        differenceOfBlursAlpha (a, c, std::nanf (""));
    }
}

TEST (DifferenceOfBlurs, EqualsThePlainTwoBlursAndLoops)
{
    // The expected bytes come from the plain Gaussian; the filter runs at every vector width
    // (the wider ones blur from the source straight into place and subtract row by row).
    const auto limitTo = [] (SxVectorWidth limit) { setVectorWidthLimitForTesting (limit); };
    // A destructor resets the limit even when an ASSERT leaves the test early, so later tests
    // don't run at a reduced width.
    struct WidestAfterwards
    {
        ~WidestAfterwards() { resetVectorWidthLimitForTesting(); }
    } restore;
    // Vectors of 128, 256 and 512 bits hold 16, 32 and 64 bytes; these widths fall short of them,
    // fit exactly or leave a tail.
    for (int width : { 1, 15, 16, 33, 70 })
        for (float radius : { 0.5f, 2.0f, 3.7f, 19.0f })
        {
            SxImageAlphaByte photo (width, 23);
            filterstest::fillPhotoLike (photo, 3);

            limitTo (SxVectorWidth::baseline);
            SxImageAlphaByte narrow (photo), wide (photo), expected (width, 23);
            // The wide blur aims at 2 more than the narrow one, with both held to 1 to 20. Radius
            // 0.5 gives 2 and 1; radius 19 gives 20 and 19, so the gap shrinks at the top.
            gaussianBlurAlpha (wide, juce::jlimit (1, 20, (int) (radius + 2.0f)));
            gaussianBlurAlpha (narrow, juce::jlimit (1, 20, (int) radius));
            // Starting at 0 means that places where the wide blur is brighter never set the scale;
            // they come out as 0.
            int largest = 0;
            for (int y = 0; y < 23; ++y)
                for (int x = 0; x < width; ++x)
                    largest = std::max (largest, narrow.getLine (y)[x] - wide.getLine (y)[x]);
            for (int y = 0; y < 23; ++y)
                for (int x = 0; x < width; ++x)
                {
                    const int d = std::max (0, narrow.getLine (y)[x] - wide.getLine (y)[x]);
                    // The factor is rounded to float first, the product is taken in double and
                    // then cut. Another order or other types could shift a byte by one.
                    expected.getLine (y)[x] = (juce::uint8) (largest == 0 ? d : (int) (d * (double) (255.0f / (float) largest)));
                }

            for (auto limit : { SxVectorWidth::baseline, SxVectorWidth::avx2, SxVectorWidth::avx512 })
            {
                limitTo (limit);
                SxImageAlphaByte out (width, 23), inPlace (photo);
                differenceOfBlursAlpha (photo, out, radius);
                ASSERT_EQ (filterstest::bytesOf (out), filterstest::bytesOf (expected)) << width << " " << radius << " width " << (int) limit;
                differenceOfBlursAlpha (inPlace, inPlace, radius);
                ASSERT_EQ (filterstest::bytesOf (inPlace), filterstest::bytesOf (expected)) << "in place " << width << " " << radius;
            }
        }
}

TEST (Photocopy, UniformImageWithWhiteFractionOneIsWhite)
{
    auto uniform = filled (30, 20, 120);
    SxImageAlphaByte out (30, 20);
    photocopyAlpha (uniform, out, 4.0f, 0.5f, 1.0f);
    EXPECT_EQ (filterstest::bytesOf (out), std::vector<juce::uint8> (600, 255));
}

//==============================================================================
TEST (SketchEdgeMask, BrightAlongEdgesAndLeavesTheImageFiltered)
{
    // A step: the mask is bright along it and dark where the picture is flat.
    SxImageAlphaByte image (40, 30), mask (40, 30);
    // The step lies between columns 19 and 20, far from column 5, where the mask has to stay 0.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            image.getLine (y)[x] = x < 20 ? 30 : 220;
    auto inverted = SxImageAlphaByte (image);
    SxImageAlphaByte invertedMask (40, 30);
    // The sixth argument decides about inverting: false inverts the caller's own image, so 30
    // becomes 225 below, while true leaves it as it was.
    sketchEdgeMask (image, mask, 1.0f, 0.0f, 0.0f, true, 0.3f);
    sketchEdgeMask (inverted, invertedMask, 1.0f, 0.0f, 0.0f, false, 0.3f);
    EXPECT_GT (mask.getLine (15)[19], 200);
    EXPECT_EQ (mask.getLine (15)[5], 0);
    // Inverting the picture leaves the edges alone but changes the caller's image.
    EXPECT_EQ (filterstest::bytesOf (mask), filterstest::bytesOf (invertedMask));
    EXPECT_EQ (inverted.getLine (15)[5], 225);
    EXPECT_EQ (image.getLine (15)[5], 30);

    // A dark spread lays the dark parts over the edges.
    SxImageAlphaByte dark (image), darkMask (40, 30);
    sketchEdgeMask (dark, darkMask, 1.0f, 0.0f, 2.0f, true, 0.3f);
    EXPECT_EQ (darkMask.getLine (15)[5], 255);
    EXPECT_EQ (darkMask.getLine (15)[35], 0);

    for (auto [w, h] : filterstest::tinySizes())
    {
        SxImageAlphaByte a (w, h), b (w, h), c (w + 1, h);
        sketchEdgeMask (a, b, 1.0f, 1.0f, 1.0f, false, 1.0f);
        sketchEdgeMask (a, c, 1.0f, 1.0f, 1.0f, false, std::nanf (""));
    }
}

TEST (SketchFilters, WorkingSizesAndTinyImages)
{
    SxImageAlphaByte photo (120, 80), out (120, 80);
    filterstest::fillPhotoLike (photo, 12);
    const auto isFlat = [] (const SxImageAlphaByte& image)
    {
        const auto bytes = filterstest::bytesOf (image);
        // This looks for the first neighbouring pair that differs; finding none means one value
        // throughout, and an empty image counts as flat too.
        return std::adjacent_find (bytes.begin(), bytes.end(), std::not_equal_to<>()) == bytes.end();
    };

    // At 60 the edges are drawn on a 60 x 40 copy and come back at the destination's size.
    sketchFromEdges (photo, out, 1.0f, 60.0f);
    EXPECT_FALSE (isFlat (out));
    const auto atSixty = filterstest::bytesOf (out);
    sketchFromEdges (photo, out, 1.0f, 120.0f);
    EXPECT_NE (filterstest::bytesOf (out), atSixty);

    // Larger than the image: the copy is enlarged first, and the edges still show.
    SxImageAlphaByte enlarged (photo);
    sketchFromEdges (enlarged, enlarged, 1.0f, 300.0f);
    EXPECT_FALSE (isFlat (enlarged));
    EXPECT_EQ (enlarged.width, 120);
    sketchAlphaAtSize (out, 0.5f, 0.5f, 50.0f);
    EXPECT_FALSE (isFlat (out));

    // Sizes of one pixel or less (or none) work on a single pixel: one value everywhere.
    for (float size : { 0.0f, -5.0f, std::nanf (""), 1.0f })
    {
        sketchFromEdges (photo, out, 1.0f, size);
        EXPECT_TRUE (isFlat (out)) << size;
        // The call before left out flat, so it is given a real picture again; otherwise the next
        // flatness check would pass even if sketchAlphaAtSize did nothing.
        sketchFromEdges (photo, out, 1.0f, 60.0f);
        sketchAlphaAtSize (out, 1.0f, 0.0f, size);
        EXPECT_TRUE (isFlat (out)) << size;
    }
    for (auto [w, h] : filterstest::tinySizes())
    {
        // With its sides swapped, b can differ in size from its source. The closing checks make
        // sure that the filters did not resize the images.
        SxImageAlphaByte a (w, h), b (h, w);
        sketchFromEdges (a, b, 1.0f, 10.0f);
        sketchAlphaAtSize (a, 1.0f, 1.0f, 10.0f);
        photocopyAlphaPreset (a, a, 3.0f);
        divideByBlur (a, a, 2.0f, 0.5f);
        adaptiveThresholdAlpha (a, a, 2.0f, 0.5f);
        blurBevelAlpha (a, b, 2, nullptr);
        blurBevelAlpha (a, a, 3, nullptr);

        SxImageRgbaBytes c (w, h), d (w, h);
        adaptiveThresholdRgba (c, d, 2.0f, 0.5f);
        adaptiveThresholdRgba (c, c, 2.0f, 0.5f);
        gradientMapSharpened (c, { 1u, 2u, 3u, 4u, 5u, 6u });
        EXPECT_EQ (a.width, w);
        EXPECT_EQ (b.height, w);
        EXPECT_EQ (c.height, h);
    }
}

TEST (DivideByBlur, FlatZeroAndLevels)
{
    // Before the levels a flat non-zero image is 255 everywhere and stays so; zero stays 0.
    auto flat = filled (16, 12, 90), zero = filled (16, 12, 0);
    SxImageAlphaByte out (16, 12);
    divideByBlur (flat, out, 3.0f, 0.6f);
    EXPECT_EQ (filterstest::bytesOf (out), std::vector<juce::uint8> (192, 255));
    sketchLines (zero, out, 3.0f, 7.0f, 8.0f, 0.6f);
    EXPECT_EQ (filterstest::bytesOf (out), std::vector<juce::uint8> (192, 0));

    SxImageAlphaByte mismatched (3, 3);
    // A destination of another size has to stay at zero instead of being filled in part.
    divideByBlur (flat, mismatched, 3.0f, 0.6f);
    EXPECT_EQ (filterstest::bytesOf (mismatched), std::vector<juce::uint8> (9, 0));
}

TEST (AdaptiveThreshold, BiasAndLocalMean)
{
    // One pixel slightly below a flat surround: bias 1 compares with the mean itself.
    auto image = filled (21, 21, 100);
    image.getLine (10)[10] = 95;
    SxImageAlphaByte out (21, 21);
    // At bias 1 nothing is subtracted from the mean. The 95 lies below a local mean of nearly 100
    // and turns black; the corner is not below its mean and stays white.
    adaptiveThresholdAlpha (image, out, 3.0f, 1.0f);
    EXPECT_EQ (out.getLine (10)[10], 0);
    EXPECT_EQ (out.getLine (0)[0], 255);
    adaptiveThresholdAlpha (image, out, 3.0f, 0.0f); // an offset of 12.75 keeps it white
    EXPECT_EQ (out.getLine (10)[10], 255);
    adaptiveThresholdAlpha (image, out, 3.0f, std::nanf (""));
    EXPECT_EQ (out.getLine (10)[10], 255);

    SxImageRgbaBytes colour (21, 21), colourOut (21, 21);
    for (int i = 0; i < 21 * 21; ++i)
        colour.pixels[i] = makeSxColour (77, 100, 100, 100);
    colour.setPixel (makeSxColour (77, 95, 95, 95), 10, 10);
    adaptiveThresholdRgba (colour, colourOut, 3.0f, 1.0f);
    EXPECT_EQ (colourOut.getPixel (10, 10), makeSxColour (77, 0, 0, 0));
    EXPECT_EQ (colourOut.getPixel (0, 0), makeSxColour (77, 255, 255, 255));
}

TEST (AdaptiveThreshold, EqualsThePlainMeanComparison)
{
    // Every bias, odd widths (a tail after the vector loop), into another image and in place.
    for (int width : { 1, 17, 40 })
        for (float bias : { 0.0f, 0.2f, 0.5f, 0.61f, 1.0f, 2.0f })
            for (float radius : { 1.5f, 7.0f })
            {
                SxImageAlphaByte photo (width, 19), out (width, 19), mean (width, 19);
                filterstest::fillPhotoLike (photo, 5);
                adaptiveThresholdAlpha (photo, out, radius, bias);
                blurAlpha (photo, mean, radius);
                // Bias is held to 0 to 1 and maps to an offset from 12.75 down to 0: 0.2 gives
                // about 10.2, and 2 acts like 1.
                const double offset = (1.0 - std::clamp ((double) bias, 0.0, 1.0)) * 12.75f;
                std::vector<juce::uint8> expected;
                // Just strictly darker pixels turn to 0; one that equals the threshold is white.
                for (int y = 0; y < 19; ++y)
                    for (int x = 0; x < width; ++x)
                        expected.push_back ((double) photo.getLine (y)[x] < (double) mean.getLine (y)[x] - offset ? 0 : 255);
                ASSERT_EQ (filterstest::bytesOf (out), expected) << width << " " << bias << " " << radius;
                // The in-place run comes last because it overwrites photo, from which the mean and
                // the expected bytes were made.
                adaptiveThresholdAlpha (photo, photo, radius, bias);
                ASSERT_EQ (filterstest::bytesOf (photo), expected) << "in place " << width << " " << bias;
            }
}

//==============================================================================
TEST (BlurBevel, DilatesWithoutACallbackAndClampsMappedValues)
{
    SxImageAlphaByte mask (20, 20), out (20, 20);
    mask.getLine (10)[10] = 255;
    // With no callback the one set pixel spreads to its neighbour at the full 255 instead of
    // fading.
    blurBevelAlpha (mask, out, 2, nullptr);
    EXPECT_EQ (out.getLine (10)[10], 255);
    EXPECT_EQ (out.getLine (10)[11], 255);
    EXPECT_EQ (out.getLine (0)[0], 0);

    struct Amplify final : SxBevelCallback
    {
        float map (float v, float, float, float) override { return v * 100.0f; }
    } amplify;
    blurBevelAlpha (mask, out, 2, &amplify);
    EXPECT_EQ (out.getLine (10)[11], 255); // 100 x a blurred value would leave the byte range
    EXPECT_EQ (out.getLine (0)[0], 0);

    blurBevelAlpha (mask, out, 0, nullptr);
    EXPECT_EQ (filterstest::bytesOf (out), filterstest::bytesOf (mask));
}

TEST (GradientMap, SharpenedRampOf252Entries)
{
    std::vector<juce::uint32> colours { makeSxColour (255, 0, 0, 0), makeSxColour (255, 255, 0, 0), makeSxColour (255, 0, 255, 0),
                                        makeSxColour (255, 0, 0, 255), makeSxColour (255, 255, 255, 255) };
    // In whole numbers 255 / 4 is 63, and the four steps between five colours take 63 entries
    // each, which gives 252.
    const auto ramp = buildColourRamp (colours, 255 / 4, false);
    ASSERT_EQ (ramp.size(), 252u);

    // Both 249 and 255 land on 251, the last entry, so the brightest greys don't index past the
    // ramp.
    const struct { int grey; size_t index; } cases[] = { { 255, 251 }, { 249, 251 }, { 248, 250 }, { 0, 0 } };
    for (const auto& c : cases)
    {
        // A uniform image gives the sharpening nothing to work on, so the grey alone picks the
        // entry. The whole word is compared, which means the alpha has to be the ramp's too, not
        // the 10 set here.
        SxImageRgbaBytes image (8, 8);
        for (int i = 0; i < 64; ++i)
            image.pixels[i] = makeSxColour (10, (juce::uint8) c.grey, (juce::uint8) c.grey, (juce::uint8) c.grey);
        gradientMapSharpened (image, colours);
        EXPECT_EQ (image.getPixel (3, 3), ramp[c.index]) << c.grey;
    }

    SxImageRgbaBytes image (4, 4);
    const auto before = filterstest::wordsOf (image);
    // One colour can't form a ramp, and the image has to stay as it was.
    gradientMapSharpened (image, { colours[0] });
    EXPECT_EQ (filterstest::wordsOf (image), before);
}
} // namespace
