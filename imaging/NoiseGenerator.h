#pragma once

#include <juce_core/juce_core.h>

/** Lattice hash of two coordinates, 0..65535: only their low 16 bits matter,
    and it is symmetric (hash (a, b) == hash (b, a) == hash (a ^ k, b ^ k)). */
int noiseHash (juce::uint32 a, juce::uint32 b) noexcept;

/** The four permutations of 0..255 behind noiseHash (index 0..3, clamped). With
    c and d the low and next byte of a ^ b, the hash is p[1][p[0][c] ^ d] * 256
    + p[3][p[2][d] ^ c]. */
const juce::uint8* noiseHashPermutation (int index) noexcept;

/** Multi-octave value noise settings: the octave periods, weights and
    coordinate multipliers derived from frequency, lacunarity, persistence and
    the number of octaves. Every setter rebuilds the octave tables. */
struct NoiseGenerator
{
    static constexpr int maxOctaves = 8;

    explicit NoiseGenerator (float seedValue);

    void setFrequency (float value);
    void setPersistence (float value);
    void setLacunarity (float value);
    /** Clamped to 0..maxOctaves; 0 makes every sampler below return 0. */
    void setOctaves (int value);
    void buildOctaves();

    /** The lattice value at integer (x, y) for this seed, 0..65535. */
    int latticeValue (juce::uint32 x, juce::uint32 y) const noexcept;
    /** The row key that latticeValue mixes into every value of row y. */
    juce::uint32 rowKey (juce::uint32 y) const noexcept;

    /** Fractal value noise in 0..1, the octaves summed in integers; 0 with no octaves.
        Sampling is a pure function of the seed, the octave table and the position,
        with no allocation. */
    float getValue (float x, float y) const noexcept;
    /** The same kind of noise whose lattice rows repeat with every octave's period, so
        the noise repeats in y (for y >= 0) with length periods[k] / octaveFrequencies[k]. */
    float getRowPeriodicValue (float x, float y) const noexcept;
    /** Sum of the octaves' absolute deviations from 0.5, doubled: 0..1. */
    float getTurbulence (float x, float y) const noexcept;
    /** getValue at a position moved by getValue * lacunarity: modes 1 and 5 move both
        coordinates, mode 2 samples (x, w + 6 y); other modes give 0. */
    float getWarpedValue (float x, float y, int mode) const noexcept;
    /** Smooth one-dimensional noise over x in 0..65535 (the octave table is not used). */
    float getValue1D (float x) const noexcept;

    /** Stores an integer as a float and returns it. */
    static float setSeedFloat (float& out, int value) noexcept;

    float seed;
    float persistence = 0.5f;
    float frequency = 10.0f;
    float lacunarity = 1.0f;
    int periods[maxOctaves] {};
    float amplitudes[maxOctaves] {};
    float octaveFrequencies[maxOctaves] {};
    int octaves = 4;
};
