/*
 * Checks the mosaic filter from its parts up to whole pictures: lattices of tile corners, gradient
 * and magnitude maps, polygon filling and clipping, then rendered tiles. The steps meet in a
 * MosaicContext, which carries settings, vertices, maps and tile edges from one call to the next,
 * so a test that starts at a later step first fills the fields that step reads. Expected values
 * are worked by hand, taken from a plain form of the same step, or computed by OpenCV. Tests that
 * need known tile positions pass an irregularity of 1, because lower values let corners move.
 */
#include "FilterTestHelpers.h"
#include "FilterTestImages.h"
#include "core/SxPixelHelpers.h"
#include "filters/mosaic/SxEdgeRows.h"
#include "filters/mosaic/SxMosaicEdges.h"
#include "filters/mosaic/SxMosaicTiles.h"
#include "imaging/SxVectorPaths.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <array>
#include <cmath>

namespace
{
using filterstest::fillPhotoLike;
using filterstest::tinySizes;
using filtertest::matOf;
using imagingtest::bytesOf;
using imagingtest::uniformImage;
using imagingtest::wordsOf;

// The corners run top left, top right, bottom right, bottom left, which is clockwise with y
// pointing down. The light checks by edge index in SquareCoversRowsAndColumnsTenToNineteen rely on
// this starting corner and direction.
TilePolygon squareTile (float a, float b)
{
    TilePolygon p;
    p.count = 4;
    p.vertices[0] = { a, a };
    p.vertices[1] = { b, a };
    p.vertices[2] = { b, b };
    p.vertices[3] = { a, b };
    return p;
}

// Fills the light vector for tests that call the tile functions without renderMosaicTiles. At 135
// degrees the cosine is -0.7071 and is negated here, so the vector becomes (0.7071, 0.7071): right
// and down in picture coordinates, away from a light at the top left.
MosaicContext litContext()
{
    MosaicContext context;
    const double angle = context.settings.lightAngle * 3.1415927 / 180.0;
    context.lightX = (float) -std::cos (angle);
    context.lightY = (float) std::sin (angle);
    return context;
}

// A region of 100 with cells of 20 gives 5 rows and 5 columns, and one extra on both sides makes
// the stride 7. The lattice starts half a cell before the region, at -10, and ends at 110, so
// cellBase has to accept -1 as well as 5.
TEST (MosaicGrid, SquareLatticeHasMarginsBeyondTheRegion)
{
    MosaicContext context;
    context.settings.cellSize = 20.0f;
    buildSquareGrid (0, 0, 100, 100, context);
    EXPECT_EQ (context.rows, 5);
    EXPECT_EQ (context.columns, 5);
    EXPECT_EQ (context.rowStride, 7);
    // These multiples of ten are exact in float, so the points can be compared with plain
    // equality.
    const float expected[] = { -10, 10, 30, 50, 70, 90, 110 };
    for (int r = -1; r <= 5; ++r)
        for (int c = -1; c <= 5; ++c)
            EXPECT_EQ (context.vertices[(size_t) context.cellBase (r, c)],
                       juce::Point<float> (expected[c + 1], expected[r + 1]));
}

// The vertex count ties the storage to rows and rowStride: two margin rows are added to
// context.rows, while margin columns are already part of the stride. Indexing through cellBase
// stays in range only while this holds.
TEST (MosaicGrid, OtherLayoutsFillTheirLattices)
{
    for (auto build : { buildHexGrid, buildOctagonGrid, buildTriangleGrid })
    {
        MosaicContext context;
        context.settings.cellSize = 16.0f;
        build (0, 0, 64, 48, context);
        EXPECT_GT (context.rows, 0);
        EXPECT_EQ (context.vertices.size(), (size_t) (context.rows + 2) * (size_t) context.rowStride);
    }
}

TEST (MosaicGrid, FullIrregularityAndFlatMapsTakeTheFallback)
{
    MosaicContext context;
    context.settings.cellSize = 20.0f;
    context.settings.irregularity = 1.0f;
    // snapGridToEdges reads the magnitude map, which buildEdgeMaps would normally fill. Here a
    // constant 7 stands for a picture without edges, one byte per pixel of the 100 x 100 region.
    context.magnitude.assign (100 * 100, 7);
    buildSquareGrid (0, 0, 100, 100, context);
    const auto lattice = context.vertices;
    snapGridToEdges (0, 0, 100, 100, context);
    // At irregularity 1 the corners must stay exactly where the lattice put them, which is why
    // other tests use that setting to get predictable cells.
    EXPECT_EQ (context.vertices, lattice);

    // A flat map: nothing beats the window's first pixel, so every corner moves up and
    // left by half the window or one pixel less.
    context.settings.irregularity = 0.0f;
    context.vertices = lattice;
    snapGridToEdges (0, 0, 100, 100, context);
    // The loop takes in the margin vertices at -10 and 110 too, so corners outside the region must
    // get the same fallback shift. With cells of 20 half the window is 10, hence 10 or 9.
    for (size_t i = 0; i < lattice.size(); ++i)
    {
        const auto shift = lattice[i] - context.vertices[i];
        EXPECT_TRUE (shift.x == 10.0f || shift.x == 9.0f) << shift.x;
        EXPECT_TRUE (shift.y == 10.0f || shift.y == 9.0f) << shift.y;
    }
}

// The taps are 255 times the Gaussian, cut to integers: one step out 154.67 becomes 154, two steps
// 34.5 becomes 34, three steps 2.83 becomes 2. The smoothing divisor is their sum, 635, so a flat
// area keeps its value. The derivative multiplies by the distance before cutting (2 x 34.5 gives
// 69, 3 x 2.83 gives 8) and divides by the sum of absolute taps, 2 x 231 = 462, which bounds the
// result to 127 either side of zero.
TEST (MosaicEdges, KernelsForSigmaOne)
{
    const auto s = edgeSmoothingKernel (1.0f);
    EXPECT_EQ (s.taps, (std::array<int, 7> { 2, 34, 154, 255, 154, 34, 2 }));
    EXPECT_EQ (s.normaliser, 635);
    const auto d = edgeDerivativeKernel (1.0f);
    EXPECT_EQ (d.taps, (std::array<int, 7> { -8, -69, -154, 0, 154, 69, 8 }));
    EXPECT_EQ (d.normaliser, 462);
    // A sigma that is not a number must give the same taps as sigma 1 instead of spreading into
    // the kernel.
    EXPECT_EQ (edgeDerivativeKernel (std::nanf ("")).taps, d.taps);
}

// Gradients are stored with a bias of 128, so 128 means no slope. The outermost pixels of the
// region get magnitude 5 even in a flat picture, while the inner ones get 0.
TEST (MosaicEdges, UniformImageHasNoGradientAndARimOfFive)
{
    auto image = uniformImage (12, 9, makeSxColour (255, 90, 140, 30));
    MosaicContext context;
    buildEdgeMaps (*image, 0, 0, 12, 9, 1.0f, context);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x)
        {
            // The maps are packed by the width of the region, not by the picture's row length, so
            // a region narrower than the picture needs its own width here.
            const auto i = (size_t) (y * 12 + x);
            EXPECT_EQ (context.gradientX[i], 128);
            EXPECT_EQ (context.gradientY[i], 128);
            EXPECT_EQ (context.magnitude[i], (x == 0 || y == 0 || x == 11 || y == 8) ? 5 : 0);
        }
}

