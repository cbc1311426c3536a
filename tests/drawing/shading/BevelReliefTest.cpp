/*
 * Runs the bevel relief on small masks and checks the picture, mask, border and height map it
 * writes. Most tests go through one helper that builds the same base and source pictures each
 * time, so two runs differ only in the arguments under test. The mode picks the behaviour: 0 is
 * the torn relief with heights and light, 1 the straight bevel, 3 a plain copy through the mask,
 * and 7 stands for an unknown mode. The last test compares runs on different processor counts byte
 * by byte.
 */
#include "../../imaging/ImagingTestHelpers.h"
#include "../pencil/MediaTestContent.h"
#include "drawing/shading/SxBevelRelief.h"

#include <gtest/gtest.h>

namespace
{
using imagingtest::bytesOf;
using imagingtest::wordsOf;

constexpr juce::uint32 edge = makeSxColour (255, 240, 235, 220);

/** A filled square from lo to hi (inclusive) in a side x side mask. */
SxImageAlphaByte squareMask (int side, int lo, int hi)
{
    SxImageAlphaByte mask (side, side);
    for (int y = lo; y <= hi; ++y)
        for (int x = lo; x <= hi; ++x)
            mask.getLine (y)[x] = 255;
    return mask;
}

// Copies of everything one call writes, so runs can be compared after their pictures are gone.
struct Run
{
    std::vector<juce::uint32> image;
    std::vector<juce::uint8> mask, border;
    std::vector<float> heights;
};

// The shape must be square, as its width serves for both sides. The call writes to its mask, so it
// gets a copy and the caller's shape can be used again.
Run bevel (int mode, const SxImageAlphaByte& shape, SxShading* shading, float scale = 0.06f)
{
    const int side = shape.width;
    auto image = imagingtest::uniformImage (side, side, makeSxColour (255, 30, 60, 90));
    auto source = imagingtest::noiseImage (side, side);
    // Alpha is the low byte. With an opaque source, any alpha below 255 in the result comes from
    // the relief.
    for (int i = 0; i < side * side; ++i)
        source->pixels[i] |= 0xffu; // opaque
    SxImageAlphaByte mask (shape), border (side, side);
    SxHeightMap heights (side, side);
    bevelAlphaRelief (*image, *source, mask, &heights, &border, 0.5f, 0.5f, edge, 11, mode, 2.0f, scale, false, shading, 1.0f);
    return { wordsOf (*image), bytesOf (mask), bytesOf (border), std::vector<float> (heights.values, heights.values + side * side) };
}

TEST (BevelRelief, ZeroMaskLeavesTheImageAndGivesZeroMasks)
{
    SxImageAlphaByte zeros (40, 40);
    const auto base = wordsOf (*imagingtest::uniformImage (40, 40, makeSxColour (255, 30, 60, 90)));
    for (int mode : { 0, 1, 2 })
    {
        const auto r = bevel (mode, zeros, nullptr);
        EXPECT_EQ (r.image, base) << mode;
        EXPECT_EQ (r.mask, std::vector<juce::uint8> (40 * 40, 0)) << mode;
    }
    // Any other mode draws nothing even with a shape.
    const auto shape = squareMask (40, 8, 31);
    // The mask is cleared as well, although the shape passed in is not empty.
    const auto other = bevel (7, shape, nullptr);
    EXPECT_EQ (other.image, base);
    EXPECT_EQ (other.mask, std::vector<juce::uint8> (40 * 40, 0));
}

TEST (BevelRelief, PlainModeCopiesTheSourceThroughTheMask)
{
    auto shape = squareMask (20, 5, 14);
    // One pixel of partial coverage, so the copy is tested between 0 and 255 too.
    shape.getLine (10)[10] = 128;
    auto image = imagingtest::noiseImage (20, 20, 3);
    auto source = imagingtest::noiseImage (20, 20, 4);
    SxImageAlphaByte mask (shape);
    bevelAlphaRelief (*image, *source, mask, nullptr, nullptr, 0.5f, 0.5f, edge, 1, 3, 1.0f, 1.0f, false, nullptr, 1.0f);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
        {
            const auto s = source->getPixel (x, y);
            const int m = sxDivide255Rounded (sxAlpha (s) * shape.getLine (y)[x]);
            // The source's alpha enters twice, rounded the first time and cut off the second. With
            // alpha 200 and mask 128, m is 25600 / 255 = 100, and 100 / 255 * 200 gives 78. Where
            // the mask is 0 the source's colour is still copied, with alpha 0.
            const auto expected = (s & 0xffffff00u) | (juce::uint32) (int) ((float) m / 255.0f * (float) sxAlpha (s));
            ASSERT_EQ (image->getPixel (x, y), expected) << x << ", " << y;
        }
}

TEST (BevelRelief, StraightBevelFramesTheShapeInTheEdgeColour)
{
    const auto shape = squareMask (60, 10, 49);
    const auto r = bevel (1, shape, nullptr, 0.5f); // A = 10 * 0.6 + 4 = 10, band 5 pixels wide at scale 0.5
    const auto at = [&] (int x, int y) { return r.image[(size_t) (y * 60 + x)]; };
    // The shape starts at column 10, so the band covers columns 10 to 14 and column 11 lies well
    // inside it.
    EXPECT_EQ (at (11, 30), edge);                   // in the band
    // Setting the alpha bits changes nothing only if they are all set already.
    EXPECT_EQ (at (30, 30) | 0xffu, at (30, 30));    // the source inside, opaque
    EXPECT_NE (at (30, 30), edge);
    EXPECT_EQ (at (5, 30), makeSxColour (255, 30, 60, 90)); // outside the shape
    EXPECT_EQ (r.border[(size_t) (30 * 60 + 11)], 255);
    EXPECT_EQ (r.border[(size_t) (30 * 60 + 30)], 0);
    EXPECT_EQ (r.mask[(size_t) (30 * 60 + 11)], 255);
    EXPECT_EQ (r.mask[(size_t) (30 * 60 + 5)], 0);
}

TEST (BevelRelief, TornReliefFillsTheHeightMapAndLightsOnlyWithAShading)
{
    const auto shape = squareMask (64, 12, 51);
    SxShading untextured;
    // Must run before the media below are opened, because the texture can be found from then on.
    const auto withoutNewsprint = bevel (0, shape, &untextured); // no container: lit without the texture

    mediatest::ScopedMedia media;
    ASSERT_TRUE (media.ok);
    const auto unlit = bevel (0, shape, nullptr);
    float highest = 0.0f;
    for (float v : unlit.heights)
        highest = std::max (highest, v);
    EXPECT_GT (highest, 0.5f);

    SxShading shading;
    const auto lit = bevel (0, shape, &shading);
    // Light changes the picture only; the heights come from the shape and the seed.
    EXPECT_EQ (lit.heights, unlit.heights);
    EXPECT_NE (lit.image, unlit.image);
    // Lit only inside the band: the middle of the shape keeps the source.
    EXPECT_EQ (lit.image[(size_t) (32 * 64 + 32)], unlit.image[(size_t) (32 * 64 + 32)]);
    // The same call gives the same bytes; the newsprint shows in the lit band.
    EXPECT_EQ (bevel (0, shape, &shading).image, lit.image);
    EXPECT_NE (withoutNewsprint.image, unlit.image);
    EXPECT_NE (withoutNewsprint.image, lit.image);
}
} // namespace

