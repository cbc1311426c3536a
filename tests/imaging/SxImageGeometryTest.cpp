/*
 * Runs the drawing, resizing, sampling, channel, bounds and tiling calls on small images and
 * compares the pixels with values worked out by hand or by a plain loop. Rectangles given to the
 * drawing calls include their right and bottom edges, so { 0, 0, 9, 9 } is 10 x 10 pixels. Among
 * the scaling modes, 0 takes the nearest pixel, 1 interpolates, 3 averages a box and 4 chooses
 * between 1 and 3 by whether the image shrinks.
 */
#include "ImagingTestHelpers.h"

#include "imaging/SxImageGeometry.h"
#include "imaging/SxPixelArea.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace imagingtest;

namespace
{
constexpr juce::uint32 grey (int v) { return makeSxColour (255, (juce::uint8) v, (juce::uint8) v, (juce::uint8) v); }
} // namespace

TEST (SxPixelArea, RegionsAreClippedAndWholeImageFormsAgree)
{
    for (const auto* region : wholeImageRegions())
    {
        const auto area = SxPixelArea::ofRegion (region, 7, 5);
        EXPECT_EQ (area.left, 0);
        EXPECT_EQ (area.right, 6);
        EXPECT_EQ (area.bottom, 4);
    }
    // Edges are cut to whole numbers and limited to the image: 2.5 becomes row 2, 3.9 row 3, -3
    // column 0 and 20 the last column, 6.
    const auto partly = SxPixelArea::ofRegion (SxRectF (-3.0f, 2.5f, 20.0f, 3.9f), 7, 5);
    EXPECT_EQ (partly.left, 0);
    EXPECT_EQ (partly.right, 6);
    EXPECT_EQ (partly.top, 2);
    EXPECT_EQ (partly.bottom, 3);
    EXPECT_TRUE (SxPixelArea::ofRegion (SxRectF (20.0f, 20.0f, 30.0f, 30.0f), 7, 5).isEmpty());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE (SxPixelArea::ofRegion (SxRectF (nan, nan, nan, nan), 7, 5).isEmpty());
}

// The region's top left corner lands on the given point even when either lies outside its image,
// so clipping must not shift the rest. For { -3, -3, 2, 2 } at (0, 0) the offset is 3: target (3,
// 3) gets source (0, 0), and columns 0 to 2 keep grey 9.
TEST (SxImageGeometry, CopyRectClipsToBothImages)
{
    const auto source = noiseImage (4, 4);
    struct Case { SxRectF region; float px, py; };
    for (const auto& c : { Case { { 0, 0, 3, 3 }, -2, -1 }, Case { { 1, 1, 9, 9 }, 4, 3 }, Case { { -3, -3, 2, 2 }, 0, 0 },
                           Case { { 0, 0, 3, 3 }, 100, 100 }, Case { { 2, 1, 3, 2 }, 2, 1 } })
    {
        auto target = uniformImage (6, 5, grey (9));
        copyRect (*target, *source, c.region, { c.px, c.py });
        const int dx = (int) c.px - (int) c.region.left, dy = (int) c.py - (int) c.region.top;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x)
            {
                const int sx = x - dx, sy = y - dy;
                const bool copied = x >= (int) c.px && y >= (int) c.py && sx >= std::max (0, (int) c.region.left) && sy >= std::max (0, (int) c.region.top)
                                    && sx <= (int) c.region.right && sy <= (int) c.region.bottom && source->isInside (sx, sy);
                EXPECT_EQ (target->getPixel (x, y), copied ? source->getPixel (sx, sy) : grey (9)) << x << "," << y;
            }
    }
}

TEST (SxImageGeometry, EqualSizedScaledDrawIsAPlainCopyInEveryMode)
{
    const auto source = noiseImage (10, 10);
    auto target = makeSxRef<SxImageRgbaBytes> (16, 16);
    // Mode 6 draws nothing when the sizes differ, but both rectangles here are 10 x 10, and equal
    // sizes are copied whatever the mode.
    drawScaled (*target, *source, { 0, 0, 9, 9 }, { 5, 5, 14, 14 }, 6);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ (target->getPixel (x + 5, y + 5), source->getPixel (x, y));
    EXPECT_EQ (target->getPixel (4, 4), 0u);
}