// The colour bytes are equal on both sides and only byte 0, the alpha, jumps from 0 to 255 at
// column 8. An edge search that looked at colour alone would report nothing. The picture does not
// change with y, so the vertical gradient has to stay at its bias.
TEST (MosaicEdges, AlphaStepAloneMakesAnEdge)
{
    auto image = uniformImage (16, 8, makeSxColour (0, 100, 100, 100));
    for (int y = 0; y < 8; ++y)
        for (int x = 8; x < 16; ++x)
            image->getLine (y)[4 * x] = 255;
    MosaicContext context;
    buildEdgeMaps (*image, 0, 0, 16, 8, 1.0f, context);
    // At column 8 the three taps on the right see 255 and those on the left see 0, so the sum is
    // 231 x 255 = 58905, and dividing by 462 gives 127 above the bias. A value below 128 would
    // mean the derivative's sign is swapped.
    EXPECT_GT (context.gradientX[4 * 16 + 8], 128);
    EXPECT_EQ (context.gradientY[4 * 16 + 8], 128);
    EXPECT_GT (context.magnitude[4 * 16 + 8], 50);
}

// The four bytes carry different signals, smooth waves, a ramp and hard steps, so a mix-up between
// channels or directions shows as a large difference. The ramp ends at 63 x 3 = 189 and does not
// wrap.
TEST (MosaicEdges, GradientsMatchOpenCvSeparableFilter)
{
    auto image = makeSxRef<SxImageRgbaBytes> (64, 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
        {
            auto* p = image->getLine (y) + 4 * x;
            p[0] = (juce::uint8) (128 + 60 * std::sin (x * 0.2 + y * 0.1));
            p[1] = (juce::uint8) (x * 3);
            p[2] = (juce::uint8) (128 + 90 * std::cos (y * 0.3));
            p[3] = (juce::uint8) ((x * y) % 256 > 128 ? 180 : 60);
        }

    const auto s = edgeSmoothingKernel (1.0f), d = edgeDerivativeKernel (1.0f);
    cv::Mat smooth (1, 7, CV_32F), derive (1, 7, CV_32F);
    for (int i = 0; i < 7; ++i)
    {
        // OpenCV gets the integer taps already divided, so both filters work with the same weights
        // and differ only in rounding.
        smooth.at<float> (i) = (float) s.taps[(size_t) i] / (float) s.normaliser;
        derive.at<float> (i) = (float) d.taps[(size_t) i] / (float) d.normaliser;
    }

    for (int direction : { 0, 1 })
    {
        auto ours = image->clone();
        gradientFilter (*image, *ours, direction, 1.0f, 0, 0, 64, 48);
        cv::Mat theirs;
        // sepFilter2D takes the horizontal kernel first: direction 0 derives along x and smooths
        // along y, direction 1 the reverse. It correlates without flipping the kernel, so the
        // signs agree. The delta of 128 is the maps' bias, and replicated borders match how our
        // filter treats pixels beyond the picture.
        cv::sepFilter2D (matOf (*image), theirs, CV_32F, direction == 0 ? derive : smooth, direction == 0 ? smooth : derive,
                         cv::Point (-1, -1), 128.0, cv::BORDER_REPLICATE);
        int compared = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                for (int b = 0; b < 4; ++b)
                {
                    const int v = ours->getLine (y)[4 * x + b];
                    const float t = theirs.at<cv::Vec4f> (y, x)[b];
                    // Our bytes stop at 0 and 255 while OpenCV's floats run on, so values at or
                    // near the ends are not comparable and are skipped.
                    if (v <= 0 || v >= 255 || t < 1.0f || t > 254.0f)
                        continue;
                    ++compared;
                    ASSERT_NEAR (v, t, 2.0f) << direction << " " << x << "," << y << " byte " << b;
                }
        // Guards against the skip above emptying the test: more than half of the 64 x 48 x 4 bytes
        // must really have been compared.
        EXPECT_GT (compared, 64 * 48 * 2);
    }
}

/** The three maps one after the other. */
std::vector<juce::uint8> mapsOf (const MosaicContext& context)
{
    // Starts from a copy, so the context is left as it was. Because the maps are joined whole, one
    // that is too long after reuse makes the comparison fail as surely as a wrong byte.
    auto bytes = context.gradientX;
    bytes.insert (bytes.end(), context.gradientY.begin(), context.gradientY.end());
    bytes.insert (bytes.end(), context.magnitude.begin(), context.magnitude.end());
    return bytes;
}

// The row loops at every vector tier against the plain steps (gradientFilter on a clone,
// maxDeviationChannel, the crop): whole pictures and regions off the origin, sizes that
// leave a tail after every vector step, kernels whose sums reach their extremes (pixels
// of 0 and 255) or fall on exact multiples of the divisor (flat patches).
TEST (MosaicEdges, RowLoopsGiveThePlainMapsAtEveryTier)
{
    auto photo = makeSxRef<SxImageRgbaBytes> (203, 61);
    fillPhotoLike (*photo, 5);
    auto extremes = makeSxRef<SxImageRgbaBytes> (37, 29);
    // Here x counts bytes, so x / 4 is the pixel and x % 4 the channel. Byte 2 is inverted against
    // the other three: at the first pixel they are 255 and it is 0. Neighbouring pixels thus reach
    // both extremes within the same vector.
    for (int y = 0; y < extremes->height; ++y)
        for (int x = 0; x < 4 * extremes->width; ++x)
            extremes->getLine (y)[x] = ((x / 4 + y / 3) % 3 == 0) != (x % 4 == 2) ? 255 : 0;

    struct Case
    {
        // The cases hold references, so both pictures must outlive the array.
        const SxImageRgbaBytes& image;
        int x0, y0, w, h;
        float sigma;
    };
    // The regions include a single pixel, one row, two columns and the last 3 x 3 corner of the
    // photo, where the kernel reaches past the border on two sides. Sigmas from 0.2 to 3 change
    // how far the taps spread.
    const Case cases[] = {
        { *photo, 0, 0, 203, 61, 1.0f },  { *photo, 9, 4, 170, 50, 1.0f }, { *photo, 0, 0, 203, 61, 0.6f },
        { *photo, 3, 2, 101, 33, 2.5f },  { *photo, 0, 0, 203, 61, 0.2f }, { *photo, 200, 58, 3, 3, 1.0f },
        { *photo, 50, 30, 1, 1, 1.0f },   { *photo, 40, 0, 2, 61, 1.0f },  { *photo, 0, 20, 203, 1, 1.0f },
        { *extremes, 0, 0, 37, 29, 1.0f }, { *extremes, 1, 1, 35, 27, 0.7f }, { *extremes, 0, 0, 37, 29, 3.0f },
    };
    // One context throughout, as the tiles reuse theirs: no byte of an earlier picture's
    // maps may stay behind.
    MosaicContext rows;
    // The old content is 21000 bytes of 7, more than the 203 x 61 = 12383 of the largest case, so
    // the maps have to shrink as well as be overwritten.
    rows.gradientX.assign (300 * 70, 7);
    rows.gradientY = rows.magnitude = rows.gradientX;
    for (const auto& c : cases)
    {
        MosaicContext plain;
        // The plain maps are built once per case in a fresh context and serve as the reference for
        // the three tiers. Their size is checked first, since two equally wrong empty results
        // would otherwise compare equal.
        buildEdgeMapsPlain (c.image, c.x0, c.y0, c.w, c.h, c.sigma, plain);
        ASSERT_EQ (plain.magnitude.size(), (size_t) c.w * (size_t) c.h);
        for (const auto tier : { SxVectorWidth::baseline, SxVectorWidth::avx2, SxVectorWidth::avx512 })
        {
            const imagingtest::ScopedVectorWidth limit (tier);
            buildEdgeMaps (c.image, c.x0, c.y0, c.w, c.h, c.sigma, rows);
            EXPECT_EQ (mapsOf (rows), mapsOf (plain)) << c.image.width << " wide, region " << c.x0 << "," << c.y0 << " " << c.w
                                                      << "x" << c.h << ", sigma " << c.sigma << ", " << sxVectorWidthName (sxVectorWidth());
        }
    }
}

// The vector lanes divide by multiplying with the reciprocal: every weighted sum a kernel
// can make, for divisors small and large, against the integer quotient truncated toward
// zero. Taps 1 and six of 255 reach every sum from 0 up to 255 x 1530 and, negated,
// every one down to its negative; the bias shows the quotient's full range.
TEST (MosaicEdges, RowFilterDividesEverySumExactly)
{
    for (const int normaliser : { 1, 3, 41, 61, 255, 462, 635, 1530 }) // 41 and 61: a bare product with 1 / N falls short
        for (const int sign : { 1, -1 })
        {
            EdgeKernel k;
            k.taps = { sign, 255 * sign, 255 * sign, 255 * sign, 255 * sign, 255 * sign, 255 * sign };
            k.normaliser = normaliser;
            // The largest sum is 255 times the divisor, so the quotient runs from 0 to 255.
            // Negated sums give 0 down to -255, and a bias of 255 lifts them back into byte range;
            // in neither case does clamping hide a wrong quotient.
            const int count = 255 * normaliser + 1, bias = sign > 0 ? 0 : 255;
            std::vector<juce::uint8> rows[7];
            for (auto& row : rows)
                row.resize ((size_t) count);
            for (int s = 0; s < count; ++s)
            {
                // Splits s into bytes that the taps add up again: the remainder goes to the row
                // with tap 1, and s / 255 is spread over the six rows with tap 255. For s = 100000
                // the remainder is 40 and the rest 392, stored as 255 and 137, and 40 + 255 x 392
                // is 100000. With divisor 1530 the rest reaches 1530, which just fills six rows.
                rows[0][(size_t) s] = (juce::uint8) (s % 255);
                int rest = s / 255;
                for (size_t t = 1; t < 7; ++t, rest -= std::min (rest, 255))
                    rows[t][(size_t) s] = (juce::uint8) std::min (rest, 255);
            }
            const juce::uint8* pointers[7];
            for (size_t t = 0; t < 7; ++t)
                pointers[t] = rows[t].data();
            std::vector<juce::uint8> expected ((size_t) count);
            // Integer division truncates toward zero: for s = 100 and divisor 41 the negative side
            // is -2, giving 253, where rounding down would give 252.
            for (int s = 0; s < count; ++s)
                expected[(size_t) s] = (juce::uint8) std::clamp (sign * s / normaliser + bias, 0, 255);
            for (const auto tier : { SxVectorWidth::baseline, SxVectorWidth::avx2 })
            {
                const imagingtest::ScopedVectorWidth limit (tier);
                std::vector<juce::uint8> out ((size_t) count);
                filterEdgeBytes (pointers, out.data(), count, k, bias);
                EXPECT_EQ (out, expected) << "divisor " << normaliser << ", sign " << sign << ", " << sxVectorWidthName (sxVectorWidth());
            }
        }
}

TEST (MosaicEdges, RegionsOutsideThePictureGiveFlatMaps)
{
    auto photo = makeSxRef<SxImageRgbaBytes> (20, 10);
    fillPhotoLike (*photo, 6);
    // The first region ends at column 21 of 20, the second starts above the picture, the third
    // ends at row 11 of 10 and the fourth has no width. Partly outside counts as outside: the maps
    // keep the requested size but are flat, without the rim of 5.
    for (const auto& r : { std::array<int, 4> { 15, 0, 6, 10 }, { 0, -1, 20, 10 }, { 0, 5, 20, 6 }, { 2, 2, 0, 5 } })
    {
        MosaicContext context;
        buildEdgeMaps (*photo, r[0], r[1], r[2], r[3], 1.0f, context);
        const auto size = (size_t) (r[2] * r[3]);
        EXPECT_EQ (context.gradientX, std::vector<juce::uint8> (size, 128)) << r[0] << "," << r[1];
        EXPECT_EQ (context.gradientY, std::vector<juce::uint8> (size, 128)) << r[0] << "," << r[1];
        EXPECT_EQ (context.magnitude, std::vector<juce::uint8> (size, 0)) << r[0] << "," << r[1];
    }
}

TEST (MosaicPolygons, SquareCoversRowsAndColumnsTenToNineteen)
{
    auto image = uniformImage (32, 32, 0u);
    auto context = litContext();
    const juce::uint8 colour[4] = { 255, 100, 100, 100 };
    // The fill also computes context.edges, including lightDot, so the bevel checks below work
    // only after this call.
    fillTileFlat (squareTile (10, 20), *image, nullptr, colour, { 0, 0, 32, 32 }, nullptr, context);
    // The tile is half open: the pixels at 10 are inside and those at 20 are not, so neighbouring
    // tiles sharing a side would not overlap.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ (image->getPixel (x, y) != 0u, x >= 10 && x < 20 && y >= 10 && y < 20) << x << "," << y;

    // The edges face the light from 135 degrees on the left and top.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR (context.edges[(size_t) i].lightDot, i < 2 ? 0.7071f : -0.7071f, 1.0e-4f);
    // On an edge the shade is the edge's lightDot times 0.25, about 0.177 lighter on the left and
    // the same amount darker on the right. At 15, five pixels from either side, the bevel has
    // ended and the shade is exactly 0.
    EXPECT_NEAR (bevelShadeAt (context.edges.data(), 4, 10.0f, 15.0f, context.settings), 0.7071f * 0.25f, 1.0e-4f);
    EXPECT_NEAR (bevelShadeAt (context.edges.data(), 4, 20.0f, 15.0f, context.settings), -0.7071f * 0.25f, 1.0e-4f);
    EXPECT_EQ (bevelShadeAt (context.edges.data(), 4, 15.0f, 15.0f, context.settings), 0.0f);
    EXPECT_GT (sxRed (image->getPixel (10, 15)), 100);
    EXPECT_LT (sxRed (image->getPixel (19, 15)), 100);
    EXPECT_EQ (sxRed (image->getPixel (15, 15)), 100);
}

TEST (MosaicPolygons, OutsideTheRegionNothingIsWrittenOrAveraged)
{
    auto image = uniformImage (16, 16, 0x11223344u);
    auto context = litContext();
    juce::uint8 colour[4] = { 1, 2, 3, 4 };
    // No pixel of the polygon lies in the region, so there is nothing to average and the colour
    // has to come back untouched, without a division by zero.
    averageColourInPolygon (*image, squareTile (40, 60), colour, 0.0f, { 0, 0, 16, 16 });
    EXPECT_EQ (colour[3], 4);
    fillTileFlat (squareTile (40, 60), *image, nullptr, colour, { 0, 0, 16, 16 }, nullptr, context);
    // This tile covers the whole picture, and only the region limits it. The region is given as
    // left, top, right, bottom with the last two excluded: (8, 8) stays, whereas a width and
    // height of 8 would have included it.
    fillTileFlat (squareTile (-5, 20), *image, nullptr, colour, { 4, 4, 8, 8 }, nullptr, context);
    EXPECT_EQ (image->getPixel (3, 3), 0x11223344u);
    EXPECT_EQ (image->getPixel (8, 8), 0x11223344u);
    EXPECT_NE (image->getPixel (5, 5), 0x11223344u);
}

TEST (MosaicPolygons, HalfPlaneClipKeepsTheLeftHalf)
{
    const auto square = squareTile (-4, 4);
    TilePolygon left;
    // The first argument is the direction of the cutting line, not its normal: (0, 1) through the
    // origin is the y axis, and the side with negative x is kept. Two old corners survive and two
    // cuts at x = 0 are added, hence four vertices.
    clipPolygonHalfPlane ({ 0.0f, 1.0f }, { 0.0f, 0.0f }, square, left);
    ASSERT_EQ (left.count, 4);
    for (int i = 0; i < left.count; ++i)
        EXPECT_LE (left.vertices[(size_t) i].x, 0.0f);
    float minX = 0.0f;
    for (int i = 0; i < left.count; ++i)
        minX = std::min (minX, left.vertices[(size_t) i].x);
    // Rules out a clip that collapses onto the axis, which would still pass the check that x is at
    // most 0.
    EXPECT_EQ (minX, -4.0f);

    auto scaled = squareTile (10, 20);
    scalePolygonAbout (scaled, 15.0f, 15.0f, 0.5f);
    // 15 + (10 - 15) x 0.5 is 12.5, which float holds exactly.
    EXPECT_EQ (scaled.vertices[0], juce::Point<float> (12.5f, 12.5f));
}

TEST (MosaicPolygons, SupersampledHalfCoverageFadesHalfwayToGrout)
{
    auto image = uniformImage (16, 16, 0u);
    auto context = litContext();
    context.settings.supersample = true;
    // Without a bevel the fully covered pixels keep the exact 200, so any other value is due to
    // coverage.
    context.settings.bevelWidth = 0.0f;
    const juce::uint8 colour[4] = { 255, 200, 200, 200 };
    TilePolygon p;
    p.count = 4;
    p.vertices[0] = { 2.0f, 2.0f };
    p.vertices[1] = { 12.0f, 2.0f };
    p.vertices[2] = { 12.0f, 12.0f };
    p.vertices[3] = { 2.0f, 12.0f };
    // A slanted right side through the middle of column 11 covers it about half.
    p.vertices[1] = { 11.0f, 2.0f };
    p.vertices[2] = { 12.0f, 12.0f };
    fillTileFlat (p, *image, nullptr, colour, { 0, 0, 16, 16 }, nullptr, context);
    EXPECT_EQ (sxRed (image->getPixel (6, 7)), 200);
    // The side runs from x = 11 at y = 2 to x = 12 at y = 12, so at the middle of row 7 it stands
    // at 11.55. About 55 percent of 200 is 110; the wide limits leave room for the number and
    // placement of the samples.
    const int partial = sxRed (image->getPixel (11, 7));
    EXPECT_GT (partial, 40);
    EXPECT_LT (partial, 160);
}

TEST (MosaicTiles, FlatImageIsNotSplitAndIsLitTopLeft)
{
    auto image = uniformImage (40, 40, makeSxColour (255, 120, 120, 120));
    MosaicContext context = litContext();
    context.settings.cellSize = 20.0f;
    // The maps must exist before renderTile, which consults them to decide on a split. The tile at
    // 10..30 stays clear of the rim of 5 along the picture's border.
    buildEdgeMaps (*image, 0, 0, 40, 40, 1.0f, context);
    // The copy is taken before renderTile paints into the image, so both calls start from the same
    // pixels.
    auto whole = image->clone();
    juce::uint8 colour[4] = {};
    renderTile (squareTile (10, 30), true, *image, nullptr, colour, false, { 0, 0, 40, 40 }, nullptr, context);
    renderWholeTile (squareTile (10, 30), *whole, nullptr, colour, 0.0f, { 0, 0, 40, 40 }, nullptr, context);
    EXPECT_EQ (wordsOf (*image), wordsOf (*whole));
    EXPECT_GT (sxRed (image->getPixel (10, 20)), 120);
    EXPECT_GT (sxRed (image->getPixel (20, 10)), 120);
    EXPECT_LT (sxRed (image->getPixel (29, 20)), 120);
    EXPECT_LT (sxRed (image->getPixel (20, 29)), 120);
    EXPECT_EQ (sxRed (image->getPixel (20, 20)), 120);

    auto picture = uniformImage (60, 60, makeSxColour (255, 120, 120, 120));
    // Corner positions may differ from run to run at irregularity 0, so the test counts lighter
    // and darker pixels instead of naming them.
    renderMosaicTiles (*picture, nullptr, 20, 2, 0.0f, false);
    int lighter = 0, darker = 0;
    for (auto w : wordsOf (*picture))
    {
        lighter += sxRed (w) > 120;
        darker += sxRed (w) < 120;
    }
    EXPECT_GT (lighter, 0);
    EXPECT_GT (darker, 0);
}

TEST (MosaicTiles, StraightEdgeSplitsTilesWithABandOfTheGap)
{
    auto image = makeSxRef<SxImageRgbaBytes> (80, 80);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x)
            image->setPixel (x < 40 ? makeSxColour (255, 60, 60, 60) : makeSxColour (255, 200, 200, 200), x, y);
    // Irregularity 1 keeps the corners on the lattice at 10, 30, 50 and 70, so the colour step at
    // 40 is known to cross the middle of a cell.
    renderMosaicTiles (*image, nullptr, 20, 4, 1.0f, true);

    // Row 40 crosses the cell spanning 30..50; its pieces are drawn black, the band keeps the picture.
    int left = 40, right = 39;
    while (left > 30 && image->getPixel (left - 1, 40) != makeSxColour (255, 0, 0, 0))
        --left;
    while (right < 50 && image->getPixel (right + 1, 40) != makeSxColour (255, 0, 0, 0))
        ++right;
    EXPECT_EQ (image->getPixel (40, 40) == makeSxColour (255, 0, 0, 0), false);
    EXPECT_EQ (right - left + 1, 4);
    EXPECT_EQ (image->getPixel (35, 40), makeSxColour (255, 0, 0, 0));
    EXPECT_EQ (image->getPixel (45, 40), makeSxColour (255, 0, 0, 0));
}

