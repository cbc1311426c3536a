/*
 * Renders the monochrome, luminescent and vintage effects on small pictures, mostly of one flat
 * colour, and checks single pixels against values worked out from the settings. Settings are
 * changed on the effect first and picked up by takeRenderSettings, which has to come before the
 * render. The effects draw on random generators, so the rendering tests seed them first; a
 * comparison of two renders needs the same seeds before both.
 */
#include "EffectTestSupport.h"

#include "core/SxPixelHelpers.h"
#include "core/SxPropertyValues.h"
#include "layers/effects/BackgroundOverlay.h"
#include "layers/effects/MonochromeEffect.h"
#include "layers/effects/Vintage.h"

#include <gtest/gtest.h>

using namespace effecttest;

namespace
{
/** A monochrome effect with plain settings: equal weights, no tone, contrast or softness. */
template <class Effect>
void makePlain (Effect& effect)
{
    // Equal weights make grey the plain mean of the three channels, which keeps the expected
    // values easy to work out. saturationStrength 1 turns the picture fully grey.
    effect.settings.redWeight = effect.settings.greenWeight = effect.settings.blueWeight = 1.0f / 3.0f;
    effect.settings.toneStrength = 0.0f;
    effect.settings.contrast = 0.0f;
    effect.settings.softness = 0.0f;
    effect.settings.saturationStrength = 1.0f;
}

// Marks the effect as needing a render, so that an image cached from an earlier call is not
// returned for new settings. The result is a reference, so a caller that outlives the effect has
// to clone it.
SxImageRgbaBytes& renderEffect (Layer& effect, SxImageRgbaBytes& picture, float scale = 1.0f)
{
    auto context = contextFor (picture, scale);
    effect.setNeedsRender (true);
    effect.takeRenderSettings();
    return *effect.renderCached (context);
}
} // namespace

TEST (MonochromeEffect, MovedWeightLeavesTheRestToTheOthersInProportion)
{
    struct Case { float c, a, b, expectedA, expectedB; };
    // The rest, 1 less the moved weight, is shared in the ratio of the other two: 0.5 split 0.2 to
    // 0.6 gives 0.125 and 0.375. In the last case the 0 counts as 0.01, so the shares are 0.01 /
    // 1.01 and 1 / 1.01.
    const Case cases[] = {
        { 0.5f, 0.2f, 0.6f, 0.125f, 0.375f },  // red to 0.5 with green 0.2 and blue 0.6
        { 1.0f, 0.3f, 0.4f, 0.0f, 0.0f },      // one slider at 1: the others at 0
        { 0.4f, 0.0f, 0.0f, 0.3f, 0.3f },      // both at 0: half the rest each
        { 0.0f, 0.0f, 1.0f, 0.0099f, 0.9901f },// a share never drops below 0.01
    };

    for (auto& c : cases)
    {
        // Copies, because normaliseChannelWeights changes both values in place.
        float a = c.a, b = c.b;
        normaliseChannelWeights (c.c, a, b);
        EXPECT_NEAR (a, c.expectedA, 1.0e-4f) << c.c;
        EXPECT_NEAR (b, c.expectedB, 1.0e-4f) << c.c;
    }
}

TEST (MonochromeEffect, StrengthZeroStillTurnsThePictureThreeQuartersGrey)
{
    seedSharedRandom (2);
    struct Case { float strength; int expectedRed, expectedGreen; };
    // At strength 0 red goes from 255 three quarters of the way to 85, which is 127.5, and green
    // from 0 to 63.75. At strength 1 both arrive at 85.
    for (auto c : { Case { 0.0f, 127, 63 }, Case { 1.0f, 85, 85 } })
    {
        BlackWhite effect;
        makePlain (effect);
        effect.settings.saturationStrength = c.strength;
        auto red = solid (8, 8, makeSxColour (255, 255, 0, 0));
        auto& result = renderEffect (effect, *red);
        // grey (255 + 0 + 0) / 3 = 85; 0.75 of the way there at strength 0.
        EXPECT_NEAR (sxRed (result.getPixel (4, 4)), c.expectedRed, 1) << c.strength;
        EXPECT_NEAR (sxGreen (result.getPixel (4, 4)), c.expectedGreen, 1) << c.strength;
    }
}

