#include "ImagingTestHelpers.h"
#include "core/PlatformQueries.h"
#include "imaging/SxShading.h"
#include "imaging/SxHeightMap.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (SxShading, FlatSurfaceGetsTheFlatValue)
{
    SxShading shading;
    shading.prepare (64, 32, false);
    SxMaterial material;
    material.prepare (nullptr, 0);
    SxImageAlphaByte mask (64, 32);
    shading.shadeAlpha (mask, nullptr, material, nullptr);

    const double d = std::sin (juce::MathConstants<double>::pi / 4.0);
    const int expected = (int) ((0.5 * d + 0.125 + std::pow (d, 6.25) * 1.5 * 0.15) * 255.0);
    for (int i = 0; i < 64 * 32; ++i)
        ASSERT_NEAR (mask.pixels[i], expected, 1) << i;
}

TEST (SxShading, NoLightKeepsTheNormFinite)
{
    SxShading shading;
    shading.clearLights();
    shading.ambientLight = 0;
    shading.prepare (10, 10, true);
    EXPECT_EQ (shading.brightnessNorm, 1.0f);

    SxShading lit;
    lit.prepare (10, 10, true);
    EXPECT_TRUE (std::isfinite (lit.brightnessNorm));
    EXPECT_GT (lit.brightnessNorm, 0.0f);
}

TEST (SxShading, RecordsRoundTrip)
{
    SxShading shading;
    shading.ambientLight = 0x10203040u;
    shading.caustic = 0.5f;
    shading.edgeIlliminate = true;
    shading.lights[0]->azimuth = 0.25f;
    shading.lights[0]->lightColor = 0x11223344u;
    shading.lights[0]->lightElevationUpperModifier = 0.75f;
    auto second = std::make_unique<SxLight> (SxLight::fromDegrees (180.0f, 45.0f, 0xffffffffu));
    second->lightType = 2;
    shading.lights.push_back (std::move (second));

    juce::PropertySet parent;
    shading.save (parent, "shading");
    SxShading back;
    back.load (parent, "shading");
    EXPECT_EQ (back.ambientLight, 0x10203040u);
    EXPECT_EQ (back.caustic, 0.5f);
    EXPECT_TRUE (back.edgeIlliminate);
    ASSERT_EQ (back.lights.size(), 2u);
    EXPECT_EQ (back.lights[0]->azimuth, 0.25f);
    EXPECT_EQ (back.lights[0]->lightColor, 0x11223344u);
    EXPECT_EQ (back.lights[0]->lightElevationUpperModifier, 0.75f);
    EXPECT_TRUE (back.lights[0]->selected);
    EXPECT_EQ (back.lights[1]->lightType, 2);
    EXPECT_EQ (back.lights[1]->azimuth, 0.25f) << "(180 - 90) / 360";

    SxShading untouched;
    untouched.load (parent, "missing");
    EXPECT_EQ (untouched.lights.size(), 1u);

    SxShading copy (shading);
    EXPECT_EQ (copy.lights.size(), 2u);
    EXPECT_FALSE (copy.lights[0]->selected);
    EXPECT_NE (copy.lights[0].get(), shading.lights[0].get());
}

TEST (SxShading, LightWithoutUpperModifierReadsOne)
{
    juce::PropertySet parent;
    SxLight light;
    light.lightElevationUpperModifier = 0.5f;
    light.save (parent, "l");
    auto text = parent.getValue ("l").replace ("lightElevationUpperModifier", "somethingElse");
    parent.setValue ("l", text);
    SxLight back;
    back.lightElevationUpperModifier = 0.3f;
    back.load (parent, "l");
    EXPECT_EQ (back.lightElevationUpperModifier, 1.0f);
}

