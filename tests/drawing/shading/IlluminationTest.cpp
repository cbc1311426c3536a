/*
 * Checks the lighting of a picture over a height map, from single pixels up to whole images.
 * Several tests rebuild the expected colour independently, from illuminatePixel or from the
 * ambient formula, while others compare two routes that must agree: in place against a separate
 * background, pieces against the whole, light maps against full lighting, and different processor
 * counts. The usual order is to set the lights and material, prepare both for the map and image
 * size, and then illuminate. The picture is kept apart as the reference, since lighting overwrites
 * its target.
 */
#include "ReliefTestImages.h"

#include "drawing/shading/SxIllumination.h"
#include "imaging/SxGeometry.h"

#include <gtest/gtest.h>

using namespace relieftest;

namespace
{
/** A shading with a directional light, a caustic and a glow light. */
void addLights (SxShading& shading)
{
    // The directional light is the one a new shading already holds in lights[0]; only the caustic
    // and the glow are added here. Call this before prepare, so that the added light is prepared
    // too.
    shading.caustic = 0.4f;
    auto glow = std::make_unique<SxLight>();
    glow->lightType = 1;
    glow->azimuth = 0.1f;
    glow->elevation = 0.3f;
    glow->lightColor = makeSxColour (200, 255, 180, 40);
    // The shading takes ownership of the light; glow is empty afterwards.
    shading.lights.push_back (std::move (glow));
}

// The steps of 37 and 91 wrap at 256, so neighbouring texels differ strongly and a texture read at
// the wrong place is likely to show. At 16 x 16 it is smaller than the pictures' width and has to
// be tiled.
SxImageAlphaByte makeTexture()
{
    SxImageAlphaByte texture (16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            texture.getLine (y)[x] = (juce::uint8) ((x * 37 + y * 91) & 255);
    return texture;
}

// The colour comes in by value and illuminatePixel changes it in place, so the caller's pixel
// stays as it was and the lit one is returned.
juce::uint32 litWithNormal (const SxShading& shading, juce::uint32 colour, const float* n, const SxMaterial& material,
                            float factor, float height, int x, int y)
{
    illuminatePixel (shading, nullptr, colour, n, material, factor, height, (float) x, (float) y);
    return colour;
}
} // namespace

// A constant height has no slope, so every pixel, also at the edges, must match a single-pixel
// call with the normal (0, 0, 1) and the same factor 0.8 and height 0.3.
TEST (Illumination, FlatMapLightsEveryPixelAlongTheUpwardNormal)
{
    auto picture = makePicture (23, 17);
    SxHeightMap map (23, 17);
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 23; ++x)
            map.getLine (y)[x] = 0.3f;
    SxShading shading;
    addLights (shading);
    SxMaterial material;
    material.prepare (&map, 0);
    shading.prepare (23, 17, true);

    SxImageRgbaBytes lit (picture);
    illuminate (shading, &lit, lit, nullptr, map, material, 0.8f, nullptr);
    const float up[3] = { 0.0f, 0.0f, 1.0f };
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 23; ++x)
        {
            auto expected = litWithNormal (shading, picture.getPixel (x, y), up, material, 0.8f, 0.3f, x, y);
            // Alpha is the lowest byte of the pixel word. The three colour bytes come from the
            // single-pixel result and the alpha byte from the picture.
            expected = (expected & 0xffffff00u) | (picture.getPixel (x, y) & 0xffu); // alpha kept
            ASSERT_EQ (lit.getPixel (x, y), expected) << x << ", " << y;
        }
    EXPECT_FALSE (samePixels (lit, picture));
}

