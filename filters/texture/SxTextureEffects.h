#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

#include <juce_core/juce_core.h>

/* Texture effects: pixels displaced by a texture (the canvas effect), a mask
   modulated by a fibre texture, and noise-shaped notches eaten into the edges of
   a mask's fully opaque runs. The canvas and fibre textures come from the content
   container; when an item is missing the effect changes nothing. */

/** The destination (the source's size) becomes the source with every pixel moved by
    t * amount toward the angle t * 2 pi, t the texture value / 255 of the texture
    scaled by scale and tiled. Sizes that differ, or a texture that scales to nothing,
    leave a plain copy (or, for sizes, nothing). */
void displaceByTexture (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, const SxImageAlphaByte& texture,
                        float scale, float amount);

/** "Canvas" of "Oil_Effect_General" displaced by strength * 0.75 at scale strength *
    0.15 + 2, then a median of radius strength / 2 + 1. */
void renderCanvasTexture (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float strength);

/** Every value through the fibre tone curve (0 -> 0, up to 193 at 19, down to 128 from 50). */
void fibreToneCurve (SxImageAlphaByte& image) noexcept;

/** The tone curve, then the group's "Fibers" texture (scaled to the image) modulates
    values above 128 and multiplies those below; then a gain (1: none). */
void renderFibersTexture (SxImageAlphaByte& image, const juce::String& group, float gain);

/** The byte value of the fibre curve at v. */
int fibreCurveValue (int v) noexcept;

/** Notches up to depth / 2 deep at the left, right, top and bottom edges of the
    source's runs of 255, written as 0 into the destination (the source's size; it may
    be the source itself). The notch depth follows fractal noise at the edge position /
    noiseScale (kept to >= 1), seeded; depth kept to >= 0. */
void roughenMaskEdges (const SxImageAlphaByte& source, SxImageAlphaByte& destination, int noiseScale, int seed, double depth);
