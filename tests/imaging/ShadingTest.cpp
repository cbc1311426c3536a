#include "core/SxPropertyValues.h"
#include "ImagingTestHelpers.h"
#include "core/PlatformQueries.h"
#include "imaging/SxShading.h"
#include "imaging/SxHeightMap.h"

#include <gtest/gtest.h>

#include <bit>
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

    SxPropertyValues parent;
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
    SxPropertyValues parent;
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

namespace
{
/** A height field of random values within amplitude: small ones keep the normals near
    the flat one, large ones tilt them every way, grazing and facing away from the light. */
void fillRandomField (SxFloatGrid& field, float amplitude, int seed)
{
    juce::Random random (seed);
    for (int y = 0; y < field.height; ++y)
        for (int x = 0; x < field.width; ++x)
            field.getLine (y)[x] = (random.nextFloat() - 0.5f) * amplitude;
}
} // namespace

// The shading bytes are looked up by the cosine instead of worked out with std::pow
// for each pixel: over sizes, materials inside and outside the tabled sharpness, flat
// and steep fields and regions, they are the plain loop's bytes on any processor count.
TEST (SxShading, LookedUpBytesAreThoseOfThePlainPower)
{
    SxImageAlphaByte paper (61, 47);
    for (int y = 0; y < paper.height; ++y)
        for (int x = 0; x < paper.width; ++x)
            paper.getLine (y)[x] = (juce::uint8) ((x * 37 + y * 91 + (x * y) % 13 * 17) & 0xff);

    struct Case { int width, height; bool textured, tile; float depth, strength, highlight, amplitude; SxRectF region; };
    const Case cases[] = {
        { 1, 1, false, false, 1.0f, 0.3f, 0.15f, 1.0f, {} },
        { 3, 2, true, true, 1.0f, 0.3f, 0.12f, 0.5f, {} },
        { 17, 5, true, false, 0.9f, 0.6f, 0.1f, 0.05f, {} },
        { 64, 48, true, true, 1.0f, 0.27f, 0.13f, 0.02f, {} },
        { 64, 48, false, false, 0.8f, 0.0f, 0.15f, 4.0f, {} },
        { 200, 120, true, true, 1.0f, 0.135f, 0.125f, 0.0f, {} },
        { 200, 120, true, false, 1.0f, 0.4f, 2.5f, 0.3f, { 20, 10, 150, 77 } },
        { 150, 90, true, true, 0.75f, 0.5f, 0.15f, 0.1f, {} },     // sharpness above the tables'
        { 150, 90, true, true, 1.2f, 0.5f, 0.15f, 0.1f, {} },      // below them
        { 97, 61, false, false, 1.0f, 0.0f, 0.15f, 1000.0f, {} },  // nearly every normal grazing
    };

    int tabled = 0;
    for (int cpus : { 1, 3 })
    {
        setCpuCountSourceForTesting ([cpus] { return cpus; });
        int seed = 1;
        for (auto& c : cases)
        {
            SxFloatGrid field (c.width, c.height);
            fillRandomField (field, c.amplitude, seed++);
            SxMaterial material;
            material.texture = c.textured ? &paper : nullptr;
            material.tile = c.tile;
            material.depth = c.depth;
            material.strength = c.strength;
            material.highlight = c.highlight;
            material.prepare (&field, 0);
            tabled += SxShading::shadeBytesRiseWithCosine (material) ? 1 : 0;

            SxShading shading;
            shading.prepare (c.width, c.height, true);
            const auto* region = c.region.isEmpty() ? nullptr : &c.region;
            SxImageAlphaByte fast (c.width, c.height), plain (c.width, c.height);
            shading.shadeAlpha (fast, &field, material, region);
            shading.shadeAlphaPlain (plain, &field, material, region);
            EXPECT_EQ (imagingtest::checksumOf (fast), imagingtest::checksumOf (plain))
                << c.width << " x " << c.height << " depth " << c.depth << " amplitude " << c.amplitude << " on " << cpus;
        }
    }
    setCpuCountSourceForTesting (nullptr);
    EXPECT_EQ (tabled, 2 * 8);
}

// What lets the bytes be looked up by the cosine: std::pow (d, s) never falls as d
// rises over every float of [2^-10, 1], for the tables' extreme sharpness and the
// paper relief's own (the one that occurs); the steps after it keep the order.
TEST (SxShading, PowerRisesWithEveryFloatOfTheCosineForTabledSharpness)
{
    SxMaterial relief;
    relief.prepare (nullptr, 0);
    for (float s : { SxShading::lowestTabledSharpness, relief.sharpness, SxShading::highestTabledSharpness })
    {
        // Positive floats are ordered as their bits: every one from 2^-10 to 1.
        constexpr juce::uint32 first = std::bit_cast<juce::uint32> (0x1p-10f), last = std::bit_cast<juce::uint32> (1.0f);
        float previous = std::pow (std::bit_cast<float> (first), s);
        juce::int64 falls = 0;
        for (juce::uint32 bits = first + 1; bits <= last; ++bits)
        {
            const float p = std::pow (std::bit_cast<float> (bits), s);
            falls += p < previous ? 1 : 0;
            previous = p;
        }
        EXPECT_EQ (falls, 0) << "sharpness " << s;
    }
}