TEST (SxImageGeometry, AutomaticModeAveragesWhenShrinkingAndInterpolatesWhenGrowing)
{
    const auto source = noiseImage (100, 100);
    auto small = makeSxRef<SxImageRgbaBytes> (50, 50);
    drawScaled (*small, *source, { 0, 0, 99, 99 }, { 0, 0, 49, 49 }, 4);
    for (int y = 0; y < 50; y += 7)
        for (int x = 0; x < 50; x += 5)
            for (int c = 0; c < 4; ++c)
            {
                int sum = 0;
                // At half size each result is the mean of a 2 x 2 source block, taken per byte and
                // cut down: a sum of 43 gives 10.75, stored as 10.
                for (int j = 0; j < 2; ++j)
                    for (int i = 0; i < 2; ++i)
                        sum += source->getLine (2 * y + j)[4 * (2 * x + i) + c];
                ASSERT_EQ (small->getLine (y)[4 * x + c], (int) (0.25f * (float) sum));
            }

    auto large = makeSxRef<SxImageRgbaBytes> (200, 200);
    drawScaled (*large, *source, { 0, 0, 99, 99 }, { 0, 0, 199, 199 }, 4);
    // The step is 100 / 200 = 0.5 from the pixel counts, not 99 / 199 from the edges, so column 11
    // samples source 5.5.
    for (int y = 0; y < 200; y += 13)
        for (int x = 0; x < 200; x += 11)
            ASSERT_EQ (large->getPixel (x, y), samplePixel (*source, (float) x * 0.5f, (float) y * 0.5f, 1));
}

TEST (SxImageGeometry, ScaledDrawModesOnASmallImage)
{
    // A 2 x 1 source drawn into 4 x 1 and 1 x 1 destinations.
    const auto source = imageOf (2, 1, { grey (0), grey (200) });
    struct Case { int mode, width; std::vector<juce::uint32> expected; };
    // At width 4 the columns read source 0, 0.5, 1 and 1.5. Mode 0 cuts these to 0, 0, 1, 1; mode
    // 1 gives 100 at 0.5 and holds the last pixel at 1.5. Mode 6 leaves the 7s alone.
    for (const auto& c : { Case { 0, 4, { grey (0), grey (0), grey (200), grey (200) } },
                           Case { 1, 4, { grey (0), grey (100), grey (200), grey (200) } },
                           Case { 3, 4, { grey (0), grey (0), grey (200), grey (200) } },
                           Case { 3, 1, { grey (100) } },
                           Case { 6, 4, { 7u, 7u, 7u, 7u } } })
    {
        auto target = uniformImage (c.width, 1, 7u);
        drawScaled (*target, *source, { 0, 0, 1, 0 }, { 0, 0, (float) c.width - 1, 0 }, c.mode);
        EXPECT_EQ (wordsOf (*target), c.expected) << "mode " << c.mode << " width " << c.width;
    }
}

TEST (SxImageGeometry, NearestAndBoxReadZeroOutsideTheSource)
{
    const auto source = uniformImage (2, 2, grey (255));
    auto target = makeSxRef<SxImageRgbaBytes> (4, 4);
    drawScaled (*target, *source, { -2, -2, 1, 1 }, { 0, 0, 1, 1 }, 0);
    EXPECT_EQ (target->getPixel (0, 0), 0u);      // source (-2, -2)
    EXPECT_EQ (target->getPixel (1, 1), grey (255)); // source (0, 0)
    // Outside positions add zero but still count in the divisor: 4 * 255 / 8 = 127.5, cut to 127.
    drawScaled (*target, *source, { -2, 0, 1, 1 }, { 0, 0, 0, 0 }, 3);
    // The box spans columns -2..1 and rows 0..1: 8 positions, 4 of them inside.
    EXPECT_EQ (target->getPixel (0, 0), makeSxColour (127, 127, 127, 127));
}