TEST (MonochromeEffect, ContrastAboveZeroSharpensAndAtOrBelowZeroUsesTheCurve)
{
    seedSharedRandom (3);
    // A flat picture has nothing to sharpen; the curve moves it.
    auto flat = solid (32, 32, makeSxColour (255, 70, 70, 70));
    struct Case { float contrast; bool changes; };
    for (auto c : { Case { 0.6f, false }, Case { 0.0f, false }, Case { -0.8f, true } })
    {
        BlackWhite effect;
        makePlain (effect);
        effect.settings.contrast = c.contrast;
        auto& result = renderEffect (effect, *flat);
        EXPECT_EQ (sxRed (result.getPixel (16, 16)) != 70, c.changes) << c.contrast;
    }

    // Across an edge the sharpening overshoots.
    auto edge = solid (64, 16, makeSxColour (255, 60, 60, 60));
    for (int y = 0; y < 16; ++y)
        std::fill_n (edge->getLineWords (y) + 32, 32, makeSxColour (255, 180, 180, 180));
    BlackWhite effect;
    makePlain (effect);
    effect.settings.contrast = 1.0f;
    auto& sharpened = renderEffect (effect, *edge, 0.1f);
    // The edge lies between columns 31 and 32, so these are the second pixels to either side.
    // Without sharpening they would be exactly 60 and 180.
    EXPECT_LT (sxRed (sharpened.getPixel (30, 8)), 60);
    EXPECT_GT (sxRed (sharpened.getPixel (33, 8)), 180);
}

TEST (MonochromeEffect, ResultKeepsTheAlphaOfThePictureBelow)
{
    seedSharedRandom (4);
    auto picture = solid (16, 16, makeSxColour (90, 200, 100, 50));
    BlackWhite bw;
    Luminescent lum;
    // The casts give the list a single element type; two different effect pointers would not
    // compile there.
    for (Layer* effect : { (Layer*) &bw, (Layer*) &lum })
    {
        auto& result = renderEffect (*effect, *picture);
        // 255-alpha pixels scaled by 90 / 255 of the picture below.
        EXPECT_LE (sxAlpha (result.getPixel (8, 8)), 90) << effect->getTypeName();
    }
}

TEST (LuminescentEffect, GlowsWithRadiusTenTimesScaleEvenAtSoftnessZero)
{
    EXPECT_FLOAT_EQ (Luminescent::glowRadius (0.0f, 1.0f), 10.0f);
    // At scale 2 the radius of 30 is twice 15, so softness 0.5 adds 5 to the base of 10.
    EXPECT_FLOAT_EQ (Luminescent::glowRadius (0.5f, 2.0f), 30.0f);

    seedSharedRandom (5);
    Luminescent effect;
    makePlain (effect);
    auto spot = solid (64, 64, makeSxColour (255, 0, 0, 0));
    for (int y = 24; y < 40; ++y)
        std::fill_n (spot->getLineWords (y) + 24, 16, makeSxColour (255, 255, 255, 255));

    auto& result = renderEffect (effect, *spot);
    EXPECT_GT (sxRed (result.getPixel (20, 32)), 0);   // 4 pixels outside the spot: lit by the glow
    EXPECT_EQ (sxRed (result.getPixel (2, 2)), 0);     // far away: still black
}

TEST (VintageEffect, ImageFadeScalesThePhotographsAlphaDownTo55Percent)
{
    seedSharedRandom (6);
    seedThreadRandom (6);
    auto photo = solid (120, 80, makeSxColour (255, 150, 120, 90));
    struct Case { float fade; int expectedAlpha; };
    // Fade 0 leaves 55 % of the alpha, 255 x 0.55 = 140.
    for (auto c : { Case { 0.0f, 140 }, Case { 1.0f, 255 } })
    {
        Vintage effect;
        effect.settings.imageFade = c.fade;
        effect.settings.contrast = 0.0f;
        effect.settings.softness = 0.0f;
        // Called by hand because preparePhotograph is used directly here, without renderEffect.
        effect.takeRenderSettings();
        auto prepared = effect.preparePhotograph (*photo, 1.0f);
        ASSERT_TRUE (prepared);
        // The vignette's centre is 255 less a dither of at most 1.5.
        EXPECT_NEAR (sxAlpha (prepared->getPixel (60, 40)), c.expectedAlpha, 2) << c.fade;
        EXPECT_LE (sxAlpha (prepared->getPixel (0, 0)), c.fade == 0.0f ? 140 : 255);
    }
}