TEST (Illumination, WithoutLightsTheAmbientLightAndExposureSetTheColour)
{
    auto picture = makePicture (9, 6);
    SxHeightMap map (9, 6);
    fillHills (map);
    SxShading shading;
    shading.clearLights();
    shading.ambientLight = makeSxColour (200, 250, 128, 60);
    SxMaterial material;
    material.prepare (&map, 0);
    shading.prepare (9, 6, true);
    // With a factor of 1 the formula below would hold even if the exposure were left out, so the
    // test stops in that case.
    ASSERT_NE (shading.brightnessNorm, 1.0f); // the exposure takes part

    for (bool translucent : { false, true })
    {
        shading.illuminateAsTranslucent = translucent;
        SxImageRgbaBytes lit (picture);
        illuminate (shading, &lit, lit, nullptr, map, material, 1.0f, nullptr);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 9; ++x)
            {
                const auto before = picture.getPixel (x, y), after = lit.getPixel (x, y);
                auto channel = [&] (int value, int i)
                {
                    // The result is truncated, so a tiny difference in the float arithmetic can
                    // shift a channel by a whole step. Keep the order of the operations when
                    // changing this line. ambientFactors holds alpha at 0, then red, green and
                    // blue.
                    return sxTruncateToByte (std::max (0.0f, value / 255.0f * shading.ambientFactors[i] * shading.brightnessNorm) * 255.0f);
                };
                EXPECT_EQ (sxRed (after), channel (sxRed (before), 1));
                EXPECT_EQ (sxGreen (after), channel (sxGreen (before), 2));
                EXPECT_EQ (sxBlue (after), channel (sxBlue (before), 3));
                const float a = sxAlpha (before) / 255.0f;
                // For a translucent result the lit share of alpha is added to the alpha already
                // there; otherwise alpha does not change.
                const auto alpha = translucent ? sxTruncateToByte ((a * shading.ambientFactors[0] * shading.brightnessNorm + a) * 255.0f)
                                               : sxAlpha (before);
                EXPECT_EQ (sxAlpha (after), alpha);
            }
    }
}

TEST (Illumination, MaskZeroLeavesThePixelAndOpacityZeroLeavesTheImage)
{
    auto picture = makePicture (31, 12);
    SxHeightMap map (31, 12);
    fillHills (map);
    SxImageAlphaByte mask (31, 12);
    fillMaskPattern (mask);
    SxShading shading;
    addLights (shading);
    shading.illuminateAsTranslucent = true; // alpha would change where lit
    SxMaterial material;
    material.prepare (&map, 0);
    shading.prepare (31, 12, false);

    SxImageRgbaBytes lit (picture);
    // The mask covers part of the picture: where it is 0, colour and alpha must both stay.
    illuminate (shading, &lit, lit, &mask, map, material, 1.0f, nullptr);
    int changed = 0;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 31; ++x)
        {
            if (mask.getLine (y)[x] == 0)
            {
                EXPECT_EQ (lit.getPixel (x, y), picture.getPixel (x, y));
            }
            changed += lit.getPixel (x, y) != picture.getPixel (x, y) ? 1 : 0;
        }
    // Of the 31 x 12 = 372 pixels more than 100 must change, so the mask check above cannot pass
    // on an image that was never lit.
    EXPECT_GT (changed, 100);

    SxImageRgbaBytes unlit (picture);
    // No mask here, so the zero opacity alone must hold back the lighting.
    illuminate (shading, &unlit, unlit, nullptr, map, material, 0.0f, nullptr);
    EXPECT_TRUE (samePixels (unlit, picture));

    // With the fixed colour, opacity 0 paints that colour with its alpha scaled by the coverage.
    shading.useFixedColour = true;
    // These fields change after prepare and must take effect without another call to it.
    shading.fixedColour = makeSxColour (200, 10, 20, 30);
    shading.illuminateAsTranslucent = false;
    SxImageRgbaBytes fixed (picture);
    illuminate (shading, &fixed, fixed, &mask, map, material, 0.0f, nullptr);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 31; ++x)
        {
            // Only alpha is scaled by the mask: for m = 128, 200 x 128 / 255 = 100.4 is cut to
            // 100, while the colour stays 10, 20, 30 and is not mixed with the picture. Where m is
            // 0 the old pixel remains.
            const int m = mask.getLine (y)[x];
            const auto expected = m == 0 ? picture.getPixel (x, y)
                                         : makeSxColour (sxTruncateToByte (200.0f * ((float) m / 255.0f)), 10, 20, 30);
            EXPECT_EQ (fixed.getPixel (x, y), expected) << x << ", " << y;
        }
}