TEST (SxImageGeometry, ResizeModesAndSpecialModes)
{
    auto transparent = noiseImage (8, 6);
    // A resize with mode 6 or 50 takes the new size but no old pixels: each word is 0.
    resize (*transparent, 5, 4, 6);
    EXPECT_EQ (transparent->width, 5);
    EXPECT_EQ (transparent->height, 4);
    EXPECT_EQ (wordsOf (*transparent), std::vector<juce::uint32> (20, 0u));

    auto zeroed = noiseImage (8, 6);
    resize (*zeroed, 16, 12, 50);
    EXPECT_EQ (wordsOf (*zeroed), std::vector<juce::uint32> (16 * 12, 0u));

    const auto source = noiseImage (8, 6);
    // Mode 4 must match an explicit mode: 3 for shrinking 8 x 6 to 4 x 3, 1 for growing it to 16 x
    // 12.
    for (const auto& [w, h, expectedMode] : { std::tuple { 4, 3, 3 }, std::tuple { 16, 12, 1 } })
    {
        auto viaResize = source->clone();
        resize (*viaResize, w, h, 4);
        auto direct = makeSxRef<SxImageRgbaBytes> (w, h);
        drawScaled (*direct, *source, { 0, 0, 7, 5 }, SxRectF::wholeImage (w, h), expectedMode);
        EXPECT_EQ (wordsOf (*viaResize), wordsOf (*direct));
    }

    auto impossible = noiseImage (4, 4);
    resize (*impossible, -3, 100000000, 1);
    EXPECT_FALSE (impossible->hasPixels());
}

// Where a colour image turns mode 4 into interpolation for growing, the mask version takes mode 3:
// 100 columns resized to 200 must equal copyScaled in mode 3.
TEST (SxImageGeometry, AlphaResizeChoosesModeFourTheOtherWay)
{
    const auto mask = noiseMask (100, 20);
    auto grown = makeSxRef<SxImageAlphaByte> (*mask);
    resize (*grown, 200, 20, 4);
    SxImageAlphaByte expected (200, 20);
    SxRectF from (0, 0, 100, 20), to (0, 0, 200, 20);
    expected.copyScaled (*mask, from, to, 3);
    EXPECT_EQ (bytesOf (*grown), bytesOf (expected));

    auto zero = makeSxRef<SxImageAlphaByte> (*mask);
    resize (*zero, 50, 10, 5);
    EXPECT_EQ (bytesOf (*zero), std::vector<juce::uint8> (500, 0));
}

TEST (SxImageGeometry, SamplingClampsAndNeverWraps)
{
    // Positions past an edge take the edge pixel: at column 2 there is no column 3 to blend with,
    // -5 reads column 0, and NaN also ends at column 0.
    const auto image = imageOf (3, 1, { grey (10), grey (20), grey (30) });
    EXPECT_EQ (samplePixel (*image, 2.0f, 0.0f, 1), grey (30));
    EXPECT_EQ (samplePixel (*image, -5.0f, -5.0f, 1), grey (10));
    EXPECT_EQ (samplePixel (*image, 0.5f, 0.0f, 1), grey (15));
    EXPECT_EQ (samplePixel (*image, std::numeric_limits<float>::quiet_NaN(), 0.0f, 2), grey (10));

    // A black-white edge overshoots in both cubic forms: clamped to 0 and 255.
    const auto edge = imageOf (4, 1, { grey (0), grey (0), grey (255), grey (255) });
    for (int mode : { 2, 3 })
    {
        // At 0.5 the four columns read hold 0, 0, 0, 255 and the curve dips below 0; at 2.6 they
        // hold 0, 255, 255, 255 and it rises above 255.
        EXPECT_EQ (sxRed (samplePixel (*edge, 2.0f, 0.0f, mode)), 255);
        EXPECT_EQ (sxRed (samplePixel (*edge, 0.5f, 0.0f, mode)), 0);
        EXPECT_EQ (sxRed (samplePixel (*edge, 2.6f, 0.0f, mode)), 255);
    }
    EXPECT_FLOAT_EQ (cubicBlendWeight (0.0f, 1, 2, 3, 4), 2.0f);
    EXPECT_FLOAT_EQ (cubicBlendWeight (1.0f, 1, 2, 3, 4), 3.0f);
}

