/*
 * Stamps brush dabs into byte masks, float grids and colour images, and checks where they land and
 * what they leave. The pattern is to stamp a hard brush at a known centre, then read one pixel
 * under the dab and one beyond it. Some tests stamp the same image again, so a later expected
 * value builds on the earlier one and the order of the calls matters. Weight masks, clips and
 * sources of another size are then used to hold pixels back.
 */
#include "imaging/SxBrushStamps.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// Rows lie back to back with no padding, so the whole image is one run of width * height bytes.
int count (const SxImageAlphaByte& m, juce::uint8 value)
{
    return (int) std::count (m.pixels, m.pixels + m.width * m.height, value);
}
} // namespace

TEST (BrushStamps, FootprintOfAHalfOutsideDab)
{
    // The footprint holds the dab's unclipped left edge and the clipped, inclusive image columns.
    // A dab column is the image column minus left: 0 + 4 = 4 at the near end and 5 + 4 = 9, the
    // last of ten, at the far end.
    auto f = dabFootprint ({ 0.5f, 5.0f }, 10, 10, 20, 20);
    EXPECT_EQ (f.left, -4);
    EXPECT_EQ (f.x0, 0);
    EXPECT_EQ (f.x1, 5) << "dab columns 4 to 9 land on image columns 0 to 5";

    // C++ leaves the conversion of NaN, infinity or 1e30 to int undefined, so such centres must
    // give an empty footprint. The centre at -100 is an ordinary number whose dab simply misses
    // the image.
    for (auto p : { juce::Point<float> (1.0e30f, 0.0f), juce::Point<float> (std::nanf (""), 1.0f),
                    juce::Point<float> (-100.0f, 5.0f), juce::Point<float> (std::numeric_limits<float>::infinity(), 0.0f) })
        EXPECT_TRUE (dabFootprint (p, 10, 10, 20, 20).isEmpty());
}

TEST (BrushStamps, MaskStampAccumulatesTowardFull)
{
    // Diameter 10, no soft ramp and full strength: the pixels under the disc get full coverage,
    // which keeps the expected values simple.
    SxBrush hard (10.0f, 0.0f, 1.0f);
    SxImageAlphaByte mask (20, 20);
    stampBrushDab (mask, nullptr, { 10.0f, 10.0f }, 128, hard);
    EXPECT_EQ (mask.getLine (10)[10], 128);
    // The second stamp closes 128/255 of the gap of 127 that is left, about 63.7, so 128 becomes
    // 191 instead of overflowing the byte.
    stampBrushDab (mask, nullptr, { 10.0f, 10.0f }, 128, hard);
    EXPECT_EQ (mask.getLine (10)[10], 191);

    SxImageAlphaByte full (20, 20);
    stampBrushDab (full, nullptr, { 10.0f, 10.0f }, 255, hard);
    // A full pixel has no gap left to close, so another full stamp must leave 255 and not wrap
    // round.
    stampBrushDab (full, nullptr, { 10.0f, 10.0f }, 255, hard);
    EXPECT_EQ (full.getLine (10)[10], 255);
    EXPECT_EQ (full.getLine (0)[0], 0);
}

TEST (BrushStamps, EraseAndWeightMask)
{
    SxBrush hard (10.0f, 0.0f, 1.0f);
    SxImageAlphaByte mask (20, 20);
    std::fill_n (mask.pixels, 400, (juce::uint8) 200);
    // Erasing subtracts and does not scale: half strength takes 128 off, 200 - 128 = 72, where
    // halving would leave 100.
    eraseBrushDab (mask, nullptr, { 10.0f, 10.0f }, hard, 0.5f);
    EXPECT_EQ (mask.getLine (10)[10], 72);
    // Full strength takes off more than the 72 left, so the result has to stop at 0.
    eraseBrushDab (mask, nullptr, { 10.0f, 10.0f }, hard, 1.0f);
    EXPECT_EQ (mask.getLine (10)[10], 0);
    EXPECT_EQ (mask.getLine (0)[0], 200);

    // The counts below rely on new images starting out as zeros.
    SxImageAlphaByte weight (20, 20), target (20, 20);
    weight.getLine (10)[10] = 255; // only one pixel may change
    stampBrushDab (target, &weight, { 10.0f, 10.0f }, 255, hard);
    EXPECT_EQ (target.getLine (10)[10], 255);
    EXPECT_EQ (count (target, 0), 399);

    // Filled with 255, so only its size, and not an empty weight, can stop the stamp.
    SxImageAlphaByte wrongSize (10, 20);
    std::fill_n (wrongSize.pixels, 200, (juce::uint8) 255);
    SxImageAlphaByte untouched (20, 20);
    stampBrushDab (untouched, &wrongSize, { 10.0f, 10.0f }, 255, hard);
    EXPECT_EQ (count (untouched, 0), 400) << "a weight mask of another size is refused";
}