// Runs with a tiled texture, a reflection, a mask and several lights together, so that the inputs
// a band reads are all in play when the results for different processor counts are compared.
TEST (Illumination, SameBytesForOneTwoAndFourProcessorsAtEveryHeight)
{
    const auto texture = makeTexture();
    for (int h : bandHeights)
    {
        const auto picture = makePicture (37, h, (juce::uint32) h);
        SxHeightMap map (37, h);
        fillHills (map);
        SxImageAlphaByte mask (37, h);
        fillMaskPattern (mask);
        SxShading shading;
        addLights (shading);
        SxMaterial material;
        // The material keeps the addresses of texture and picture, so both must live until the
        // last call that uses it.
        material.texture = &texture;
        material.tile = true;
        material.reflectionBlend = 0.3f;
        material.reflectionImage = &picture;
        material.prepare (&map, 0);
        shading.prepare (37, h, true);
        EXPECT_TRUE (sameForProcessorCounts (picture, [&] (SxImageRgbaBytes& image)
                                             { illuminate (shading, &image, image, &mask, map, material, 0.9f, nullptr); }))
            << h << " rows";
        // Refraction from the target itself reads a copy taken before any band writes.
        material.refraction = 3.0f;
        // The image is source and target at once. If a band read pixels that another had already
        // lit, the result would depend on the number of processors and on timing.
        EXPECT_TRUE (sameForProcessorCounts (picture, [&] (SxImageRgbaBytes& image)
                                             { illuminate (shading, &image, image, nullptr, map, material, 1.0f, nullptr); }))
            << h << " rows";
    }
}

TEST (Illumination, RefractionFromTheTargetReadsTheUnlitPicture)
{
    const auto picture = makePicture (40, 30);
    SxHeightMap map (40, 30);
    fillHills (map);
    SxShading shading;
    SxMaterial material;
    material.refraction = 6.0f;
    material.prepare (&map, 0);
    shading.prepare (40, 30, false);

    SxImageRgbaBytes inPlace (picture), separate (picture);
    // A third copy that no call writes to, so the separate run is sure to refract the unlit
    // picture and can serve as the reference for the in-place run.
    const SxImageRgbaBytes background (picture);
    illuminate (shading, &inPlace, inPlace, nullptr, map, material, 1.0f, nullptr);
    illuminate (shading, &background, separate, nullptr, map, material, 1.0f, nullptr);
    EXPECT_TRUE (samePixels (inPlace, separate));
}

TEST (Illumination, RectangleBandsMatchTheWholeImageAtTheirEdges)
{
    const auto picture = makePicture (30, 20);
    SxHeightMap map (30, 20);
    fillHills (map);
    SxShading shading;
    SxMaterial material;
    material.prepare (&map, 0);
    shading.prepare (30, 20, false);

    SxImageRgbaBytes whole (picture), pieces (picture);
    illuminate (shading, &whole, whole, nullptr, map, material, 1.0f, nullptr);
    // The right and bottom values name the last column and row included: 0..11 and 12..29 cover
    // the 30 columns with no gap and no overlap, and 19 is the last of 20 rows.
    const SxRectF left (0.0f, 0.0f, 11.0f, 19.0f), right (12.0f, 0.0f, 29.0f, 19.0f);
    illuminate (shading, &pieces, pieces, nullptr, map, material, 1.0f, &left);
    illuminate (shading, &pieces, pieces, nullptr, map, material, 1.0f, &right);
    // Columns 11 and 12 meet at the seam. Their slopes must come from the whole height map; a
    // slope cut off at the edge of a rectangle would leave a visible line there.
    EXPECT_TRUE (samePixels (whole, pieces));
}

