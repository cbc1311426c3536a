#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

#include <juce_core/juce_core.h>

/* The surface of a painting medium embossed into a picture. Each effect seeds
   the shared random generator with its seed, picks two of four numbered
   variants of a texture from the content container (the prefix followed by 1
   to 4) and a mix between them, and embosses the mixed texture into the
   picture with one light (azimuth -45, elevation 55 degrees). When a texture
   item cannot be read the picture is left unchanged. */

/** The two variants (1..4, drawn again once when equal) and the mix (0..1) a
    seed selects; the shared generator is left after the last draw. */
struct SxMediaVariants
{
    int first = 1, second = 1;
    float mix = 0.0f;
};
SxMediaVariants chooseMediaVariants (int seed);

/** The variants' top-left share min (1, scale) of each item, stretched over the
    picture, inverted and mixed; embossed with depth x * 45 + 10. */
void applyMediaTexture (SxImageRgbaBytes& picture, int seed, float depth, const juce::String& group,
                        const juce::String& prefix, float scale);

/** The picture's inverted, sharpened grey moved toward the mixed "Gouche"
    variants (35 % when lighter, else 65 %), embossed with depth (b * 45 + 15) * c
    and specular 0.35. */
void applyGouacheMedia (SxImageRgbaBytes& picture, int seed, float depth, float depthFactor, const juce::String& group,
                        bool lighter, float scale);

/** The mixed "Realism-" variants, each stretched whole over the picture and
    inverted, embossed with depth b * 50 * c and specular 0.35. */
void applyRealismMedia (SxImageRgbaBytes& picture, int seed, float depth, float depthFactor, const juce::String& group);

/** Fills the mask by tiling "GenNoise_t" at textureScale * 0.25 (left alone
    when the item is missing). */
void tileWatercolourNoise (SxImageAlphaByte& mask, float textureScale);

/** Fills the mask by tiling "GrainF_t" at textureScale * 0.22, shifted by
    offset whole texture sizes (left alone when the item is missing). */
void tileWatercolourGrain (SxImageAlphaByte& mask, int offset, float textureScale);

/** The content group of the watercolour tiles. */
extern const char* const mediaContentGroup;
