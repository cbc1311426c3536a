/*
 * Checks the fractal noise at its edges and against its own identities. Each test builds a
 * generator from a seed and samples it, mostly with the default octaves. Expected values come from
 * the generator's public fields, such as octaveFrequencies, periods and lacunarity, or from other
 * calls on the same object, so the tests rely on repeated sampling leaving it unchanged.
 */
#include "imaging/NoiseGenerator.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (FractalNoise, NoOctavesGiveZero)
{
    NoiseGenerator noise (42.0f);
    noise.setOctaves (0);
    EXPECT_EQ (noise.octaves, 0);
    EXPECT_EQ (noise.getValue (3.3f, 7.1f), 0.0f);
    EXPECT_EQ (noise.getRowPeriodicValue (3.3f, 7.1f), 0.0f);
    EXPECT_EQ (noise.getTurbulence (3.3f, 7.1f), 0.0f);
    // A count above the limit is clamped, not refused.
    noise.setOctaves (99);
    EXPECT_EQ (noise.octaves, NoiseGenerator::maxOctaves);
}

TEST (FractalNoise, ValuesStayInRangeAndRepeat)
{
    NoiseGenerator noise (7.0f);
    for (float x = -50.0f; x < 50.0f; x += 3.7f)
        for (float y = -20.0f; y < 20.0f; y += 2.9f)
        {
            const float v = noise.getValue (x, y);
            ASSERT_GE (v, 0.0f);
            ASSERT_LE (v, 1.0f);
            ASSERT_EQ (v, noise.getValue (x, y));
            const float t = noise.getTurbulence (x, y);
            ASSERT_GE (t, 0.0f);
            ASSERT_LE (t, 1.0f);
        }
    // The results are dropped: coordinates too large for an int, infinite or NaN only have to be
    // survived.
    for (float x : { 1e30f, -1e30f, std::nanf (""), INFINITY })
    {
        noise.getValue (x, x);
        noise.getRowPeriodicValue (x, x);
        noise.getTurbulence (x, x);
        noise.getValue1D (x);
    }
}

TEST (FractalNoise, ContinuousAcrossLatticeLines)
{
    NoiseGenerator noise (3.0f);
    noise.setOctaves (1);
    const float f = noise.octaveFrequencies[0];
    const float line = 5.0f / f; // x * f crosses the integer 5 here
    EXPECT_NEAR (noise.getValue (line - 1e-3f, 2.0f), noise.getValue (line + 1e-3f, 2.0f), 2e-3f);
}

TEST (FractalNoise, RowPeriodicNoiseRepeatsInY)
{
    NoiseGenerator noise (11.0f);
    // An octave repeats after periods / frequency. The sum repeats only if that length is the same
    // for every octave, which the loop checks first.
    const float length = (float) noise.periods[0] / noise.octaveFrequencies[0];
    for (int k = 1; k < noise.octaves; ++k)
        EXPECT_NEAR ((float) noise.periods[k] / noise.octaveFrequencies[k], length, length * 1e-5f);
    for (float x = 0.5f; x < 30.0f; x += 4.3f)
        for (float y = 0.25f; y < 9.0f; y += 1.9f)
            EXPECT_NEAR (noise.getRowPeriodicValue (x, y), noise.getRowPeriodicValue (x, y + length), 1e-3f) << x << " " << y;
}

TEST (FractalNoise, WarpsAndOneDimension)
{
    NoiseGenerator noise (5.0f);
    EXPECT_EQ (noise.getWarpedValue (1.5f, 2.5f, 3), 0.0f);
    // The value at the unwarped point, scaled by lacunarity, is the offset that modes 1 and 2 feed
    // into a second lookup.
    const float w = noise.getValue (1.5f, 2.5f) * noise.lacunarity;
    EXPECT_EQ (noise.getWarpedValue (1.5f, 2.5f, 1), noise.getValue (1.5f + w, 2.5f + w));
    EXPECT_EQ (noise.getWarpedValue (1.5f, 2.5f, 5), noise.getWarpedValue (1.5f, 2.5f, 1));
    // Mode 2 leaves x alone and samples y at w + 15.
    EXPECT_EQ (noise.getWarpedValue (1.5f, 2.5f, 2), noise.getValue (1.5f, w + 6.0f * 2.5f));

    // At whole x the one-dimensional noise is the lattice value.
    EXPECT_EQ (noise.getValue1D (12.0f), (float) noiseHash (5u ^ 12u, 0u) * 1.5259022e-05f);
}