TEST (MosaicTiles, MaskHoldsTheTileShapes)
{
    auto image = uniformImage (60, 60, makeSxColour (255, 90, 90, 90));
    auto mask = makeSxRef<SxImageAlphaByte> (60, 60);
    // The mask starts at 77, so a pixel outside the tiles reading 0 proves that the mask is
    // cleared and not merely added to.
    std::fill (mask->pixels, mask->pixels + 3600, (juce::uint8) 77);
    renderMosaicTiles (*image, mask.get(), 20, 4, 1.0f, true);
    // The cell 10..30 shrinks to 12..28; the mask's fill leaves out the left column.
    for (int x = 9; x < 30; ++x)
    {
        EXPECT_EQ (image->getPixel (x, 20) == makeSxColour (255, 0, 0, 0), x >= 12 && x < 28) << x;
        EXPECT_EQ (mask->getLine (20)[x], x >= 13 && x < 28 ? 255 : 0) << x;
    }

    // A mask of another size is left alone.
    auto other = makeSxRef<SxImageAlphaByte> (7, 7);
    std::fill (other->pixels, other->pixels + 49, (juce::uint8) 9);
    renderMosaicTiles (*image, other.get(), 20, 4, 1.0f, false);
    EXPECT_EQ (bytesOf (*other), std::vector<juce::uint8> (49, 9));
}

