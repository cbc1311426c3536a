#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/SxGeometry.h"
#include "imaging/SxShading.h"

/* Single-light relief and shadow helpers that need no full shading set-up.

   The embosses read an alpha texture as a height field (tiled to the image's
   size at textureScale when its size differs or the scale is not 1) and
   lighten or darken each pixel by how its slope faces the light. Angles are
   in degrees: azimuth around the picture, elevation above it.

   The shadow helpers blur an alpha mask twice with a box of radius blur / 2
   (0 gives hard edges) and lay a colour through it, its alpha scaled by the
   blurred value; shadows that land outside the image are skipped. */

/** embossWithLight on this image. */
void applyEmbossLighting (SxImageRgbaBytes& image, const SxImageAlphaByte& texture, const SxImageAlphaByte* mask,
                          float textureScale, float azimuth, float elevation, float depth, float brightness, float specular,
                          const SxRectF* rect);

/** Embosses the region (null: the whole image) by the texture's gradient lit by
    a white light; the mask (optional, the image's size) protects pixels (255
    leaves them). A flat texture with brightness 0 changes nothing. */
void embossWithLight (SxImageRgbaBytes& image, const SxImageAlphaByte& texture, const SxImageAlphaByte* mask,
                      float textureScale, float azimuth, float elevation, float depth, float brightness, float specular,
                      const SxRectF* rect);

/** One pixel: red, green and blue move by brightness x 255, then brighten by
    how much more than a flat surface the normal faces the light (with a
    specular term) or darken by how much less, scaled by the coverage. */
void embossPixel (juce::uint8* pixel, const float* normal, float coverage, const SxLight& light, float brightness,
                  float specular) noexcept;

/** An emboss in integer arithmetic by sun angle: each pixel scaled by its
    shade over a flat surface's. The first row, the last two rows and the last
    two columns are left. The elevation is held to 1..90 degrees: below 1 it
    counts as 1 (at 0 every pixel would divide by zero), above 90 as 90 (past
    the zenith is the opposite azimuth's sun, which the azimuth states), and a
    NaN as 90. */
void embossWithSunAngle (SxImageRgbaBytes& image, const SxImageAlphaByte& texture, float textureScale, float azimuth,
                         float elevation, float depth, float darkLevel);

/** The blurred mask, offset by (trunc (offsetX), trunc (offsetY)), laid over
    the image in the colour. Every mask pixel whose shadow lands inside rect
    (null: the whole image) widened by blur x 1.25 is drawn, the leading edges
    included. A rect whose left exceeds its right (or top its bottom) does
    nothing. */
void drawMaskShadow (SxImageRgbaBytes& image, const SxImageAlphaByte& mask, juce::uint32 colour, float blur,
                     float offsetX, float offsetY, const SxRectF* rect);

/** A shadow of the image's own alpha under the image, at the offset: the image stays on top. */
void drawDropShadow (SxImageRgbaBytes& image, juce::uint32 colour, float blur, float offsetX, float offsetY);

/** The blurred mask laid over the image so that mask position
    (x + point.x - originX, y + point.y - originY) falls on image pixel (x, y). */
void drawMaskShadowAt (SxImageRgbaBytes& image, const SxImageAlphaByte& mask, juce::uint32 colour, float blur,
                       float originX, float originY, SxPoint point);
