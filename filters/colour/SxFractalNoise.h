#pragma once

#include "imaging/NoiseGenerator.h"

/* Sampling of a NoiseGenerator's octaves: pure functions of its seed, table and
   the coordinates, with no allocation. Lattice values are noiseHash of a row or
   column key and the cell, blended with the smoothstep t^2 (3 - 2t). */

/** Fractal value noise in 0..1, the octaves summed in integers; 0 with no octaves. */
float getValue (const NoiseGenerator& noise, float x, float y) noexcept;
/** The same kind of noise whose lattice rows repeat with every octave's period, so
    the noise repeats in y (for y >= 0) with length periods[k] / octaveFrequencies[k]. */
float getRowPeriodicValue (const NoiseGenerator& noise, float x, float y) noexcept;
/** Sum of the octaves' absolute deviations from 0.5, doubled: 0..1. */
float getTurbulence (const NoiseGenerator& noise, float x, float y) noexcept;
/** getValue at a position moved by getValue * lacunarity: modes 1 and 5 move both
    coordinates, mode 2 samples (x, w + 6 y); other modes give 0. */
float getWarpedValue (const NoiseGenerator& noise, float x, float y, int mode) noexcept;
/** Smooth one-dimensional noise over x in 0..65535 (the octave table is not used). */
float getValue1D (const NoiseGenerator& noise, float x) noexcept;

/** Sets the octave count, 0..maxOctaves (0 makes every sampler above return 0),
    and rebuilds the table. */
void setOctaveCount (NoiseGenerator& noise, int count);