TEST (MosaicTiles, CellSizeOneActsAsFourAndRunsDiffer)
{
    auto a = makeSxRef<SxImageRgbaBytes> (30, 30);
    fillPhotoLike (*a, 8);
    auto b = a->clone();
    // Irregularity 1 removes the random shift, so the two runs can differ only through the cell
    // size.
    renderMosaicTiles (*a, nullptr, 1, 0, 1.0f, false);
    renderMosaicTiles (*b, nullptr, 4, 0, 1.0f, false);
    EXPECT_EQ (wordsOf (*a), wordsOf (*b));

    auto c = uniformImage (50, 50, 0xff808080u);
    auto d = c->clone();
    auto maskC = makeSxRef<SxImageAlphaByte> (50, 50), maskD = makeSxRef<SxImageAlphaByte> (50, 50);
    // A window of 9 has half 4.5, so each fallback shift is 4 or 3 by the draw.
    renderMosaicTiles (*c, maskC.get(), 9, 2, 0.0f, false);
    renderMosaicTiles (*d, maskD.get(), 9, 2, 0.0f, false);
    // On a flat picture the random shift is what moves the tiles, and the masks record their
    // outlines directly.
    EXPECT_NE (bytesOf (*maskC), bytesOf (*maskD));
}

TEST (MosaicTiles, AwkwardSettingsAndSizesRunClean)
{
    for (auto [w, h] : tinySizes())
    {
        auto image = makeSxRef<SxImageRgbaBytes> (w, h);
        fillPhotoLike (*image, 3);
        auto mask = makeSxRef<SxImageAlphaByte> (w, h);
        renderMosaicTiles (*image, mask.get(), 4, 1, 0.5f, false);
        // Nothing is asserted here: the calls have to return without reading or writing out of
        // bounds. They cover negative sizes, an irregularity that is not a number or is above 1,
        // and sizes where doubling 1 << 30 would no longer fit in an int.
        renderMosaicTiles (*image, nullptr, -3, -8, std::nanf (""), true);
        renderMosaicTiles (*image, nullptr, 1 << 30, 1 << 30, 7.0f, false);
    }
}
} // namespace
