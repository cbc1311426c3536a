/*
 * Checks the rounded bevel and the alpha mask helpers, which invert, fade, tile a texture, blend
 * one pixel and take alpha from a colour image. plainBevel computes the bevel by brute force, and
 * roundBevelAlpha has to match it byte for byte over many radii and sizes; squareMask gives shapes
 * whose profile can be worked out by hand. Constant and Square act as a caller's mapping callback.
 * Further tests pin down clipping, in-place use, NaN and out-of-range numbers.
 */
#include "FilterTestImages.h"
#include "core/SxPixelHelpers.h"
#include "filters/alpha/SxAlphaHelpers.h"
#include "filters/alpha/SxRoundBevel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The range is half-open: from is the first set row and column, to the first one past the square.
// Both must lie within 0 to size, since nothing here clips them.
SxImageAlphaByte squareMask (int size, int from, int to)
{
    SxImageAlphaByte mask (size, size);
    for (int y = from; y < to; ++y)
        for (int x = from; x < to; ++x)
            mask.getLine (y)[x] = 255;
    return mask;
}

/** The bevel straight from its definition: every edge pixel's cone over every pixel. */
SxImageAlphaByte plainBevel (const SxImageAlphaByte& source, int radius)
{
    const int w = source.width, h = source.height;
    const auto set = [&] (int x, int y) { return source.getLine (y)[x] >= 128; };
    // A set pixel is an edge if one of its eight neighbours is unset. Neighbours outside the image
    // never count, so a shape that fills the image has no edge at its border.
    const auto edgeOfRow = [&] (int x, int y)
    {
        if (! set (x, y))
            return false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
            {
                const int nx = x + dx, ny = std::max (y + dy, 0);
                if (nx >= 0 && nx < w && ny < h && ! set (nx, ny))
                    return true;
            }
        return false;
    };
    // The last row's edge pixels are those of the row above it (none for a short image).
    const auto isEdge = [&] (int x, int y)
    {
        if (y < h - 1)
            return edgeOfRow (x, y);
        // With a height of 5, radius 3 lets the last row borrow from row 3, while radius 4 leaves
        // it without edge pixels. The test on h also keeps h - 2 from going negative.
        return h > radius + 1 && edgeOfRow (x, h - 2);
    };
    // Distance from a pixel's centre to the near side of a pixel k steps away: 0 for itself, 0.5
    // for the next one, 1.5 for the one after.
    const auto e = [] (int k) { return k == 0 ? 0.0f : (float) std::abs (k) - 0.5f; };

    SxImageAlphaByte out (source);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            int best = source.getLine (y)[x];
            for (int dy = std::max (-radius, -y); dy <= std::min (radius, h - 1 - y); ++dy)
                for (int dx = std::max (-radius, -x); dx <= std::min (radius, w - 1 - x); ++dx)
                    if (isEdge (x + dx, y + dy))
                    {
                        // Squared distance as a share of the radius. At radius 4 the next pixel
                        // has 0.5 / 4 = 0.125, so its height is 0.875 * 255, cut to 223. From q =
                        // 1 on the cone has ended and its height would be negative.
                        const float q = (e (dx) * e (dx) + e (dy) * e (dy)) / (float) (radius * radius);
                        if (q < 1.0f)
                            best = std::max (best, (int) ((1.0f - std::sqrt (q)) * 255.0f));
                    }
            out.getLine (y)[x] = (juce::uint8) best;
        }
    return out;
}

struct Constant final : SxBevelCallback
{
    explicit Constant (float v) : value (v) {}
    float map (float, float, float, float) override { return value; }
    float value;
};

// Multiplying by scale turns the squared fraction back into the byte range; the test that uses it
// expects v between 0 and 1 and a scale of 255.
struct Square final : SxBevelCallback
{
    float map (float v, float, float, float scale) override { return v * v * scale; }
};

