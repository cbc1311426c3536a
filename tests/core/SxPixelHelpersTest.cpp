/*
 * Checks the pixel arithmetic and the float rectangle against results worked out by hand. Most
 * tests run a table of cases through one call and compare exact bytes or edges, so a changed
 * rounding, truncation or clamp shows up as a failure. Pixels are four bytes in the order alpha,
 * red, green, blue, which the helpers change in place, and rectangles are four edges: left, top,
 * right, bottom. The tests share no state and can run in any order.
 */
#include "core/SxPixelHelpers.h"
#include "core/SxRectF.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
struct Bytes { juce::uint8 a, r, g, b; };

Bytes blended (Bytes pixel, juce::uint32 colour)
{
    juce::uint8 p[4] = { pixel.a, pixel.r, pixel.g, pixel.b };
    blendPixel (p, colour);
    return { p[0], p[1], p[2], p[3] };
}

// Both operators sit in the namespace of Bytes so that gtest finds them by argument-dependent
// lookup. The unary plus in PrintTo promotes each byte to int, which prints a number instead of a
// character.
bool operator== (Bytes x, Bytes y) { return x.a == y.a && x.r == y.r && x.g == y.g && x.b == y.b; }
void PrintTo (Bytes x, std::ostream* os) { *os << "(" << +x.a << ", " << +x.r << ", " << +x.g << ", " << +x.b << ")"; }
} // namespace

TEST (PixelHelpers, ColourWordsHoldAlphaInTheLowByte)
{
    const auto c = makeSxColour (1, 2, 3, 4);
    EXPECT_EQ (c, 0x04030201u);
    EXPECT_EQ (sxAlpha (c), 1);
    EXPECT_EQ (sxBlue (c), 4);
}

