/*
 * Checks soft light blending, the four-image mask blend, stamps, swatch columns and polygon
 * filling. Expected pixels come either from working out the geometry by hand or from applying a
 * one-pixel function to the same inputs. The polygon tests pass their outlines through two small
 * helpers, because filling can add a point to the outline it is given. Mismatched sizes, extreme
 * coordinates and tiny images are covered too; several of those calls carry no expectation and
 * only have to return. The last test chains the blends so that one result depends on all of them.
 */
#include "FilterTestHelpers.h"
#include "FilterTestImages.h"
#include "core/SxPixelHelpers.h"
#include "filters/alpha/SxAlphaHelpers.h"
#include "filters/composite/SxSoftLightStamps.h"
#include "imaging/SxPointList.h"
#include "imaging/SxPolygonFill.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using filterstest::fillPhotoLike;
using filterstest::sameOnAnyCpuCount;
using filterstest::tinySizes;
using imagingtest::bytesOf;
using imagingtest::wordsOf;

TEST (SoftLight, BlackAndWhiteStayAndMidGreyBarelyMoves)
{
    for (int c = 0; c < 256; ++c)
    {
        EXPECT_EQ (softLight (0, c), 0);
        EXPECT_EQ (softLight (255, c), 255);
    }
    // Mid grey cannot be exactly neutral, since half of 255 is 127.5 and not 128, so a difference
    // of one level is allowed.
    for (int a = 0; a < 256; ++a)
        EXPECT_LE (std::abs (softLight (a, 128) - a), 1) << a;
}

TEST (SoftLight, TripleImagesTakeTheBlendAlphaAndNeedOneSize)
{
    SxImageRgbaBytes base (9, 4), blend (9, 4), out (9, 4);
    fillPhotoLike (base, 1);
    fillPhotoLike (blend, 2);
    softLightTripleImages (out, base, blend);
    for (int i = 0; i < 36; ++i)
    {
        const auto b = base.pixels[i], s = blend.pixels[i];
        // Each pass feeds its result back in as the base value while the blend value stays the
        // same, so the order of the two arguments matters.
        const auto triple = [] (int a, int c) { return softLight (softLight (softLight (a, c), c), c); };
        ASSERT_EQ (out.pixels[i], makeSxColour (sxAlpha (s), (juce::uint8) triple (sxRed (b), sxRed (s)),
                                                (juce::uint8) triple (sxGreen (b), sxGreen (s)), (juce::uint8) triple (sxBlue (b), sxBlue (s))));
    }
    // One column narrower than the other images. The call must leave the output from the first
    // blend as it was, not blend the part that overlaps.
    SxImageRgbaBytes small (8, 4);
    const auto before = wordsOf (out);
    softLightTripleImages (out, base, small);
    EXPECT_EQ (wordsOf (out), before);
}

TEST (SoftLight, ColourThroughAZeroMaskIsMidGrey)
{
    SxImageRgbaBytes base (6, 2), out (6, 2);
    fillPhotoLike (base, 4);
    // The test relies on a new mask holding only zeros; the colour passed below is opaque red, so
    // any leak through the mask would show in the red channel.
    SxImageAlphaByte mask (6, 2);
    softLightTripleColourMasked (out, base, mask, makeSxColour (255, 255, 0, 0));
    for (int i = 0; i < 12; ++i)
    {
        const auto b = base.pixels[i];
        const auto triple = [] (int a) { return softLight (softLight (softLight (a, 128), 128), 128); };
        // Alpha comes from the base here, unlike the two-image blend above, which takes it from
        // the blend image.
        ASSERT_EQ (out.pixels[i], makeSxColour (sxAlpha (b), (juce::uint8) triple (sxRed (b)), (juce::uint8) triple (sxGreen (b)),
                                                (juce::uint8) triple (sxBlue (b))));
    }
}

TEST (FourImageBlend, MaskEnds)
{
    SxImageRgbaBytes image (5, 3), one (5, 3), half (5, 3), quarter (5, 3);
    int seed = 1;
    for (auto* im : { &image, &one, &half, &quarter })
        fillPhotoLike (*im, seed++);
    SxImageAlphaByte zeros (5, 3), full (5, 3);
    std::fill_n (full.pixels, 15, (juce::uint8) 255);

    // The blend writes into its first argument, so it works on a clone and the original stays
    // available for comparison.
    auto kept = image.clone();
    blendFourImagesByMask (*kept, one, half, quarter, zeros);
    EXPECT_EQ (wordsOf (*kept), wordsOf (image));

    auto top = image.clone();
    blendFourImagesByMask (*top, one, half, quarter, full);
    for (int i = 0; i < 15; ++i)
    {
        // At full mask the result is the third image with the second blended over it at opacity 1.
        // The helper changes the pixel through its bytes, so expected starts as the lower layer
        // and ends as the result.
        auto expected = half.pixels[i];
        blendPixelWithOpacity (reinterpret_cast<juce::uint8*> (&expected), one.pixels[i], 1.0f);
        ASSERT_EQ (top->pixels[i], expected);
    }
}

