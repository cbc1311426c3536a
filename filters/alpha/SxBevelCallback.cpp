/*
 * Turns a bevel's profile value into its final strength: unchanged, a hard step, or a threshold
 * against noise. The rip mappings seed their generator once, on construction, and map only reads
 * it afterwards. Values outside (0, 1) are settled first, so noise is evaluated just for partial
 * ones.
 */
#include "filters/alpha/SxBevelCallback.h"

namespace
{
constexpr float ripPeriod = 12.0f;     // noise cells are ripScale * 12 pixels
constexpr float ripOffset = 100.0f;    // keeps the noise away from its origin

double ripNoise (const NoiseGenerator& noise, float ripScale, float x, float y, float scale)
{
    // With ripScale 2 and scale 1, column 48 reads the noise at 48 / 24 + 100 = 102.
    return (double) noise.getValue (x / scale / (ripScale * ripPeriod) + ripOffset, y / scale / (ripScale * ripPeriod) + ripOffset);
}
} // namespace

float SxBevelCallback::map (float value, float, float, float)
{
    return value;
}

float SxBevelStraight::map (float value, float, float, float)
{
    return value > 0.0f ? 1.0f : 0.0f;
}

SxBevelRipOutside::SxBevelRipOutside (int seed, float scaleToUse) : ripScale (scaleToUse)
{
    NoiseGenerator::setSeedFloat (noise.seed, seed);
}

float SxBevelRipOutside::map (float value, float x, float y, float scale)
{
    if (value >= 1.0f)
        return 1.0f;
    // The negated test also sends NaN to 0.
    if (! (value > 0.0f))
        return 0.0f;
    return (double) value >= ripNoise (noise, ripScale, x, y, scale) ? 1.0f : 0.0f;
}

SxBevelRipInside::SxBevelRipInside (int seed, float scaleToUse) : ripScale (scaleToUse)
{
    NoiseGenerator::setSeedFloat (noise.seed, seed);
}

float SxBevelRipInside::map (float value, float x, float y, float scale)
{
    if (value >= 1.0f)
        return 1.0f;
    if (! (value > 0.0f))
        return 0.0f;
    return (double) value > ripNoise (noise, ripScale, x, y, scale) ? 1.0f : 0.0f;
}
