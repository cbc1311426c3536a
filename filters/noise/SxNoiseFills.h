#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/SxGeometry.h"

#include <vector>

/* Noise-driven fills and effects. Seeded operations draw from the shared
   generator (seedSharedRandom), so a seed repeats its result; they leave the
   generator after their last draw and must not run on two threads at once.
   NaN amounts count as 0; octave counts are kept to 0..8. */

/** Fractal noise (NoiseGenerator::getValue at the whole pixel position) * 255, with
    lacunarity lacunarityFactor * lacunarityScale, the frequency and trunc (octaves). */
void fillNoiseAlpha (SxImageAlphaByte& image, int seed, float lacunarityFactor, float frequency, float octaves,
                     float lacunarityScale) noexcept;

/** Value noise row by row in integers: lacunarity 20, frequency 10, the octaves and
    persistence, cells of size / 15 * sizeScale pixels (not a positive size: zeros). */
void fillRowNoiseAlpha (SxImageAlphaByte& image, float size, float sizeScale, int octaves, float persistence, int seed) noexcept;

/** Adds noise - 127 to red, green and blue (clamped), then keeps amount of the change. */
void addNoiseToPixel (juce::uint8* pixel, juce::uint8 noise, float amount) noexcept;
/** The same with one noise byte per channel. */
void addNoiseToPixelRgb (juce::uint8* pixel, juce::uint8 noiseRed, juce::uint8 noiseGreen, juce::uint8 noiseBlue, float amount) noexcept;

/** Adds (grain - 127) * strength to the colours inside the region (inclusive, clipped;
    null or the empty box: the whole image). Without a grain image one is generated
    (generateGrain with grainSize, grainAmount and the seed); pixels outside a smaller
    grain image stay. */
void addGrainRgba (SxImageRgbaBytes& image, const SxImageAlphaByte* grain, float grainSize, float grainAmount, int seed,
                   float strength, const SxRectF* region = nullptr);

/** Mixes each value with value + grain - 127 by amount ((m (256 - o) + v o + 127) >> 8,
    o = trunc ((1 - amount) 256) kept to 0..256). A generated grain is smoothed by
    grainAmount * 1.5 first. */
void addGrainAlpha (SxImageAlphaByte& image, const SxImageAlphaByte* grain, float grainSize, float grainAmount, int seed,
                    float amount);

/** Copies every source pixel (rows outer) to a random spot within distance / 2 on each
    axis (two draws per pixel, drawn whether or not the spot is inside); the destination
    first takes the source's pixels over the area both share. Source and destination may
    be one image: pixels moved earlier are then carried on. Distance kept to >= 0. */
void scatterPixelsRgba (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float distance, int seed);
void scatterPixelsAlpha (const SxImageAlphaByte& source, SxImageAlphaByte& destination, float distance, int seed);

/** One point per cell of a grid of (height / spacing + 2) rows and (width / spacing + 2)
    columns (rows outer), each moved by up to half a spacing; spacing kept to >= 1. */
std::vector<SxPoint> jitteredPointGrid (int width, int height, int spacing, int seed);