TEST (Illumination, LightMapsGiveTheColoursOfTheFullLighting)
{
    const auto picture = makePicture (21, 14);
    SxHeightMap map (21, 14), diffuse (21, 14), highlight (21, 14);
    fillHills (map);
    SxShading shading;
    // With the caustic and, below, the highlight at 0, the comparison rests on the diffuse and
    // ambient light.
    shading.caustic = 0.0f;
    SxMaterial material;
    material.highlight = 0.0f;
    material.prepare (&map, 0);
    shading.prepare (21, 14, true);

    // A rectangle of all zeros stands for the whole image here: the loop below compares every
    // pixel with the full lighting. The maps must be computed before applyLightMaps reads them.
    computeLightMaps (shading, diffuse, highlight, map, material, 0, SxRectF (0.0f, 0.0f, 0.0f, 0.0f));
    SxImageRgbaBytes twoPass (picture), full (picture);
    applyLightMaps (shading, twoPass, diffuse, highlight, 0, 1.0f, SxRectF (0.0f, 0.0f, 0.0f, 0.0f));
    illuminate (shading, &full, full, nullptr, map, material, 1.0f, nullptr);
    // Alpha is masked out; only the colour bytes have to agree between the two routes.
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 21; ++x)
            ASSERT_EQ (twoPass.getPixel (x, y) & 0xffffff00u, full.getPixel (x, y) & 0xffffff00u) << x << ", " << y;

    // A flat map: every diffuse value is the light's height above the horizon.
    SxHeightMap flat (21, 14);
    computeLightMaps (shading, diffuse, highlight, flat, material, 0, SxRectF (0.0f, 0.0f, 0.0f, 0.0f));
    // The normal is (0, 0, 1), so its dot product with the light's direction is just the
    // direction's third component.
    EXPECT_FLOAT_EQ (diffuse.getLine (7)[10], shading.lights[0]->direction[2]);
    // The corner lacks neighbours on two sides and must still count as flat.
    EXPECT_FLOAT_EQ (diffuse.getLine (0)[0], shading.lights[0]->direction[2]);
}

TEST (Illumination, OverheadLightAddsItsHighlightAndAGlowLightPaintsItsColour)
{
    const float up[3] = { 0.0f, 0.0f, 1.0f };
    SxHeightMap flat (8, 8);
    SxMaterial material; // roughness 1: highlight gain 1.5, and strength 0.15
    material.prepare (&flat, 0);

    // One white light straight overhead at strength 0.75, no ambient light: each
    // channel keeps its value and gains the highlight 1.5 x 2 x 0.15 = 0.45.
    SxShading overhead;
    // Removes the ambient share, so that the sums below contain only the one light.
    overhead.ambientLight = 0;
    overhead.lights[0]->elevation = 1.0f;
    overhead.lights[0]->lightColor = 0xffffffffu;
    overhead.lights[0]->lightStrength = 0.75f;
    overhead.prepare (8, 8, false);
    juce::uint32 colour = makeSxColour (255, 100, 20, 200);
    illuminatePixel (overhead, nullptr, colour, up, material, 1.0f, 0.0f, 4.0f, 4.0f);
    // The highlight adds 0.45 x 255 = 114.75 to each channel: red 100 becomes 214 and green 20
    // becomes 134, within 1.
    EXPECT_NEAR (sxRed (colour), (int) ((100.0f / 255.0f + 0.45f) * 255.0f), 1);
    EXPECT_NEAR (sxGreen (colour), (int) ((20.0f / 255.0f + 0.45f) * 255.0f), 1);
    // 200 + 114.75 is more than a byte holds, so blue must stop at 255 and not wrap round.
    EXPECT_EQ (sxBlue (colour), 255);
    EXPECT_EQ (sxAlpha (colour), 255);

    // A glow light whose reach covers the image: the lit colour is the glow's own.
    SxShading glowing;
    // A new shading comes with a light of its own; it has to go so that the glow is the only one.
    glowing.clearLights();
    glowing.ambientLight = 0;
    auto glow = std::make_unique<SxLight>();
    glow->lightType = 1;
    // At the sampled point, (4, 4) of an 8 x 8 image, a distance of 10 leaves the glow at full
    // strength.
    glow->featherDistance = 10.0f;
    glow->lightStrength = 1.0f;
    glow->lightColor = makeSxColour (255, 200, 100, 50);
    glowing.lights.push_back (std::move (glow));
    glowing.prepare (8, 8, false);
    juce::uint32 dark = makeSxColour (255, 10, 20, 30);
    illuminatePixel (glowing, nullptr, dark, up, material, 1.0f, 0.0f, 4.0f, 4.0f);
    // Nothing of the incoming 10, 20, 30 remains at factor 1.
    EXPECT_NEAR (sxRed (dark), 200, 1);
    EXPECT_NEAR (sxGreen (dark), 100, 1);
    EXPECT_NEAR (sxBlue (dark), 50, 1);

    // Half the factor: half way from the incoming colour.
    juce::uint32 half = makeSxColour (255, 10, 20, 30);
    illuminatePixel (glowing, nullptr, half, up, material, 0.5f, 0.0f, 4.0f, 4.0f);
    // 10 + (200 - 10) x 0.5 = 105.
    EXPECT_NEAR (sxRed (half), 105, 1);
}
