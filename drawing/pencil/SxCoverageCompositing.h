#pragma once

#include <juce_core/juce_core.h>

/** Lays one straight-colour pixel (byte 0 alpha, bytes 1 to 3 red, green,
    blue) over another with an extra coverage weight, through three 256 x 256
    byte tables instead of divisions. The tables are filled once, on first use,
    and are read-only afterwards, so the kernels may run on any thread.
*/
struct CompositeTables
{
    juce::uint8 product[65536];    // [i * 256 + j] = i * j / 255
    juce::uint8 quotient[65536];   // [i * 256 + j] = i / j as a fraction of 255 (0 for j = 0)
    juce::uint8 alphaUnion[65536]; // [i * 256 + j] = alpha of j laid over i
};

/** The filled tables (filled on the first call, from any thread). */
const CompositeTables& getCompositeTables();

/** Fills the tables when they are not filled yet. */
void initCompositeTables();

/** Coverage 0 … 255, larger values counting as 255 (the effective alpha is (source alpha * coverage) >> 8). */
void blendPixelByCoverage (juce::uint8* destination, const juce::uint8* source, juce::uint32 coverage) noexcept;
/** Coverage 0 … 65535, larger values counting as 65535. */
void blendPixelByCoverage16 (juce::uint8* destination, const juce::uint8* source, juce::uint32 coverage) noexcept;