TEST (PixelHelpers, BlendPixelFollowsTheOverRule)
{
    struct Case { const char* what; Bytes pixel; juce::uint32 colour; Bytes expected; };
    // The colour is not premultiplied: over a transparent pixel, half red stores red 255 with
    // alpha 128, and the old 9s carry no weight.
    const Case cases[] = {
        { "half red over opaque black", { 255, 0, 0, 0 }, makeSxColour (128, 255, 0, 0), { 255, 128, 0, 0 } },
        { "half red over transparent", { 0, 9, 9, 9 }, makeSxColour (128, 255, 0, 0), { 128, 255, 0, 0 } },
        { "alpha 0 leaves the pixel", { 10, 20, 30, 40 }, makeSxColour (0, 255, 255, 255), { 10, 20, 30, 40 } },
        { "alpha 255 replaces the pixel", { 10, 20, 30, 40 }, makeSxColour (255, 1, 2, 3), { 255, 1, 2, 3 } },
        // d = round(155 * 200 / 255) = 122, A = 222; red = trunc((10*100 + 200*122) / 222) = 114
        { "partial over partial", { 200, 200, 100, 50 }, makeSxColour (100, 10, 20, 30), { 222, 114, 63, 40 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (blended (c.pixel, c.colour), c.expected) << c.what;
}

TEST (PixelHelpers, LerpPixelMovesTowardTheColourAndClamps)
{
    struct Case { float f; Bytes expected; };
    const Bytes start { 100, 200, 0, 50 };
    const auto colour = makeSxColour (200, 0, 255, 50);
    // Each channel is colour * f + pixel * (1 - f), clamped to 0..255 and then truncated: green at
    // 0.5 is 127.5, stored as 127. At 1e30 the 1 is lost in 1 - f, so blue, 50 on both sides,
    // cancels to 0.
    const Case cases[] = {
        { 0.0f, start },
        { 1.0f, { 200, 0, 255, 50 } },
        { 0.5f, { 150, 100, 127, 50 } },
        { 1.5f, { 250, 0, 255, 50 } },     // red -100 -> 0, green 382 -> 255
        { -1.0f, { 0, 255, 0, 50 } },       // alpha 0, red 400 -> 255
        { std::numeric_limits<float>::quiet_NaN(), { 0, 0, 0, 0 } },
        { 1e30f, { 255, 0, 255, 0 } },      // huge factors saturate instead of overflowing the cast
    };
    for (const auto& c : cases)
    {
        juce::uint8 p[4] = { start.a, start.r, start.g, start.b };
        const auto alpha = lerpPixel (p, colour, c.f);
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ ((Bytes { p[0], p[1], p[2], p[3] }), c.expected) << "f = " << c.f;
        EXPECT_EQ (alpha, p[0]);
    }
}

TEST (PixelHelpers, CubicKernelIsKeysWithMinusHalf)
{
    EXPECT_FLOAT_EQ (cubicKernel (0.0f), 1.0f);
    EXPECT_FLOAT_EQ (cubicKernel (1.0f), 0.0f);
    EXPECT_FLOAT_EQ (cubicKernel (2.0f), 0.0f);
    // Halfway between samples the four weights are -0.0625, 0.5625, 0.5625 and -0.0625, which add
    // up to 1.
    EXPECT_FLOAT_EQ (cubicKernel (0.5f), 0.5625f);
    EXPECT_FLOAT_EQ (cubicKernel (-0.5f), 0.5625f);
    EXPECT_FLOAT_EQ (cubicKernel (1.5f), -0.0625f);
}

//==============================================================================
TEST (SxRectF, EmptinessIsTheEmptyBoxOrAllZero)
{
    EXPECT_TRUE (SxRectF().isEmpty());
    // The default box is inside out, so taking the minimum and maximum edges with a real box gives
    // that box.
    EXPECT_EQ (SxRectF(), SxRectF (50000, 50000, -50000, -50000));
    EXPECT_TRUE (SxRectF (0, 0, 0, 0).isEmpty());
    EXPECT_FALSE (SxRectF (0, 0, 0, 1).isEmpty());
    // Crossed edges alone do not make a box empty.
    EXPECT_FALSE (SxRectF (5, 5, 1, 1).isEmpty());
}

TEST (SxRectF, UnionStartsFromTheEmptyBoxButNotFromZero)
{
    SxRectF r;
    r.unionWith ({ 1, 2, 3, 4 });
    EXPECT_EQ (r, SxRectF (1, 2, 3, 4));
    r.unionWith (SxRectF());
    EXPECT_EQ (r, SxRectF (1, 2, 3, 4));

    SxRectF zero (0, 0, 0, 0);
    zero.unionWith ({ 1, 2, 3, 4 });
    // Although isEmpty accepts it, the all-zero box joins a union as the point at the origin,
    // pulling left and top to 0.
    EXPECT_EQ (zero, SxRectF (0, 0, 3, 4));
}

TEST (SxRectF, ClipToClampsOrTakesTheBoundsWhenEmpty)
{
    const SxRectF bounds (0, 0, 99, 99);
    SxRectF big (-5, -5, 500, 500);
    // The result tells whether the box was empty and took the bounds, not whether clipping changed
    // it.
    EXPECT_FALSE (big.clipTo (bounds));
    EXPECT_EQ (big, bounds);

    SxRectF empty;
    EXPECT_TRUE (empty.clipTo (bounds));
    EXPECT_EQ (empty, bounds);

    SxRectF zero (0, 0, 0, 0);
    EXPECT_TRUE (zero.clipTo (bounds));
    EXPECT_EQ (zero, bounds);

    SxRectF outside (200, 300, 400, 500);
    outside.clipTo (bounds);
    // A box wholly outside collapses onto the nearest corner, since each edge is clamped on its
    // own.
    EXPECT_EQ (outside, SxRectF (99, 99, 99, 99));

    // Right and bottom are the last pixel's coordinates, hence 99 and 49.
    EXPECT_EQ (SxRectF::wholeImage (100, 50), SxRectF (0, 0, 99, 49));
}

TEST (SxRectF, FitCentredKeepsTheAspectInsideAnOriginBox)
{
    struct Case { SxRectF rect, container, expected; };
    // A 4 by 3 box scales by 25 to 100 by 75; the edges 12.5 and 87.5 are truncated to 12 and 87.
    const Case cases[] = {
        { { 0, 0, 4, 3 }, { 0, 0, 100, 100 }, { 0, 12, 100, 87 } },
        { { 0, 0, 3, 4 }, { 0, 0, 100, 100 }, { 12, 0, 87, 100 } },
        { { 7, 7, 11, 10 }, { 50, 50, 150, 150 }, { 0, 12, 100, 87 } }, // placed at the origin, not the container's corner
        { { 0, 0, 0, 10 }, { 0, 0, 100, 100 }, { 0, 0, 0, 10 } },      // zero width: unchanged
        { { 0, 0, 1e30f, 1 }, { 0, 0, 1e30f, 1e30f }, { 0, 1073741824.0f, 2147483648.0f, 1073741824.0f } }, // absurd sizes stay defined
    };
    for (const auto& c : cases)
    {
        auto r = c.rect;
        r.fitCentred (c.container);
        EXPECT_EQ (r, c.expected);
    }
}

// Mixing two equal alphas gives that alpha, whatever the weights: in single
// precision f + (1 - f) can fall short of 1, and an opaque photograph mixed
// with an opaque colour came out 254 in some pixels. The colours keep their
// truncated mix, and unequal alphas too.
TEST (PixelHelpers, LerpKeepsAnEqualAlphaExactlyAndTheColoursAsTheyWere)
{
    int shortOfOne = 0;
    for (int v = 0; v <= 255; ++v)
        for (float strength : { 0.15f, 0.35f, 0.5f, 0.8f, 1.0f })
        {
            const float f = (float) v / 255.0f * strength;
            const float keep = 1.0f - f;
            // Counts the factors where the unguarded mix of 255 with 255 drops to 254, so the last
            // check can prove that the loop reaches such factors.
            shortOfOne += sxTruncateToByte (255.0f * f + 255.0f * keep) != 255 ? 1 : 0;
            for (int alpha : { 0, 1, 128, 254, 255 })
            {
                juce::uint8 pixel[4] = { (juce::uint8) alpha, 255, 17, 200 };
                const auto colour = makeSxColour ((juce::uint8) alpha, 255, 90, 3);
                EXPECT_EQ (lerpPixel (pixel, colour, f), alpha) << v << " " << strength;
                // Red is 255 on both sides, yet it follows the plain mix and may come out 254;
                // only alpha gets the exception.
                EXPECT_EQ (pixel[1], sxTruncateToByte (255.0f * f + 255.0f * keep));
                EXPECT_EQ (pixel[2], sxTruncateToByte (90.0f * f + 17.0f * keep));
                EXPECT_EQ (pixel[3], sxTruncateToByte (3.0f * f + 200.0f * keep));
            }
            EXPECT_EQ (sxLerpAlpha (255, 0, f, keep), sxTruncateToByte (255.0f * f));
        }
    EXPECT_GT (shortOfOne, 0); // the plain mix does fall short: the exception is needed
}