TEST (Stamps, PlacedRectanglesAreClipped)
{
    SxImageRgbaBytes destination (10, 8), source (4, 4);
    std::fill_n (source.pixels, 16, makeSxColour (255, 9, 8, 7));
    // The 4 x 4 source covers x 8 to 11 and y -2 to 1. On a 10 x 8 image only x 8 to 9 and y 0 to
    // 1 remain, which is the condition tested below.
    drawImageAt (destination, source, 4, 4, 8.0f, -2.0f); // hangs over two edges
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ (destination.getPixel (x, y), x >= 8 && y < 2 ? makeSxColour (255, 9, 8, 7) : 0u) << x << "," << y;

    SxImageAlphaByte stamp (2, 2);
    std::fill_n (stamp.pixels, 4, (juce::uint8) 255);
    SxImageRgbaBytes painted (10, 8);
    stampColourAt (painted, stamp, makeSxColour (255, 1, 2, 3), 6, 6, -3.0f, 5.0f); // scaled to 6 x 6 and clipped
    // The stamp spans x -3 to 2 and y 5 to 10, leaving x 0 to 2 and y 5 to 7 after clipping. Two
    // points inside that area are checked, then one just right of it and one just above it.
    EXPECT_EQ (painted.getPixel (0, 7), makeSxColour (255, 1, 2, 3));
    EXPECT_EQ (painted.getPixel (2, 5), makeSxColour (255, 1, 2, 3));
    EXPECT_EQ (painted.getPixel (3, 5), 0u);
    EXPECT_EQ (painted.getPixel (0, 4), 0u);

    // These positions do not fit an int or are not numbers, and converting such a float to int is
    // undefined in C++, so range checks have to come before any conversion. The stamp call also
    // gets a negative width.
    for (float far : { 1.0e9f, -1.0e9f, std::nanf ("") })
    {
        drawImageAt (painted, source, 4, 4, far, far);
        stampColourAt (painted, stamp, 0xffffffffu, -3, 4, far, 2.0f);
    }
}

TEST (Stamps, SwatchColumnsOfTwelve)
{
    SxImageRgbaBytes image (200, 150);
    std::vector<juce::uint32> colours;
    for (int i = 0; i < 12; ++i)
        colours.push_back (makeSxColour (255, (juce::uint8) (i * 20), 7, 9));
    drawSwatchColumns (image, colours);
    // Swatches follow each other every 10 pixels, so the samples at y 5, 15 and so on up to 105
    // hit the eleven swatches of the first column near their middles.
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ (image.getPixel (5, 10 * i + 5), colours[(size_t) i]) << i;
    EXPECT_EQ (image.getPixel (15, 5), colours[11]) << "the twelfth tops the second column";
    // The second column holds a single swatch, so a point further down the same column must still
    // be empty.
    EXPECT_EQ (image.getPixel (15, 25), 0u);
    EXPECT_EQ (image.getPixel (40, 40), 0u);

    SxImageRgbaBytes narrow (19, 19);
    drawSwatchColumns (narrow, colours);
    EXPECT_EQ (wordsOf (narrow), std::vector<juce::uint32> (19 * 19, 0u)) << "no zero-sized swatch floods the image";
}

//==============================================================================
juce::Array<SxPoint> pointsOf (std::initializer_list<SxPoint> outline)
{
    juce::Array<SxPoint> points;
    for (auto p : outline)
        points.add (p);
    return points;
}

std::vector<juce::uint8> filled (int w, int h, std::initializer_list<SxPoint> outline, float value)
{
    SxImageAlphaByte mask (w, h);
    // A named array is needed here because fillPolygon may append a closing point to it.
    auto points = pointsOf (outline);
    fillPolygon (mask, points, value);
    return bytesOf (mask);
}

TEST (PolygonFill, SquareRowsAndColumnsAndValues)
{
    // Values up to 1 act as a fraction of 255 and larger ones as a byte level capped at 255: 0.5
    // gives 127.5, cut to 127, while 200 stays 200.
    for (auto [value, expected] : { std::pair { 0.5f, 127 }, std::pair { 200.0f, 200 }, std::pair { 1.0f, 255 }, std::pair { 900.0f, 255 } })
    {
        const auto mask = filled (30, 30, { { 10, 10 }, { 20, 10 }, { 20, 20 }, { 10, 20 } }, value);
        // The fill leaves out the bottom row and both side columns of the outline. The square from
        // 10 to 20 therefore fills rows 10 to 19 and columns 11 to 19, which is 10 rows of 9
        // pixels.
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x)
                ASSERT_EQ (mask[(size_t) (x + y * 30)], y >= 10 && y <= 19 && x >= 11 && x <= 19 ? expected : 0) << x << "," << y;
    }
    EXPECT_EQ (filled (30, 30, { { 2, 5 }, { 20, 5 }, { 9, 5 } }, 1.0f), std::vector<juce::uint8> (900, 0)) << "one row: nothing";
}

