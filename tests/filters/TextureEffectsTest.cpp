/*
 * Checks the fibre and canvas textures, displacement by a texture and the roughening of mask
 * edges. The textures are small generated PNGs put into a content container, which a test opens by
 * keeping a ScopedTextures object alive while it runs. Effects that look a texture up by name must
 * do nothing when it cannot be found. The canvas effect is compared with the separate steps it is
 * made of, and the other checks use flat or simple shapes whose results are known.
 */
#include "GreyPng.h"
#include "FilterTestHelpers.h"
#include "FilterTestImages.h"
#include "../kit/ListTestContent.h"
#include "core/ContentContainer.h"
#include "core/ContentContainerWriter.h"
#include "filters/median/SxMedianFilter.h"
#include "filters/texture/SxTextureEffects.h"

#include <gtest/gtest.h>

namespace
{
using filterstest::fillPhotoLike;
using filterstest::tinySizes;
using imagingtest::bytesOf;
using imagingtest::wordsOf;

using testsupport::greyPng;

/** The canvas and fibre textures a content container of the tests holds. */
ContentContainerWriter& textureWriter()
{
    // Both statics are initialised once, in this order, so the writer exists before the lambda
    // fills it. Without the second one, each ScopedTextures would add the same items again.
    static ContentContainerWriter writer;
    static const bool filled = []
    {
        writer.addItem ("Oil_Effect_General", "Canvas.png", greyPng (16, 16, [] (int x, int y) { return (x * 37 + y * 91) % 256; }));
        // The brightest fibre pixel is 128 + 14 * 8 = 240, so the ramp fits a byte without
        // wrapping.
        writer.addItem ("Paper", "Fibers.png", greyPng (8, 8, [] (int x, int y) { return 128 + (x + y) * 8; }));
        return true;
    }();
    juce::ignoreUnused (filled);
    return writer;
}

/** The textures' container, read while this lives. */
struct ScopedTextures : kittest::ScopedContent
{
    ScopedTextures() : kittest::ScopedContent (textureWriter()) {}
};

TEST (TextureEffects, FibreCurveShape)
{
    struct Case { int v, expected; };
    // The values sit around the curve's two bends: it climbs from 0 to 193 at 20, falls to 128 at
    // 50 and stays there.
    for (auto c : { Case { 0, 0 }, Case { 10, 96 }, Case { 19, 183 }, Case { 20, 193 }, Case { 49, 130 }, Case { 50, 128 }, Case { 255, 128 } })
        EXPECT_EQ (fibreCurveValue (c.v), c.expected) << c.v;
}

TEST (TextureEffects, FibresOfBlackAndWhiteAndGain)
{
    ScopedTextures textures;
    ASSERT_TRUE (textures.ok);
    struct Case { int value; float gain; int expected; };
    // Flat 0 and 255 become 0 and 128 on the curve, and the fibres leave no pattern on either. A
    // gain of 2 turns 128 into 256, which is held at 255.
    for (auto c : { Case { 0, 1.0f, 0 }, Case { 255, 1.0f, 128 }, Case { 255, 2.0f, 255 }, Case { 0, 3.0f, 0 } })
    {
        SxImageAlphaByte image (13, 9);
        std::fill_n (image.pixels, 13 * 9, (juce::uint8) c.value);
        renderFibersTexture (image, "Paper", c.gain);
        EXPECT_EQ (bytesOf (image), std::vector<juce::uint8> (13 * 9, (juce::uint8) c.expected)) << c.value << " gain " << c.gain;
    }
    SxImageAlphaByte mid (13, 9);
    std::fill_n (mid.pixels, 13 * 9, (juce::uint8) 20); // curve 193: modulated by the fibres
    renderFibersTexture (mid, "Paper", 1.0f);
    // Both pixels had the same value before the call, so a difference can only come from the
    // fibres.
    EXPECT_NE (mid.pixels[0], mid.pixels[13 * 9 - 1]);
}

TEST (TextureEffects, MissingTexturesChangeNothing)
{
    ScopedTextures textures;
    SxImageAlphaByte mask (10, 6);
    fillPhotoLike (mask, 2);
    const auto before = bytesOf (mask);
    // Neither the tone curve nor the gain may be applied when the group is missing; the mask stays
    // exactly as it was.
    renderFibersTexture (mask, "No such group", 2.0f);
    EXPECT_EQ (bytesOf (mask), before);

    // Points the lookup at a folder without the canvas. The destination then keeps its zeros; the
    // source is not copied into it.
    setContentContainerFolder (textures.services.getAppDataFolder().getChildFile ("empty"));
    SxImageRgbaBytes source (10, 6), destination (10, 6);
    fillPhotoLike (source, 3);
    renderCanvasTexture (source, destination, 5.0f);
    EXPECT_EQ (wordsOf (destination), std::vector<juce::uint32> (60, 0u));
}

TEST (TextureEffects, DisplacementZeroCopiesAndCanvasIsDisplaceThenMedian)
{
    ScopedTextures textures;
    SxImageRgbaBytes source (40, 30), destination (40, 30);
    fillPhotoLike (source, 5);
    SxImageAlphaByte texture (16, 16);
    fillPhotoLike (texture, 6);
    displaceByTexture (source, destination, texture, 1.5f, 0.0f);
    EXPECT_EQ (wordsOf (destination), wordsOf (source));

    displaceByTexture (source, destination, texture, 1.5f, 6.0f);
    EXPECT_NE (wordsOf (destination), wordsOf (source));

    const auto canvas = loadContentAlphaImage ("Oil_Effect_General", "Canvas");
    ASSERT_TRUE (canvas != nullptr);
    SxImageRgbaBytes expected (40, 30), actual (40, 30);
    // For a strength of 4 the texture scale is 4 * 0.15 + 2 = 2.6 and the displacement 4 * 0.75 =
    // 3. The median runs after the displacement; swapping the two would give other pixels.
    displaceByTexture (source, expected, *canvas, 4.0f * 0.15f + 2.0f, 4.0f * 0.75f);
    medianFilterRgba (expected, expected, 3.0f);
    renderCanvasTexture (source, actual, 4.0f);
    EXPECT_EQ (wordsOf (actual), wordsOf (expected));
}

TEST (TextureEffects, RoughEdgesLeaveMasksWithoutEdgesOrDepth)
{
    SxImageAlphaByte noRuns (30, 20);
    fillPhotoLike (noRuns, 1);
    // Only pixels at 255 count as the inside of a shape, so lowering them by one leaves nothing to
    // roughen.
    std::replace (noRuns.pixels, noRuns.pixels + 600, (juce::uint8) 255, (juce::uint8) 254);
    SxImageAlphaByte full (30, 20);
    std::fill_n (full.pixels, 600, (juce::uint8) 255);
    SxImageAlphaByte blob (30, 20);
    // A block over rows 5 to 14 and columns 8 to 21, clear of the image border on all sides, so it
    // has edges that can be notched.
    for (int y = 5; y < 15; ++y)
        std::fill_n (blob.getLine (y) + 8, 14, (juce::uint8) 255);

    struct Case { const SxImageAlphaByte* mask; double depth; bool changes; };
    for (auto c : { Case { &noRuns, 8.0, false }, Case { &full, 8.0, false }, Case { &blob, 0.0, false }, Case { &blob, 8.0, true } })
    {
        // Starts as a copy of the mask, so the comparison also holds if the call returns without
        // writing.
        SxImageAlphaByte out (*c.mask);
        roughenMaskEdges (*c.mask, out, 4, 3, c.depth);
        EXPECT_EQ (bytesOf (out) != bytesOf (*c.mask), c.changes) << c.depth;
        SxImageAlphaByte inPlace (*c.mask);
        roughenMaskEdges (inPlace, inPlace, 4, 3, c.depth);
        EXPECT_EQ (bytesOf (inPlace), bytesOf (out)) << "reading a copy when both are one image";
    }

    SxImageAlphaByte out (blob);
    roughenMaskEdges (blob, out, 4, 3, 8.0);
    for (int i = 0; i < 600; ++i)
        ASSERT_TRUE (out.pixels[i] == blob.pixels[i] || out.pixels[i] == 0) << "notches only clear";
    // A huge depth and a zero noise scale stay inside the mask.
    roughenMaskEdges (blob, out, 0, 3, 1.0e9);
}

TEST (TextureEffects, TinyImages)
{
    ScopedTextures textures;
    SxImageAlphaByte texture (4, 4);
    for (auto [w, h] : tinySizes())
    {
        SxImageRgbaBytes source (w, h), destination (w, h);
        SxImageAlphaByte mask (w, h), out (w, h);
        std::fill_n (mask.pixels, (size_t) (w * h), (juce::uint8) 255);
        // Clears one pixel so that larger masks have an edge; the check avoids writing to an image
        // without pixels.
        if (w * h > 0)
            mask.pixels[0] = 0;
        displaceByTexture (source, destination, texture, 1.0f, 3.0f);
        renderCanvasTexture (source, destination, 3.0f);
        fibreToneCurve (mask);
        renderFibersTexture (mask, "Paper", 1.5f);
        roughenMaskEdges (mask, out, 3, 1, 4.0);
    }
}
} // namespace