TEST (BrushStamps, HalfOutsideDabWritesOnlyInside)
{
    SxBrush hard (10.0f, 0.0f, 1.0f);
    SxImageAlphaByte mask (8, 8);
    // The dab reaches past the top and left borders and covers columns up to 5, so columns 6 and 7
    // keep their zeros.
    stampBrushDab (mask, nullptr, { 0.5f, 0.5f }, 255, hard);
    EXPECT_EQ (mask.getLine (0)[0], 255);
    EXPECT_GT (count (mask, 255), 0);
    EXPECT_GT (count (mask, 0), 0);
}

TEST (BrushStamps, RgbaAlphaEraseAndFloatStamp)
{
    SxBrush hard (4.0f, 0.0f, 1.0f);
    SxImageRgbaBytes image (8, 8);
    for (int i = 0; i < 64; ++i)
        image.pixels[i] = 0x332211c8u; // alpha 200
    const float left = eraseBrushDab (image, nullptr, { 4.0f, 4.0f }, hard);
    EXPECT_EQ (left, 2.0f);
    EXPECT_EQ (image.getPixel (4, 4), 0x33221100u) << "alpha to 0, colour kept";
    EXPECT_EQ (image.getPixel (0, 0), 0x332211c8u);

    SxFloatGrid grid (8, 8);
    grid.getLine (4)[4] = 0.5f;
    // Same rule as in the byte mask, without rounding: 0.5 + (1 - 0.5) * 0.5 = 0.75.
    stampBrushDabFloat (grid, nullptr, { 4.0f, 4.0f }, 0.5f, hard);
    EXPECT_FLOAT_EQ (grid.getLine (4)[4], 0.75f);
    EXPECT_FLOAT_EQ (grid.getLine (0)[0], 0.0f);
}

TEST (BrushStamps, ColourStampTransparentOpaqueAndWeightSampling)
{
    SxBrush hard (6.0f, 0.0f, 1.0f);
    SxImageRgbaBytes image (12, 12);
    for (int i = 0; i < 144; ++i)
        image.pixels[i] = 0x102030ffu;

    stampBrushDabColour (image, nullptr, { 6.0f, 6.0f }, 0x80808000u, hard, 1.0f);
    EXPECT_EQ (image.getPixel (6, 6), 0x102030ffu) << "alpha 0 changes nothing";

    stampBrushDabColour (image, nullptr, { 6.0f, 6.0f }, 0x332211ffu, hard, 1.0f);
    EXPECT_EQ (image.getPixel (6, 6), 0x332211ffu) << "opaque at full coverage replaces";
    EXPECT_EQ (image.getPixel (0, 0), 0x102030ffu);

    // A weight mask of half the target's width is read at half the coordinates.
    SxImageRgbaBytes target (12, 12);
    SxImageAlphaByte half (6, 6);
    half.getLine (3)[3] = 255; // target pixel (6, 6) samples exactly (3, 3)
    stampBrushDabColour (target, &half, { 6.0f, 6.0f }, 0x445566ffu, hard, 1.0f);
    EXPECT_EQ (target.getPixel (6, 6), 0x445566ffu);
    // Pixel (4, 4) is about 2.8 from the centre, within the radius of 3, so the weight alone keeps
    // it empty.
    EXPECT_EQ (target.getPixel (4, 4), 0u) << "samples (2, 2), which is 0";

    // The dab's scaled copy: a 6-pixel dab at scale 0.5 covers 3 pixels.
    SxImageRgbaBytes small (12, 12);
    stampBrushDabColour (small, nullptr, { 6.0f, 6.0f }, 0x445566ffu, hard, 0.5f);
    EXPECT_EQ (small.getPixel (2, 6), 0u);
}

TEST (BrushStamps, ImageStampCopiesSourceAndHonoursClip)
{
    SxBrush hard (6.0f, 0.0f, 1.0f);
    SxImageRgbaBytes image (20, 20), source (20, 20);
    for (int i = 0; i < 400; ++i)
        source.pixels[i] = 0xabcdefffu;

    const SxRectF beside (0.0f, 0.0f, 3.0f, 3.0f);
    stampBrushDabFromImage (image, source, nullptr, { 15.0f, 15.0f }, hard, &beside, 1.0f);
    EXPECT_EQ (image.getPixel (15, 15), 0u) << "a clip beside the dab changes nothing";

    // The clip's right edge is inclusive: column 15 is painted and 16 is not, although the dab
    // spans columns 12 to 17.
    const SxRectF partial (0.0f, 0.0f, 15.0f, 19.0f);
    stampBrushDabFromImage (image, source, nullptr, { 15.0f, 15.0f }, hard, &partial, 1.0f);
    EXPECT_EQ (image.getPixel (15, 15), 0xabcdefffu);
    EXPECT_EQ (image.getPixel (16, 15), 0u) << "right of the clip";

    SxImageRgbaBytes wrong (10, 10), target (20, 20);
    stampBrushDabFromImage (target, wrong, nullptr, { 5.0f, 5.0f }, hard, nullptr, 1.0f);
    EXPECT_EQ (target.getPixel (5, 5), 0u) << "a source of another size is refused";
}
