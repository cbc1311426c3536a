/*
 * Checks that the media effects give the same picture for the same seed, and that they leave it
 * alone when their texture has no contrast or cannot be found. Most tests first open a ScopedMedia
 * container, because the effects look their textures up by group and name while it lives. The
 * watercolour fills are compared byte for byte with a direct tiling of the same item, which pins
 * down their scale and offset.
 */
#include "../../imaging/ImagingTestHelpers.h"
#include "MediaTestContent.h"
#include "drawing/pencil/SxMediaTextures.h"
#include "filters/alpha/SxAlphaHelpers.h"
#include "imaging/SxRandom.h"

#include <gtest/gtest.h>

namespace
{
using imagingtest::wordsOf;
using imagingtest::bytesOf;

TEST (MediaTextures, SeedChoosesTheVariantsAndMix)
{
    bool sawDifferent = false;
    for (int seed : { 1, 2, 3, 17, 400 })
    {
        const auto a = chooseMediaVariants (seed);
        // Drawing from the shared generator between the two calls moves it on, so equal results
        // show that the choice rests on the seed alone.
        sharedRandomFloat();
        const auto b = chooseMediaVariants (seed);
        EXPECT_EQ (a.first, b.first);
        EXPECT_EQ (a.second, b.second);
        EXPECT_EQ (a.mix, b.mix);
        for (int v : { a.first, a.second })
        {
            // The range matches the numbered items, such as "Tex1" to "Tex4", so a value outside
            // it would name a texture the container does not hold.
            EXPECT_GE (v, 1);
            EXPECT_LE (v, 4);
        }
        EXPECT_GE (a.mix, 0.0f);
        EXPECT_LT (a.mix, 1.0f);
        // One seed may pick the same variant twice, so it is enough that one of the five seeds
        // gives two different ones.
        sawDifferent = sawDifferent || a.first != a.second;
    }
    EXPECT_TRUE (sawDifferent);
}

TEST (MediaTextures, SameSeedSameResultAndTexturesShowInThePicture)
{
    mediatest::ScopedMedia media;
    ASSERT_TRUE (media.ok);
    using Effect = std::function<void (SxImageRgbaBytes&, int)>;
    const Effect effects[] = {
        [] (SxImageRgbaBytes& p, int seed) { applyMediaTexture (p, seed, 0.6f, "Media", "Tex", 1.0f); },
        [] (SxImageRgbaBytes& p, int seed) { applyMediaTexture (p, seed, 0.6f, "Media", "Tex", 0.5f); },
        [] (SxImageRgbaBytes& p, int seed) { applyGouacheMedia (p, seed, 0.5f, 1.0f, "Media", true, 1.0f); },
        [] (SxImageRgbaBytes& p, int seed) { applyGouacheMedia (p, seed, 0.5f, 1.0f, "Media", false, 1.0f); },
        [] (SxImageRgbaBytes& p, int seed) { applyRealismMedia (p, seed, 0.5f, 1.0f, "Media"); },
    };
    // The picture is one flat colour, so a difference from it can only come from the effect.
    const auto original = imagingtest::uniformImage (37, 23, makeSxColour (255, 120, 130, 140));
    for (size_t i = 0; i < std::size (effects); ++i)
    {
        auto a = original->clone(), b = original->clone();
        effects[i] (*a, 5);
        effects[i] (*b, 5);
        EXPECT_EQ (wordsOf (*a), wordsOf (*b)) << i;
        EXPECT_NE (wordsOf (*a), wordsOf (*original)) << i;
    }
    // Lighter and darker gouache differ; other seeds pick other variants or mixes.
    auto lighter = original->clone(), darker = original->clone();
    effects[2] (*lighter, 5);
    effects[3] (*darker, 5);
    EXPECT_NE (wordsOf (*lighter), wordsOf (*darker));
}

TEST (MediaTextures, FlatTexturesAndMissingItemsLeaveThePictureAlone)
{
    mediatest::ScopedMedia media;
    ASSERT_TRUE (media.ok);
    const auto original = imagingtest::noiseImage (29, 19);
    for (int seed : { 1, 9 })
    {
        auto picture = original->clone();
        // The "Flat" items are 140 at each pixel. Without contrast there is nothing to add, even
        // at strength 0.8.
        applyMediaTexture (*picture, seed, 0.8f, "Flat", "Tex", 1.0f);
        applyRealismMedia (*picture, seed, 0.8f, 1.0f, "Flat");
        EXPECT_EQ (wordsOf (*picture), wordsOf (*original)) << seed;

        // The container has no group "Nowhere", so the lookup fails while a container is open; the
        // effects must then return without touching a pixel.
        applyMediaTexture (*picture, seed, 0.8f, "Nowhere", "Tex", 1.0f);
        applyGouacheMedia (*picture, seed, 0.8f, 1.0f, "Nowhere", true, 1.0f);
        applyRealismMedia (*picture, seed, 0.8f, 1.0f, "Nowhere");
        EXPECT_EQ (wordsOf (*picture), wordsOf (*original)) << seed;
    }
}

TEST (MediaTextures, WatercolourTilesFillFromTheirItems)
{
    {
        mediatest::ScopedMedia media;
        ASSERT_TRUE (media.ok);
        SxImageAlphaByte noise (30, 20), expected (30, 20);
        // An argument of 2 has to match tiling the item at scale 0.5 with no offset.
        tileWatercolourNoise (noise, 2.0f);
        auto item = loadContentAlphaImage ("General_Lavisto_Content", "GenNoise_t");
        ASSERT_NE (item, nullptr);
        tileTextureToAlpha (expected, *item, 0.5f, SxRectF (0.0f, 0.0f, 0.0f, 0.0f));
        EXPECT_EQ (bytesOf (noise), bytesOf (expected));

        SxImageAlphaByte grain (30, 20), shifted (30, 20);
        tileWatercolourGrain (grain, 0, 5.0f);
        tileWatercolourGrain (shifted, 3, 5.0f);
        auto grainItem = loadContentAlphaImage ("General_Lavisto_Content", "GrainF_t");
        ASSERT_NE (grainItem, nullptr);
        SxImageAlphaByte expectedShift (30, 20);
        // Index 3 has to start the tiling 24 pixels along both axes, and the argument 5 has to
        // give scale 1.1.
        tileTextureToAlpha (expectedShift, *grainItem, 1.1f, SxRectF (24.0f, 24.0f, 0.0f, 0.0f));
        EXPECT_EQ (bytesOf (shifted), bytesOf (expectedShift));
        EXPECT_NE (bytesOf (grain), std::vector<juce::uint8> (30 * 20, 0));
    }
    SxImageAlphaByte untouched (10, 10);
    // 77 is neither empty nor full, so clearing the mask would show up as clearly as filling it.
    std::fill_n (untouched.pixels, 100, (juce::uint8) 77);
    tileWatercolourNoise (untouched, 1.0f); // no container: the mask stays
    EXPECT_EQ (bytesOf (untouched), std::vector<juce::uint8> (100, 77));
}
} // namespace