TEST (SxImageGeometry, ResizeToFillShowsTheMiddleOfAWideImage)
{
    auto image = makeSxRef<SxImageRgbaBytes> (1000, 500);
    // Dividing by 4 keeps 1000 columns within a byte (249 at most) and makes neighbours equal in
    // fours, so interpolating inside such a group does not change the value.
    for (int y = 0; y < 500; ++y)
        for (int x = 0; x < 1000; ++x)
            image->setPixel (grey (x / 4), x, y);
    // Height sets the scale: with 500 rows going into 300, the 300 columns show 500 of the
    // source's 1000, so 250 are cut on each side.
    resizeToFill (*image, { 0, 0, 299, 299 }, 1);
    ASSERT_EQ (image->width, 300);
    ASSERT_EQ (image->height, 300);
    EXPECT_EQ (sxRed (image->getPixel (0, 150)), 250 / 4);   // source column 250
    EXPECT_EQ (sxRed (image->getPixel (299, 150)), 748 / 4); // source column 748.3
}

TEST (SxImageGeometry, FitRectToBoxAlwaysFits)
{
    struct Case { SxRectF rect, box; float width, height; };
    // The smaller of the two ratios is used and a small rectangle is not enlarged: 2000 x 1000
    // into 1000 x 400 takes 0.4 and gives 800 x 400, while 100 x 50 stays as it is.
    for (const auto& c : { Case { { 0, 0, 1999, 999 }, { 0, 0, 999, 799 }, 1000, 500 },
                           Case { { 0, 0, 1999, 999 }, { 0, 0, 999, 999 }, 1000, 500 },
                           Case { { 10, 20, 509, 2019 }, { 0, 0, 999, 999 }, 250, 1000 },
                           Case { { 0, 0, 99, 49 }, { 0, 0, 999, 999 }, 100, 50 },
                           Case { { 0, 0, 1999, 999 }, { 0, 0, 999, 399 }, 800, 400 } })
    {
        // The rectangle is changed in place and also returned; its top left corner stays, even at
        // (10, 20).
        auto rect = c.rect;
        const auto result = fitRectToBox (rect, c.box);
        EXPECT_EQ (result, rect);
        EXPECT_EQ (rect.left, c.rect.left);
        EXPECT_EQ (rect.top, c.rect.top);
        EXPECT_EQ (rect.right - rect.left + 1, c.width);
        EXPECT_EQ (rect.bottom - rect.top + 1, c.height);
    }

    auto image = noiseImage (40, 20);
    resizeToFitBox (*image, { 0, 0, 9, 9 });
    EXPECT_EQ (image->width, 10);
    EXPECT_EQ (image->height, 5);
    resizeToFitBox (*image, { 0, 0, 99, 99 });
    EXPECT_EQ (image->width, 10);
}

TEST (SxImageGeometry, ChannelsAndGreyCopies)
{
    const auto image = imageOf (2, 1, { makeSxColour (1, 2, 3, 4), makeSxColour (5, 6, 7, 8) });
    SxImageAlphaByte channel (2, 1);
    // Channels count alpha, red, green, blue from 0, and an index above 3 is taken as 3, so k = 4
    // reads blue, 8, again.
    for (int k = 0; k < 5; ++k)
    {
        extractChannel (*image, channel, k);
        EXPECT_EQ (channel.getLine (0)[1], std::min (k, 3) + 5);
    }
    SxImageAlphaByte wrongSize (3, 1);
    extractChannel (*image, wrongSize, 1);
    EXPECT_EQ (bytesOf (wrongSize), std::vector<juce::uint8> (3, 0));

    auto target = makeSxRef<SxImageRgbaBytes> (2, 1);
    // The channel still holds the loop's last result, 4 and 8, which goes into green.
    insertChannel (*target, channel, 2);
    EXPECT_EQ (target->getPixel (1, 0), makeSxColour (0, 0, 8, 0));

    SxImageAlphaByte mask (3, 3);
    mask.getLine (0)[0] = 77;
    setFromAlpha (*target, mask);
    EXPECT_EQ (target->getPixel (0, 0), grey (77));
    // Unlike setFromAlpha, this puts the mask value in all four bytes, alpha included: 77 is 0x4d.
    copyAlphaRegionAsGrey (*target, mask, { 0, 0, 0, 0 }, { 1, 0 });
    EXPECT_EQ (target->getPixel (1, 0), 0x4d4d4d4du);
}