namespace
{
TEST (BevelRelief, SameBytesOnOneTwoAndFourProcessors)
{
    mediatest::ScopedMedia media;
    ASSERT_TRUE (media.ok);
    for (int mode : { 0, 2 })
        for (int h : { 1, 2, 3, 4, 5, 6, 7, 100, 101 })
        {
            std::vector<juce::uint32> first;
            std::vector<juce::uint8> firstMask;
            // One processor must come first: that run records the bytes the others are compared
            // with.
            for (int cpus : { 1, 2, 4 })
            {
                imagingtest::ScopedCpuCount scoped (cpus);
                // Built anew for each run, since the call overwrites the mask.
                SxImageAlphaByte shape (30, h);
                // Leaves a fifth of the rows free at the top and bottom: rows 20 to 80 of 101.
                // Below 5 rows, h / 5 is 0 and the shape touches both edges.
                for (int y = h / 5; y < h - h / 5; ++y)
                    for (int x = 4; x < 26; ++x)
                        shape.getLine (y)[x] = 255;
                auto image = imagingtest::noiseImage (30, h, 5);
                auto source = imagingtest::noiseImage (30, h, 6);
                SxShading shading;
                bevelAlphaRelief (*image, *source, shape, nullptr, nullptr, 0.4f, 0.7f, edge, 3, mode, 1.5f, 0.2f, false, &shading, 2.0f);
                if (cpus == 1)
                {
                    first = wordsOf (*image);
                    firstMask = bytesOf (shape);
                }
                else
                {
                    EXPECT_EQ (wordsOf (*image), first) << "mode " << mode << ", " << h << " rows, " << cpus;
                    EXPECT_EQ (bytesOf (shape), firstMask) << "mode " << mode << ", " << h << " rows, " << cpus;
                }
            }
        }
}
} // namespace
