/*
 * Checks quarter turns, half turns and mirroring for colour and alpha images. The colour turns
 * return new images and leave the source alone, while the alpha turns and the flips change the
 * image itself. Pixels tagged with their own position let each test compare where a pixel ended up
 * with the formula for that turn.
 */
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

#include <gtest/gtest.h>

namespace
{
// Every pixel holds its own position, so a moved pixel tells where it came from.
juce::uint32 tagOf (int x, int y) noexcept { return (juce::uint32) (x + 1) | ((juce::uint32) (y + 1) << 8) | 0xab0000u; }

// A tag has eight bits per coordinate, stored plus one, so sides may go up to 255; the largest
// used here is 131.
SxRef<SxImageRgbaBytes> tagged (int w, int h)
{
    auto image = makeSxRef<SxImageRgbaBytes> (w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->setPixel (tagOf (x, y), x, y);
    return image;
}

struct TurnCase
{
    const char* name;
    int w, h;
};
} // namespace

TEST (SxImageRotation, QuarterAndHalfTurnsMoveEveryPixelExactly)
{
    // Odd sizes and sizes past one cache tile, so tile edges are exercised.
    for (const auto& c : { TurnCase { "3x2", 3, 2 }, TurnCase { "5x7", 5, 7 }, TurnCase { "1x1", 1, 1 }, TurnCase { "67x131", 67, 131 } })
    {
        SCOPED_TRACE (c.name);
        const auto source = tagged (c.w, c.h);
        const auto cw = source->rotated90Clockwise();
        const auto ccw = source->rotated90CounterClockwise();
        const auto half = source->rotated180();
        ASSERT_EQ (cw->width, c.h);
        ASSERT_EQ (cw->height, c.w);
        ASSERT_EQ (ccw->width, c.h);
        ASSERT_EQ (ccw->height, c.w);
        ASSERT_EQ (half->width, c.w);
        ASSERT_EQ (half->height, c.h);

        // For 5 x 7, clockwise sends (0, 0) to (6, 0), counter-clockwise to (0, 4) and a half turn
        // to (4, 6). The assertions stop at the first mismatch, so a bad turn does not report
        // thousands of pixels.
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
            {
                ASSERT_EQ (cw->getPixel (c.h - 1 - y, x), tagOf (x, y));
                ASSERT_EQ (ccw->getPixel (y, c.w - 1 - x), tagOf (x, y));
                ASSERT_EQ (half->getPixel (c.w - 1 - x, c.h - 1 - y), tagOf (x, y));
                ASSERT_EQ (source->getPixel (x, y), tagOf (x, y)); // the source is untouched
            }
    }
}

TEST (SxImageRotation, ClockwiseExampleOfThreeByTwo)
{
    const auto turned = tagged (3, 2)->rotated90Clockwise();
    EXPECT_EQ (turned->getPixel (1, 0), tagOf (0, 0));
    EXPECT_EQ (turned->getPixel (0, 2), tagOf (2, 1));
}

TEST (SxImageRotation, FlipsMirrorInPlace)
{
    for (const bool horizontal : { true, false })
    {
        auto image = tagged (5, 3);
        image->flip (horizontal);
        // An odd size leaves a middle column or row that must stay where it is.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ (image->getPixel (horizontal ? 4 - x : x, horizontal ? y : 2 - y), tagOf (x, y));
    }
}

TEST (SxImageRotation, AlphaTurnsInPlaceMatchTheColourTurns)
{
    SxImageAlphaByte mask (5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            mask.getLine (y)[x] = (juce::uint8) (x + 10 * y);

    // Each turn gets its own copy, because turning in place swaps width and height and the mask is
    // still needed as the reference.
    SxImageAlphaByte cw (mask), ccw (mask), half (mask);
    cw.rotate90Clockwise();
    ccw.rotate90CounterClockwise();
    half.rotate180();
    ASSERT_EQ (cw.width, 3);
    ASSERT_EQ (cw.height, 5);
    ASSERT_EQ (ccw.width, 3);
    ASSERT_EQ (ccw.height, 5);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
        {
            const auto v = mask.getLine (y)[x];
            EXPECT_EQ (cw.getLine (x)[2 - y], v);
            EXPECT_EQ (ccw.getLine (4 - x)[y], v);
            EXPECT_EQ (half.getLine (2 - y)[4 - x], v);
        }
}

TEST (SxImageRotation, EmptyImagesStayEmpty)
{
    const SxImageRgbaBytes empty;
    // The result is used without a null check, so turning an empty image has to return an empty
    // image and not null.
    EXPECT_FALSE (empty.rotated90Clockwise()->hasPixels());
    SxImageAlphaByte emptyMask;
    emptyMask.rotate90Clockwise();
    EXPECT_FALSE (emptyMask.hasPixels());
}
