#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/SxHeightMap.h"
#include "imaging/SxShading.h"

/* The shadows that the shading's lights cast (their geometry is in
   SxShadowGeometry.h).

   Drop shadows: an object (a mask, or the image's own alpha) throws a soft
   shadow on what lies under it, shifted away from each light by the light's
   shadow height plus an amount that grows with the object's height.

   Self-shadows: a relief darkens where a ray marched from a pixel toward the
   light meets higher ground. A flat relief throws no shadow.

   s is the image scale (max (width, height) / 1024); the shading's
   heightScale is its relief depth. */

/** The rectangle that the drop shadows of the pixels of in can reach, clipped
    to the height map; with no lights, in clipped to the map. */
void shadowBounds (const SxShading& shading, SxRectF& out, const SxRectF& in, const SxHeightMap& heightMap, float s, float strength);

/** Draws the drop shadows of the mask (null: of the image's own alpha; else
    the image's size) under the object, inside rect (null: the whole image).
    Where the mask is 255 the object covers the shadow. Supersampling (2 or 3
    times) smooths the edges of small, sharp shadows when allowed. */
void castMaskShadows (const SxShading& shading, SxImageRgbaBytes& image, const SxImageAlphaByte* mask,
                      const SxHeightMap& heightMap, const SxRectF* rect, float s, float strength, bool allowSupersampling);

/** castMaskShadows of the image's own alpha, supersampling allowed. */
void castShadows (const SxShading& shading, SxImageRgbaBytes& image, const SxHeightMap& heightMap, const SxRectF* rect,
                  float s, float strength);

/** Soft self-shadows of the relief drawn over the image; the mask (optional,
    the image's size) scales them. The map may differ in size from the image:
    each light's shadow is found at the map's size and then resampled. */
void castHeightShadows (const SxShading& shading, SxImageRgbaBytes& image, const SxImageAlphaByte* mask,
                        const SxHeightMap& heightMap, float strength);

/** Hard-edged self-shadows found in half-pixel steps: only where the ray meets
    ground clearly above its start and above the lowest ground. */
void castHeightShadowEdges (const SxShading& shading, SxImageRgbaBytes& image, const SxImageAlphaByte* mask,
                            const SxHeightMap& heightMap, float strength);
