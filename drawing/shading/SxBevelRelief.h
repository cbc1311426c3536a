#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/SxHeightMap.h"
#include "imaging/SxShading.h"

/* Framed shapes: an alpha mask (a photograph's or cut-out's shape) drawn onto
   an image as an outer band in an edge colour and an inner region filled from
   a source image, with clean bevelled or torn edges; the torn relief also
   raises the band as a height map and lights it, textured with the
   "Newsprint_t" item of "Generic_Shared_Content" (untextured when the item is
   missing). */

enum class SxBevelMode
{
    tornRelief = 0,
    straightBevel = 1,
    tornEdges = 2,
    plain = 3
};

/** Draws the shape. image, source and mask share one size (otherwise nothing
    changes); mask is the shape on entry and the drawn area (band and inner
    region) on return. heightMap (optional, the image's size) receives the
    torn relief; borderMask (optional, the image's size) receives the band
    (outer minus inner). size and roughness are 0..1; mode 0..3 as SxBevelMode
    (any other value draws nothing and returns a mask of zeros); height scales
    the relief; scale is the image scale (max (width, height) / 1024; a value
    that is not above 0 is taken from the image); unscaledTextureDepth is the
    material's flag; shading (optional) lights the relief in mode 0, inside the
    band when a border mask is given; textureDepth scales the newsprint. */
void bevelAlphaRelief (SxImageRgbaBytes& image, const SxImageRgbaBytes& source, SxImageAlphaByte& mask,
                       SxHeightMap* heightMap, SxImageAlphaByte* borderMask, float size, float roughness,
                       juce::uint32 edgeColour, int seed, int mode, float height, float scale,
                       bool unscaledTextureDepth, SxShading* shading, float textureDepth);

/** Writes alpha / 255 into the height map for every pixel the two share. */
void alphaToHeightMap (SxHeightMap& heightMap, const SxImageAlphaByte& alpha) noexcept;