TEST (SxImageGeometry, BoundsAboveAThreshold)
{
    SxImageAlphaByte mask (6, 4);
    // With nothing above the threshold the box comes back inside out, left 6 past right 0.
    EXPECT_EQ (getBoundsAbove (mask, 0), SxRectF (6, 4, 0, 0));
    mask.getLine (1)[2] = 9;
    mask.getLine (3)[4] = 200;
    EXPECT_EQ (getBoundsAbove (mask, 0), SxRectF (2, 1, 4, 3));
    // A value must exceed the threshold, so the 9 no longer counts.
    EXPECT_EQ (getBoundsAbove (mask, 9), SxRectF (4, 3, 4, 3));

    // The last word has just its alpha byte set, so the colour image is measured by alpha.
    const auto image = imageOf (2, 2, { 0u, 0u, 0u, 0x000000ffu });
    EXPECT_EQ (getBoundsAbove (*image, 0), SxRectF (1, 1, 1, 1));
    EXPECT_EQ (getChannelAngle (*image, 0, 0), 0.0f);
}

TEST (SxImageGeometry, PatternsAndNineSlices)
{
    const auto tile = imageOf (2, 1, { grey (10), grey (90) });
    auto target = makeSxRef<SxImageRgbaBytes> (5, 1);
    fillWithPattern (*target, *tile, 1.0f);
    EXPECT_EQ (wordsOf (*target), (std::vector<juce::uint32> { grey (10), grey (90), grey (10), grey (90), grey (10) }));

    std::array<SxRef<SxImageRgbaBytes>, 9> parts;
    std::array<const SxImageRgbaBytes*, 9> pointers {};
    for (int i = 0; i < 9; ++i)
    {
        parts[(size_t) i] = uniformImage (2, 2, grey (i * 20 + 10));
        pointers[(size_t) i] = parts[(size_t) i].get();
    }
    auto frame = makeSxRef<SxImageRgbaBytes> (10, 8);
    // Corner parts keep their 2 x 2 pixels; the edges and the centre stretch over the 6 columns
    // and 4 rows between.
    drawNineSlice (*frame, pointers, 1.0f, { 0, 0, 9, 7 });
    const int expectedPart[8][10] = { { 0, 0, 1, 1, 1, 1, 1, 1, 2, 2 }, { 0, 0, 1, 1, 1, 1, 1, 1, 2, 2 },
                                      { 3, 3, 4, 4, 4, 4, 4, 4, 5, 5 }, { 3, 3, 4, 4, 4, 4, 4, 4, 5, 5 },
                                      { 3, 3, 4, 4, 4, 4, 4, 4, 5, 5 }, { 3, 3, 4, 4, 4, 4, 4, 4, 5, 5 },
                                      { 6, 6, 7, 7, 7, 7, 7, 7, 8, 8 }, { 6, 6, 7, 7, 7, 7, 7, 7, 8, 8 } };
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x)
            // The parts are stretched bilinearly, whose truncation may take 1 off a uniform colour.
            EXPECT_NEAR (sxRed (frame->getPixel (x, y)), expectedPart[y][x] * 20 + 10, 1) << x << "," << y;
}

TEST (SxImageGeometry, ScaledDrawsGiveTheSameBytesOnAnyProcessorCount)
{
    const auto source = noiseImage (301, 203);
    std::vector<std::vector<juce::uint32>> results;
    for (int cpus : { 1, 2, 4 })
    {
        ScopedCpuCount scope (cpus);
        std::vector<juce::uint32> all;
        for (int mode : { 0, 1, 3 })
        {
            auto target = makeSxRef<SxImageRgbaBytes> (97, 151);
            // The destination runs past the left, right and bottom of the 97 x 151 target, so
            // clipping is covered too.
            drawScaled (*target, *source, { 3, 2, 290, 200 }, { -4, 1, 99, 160 }, mode);
            const auto words = wordsOf (*target);
            all.insert (all.end(), words.begin(), words.end());
        }
        results.push_back (all);
    }
    EXPECT_EQ (results[0], results[1]);
    EXPECT_EQ (results[0], results[2]);
}