TEST (RoundBevel, OutwardAndInwardProfilesBesideAStraightEdge)
{
    // Row 20 is more than 4 rows from the square's top and bottom, so just its vertical sides
    // shape the profile. Column 10 lies 1.5 from the edge pixel at 12, and (1 - 0.375) * 255 gives
    // 159. Inward values are 255 minus the same steps: 32, 96, 160, 224.
    const auto mask = squareMask (40, 12, 28);
    SxImageAlphaByte out (40, 40), in (40, 40);
    roundBevelAlpha (mask, out, 4, true);
    roundBevelAlpha (mask, in, 4, false);

    const struct { int column, outward, inward; } cases[] = {
        { 11, 223, 0 }, { 10, 159, 0 }, { 9, 95, 0 }, { 8, 31, 0 }, { 7, 0, 0 },
        { 12, 255, 32 }, { 13, 255, 96 }, { 14, 255, 160 }, { 15, 255, 224 }, { 16, 255, 255 }, { 20, 255, 255 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (out.getLine (20)[c.column], c.outward) << "column " << c.column;
        EXPECT_EQ (in.getLine (20)[c.column], c.inward) << "column " << c.column;
    }
}

TEST (RoundBevel, MatchesThePlainDefinitionOnAPhotoLikeMask)
{
    // Radii past 16 make a cone row wider than one vector block; 33 is wider than two;
    // from 255 the distances no longer fit a byte.
    for (int radius : { 1, 3, 7, 16, 33, 300 })
        for (auto [w, h] : { std::pair { 61, 43 }, std::pair { 9, 5 }, std::pair { 30, 3 }, std::pair { 1, 12 }, std::pair { 77, 1 },
                             std::pair { 290, 4 } })
        {
            // At radius 300 the 9 x 5 image is compared with plainBevel at radius 9. The low
            // images also reach the rule that a short image's last row has no edge pixels.
            SxImageAlphaByte mask (w, h), out (w, h);
            filterstest::fillPhotoLike (mask, radius);
            roundBevelAlpha (mask, out, radius, true);
            // The radius is bounded by the image's longer side.
            EXPECT_EQ (filterstest::bytesOf (out), filterstest::bytesOf (plainBevel (mask, std::min (radius, std::max (w, h)))))
                << "radius " << radius << " size " << w << "x" << h;
        }
}

TEST (RoundBevel, InPlaceEqualsSeparateAndSameOnAnyCpuCount)
{
    for (bool outward : { true, false })
    {
        const auto run = [outward]
        {
            SxImageAlphaByte mask (320, 240), out (320, 240);
            filterstest::fillPhotoLike (mask, 4);
            // The separate result has to be made first, because the next call overwrites the mask
            // it is read from.
            roundBevelAlpha (mask, out, 6, outward);
            roundBevelAlpha (mask, mask, 6, outward);
            EXPECT_EQ (filterstest::bytesOf (mask), filterstest::bytesOf (out));
            return filterstest::bytesOf (out);
        };
        EXPECT_TRUE (filterstest::sameOnAnyCpuCount (run));
    }
}

TEST (RoundBevel, CallbackIsClampedAndNaNCountsAsZero)
{
    const auto mask = squareMask (20, 5, 15);
    // The mapped value is clamped to 0 to 1, then scaled and cut: 0.5 * 255 = 127.5 becomes 127.
    const struct { float value; int expected; } cases[] = { { 2.0f, 255 }, { -1.0f, 0 }, { 0.5f, 127 }, { std::nanf (""), 0 } };
    for (const auto& c : cases)
    {
        Constant callback (c.value);
        SxImageAlphaByte out (20, 20);
        roundBevelAlpha (mask, out, 3, true, &callback);
        // This corner is out of reach of the cones and still shows the mapped value, so the
        // callback isn't limited to the slope.
        EXPECT_EQ (out.getLine (0)[0], c.expected);
        EXPECT_EQ (out.getLine (10)[10], c.expected);
    }

    Square square;
    SxImageAlphaByte out (20, 20);
    roundBevelAlpha (mask, out, 4, true, &square);
    // Column 4 is next to the square, so its bevel is 223; squared as a fraction and scaled back,
    // that is 195.
    EXPECT_EQ (out.getLine (10)[4], (int) ((223.0f / 255.0f) * (223.0f / 255.0f) * 255.0f));
}

TEST (RoundBevel, MaskedBevelStaysOnItsSideAndLeavesTheSourceAlone)
{
    const auto mask = squareMask (40, 12, 28);
    const auto before = filterstest::bytesOf (mask);
    SxImageAlphaByte out (40, 40);
    roundBevelAlphaMasked (mask, out, 4, true);
    EXPECT_EQ (out.getLine (20)[11], 223);
    EXPECT_EQ (out.getLine (20)[20], 0); // inside the shape the bevel is cut away
    EXPECT_EQ (filterstest::bytesOf (mask), before);

    roundBevelAlphaMasked (mask, out, 4, false);
    EXPECT_EQ (out.getLine (20)[12], 32); // the inward profile, multiplied by the shape and inverted
    EXPECT_EQ (out.getLine (20)[5], 255);

    // The buffer out still holds the inward result from above, which the in-place run has to
    // equal.
    SxImageAlphaByte inPlace (mask);
    roundBevelAlphaMasked (inPlace, inPlace, 4, false);
    EXPECT_EQ (filterstest::bytesOf (inPlace), filterstest::bytesOf (out));
}

TEST (RoundBevel, RadiusLimitsAndOddSizes)
{
    const auto mask = squareMask (12, 3, 9);
    SxImageAlphaByte out (12, 12);
    for (int radius : { 0, -5 })
    {
        roundBevelAlpha (mask, out, radius, true);
        EXPECT_EQ (filterstest::bytesOf (out), filterstest::bytesOf (mask));
    }
    // A radius far beyond the image is bounded by it instead of building a huge cone.
    roundBevelAlpha (mask, out, 1 << 30, true);
    roundBevelAlphaMasked (mask, out, 1 << 30, false);

    for (auto [w, h] : filterstest::tinySizes())
    {
        SxImageAlphaByte a (w, h), b (w, h), smaller (w / 2, h);
        filterstest::fillPhotoLike (a, 1);
        roundBevelAlpha (a, b, 3, true);
        roundBevelAlpha (a, a, 2, false);
        roundBevelAlphaMasked (a, smaller, 3, true);
    }
}

//==============================================================================
TEST (AlphaHelpers, InvertTwiceRestoresAndRegionsClip)
{
    SxImageAlphaByte image (9, 6);
    filterstest::fillPhotoLike (image, 2);
    const auto before = filterstest::bytesOf (image);
    invert (image);
    EXPECT_EQ (image.getLine (3)[4], 255 - before[3 * 9 + 4]);
    invert (image);
    EXPECT_EQ (filterstest::bytesOf (image), before);

    // Corners are cut to whole pixels and clipped: -3 becomes 0, 4.5 becomes 4, 2.5 becomes 2 and
    // 40 becomes row 5, with right and bottom included.
    const SxRectF partly (-3.0f, 4.5f, 2.5f, 40.0f);
    invert (image, &partly);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 9; ++x)
        {
            const bool inside = y >= 4 && x <= 2;
            EXPECT_EQ (image.getLine (y)[x], inside ? 255 - before[(size_t) (y * 9 + x)] : before[(size_t) (y * 9 + x)]);
        }

    SxImageAlphaByte other (9, 6);
    const SxRectF outside (20.0f, 20.0f, 30.0f, 30.0f), left (-9.0f, 0.0f, -2.0f, 5.0f);
    invert (other, &outside);
    invert (other, &left);
    EXPECT_EQ (filterstest::bytesOf (other), std::vector<juce::uint8> (54, 0));
}