TEST (SxMaterial, TiledTextureRepeatsAndDisplacementZeroKeepsPoints)
{
    SxImageAlphaByte texture (8, 8);
    for (int i = 0; i < 64; ++i)
        texture.pixels[i] = (juce::uint8) (i * 3);
    SxMaterial material;
    material.texture = &texture;
    material.tile = true;
    material.prepare (nullptr, 1);
    // Repeats every textureWidth * textureScale * imageScale = 4 pixels.
    EXPECT_FLOAT_EQ (material.sampleTexture (1.0f, 1.0f, 100, 100), material.sampleTexture (5.0f, 1.0f, 100, 100));
    EXPECT_GT (material.sampleTexture (1.0f, 1.0f, 100, 100), 0.0f);

    SxFloatGrid field (10, 10);
    float x = 2.0f, y = 7.0f;
    displacePointByHeight (x, y, field, 1.0f);
    EXPECT_EQ (x, 2.0f);
    EXPECT_EQ (y, 7.0f);
}

// Checksums of relief shaded before the rows were spread over the processors
// and each height sampled once: the bytes stay, whatever the processor count.
TEST (SxShading, ShadedReliefKeepsItsBytesOnAnyProcessorCount)
{
    SxImageAlphaByte paper (61, 47);
    for (int y = 0; y < paper.height; ++y)
        for (int x = 0; x < paper.width; ++x)
            paper.getLine (y)[x] = (juce::uint8) ((x * 37 + y * 91 + (x * y) % 13 * 17) & 0xff);

    struct Case { bool tile; float depth; SxRectF region; juce::uint64 expected; };
    const Case cases[] = {
        { true, 0.3f, {}, 17160568121253362394ull },
        { false, 0.12f, {}, 13436012319460578276ull },
        { true, 0.5f, { 20, 10, 150, 77 }, 16190630055609425694ull },
    };

    for (int cpus : { 1, 3, 8 })
    {
        setCpuCountSourceForTesting ([cpus] { return cpus; });
        for (auto& c : cases)
        {
            SxFloatGrid field (200, 120);
            SxMaterial material;
            material.texture = &paper;
            material.tile = c.tile;
            material.strength = c.depth;
            material.prepare (&field, 0);
            SxShading shading;
            shading.prepare (200, 120, true);
            SxImageAlphaByte relief (200, 120);
            shading.shadeAlpha (relief, &field, material, &c.region);
            EXPECT_EQ (imagingtest::checksumOf (relief), c.expected) << c.depth << " on " << cpus;
        }
    }
    setCpuCountSourceForTesting (nullptr);
}

// A displaced texture is read where the height field moves each point, so it is
// sampled pixel by pixel; the bytes were taken before the texture positions of
// undisplaced relief were shared by rows and columns.
TEST (SxShading, DisplacedReliefKeepsItsBytes)
{
    SxImageAlphaByte paper (61, 47);
    for (int y = 0; y < paper.height; ++y)
        for (int x = 0; x < paper.width; ++x)
            paper.getLine (y)[x] = (juce::uint8) ((x * 53 + y * 29 + (x * y) % 11 * 23) & 0xff);

    SxFloatGrid field (150, 90);
    for (int y = 0; y < field.height; ++y)
        for (int x = 0; x < field.width; ++x)
            field.getLine (y)[x] = (float) ((x * 7 + y * 3) % 17) / 17.0f;

    for (bool tile : { true, false })
    {
        SxMaterial material;
        material.texture = &paper;
        material.tile = tile;
        material.strength = 0.4f;
        material.displacement = 0.6f;
        material.prepare (&field, 1);
        SxShading shading;
        shading.prepare (150, 90, true);
        SxImageAlphaByte relief (150, 90);
        shading.shadeAlpha (relief, &field, material, nullptr);
        EXPECT_EQ (imagingtest::checksumOf (relief), tile ? 18172503022042055676ull : 17749294158975536193ull) << "tile " << tile;
    }
}

TEST (HeightMap, RangeOfEmptyFlatAndRaisedMaps)
{
    SxHeightMap empty;
    EXPECT_EQ (empty.getHeightRange(), std::make_pair (65535.0f, -65535.0f));

    SxHeightMap map (5, 3);
    ASSERT_TRUE (map.ownsValues());
    EXPECT_EQ (map.getHeightRange(), std::make_pair (0.0f, 0.0f));

    map.getLine (2)[4] = 7.5f;
    map.getLine (0)[1] = -2.0f;
    EXPECT_EQ (map.getHeightRange(), std::make_pair (-2.0f, 7.5f));
}
