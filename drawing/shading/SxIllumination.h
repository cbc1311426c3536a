#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/SxHeightMap.h"
#include "imaging/SxShading.h"

#include "drawing/shading/SxRowBands.h"

#include <juce_core/juce_core.h>

/* Colour lighting of an image as a relief: the height map (lowered by the
   material's texture) gives each pixel a normal, and the shading's ambient
   light, directional lights, caustic and glow lights turn the pixel's colour
   into a lit colour, which the pixel then moves toward by the coverage times
   the opacity.

   Before lighting, the caller runs SxMaterial::prepare (binding the height
   map) and SxShading::prepare for the target; it may set normalZ afterwards.
   The material's 'reserved' weight is its image blend, and 'strength' the
   depth of its texture; the shading's brightnessNorm is the exposure. */

/** Lights the target in place. background (may be null, or the target itself)
    is what refraction and the image blend read; it must be the target's size.
    mask (optional, the target's size): 0 leaves a pixel untouched, other
    values scale the lighting. heightMap at least the target's size (smaller
    maps repeat their edges). rect (optional, inclusive) limits the work to one
    band on the calling thread; without it the rows are split over the
    processors, which never changes the bytes. Mismatched sizes do nothing. */
void illuminate (const SxShading& shading, const SxImageRgbaBytes* background, SxImageRgbaBytes& target,
                 const SxImageAlphaByte* mask, const SxHeightMap& heightMap, const SxMaterial& material,
                 float opacity, const SxRectF* rect);

/** Lights one band (inclusive pixel bounds, truncated, inside the target). */
void illuminateBand (const SxShading& shading, const SxImageRgbaBytes* background, SxImageRgbaBytes& target,
                     const SxImageAlphaByte* mask, const SxHeightMap& heightMap, const SxMaterial& material,
                     float opacity, const SxRectF& band);

/** Lights one packed colour (in and out) seen along the unit normal, with the
    relief height under it and its position; the colour moves toward the lit
    colour by factor. */
void illuminatePixel (const SxShading& shading, const SxImageRgbaBytes* background, juce::uint32& colour,
                      const float* normal, const SxMaterial& material, float factor, float height, float x, float y) noexcept;

/** Two-pass lighting by one directional light (no textures of the image kind,
    no glow): the diffuse and highlight terms per pixel of the rectangle
    (all zero: the whole map), into maps of the height map's size. */
void computeLightMaps (const SxShading& shading, SxHeightMap& diffuseMap, SxHeightMap& highlightMap,
                       const SxHeightMap& heightMap, const SxMaterial& material, int lightIndex, const SxRectF& rect);

/** Applies the maps of computeLightMaps to the image inside the rectangle (all
    zero: the whole image), moving each pixel toward its lit colour by opacity. */
void applyLightMaps (const SxShading& shading, SxImageRgbaBytes& image, const SxHeightMap& diffuseMap,
                     const SxHeightMap& highlightMap, int lightIndex, float opacity, const SxRectF& rect);

/** A worker of illuminate: lights its band of the target. Holds references only. */
class Illuminate3DThread : public SxBandWorker
{
public:
    Illuminate3DThread (const SxShading& shading, const SxImageRgbaBytes* background, SxImageRgbaBytes& target,
                        const SxImageAlphaByte* mask, const SxHeightMap& heightMap, const SxMaterial& material,
                        float opacity, const SxRectF& band);
    ~Illuminate3DThread() override;

protected:
    void runBand() override;

private:
    const SxShading& shading;
    const SxImageRgbaBytes* background;
    SxImageRgbaBytes& target;
    const SxImageAlphaByte* mask;
    const SxHeightMap& heightMap;
    const SxMaterial& material;
    float opacity;
    SxRectF band;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Illuminate3DThread)
};