TEST (AlphaHelpers, SetFromRgbaAlphaTakesSizeAndAlpha)
{
    SxImageRgbaBytes image (3, 2);
    image.setPixel (makeSxColour (17, 1, 2, 3), 2, 1);
    // A different size and a leftover 99 show that the mask is resized and its old content
    // replaced. Pixel (2, 1) lands at index 1 * 3 + 2 = 5.
    SxImageAlphaByte mask (7, 7);
    mask.pixels[0] = 99;
    setFromRgbaAlpha (mask, image);
    ASSERT_EQ (mask.width, 3);
    ASSERT_EQ (mask.height, 2);
    EXPECT_EQ (filterstest::bytesOf (mask), (std::vector<juce::uint8> { 0, 0, 0, 0, 0, 17 }));

    setFromRgbaAlpha (mask, SxImageRgbaBytes());
    EXPECT_EQ (mask.width, 0);
}

TEST (AlphaHelpers, BlendPixelWithOpacity)
{
    // Opacity is limited to 0 to 1, and NaN counts as 0. Half of alpha 255 is cut to 127, and over
    // an empty pixel the colour itself comes through unchanged.
    const struct { juce::uint32 pixel, colour; float opacity; juce::uint32 expected; } cases[] = {
        { makeSxColour (0, 0, 0, 0), makeSxColour (255, 200, 100, 50), 0.5f, makeSxColour (127, 200, 100, 50) },
        { makeSxColour (255, 10, 20, 30), makeSxColour (255, 200, 100, 50), 1.0f, makeSxColour (255, 200, 100, 50) },
        { makeSxColour (255, 10, 20, 30), makeSxColour (255, 200, 100, 50), 0.0f, makeSxColour (255, 10, 20, 30) },
        { makeSxColour (255, 10, 20, 30), makeSxColour (255, 200, 100, 50), std::nanf (""), makeSxColour (255, 10, 20, 30) },
        { makeSxColour (255, 10, 20, 30), makeSxColour (255, 200, 100, 50), 9.0f, makeSxColour (255, 200, 100, 50) },
    };
    for (const auto& c : cases)
    {
        juce::uint8 p[4] = { sxAlpha (c.pixel), sxRed (c.pixel), sxGreen (c.pixel), sxBlue (c.pixel) };
        blendPixelWithOpacity (p, c.colour, c.opacity);
        EXPECT_EQ (makeSxColour (p[0], p[1], p[2], p[3]), c.expected);
    }

    // Otherwise it is blendPixel with the scaled alpha.
    juce::uint8 a[4] = { 120, 10, 200, 30 }, b[4] = { 120, 10, 200, 30 };
    blendPixelWithOpacity (a, makeSxColour (200, 90, 40, 250), 0.7f);
    blendPixel (b, makeSxColour ((juce::uint8) (int) (200 * 0.7f), 90, 40, 250));
    EXPECT_EQ (std::vector<juce::uint8> (a, a + 4), std::vector<juce::uint8> (b, b + 4));
}

