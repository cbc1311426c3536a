#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/SxGeometry.h"

#include <vector>

/* Strong soft-light blends, a four-stop blend along a mask, stamps placed at a
   position, swatch columns and the polygon fill of a mask. Images that must
   share a size and do not: nothing happens. Placed rectangles are clipped to
   the destination; sizes below 0 count as 0. */

/** 8-bit soft light of base a and blend c with rounded multiplies, the sum kept as a byte. */
int softLight (int a, int c) noexcept;

/** Each colour channel: soft light of the base by the blend applied three times;
    alpha from the blend. */
void softLightTripleImages (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base, const SxImageRgbaBytes& blend);

/** The colour, its alpha scaled by the mask, laid on mid grey, is the blend of the same
    triple soft light; alpha from the base. */
void softLightTripleColourMasked (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base, const SxImageAlphaByte& mask,
                                  juce::uint32 colour);

/** Mask 0 .. 0.25 .. 0.5 .. 1 runs this image -> stop 0.25 -> stop 0.5 -> stop 1 over
    the mask, each step an opacity blend (blendPixelWithOpacity) of the next stop. */
void blendFourImagesByMask (SxImageRgbaBytes& image, const SxImageRgbaBytes& stop1, const SxImageRgbaBytes& stopHalf,
                            const SxImageRgbaBytes& stopQuarter, const SxImageAlphaByte& mask);

/** The source (scaled to width x height by box average when its size differs) blended
    over the destination with its top-left at (x, y). */
void drawImageAt (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, int width, int height, float x, float y);

/** The colour, its alpha scaled by the stamp (scaled likewise), blended over the
    destination's rectangle at (x, y). */
void stampColourAt (SxImageRgbaBytes& destination, const SxImageAlphaByte& stamp, juce::uint32 colour, int width, int height,
                    float x, float y);

/** Squares of side trunc (width / 20), eleven to a column, columns left to right, in
    list order (drawn with the inclusive fillRect, so neighbours share an edge). An
    image narrower than 20 pixels gets none. */
void drawSwatchColumns (SxImageRgbaBytes& image, const std::vector<juce::uint32>& colours);

/** Closes the outline in place when its ends differ (the caller's list grows by one),
    then fills it with trunc (value * 255) for values up to 1, else trunc (value)
    (kept to 0..255, NaN as 0), through the integer edge table. */
void fillPolygon (SxImageAlphaByte& mask, juce::Array<SxPoint>& points, float value);
