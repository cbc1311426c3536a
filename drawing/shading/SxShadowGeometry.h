#pragma once

#include "imaging/SxGeometry.h"
#include "imaging/SxShading.h"

#include <juce_core/juce_core.h>

/* How far and which way a light throws its shadow: the geometry that the drop
   shadows, the self-shadows of a relief and the shadow paper all share.

   A light's shadow runs along its azimuth (azimuth x 2 pi) and is
   tan ((1 - e) x pi / 2) units long per unit of distance, where e is the
   elevation between the light's lower modifier (at least 0.35 for shadows, so
   a low light does not throw an endless one) and its upper modifier; the
   length is capped at 10. */

/** The shadow length of the light per unit of distance (at most 10). */
float lightShadowLength (const SxLight& light) noexcept;

/** The direction of the light's shadow in radians: its azimuth x 2 pi. */
float lightShadowAngle (const SxLight& light) noexcept;

/** The light's shadow colour: its shadow colour word with the alpha byte
    replaced by trunc (shadowStrength x 255), clamped to a byte. */
juce::uint32 lightShadowColour (const SxLight& light) noexcept;

/** The offset that the light's shadow moves by over the distance:
    (cos (angle) x length x distance, sin (angle) x length x distance). */
SxPoint lightShadowOffset (const SxLight& light, float distance) noexcept;

/** Replaces p by the shadow offset of the light at lightIndex minus p; called on
    the zero point it gives the offset itself. An index outside the light list
    leaves p unchanged. */
void offsetByLightShadow (const SxShading& shading, SxPoint& p, float distance, int lightIndex) noexcept;

/** Replaces p by p minus the shadow offset of the light at lightIndex. An index
    outside the light list leaves p unchanged. */
void moveAgainstLightShadow (const SxShading& shading, SxPoint& p, float distance, int lightIndex) noexcept;
