/*
 * Turns a light's elevation, azimuth and strength into a shadow vector and colour.
 * lightShadowOffset joins length and angle into one vector, and the two point functions look up a
 * light by index and apply that vector.
 */
#include "drawing/shading/SxShadowGeometry.h"

#include "core/SxPixelHelpers.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double halfPi = 1.5707963267948966;
constexpr double twoPi = 6.283185307179586;
constexpr float lowestShadowElevation = 0.35f; // below this a shadow would stretch toward the horizon
constexpr float longestShadow = 10.0f;

const SxLight* lightAt (const SxShading& shading, int index) noexcept
{
    if (index < 0 || (size_t) index >= shading.lights.size())
        return nullptr;
    return shading.lights[(size_t) index].get();
}
} // namespace

float lightShadowLength (const SxLight& light) noexcept
{
    const float lower = std::max (light.lightElevationLowerModifier, lowestShadowElevation);
    const float e = lower + (light.lightElevationUpperModifier - lower) * light.elevation;
    // At e = 0.35 the length is about 1.63; the cap matters once e falls below about 0.06, which
    // an upper modifier under the floor can cause.
    return std::min ((float) std::tan ((1.0 - (double) e) * halfPi), longestShadow);
}

float lightShadowAngle (const SxLight& light) noexcept
{
    return (float) ((double) light.azimuth * twoPi);
}

juce::uint32 lightShadowColour (const SxLight& light) noexcept
{
    // Alpha sits in the lowest byte of the colour word; a strength of 0.5 gives 127.
    const auto alpha = sxTruncateToByte (light.shadowStrength * 255.0f);
    return (light.shadowColor & 0xffffff00u) | (juce::uint32) alpha;
}

SxPoint lightShadowOffset (const SxLight& light, float distance) noexcept
{
    const double angle = lightShadowAngle (light);
    const double reach = (double) lightShadowLength (light) * (double) distance;
    return { (float) (std::cos (angle) * reach), (float) (std::sin (angle) * reach) };
}

void offsetByLightShadow (const SxShading& shading, SxPoint& p, float distance, int lightIndex) noexcept
{
    // This mirrors p rather than shifting it, so a second identical call brings the first p back,
    // up to rounding.
    if (const auto* light = lightAt (shading, lightIndex))
        p = lightShadowOffset (*light, distance) - p;
}

void moveAgainstLightShadow (const SxShading& shading, SxPoint& p, float distance, int lightIndex) noexcept
{
    if (const auto* light = lightAt (shading, lightIndex))
        p = p - lightShadowOffset (*light, distance);
}
