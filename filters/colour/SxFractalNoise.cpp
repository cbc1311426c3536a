/*
 * Samples layered value noise at a point from a generator's seed and octave table. The plane
 * samplers scale the point by each octave's frequency, split it into a lattice cell and a
 * fraction, hash the four surrounding corners, blend them smoothly and add the octaves up by
 * amplitude. Warped noise feeds the plain sampler's result back in as a displacement, while the
 * one-dimensional form blends two neighbours in a single octave. The samplers leave the generator
 * unchanged, so its table has to be built before they run; the setter at the end does that.
 */
#include "filters/colour/SxFractalNoise.h"

#include "core/SxNumeric.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float toUnit = 1.5259022e-05f; // 1 / 65535 in single precision

// The slope is zero at t = 0 and t = 1, so neighbouring cells join without a crease.
inline float smooth (float t) noexcept { return t * t * (3.0f - 2.0f * t); }

// Negative indices wrap to unsigned: cell -1 hashes as 4294967295, distinct from cell 1.
inline int lattice (long long a, long long b) noexcept { return noiseHash ((juce::uint32) a, (juce::uint32) b); }

/** The lattice cell of a scaled coordinate and the fraction inside it; huge or NaN
    coordinates saturate instead of overflowing. */
struct Cell
{
    long long index;
    float fraction;
};

inline Cell cellOf (float scaled, bool stepDown) noexcept
{
    // Truncation rounds toward zero, so negatives step one cell down to keep the fraction
    // positive: -0.3 gives cell -1, fraction 0.7. An exact -2 gives cell -3 with fraction 1, which
    // is the same corner. The 64-bit index leaves room for the -1 here and the callers' +1 at the
    // int limits.
    const long long i = (long long) sxTruncate (scaled) - (stepDown ? 1 : 0);
    return { i, scaled - (float) i };
}

inline int seedInt (const NoiseGenerator& noise) noexcept { return sxTruncate (noise.seed); }
// Clamped on reading too, because octaves can be set directly and the loops index the tables up to
// it.
inline int octaveCount (const NoiseGenerator& noise) noexcept { return std::clamp (noise.octaves, 0, NoiseGenerator::maxOctaves); }
} // namespace

float getValue (const NoiseGenerator& noise, float x, float y) noexcept
{
    const int s = seedInt (noise);
    int total = 0;
    for (int k = 0; k < octaveCount (noise); ++k)
    {
        const float f = noise.octaveFrequencies[k];
        const auto cx = cellOf (x * f, x < 0.0f), cy = cellOf (y * f, y < 0.0f);
        // Each row's hash plus the seed becomes the key for hashing the columns, so rows get
        // unrelated values.
        const long long r0 = sxTruncate ((float) lattice (s, cy.index) + noise.seed);
        const long long r1 = sxTruncate ((float) lattice (s, cy.index + 1) + noise.seed);
        const float c00 = (float) lattice (r0, cx.index), c10 = (float) lattice (r0, cx.index + 1);
        const float c01 = (float) lattice (r1, cx.index), c11 = (float) lattice (r1, cx.index + 1);
        const float sx = smooth (cx.fraction), sy = smooth (cy.fraction);
        const float a = c00 + (c10 - c00) * sx, b = c01 + (c11 - c01) * sx;
        const float v = a + (b - a) * sy;
        // The running total drops its fraction after every octave; summing in float and truncating
        // once would give slightly different values.
        total = sxTruncate (v * noise.amplitudes[k] + (float) total);
    }
    return (float) total * toUnit;
}

float getRowPeriodicValue (const NoiseGenerator& noise, float x, float y) noexcept
{
    float sum = 0.0f;
    for (int k = 0; k < octaveCount (noise); ++k)
    {
        const float f = noise.octaveFrequencies[k];
        const auto cx = cellOf (x * f, false), cy = cellOf (y * f, false);
        const long long period = std::max (1, noise.periods[k]);
        // The row above wraps too: with period 4, row 3 blends into row 0, which closes the seam.
        // The minimum of 1 avoids a remainder by zero.
        const long long y0 = cy.index % period, y1 = (y0 + 1) % period;
        const long long c0 = sxTruncate ((float) cx.index + noise.seed), c1 = sxTruncate ((float) (cx.index + 1) + noise.seed);
        const float c00 = (float) lattice (c0, y0), c01 = (float) lattice (c0, y1);
        const float c10 = (float) lattice (c1, y0), c11 = (float) lattice (c1, y1);
        const float sx = smooth (cx.fraction), sy = smooth (cy.fraction);
        const float a = (c00 + (c01 - c00) * sy) * noise.amplitudes[k];
        const float b = (c10 + (c11 - c10) * sy) * noise.amplitudes[k];
        sum += a + (b - a) * sx;
    }
    return sum * toUnit;
}

float getTurbulence (const NoiseGenerator& noise, float x, float y) noexcept
{
    const int s = seedInt (noise);
    double sum = 0.0;
    for (int k = 0; k < octaveCount (noise); ++k)
    {
        const float f = noise.octaveFrequencies[k];
        const float xs = x * f, ys = y * f;
        const auto cx = cellOf (xs, xs < 0.0f), cy = cellOf (ys, ys < 0.0f);
        const long long r0 = sxTruncate ((float) lattice (s, cy.index) + noise.seed);
        const long long r1 = sxTruncate ((float) lattice (s, cy.index + 1) + noise.seed);
        const double c00 = lattice (r0, cx.index) / 65535.0, c10 = lattice (r0, cx.index + 1) / 65535.0;
        const double c01 = lattice (r1, cx.index) / 65535.0, c11 = lattice (r1, cx.index + 1) / 65535.0;
        const double sx = smooth (cx.fraction), sy = smooth (cy.fraction);
        const double a = c00 + (c10 - c00) * sx, b = c01 + (c11 - c01) * sx;
        const double v = a + (b - a) * sy;
        // Folds the blend around its middle: 0.25 and 0.75 both count as 0.5, and 0.5 counts as 0.
        sum += std::abs ((v - 0.5) * 2.0) * noise.amplitudes[k];
    }
    return (float) sum;
}

float getWarpedValue (const NoiseGenerator& noise, float x, float y, int mode) noexcept
{
    if (mode == 1 || mode == 5)
    {
        // One offset serves both coordinates, so points move along the diagonal.
        const float w = getValue (noise, x, y) * noise.lacunarity;
        return getValue (noise, x + w, y + w);
    }
    if (mode == 2)
    {
        const float w = getValue (noise, x, y) * noise.lacunarity;
        return getValue (noise, x, w + 6.0f * y);
    }
    return 0.0f;
}

float getValue1D (const NoiseGenerator& noise, float x) noexcept
{
    constexpr float lastPosition = 65535.0f; // the lattice holds 16 bits of x
    // NaN fails the comparison and becomes 0. At 65535 the fraction is 0, so the neighbour beyond
    // the range has no weight.
    x = x >= 0.0f ? std::min (x, lastPosition) : 0.0f;
    const int s = seedInt (noise);
    const int ix = sxTruncate (x) & 0xffff;
    const float c0 = (float) lattice (s, ix) * toUnit, c1 = (float) lattice (s, ix + 1) * toUnit;
    return c0 + (c1 - c0) * smooth (x - (float) ix);
}

void setOctaveCount (NoiseGenerator& noise, int count)
{
    // Stored before the rebuild, so the table is built from the clamped count.
    noise.octaves = std::clamp (count, 0, NoiseGenerator::maxOctaves);
    noise.buildOctaves();
}
