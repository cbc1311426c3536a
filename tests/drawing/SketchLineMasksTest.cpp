/*
 * Checks pencil-line masks taken from a flat grey image and from small synthetic pictures, and the
 * oil-paint sketch that repaints a picture in place and hands back a mask of its size. The helpers
 * build a grid picture with a transparent strip and a round dab, and a scoped override sets the
 * reported CPU count. Painted results are compared byte for byte between runs, so they must not
 * depend on the thread count or on unseeded randomness.
 */
#include "core/PlatformQueries.h"
#include "core/SxPixelHelpers.h"
#include "drawing/pencil/SxSketchLineMasks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
SxImageRgbaBytes makeSketchPicture (int w, int h)
{
    SxImageRgbaBytes image (w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // In a 44 x 36 picture this makes columns 5, 16, 27 and 38 and rows 4, 13, 22 and 31
            // dark. Elsewhere the value runs from 184 to 200, a mild texture that stays far from
            // 30. Columns 0 to 3 get alpha 0.
            const bool line = x % 11 == 5 || y % 9 == 4;
            const auto v = (juce::uint8) (line ? 30 : 200 - (x + y) % 17);
            image.setPixel (makeSxColour ((juce::uint8) (x < 4 ? 0 : 255), v, (juce::uint8) (v / 2 + 40), v), x, y);
        }
    return image;
}

SxImageAlphaByte makeDab (int n)
{
    SxImageAlphaByte dab (n, n);
    // For n = 9 the centre is 4: pixel (0, 4) lies exactly 4 away and is set, while corner (0, 0)
    // is about 5.66 away and stays 0.
    const float c = (float) (n - 1) * 0.5f;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            dab.getLine (y)[x] = std::hypot ((float) x - c, (float) y - c) <= c ? 255 : 0;
    return dab;
}

// Holds the override for one scope. The destructor resets the source to null, not to a previous
// override, so these objects must not be nested.
struct ScopedCpuCount
{
    explicit ScopedCpuCount (int n) { setCpuCountSourceForTesting ([n] { return n; }); }
    ~ScopedCpuCount() { setCpuCountSourceForTesting (nullptr); }
};
} // namespace

TEST (SketchLineMasks, FlatGreyHasNoLinesAndLinesComeOutBright)
{
    SxImageAlphaByte flat (30, 20), out (30, 20);
    std::memset (flat.pixels, 140, 600);
    sketchLineMask (flat, out, nullptr, 4.0f, 0.0f, 0.7f);
    // Comparing with pixel 0 tests uniformity without fixing the value that a flat input maps to.
    for (int i = 1; i < 600; ++i)
        ASSERT_EQ (out.pixels[i], out.pixels[0]);

    const auto picture = makeSketchPicture (44, 36);
    SxImageAlphaByte lines (44, 36);
    sketchLineMaskFromImage (picture, lines, nullptr, 4.0f, 0.0f, 0.7f);
    // Row 20 is not a dark row, so column 16 is dark by itself: 30 against 195 at column 19.
    EXPECT_GT (lines.getLine (20)[16], lines.getLine (20)[19] + 40); // on a dark line vs beside it

    // The blur softens; a restricting mask of zeros clears everything.
    SxImageAlphaByte blurred (44, 36), none (44, 36);
    sketchLineMaskFromImage (picture, blurred, nullptr, 4.0f, 3.0f, 0.7f);
    EXPECT_NE (std::memcmp (blurred.pixels, lines.pixels, 44 * 36), 0);
    sketchLineMaskFromImage (picture, blurred, &none, 4.0f, 3.0f, 0.7f);
    for (int i = 0; i < 44 * 36; ++i)
        ASSERT_EQ (blurred.pixels[i], 0);

    // Mismatched sizes leave the destination alone.
    SxImageAlphaByte wrong (10, 10);
    std::memset (wrong.pixels, 77, 100);
    sketchLineMask (flat, wrong, nullptr, 4.0f, 0.0f, 0.7f);
    EXPECT_EQ (wrong.pixels[55], 77);
}

TEST (SketchLineMasks, TheImageFormIsOpaqueGreyOfTheMask)
{
    const auto picture = makeSketchPicture (25, 18);
    SxImageAlphaByte mask (25, 18);
    sketchLineMaskFromImage (picture, mask, nullptr, 3.0f, 1.0f, 0.5f);
    SxImageRgbaBytes image (25, 18);
    sketchLineImage (picture, image, nullptr, 3.0f, 1.0f, 0.5f);
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 25; ++x)
        {
            const auto v = mask.getLine (y)[x];
            ASSERT_EQ (image.getPixel (x, y), makeSxColour (255, v, v, v));
        }
}