TEST (AlphaHelpers, Fade)
{
    // Each value is multiplied by 1 - amount and clamped: an amount of -1 doubles 200 to 400, held
    // at 255, and 2 gives -200, held at 0.
    const struct { float amount; int from, to; } cases[] = { { 0.5f, 255, 127 }, { 1.0f, 255, 0 }, { 0.0f, 201, 201 },
                                                            { -1.0f, 200, 255 }, { 2.0f, 200, 0 } };
    for (const auto& c : cases)
    {
        SxImageAlphaByte image (3, 1);
        image.pixels[1] = (juce::uint8) c.from;
        fade (image, c.amount);
        EXPECT_EQ (image.pixels[1], c.to) << c.amount;
    }

    // Rows and columns beyond 32767 are reached too.
    SxImageAlphaByte wide (40000, 1), tall (1, 40000);
    std::fill (wide.pixels, wide.pixels + 40000, (juce::uint8) 200);
    std::fill (tall.pixels, tall.pixels + 40000, (juce::uint8) 200);
    fade (wide, 0.5f);
    fade (tall, 0.5f);
    EXPECT_EQ (wide.pixels[39999], 100);
    EXPECT_EQ (tall.pixels[39999], 100);
}

TEST (TileTexture, OffsetWrapsAndScalesAndShrinks)
{
    // With x * 20 + y every texel has its own value, at most 183, so a matching byte proves both
    // column and row.
    SxImageAlphaByte texture (10, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 10; ++x)
            texture.getLine (y)[x] = (juce::uint8) (x * 20 + y);

    SxImageAlphaByte out (25, 6);
    // The offset is added to the output position before wrapping: column 0 reads -3, which is
    // column 7 of 10, and row 5 reads row 1 of 4.
    tileTextureToAlpha (out, texture, 1.0f, SxRectF (-3.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ (out.getLine (0)[0], texture.getLine (0)[7]);
    EXPECT_EQ (out.getLine (0)[3], texture.getLine (0)[0]);
    EXPECT_EQ (out.getLine (5)[13], texture.getLine (1)[0]);

    tileTextureToAlpha (out, texture, 0.2f, SxRectF (1.0f, 0.0f, 0.0f, 0.0f)); // shrinks to 2 x 0: skipped
    EXPECT_EQ (out.getLine (0)[0], texture.getLine (0)[7]);

    SxImageAlphaByte big (40, 40);
    filterstest::fillPhotoLike (big, 9);
    // Shrunk to 10 columns, the pattern repeats every 10 pixels; column 0 reads the tile's last
    // column through the wrap.
    tileTextureToAlpha (out, big, 0.25f, SxRectF (-1.0f, 0.0f, 0.0f, 0.0f)); // 10 x 10 shrunk texture
    EXPECT_EQ (out.getLine (0)[1], out.getLine (0)[11]);
    EXPECT_EQ (out.getLine (0)[0], out.getLine (0)[10]);

    for (float scale : { 0.0f, -1.0f, std::nanf ("") })
        tileTextureToAlpha (out, texture, scale, {});
    for (auto [w, h] : filterstest::tinySizes())
    {
        SxImageAlphaByte t (w, h), d (h, w);
        tileTextureToAlpha (d, t, 1.0f, {});
        // An offset of 1e30 doesn't fit an int, so it has to be reduced before it can become a
        // pixel position.
        tileTextureToAlpha (d, texture, 0.3f, SxRectF (-1e30f, 1e30f, 0.0f, 0.0f));
    }
}
} // namespace