TEST (PolygonFill, OpenOutlineIsClosedInPlace)
{
    SxImageAlphaByte mask (10, 10);
    auto open = pointsOf ({ { 1, 1 }, { 8, 1 }, { 8, 8 } });
    // The three-point outline gains a copy of its first point and ends with four; the one below
    // already ends where it starts and must not grow again.
    fillPolygon (mask, open, 1.0f);
    EXPECT_EQ (open.size(), 4);
    auto closed = pointsOf ({ { 1, 1 }, { 8, 1 }, { 8, 8 }, { 1, 1 } });
    fillPolygon (mask, closed, 1.0f);
    EXPECT_EQ (closed.size(), 4);
}

TEST (PolygonFill, SlantedEdgesStepByTheIntegerErrorTerm)
{
    // A triangle whose left edge runs from (0, 0) to (5, 10): x advances by dx / dy = 0
    // each row plus one step whenever the error passes dy.
    const auto mask = filled (20, 12, { { 0, 0 }, { 5, 10 }, { 15, 0 } }, 1.0f);
    std::vector<int> firstColumn;
    // Stops before row 10, the row of the lowest corner, because the fill leaves the bottom row of
    // an outline empty.
    for (int y = 0; y < 10; ++y)
    {
        // Stays -1 when a row has no filled pixel, which can never match the expected column of 1
        // or more.
        int first = -1;
        for (int x = 0; x < 20; ++x)
            if (mask[(size_t) (x + y * 20)] != 0)
            {
                first = x;
                break;
            }
        firstColumn.push_back (first);
    }
    // Left edge x per row: 0, 0(e=10>10? no), 1, 1, 2, 2, 3, 3, 4, 4 -> first filled column is one more.
    int x = 0, error = 0;
    for (int y = 0; y < 10; ++y)
    {
        if (y > 0)
        {
            // The error grows by twice dx, and a step takes off twice dy. Row 1 reaches 10, which
            // is not above 10, so x stays 0; row 2 reaches 20, so x becomes 1 and the error
            // returns to 0.
            error += 2 * 5;
            if (error > 10)
            {
                ++x;
                error -= 20;
            }
        }
        EXPECT_EQ (firstColumn[(size_t) y], x + 1) << y;
    }
}

TEST (PolygonFill, PointListFillUsesTheEdgeTable)
{
    SxPointList list;
    for (auto p : { SxPoint { 3.7f, 1.2f }, SxPoint { 17.9f, 4.5f }, SxPoint { 11.0f, 13.8f }, SxPoint { 1.0f, 9.0f } })
        list.add (p);
    SxImageAlphaByte viaList (20, 16), viaEdgeTable (20, 16);
    list.fillPolygon (viaList, 255);
    // The list's coordinates with their fractions cut off: 17.9 becomes 17 and 13.8 becomes 13.
    // Rounding to the nearest pixel would give a different outline.
    fillPolygonEdgeTable (viaEdgeTable, { { 3, 1 }, { 17, 4 }, { 11, 13 }, { 1, 9 } }, 255);
    EXPECT_EQ (bytesOf (viaList), bytesOf (viaEdgeTable));
    // Guards against both fills agreeing only because neither drew anything.
    EXPECT_NE (bytesOf (viaList), std::vector<juce::uint8> (320, 0));
}

TEST (PolygonFill, FarPointsAndTinyMasks)
{
    for (auto [w, h] : tinySizes())
    {
        SxImageAlphaByte mask (w, h);
        auto points = pointsOf ({ { -5, -5 }, { 50, 0 }, { 3, 40 } });
        fillPolygon (mask, points, 1.0f);
        // Coordinates far outside the int range and one that is not a number, to exercise the edge
        // setup before any clipping to the mask.
        auto far = pointsOf ({ { -1.0e20f, 0 }, { 1.0e20f, 5 }, { 0, std::nanf ("") } });
        fillPolygon (mask, far, 1.0f);
    }
}

TEST (CompositeStamps, SameOnAnyCpuCountAndTinyImages)
{
    EXPECT_TRUE (sameOnAnyCpuCount ([]
    {
        // The images are built inside the lambda because the blends overwrite them; each run has
        // to start from the same pixels.
        SxImageRgbaBytes base (30, 200), blend (30, 200), out (30, 200);
        fillPhotoLike (base, 1);
        fillPhotoLike (blend, 2);
        SxImageAlphaByte mask (30, 200);
        fillPhotoLike (mask, 3);
        softLightTripleImages (out, base, blend);
        softLightTripleColourMasked (blend, base, mask, 0x80ff4020u);
        // The base is written last and reads the results of both earlier calls, so a difference in
        // any of the three can reach the words returned.
        blendFourImagesByMask (base, out, blend, out, mask);
        return wordsOf (base);
    }));
    for (auto [w, h] : tinySizes())
    {
        SxImageRgbaBytes a (w, h), b (w, h), c (w, h);
        SxImageAlphaByte mask (w, h);
        softLightTripleImages (a, b, c);
        softLightTripleColourMasked (a, b, mask, 0xffffffffu);
        blendFourImagesByMask (a, b, c, b, mask);
        drawImageAt (a, b, 3, 3, 0.0f, 0.0f);
        stampColourAt (a, mask, 0xffffffffu, 3, 3, 0.0f, 0.0f);
        drawSwatchColumns (a, { 0xffffffffu });
    }
}
} // namespace