TEST (SketchLineMasks, OilPaintSketchPaintsThePictureOverGreyAndGivesAMaskOfItsSize)
{
    const auto picture = makeSketchPicture (48, 30);
    const auto dab = makeDab (9);
    SxRef<SxImageAlphaByte> first, second;
    // The painting overwrites its argument, so the runs get copies and picture stays unpainted for
    // the last comparison.
    SxImageRgbaBytes a (picture), b (picture);
    oilPaintSketch (a, first, dab, 0.5f, 0.6f, 0.3f, 2.0f, false);
    oilPaintSketch (b, second, dab, 0.5f, 0.6f, 0.3f, 2.0f, false);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->width, 48);
    EXPECT_EQ (first->height, 30);
    EXPECT_EQ (std::memcmp (first->pixels, second->pixels, 48 * 30), 0); // the scatter is seeded
    EXPECT_EQ (std::memcmp (a.pixels, b.pixels, 48 * 30 * 4), 0);
    EXPECT_EQ (sxAlpha (a.getPixel (1, 10)), 255); // transparent parts lie on opaque grey now
    EXPECT_NE (std::memcmp (a.pixels, picture.pixels, 48 * 30 * 4), 0);

    // The painting's halves on two threads give the one-thread bytes.
    for (int n : { 2, 4 })
    {
        // Declared inside the loop so that the source is reset before the next count is set.
        ScopedCpuCount cpus (n);
        SxImageRgbaBytes c (picture);
        SxRef<SxImageAlphaByte> third;
        oilPaintSketch (c, third, dab, 0.5f, 0.6f, 0.3f, 2.0f, false);
        EXPECT_EQ (std::memcmp (a.pixels, c.pixels, 48 * 30 * 4), 0) << n;
        EXPECT_EQ (std::memcmp (first->pixels, third->pixels, 48 * 30), 0) << n;
    }

    SxImageRgbaBytes empty;
    // Starting from a real 3 x 3 mask shows that an empty picture clears the reference, not merely
    // that it leaves a null one alone.
    SxRef<SxImageAlphaByte> nothing = makeSxRef<SxImageAlphaByte> (3, 3);
    oilPaintSketch (empty, nothing, dab, 0.5f, 0.6f, 0.3f, 2.0f, true);
    EXPECT_EQ (nothing, nullptr);
}

TEST (SketchLineMasks, OilPaintSketchIsWhiteWhereFlatAndDarkAlongAStepEdge)
{
    // Left half black, right half white: one vertical edge in the middle.
    constexpr int w = 64, h = 40;
    SxImageRgbaBytes picture (w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto v = (juce::uint8) (x < w / 2 ? 0 : 255);
            picture.setPixel (makeSxColour (255, v, v, v), x, y);
        }
    SxRef<SxImageAlphaByte> mask;
    oilPaintSketch (picture, mask, makeDab (5), 0.5f, 0.8f, 1.0f, 0.0f, false);
    ASSERT_NE (mask, nullptr);
    // Columns 29 to 34 straddle the edge between 31 and 32. Taking the minimum lets the dark line
    // fall on either side of it, while columns 6 and 57 are far enough away to count as flat.
    int darkestOnEdge = 255;
    for (int x = w / 2 - 3; x <= w / 2 + 2; ++x)
        darkestOnEdge = std::min (darkestOnEdge, (int) mask->getLine (h / 2)[x]);
    for (int x : { 6, w - 7 })
        EXPECT_GE (mask->getLine (h / 2)[x], 250) << "flat at " << x;
    EXPECT_LT (darkestOnEdge, 128);
}

TEST (SketchLineMasks, OilPaintSketchWorksAtTheFittedSizePlusOne)
{
    // The expected sizes scale the longer side to one more than a target and drop fractions: 48 x
    // 30 grows by 49 / 48, and the height 30.625 becomes 30.
    struct Case { int width, height; bool limit; int workWidth, workHeight; };
    const Case cases[] = {
        { 3000, 2000, false, 3001, 2000 }, // scale 3001 / 3000
        { 3000, 2000, true, 1500, 1000 },  // 3000 x (1501 / 3000) comes out just under 1501 in single precision
        { 2000, 3000, false, 1334, 2001 }, // a portrait fitted into 2000 x 2000
        { 48, 30, false, 49, 30 },
        { 1, 1, true, 1501, 1501 },        // a small picture is enlarged to the limit
    };
    for (const auto& c : cases)
        EXPECT_EQ (oilPaintSketchWorkSize (c.width, c.height, c.limit), juce::Point<int> (c.workWidth, c.workHeight))
            << c.width << "x" << c.height << (c.limit ? " limited" : "");
    EXPECT_EQ (oilPaintSketchWorkSize (0, 5, true), juce::Point<int>());
}
