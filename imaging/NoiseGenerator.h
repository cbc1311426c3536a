#pragma once

#include <juce_core/juce_core.h>

/** Lattice hash of two coordinates, 0..65535: only their low 16 bits matter,
    and it is symmetric (hash (a, b) == hash (b, a) == hash (a ^ k, b ^ k)). */
int noiseHash (juce::uint32 a, juce::uint32 b) noexcept;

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
    /** Clamped to 1..maxOctaves. */
    void setOctaves (int value);
    void buildOctaves();

    /** The lattice value at integer (x, y) for this seed, 0..65535. */
    int latticeValue (juce::uint32 x, juce::uint32 y) const noexcept;
    /** The row key that latticeValue mixes into every value of row y. */
    juce::uint32 rowKey (juce::uint32 y) const noexcept;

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