TEST (VintageEffect, FadeOutRadiusRunsFrom35To130Percent)
{
    EXPECT_FLOAT_EQ (Vintage::vignetteFactor (0.0f), 0.35f);
    EXPECT_FLOAT_EQ (Vintage::vignetteFactor (1.0f), 1.3f);

    seedThreadRandom (7);
    // With true as the last argument the mask is opaque at the centre and runs out to 0, the
    // reverse of the texture's vignette. Its ellipse ends 200 x 0.35 = 70 columns from the centre.
    auto mask = backgroundoverlay::makeVignette (200, 100, Vintage::vignetteFactor (0.0f), true);
    ASSERT_TRUE (mask);
    EXPECT_GE (mask->getLine (50)[100], 253);
    EXPECT_LE (mask->getLine (50)[100 + 70], 1);   // on the ellipse: 35 % of the width out
    EXPECT_LE (mask->getLine (0)[0], 1);
}

TEST (VintageEffect, EdgesShowTheAgeColourAndMergeStyleOneMultiplies)
{
    auto photo = solid (120, 80, makeSxColour (255, 160, 160, 160));
    juce::uint32 centre[2] {};

    for (int merge : { 0, 1 })
    {
        // Seeded inside the loop so that both merge styles start from the same random state and
        // the centres differ by the style alone.
        seedSharedRandom (8);
        seedThreadRandom (8);
        Vintage effect;
        effect.settings.ageColour = makeSxColour (255, 200, 180, 120);
        // Fade-out 0 gives the smallest ellipse, 120 x 0.35 = 42 columns and 28 rows from the
        // centre, which leaves the corner far outside.
        effect.settings.fadeOut = 0.0f;
        effect.settings.imageFade = 1.0f;
        effect.settings.mergeStyle = merge;
        auto& result = renderEffect (effect, *photo);

        // Outside the ellipse the photograph is practically transparent.
        const auto corner = result.getPixel (0, 0);
        EXPECT_NEAR (sxRed (corner), 200, 1) << merge;
        EXPECT_NEAR (sxGreen (corner), 180, 1) << merge;
        EXPECT_NEAR (sxBlue (corner), 120, 1) << merge;
        centre[merge] = result.getPixel (60, 40);
    }

    // Style 0 shows the toned photograph; style 1 lays it at half alpha and multiplies it on: darker.
    for (auto channel : { sxRed, sxGreen, sxBlue })
        EXPECT_LT (channel (centre[1]), channel (centre[0]));
}

TEST (VintageEffect, OutlineStrengthRoundTripsAndChangesNothing)
{
    auto photo = layertest::makePhotograph (48, 32);
    SxRef<SxImageRgbaBytes> results[2];
    const float outlines[2] = { 0.0f, 0.77f };

    for (int i = 0; i < 2; ++i)
    {
        seedSharedRandom (9);
        seedThreadRandom (9);
        Vintage effect;
        effect.settings.outlineStrength = outlines[i];

        SxPropertySet set;
        effect.saveToPropertySet (set, nullptr);
        EXPECT_FALSE (set.containsKey ("layerName"));
        Vintage loaded;
        loaded.loadFromPropertySet (set, nullptr);
        EXPECT_FLOAT_EQ (loaded.settings.outlineStrength, outlines[i]);

        // Saving and loading come between the first seeding and the render, so the thread's
        // generator is set again to give both passes the same start.
        seedThreadRandom (9);
        // Cloned because the result belongs to an effect that ends with this pass of the loop.
        results[i] = renderEffect (loaded, *photo).clone();
    }

    EXPECT_TRUE (sameBytes (*results[0], *results[1]));
}
