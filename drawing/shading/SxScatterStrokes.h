#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

/** Covers the inside of the mask (the image's size) with short random strokes,
    more of them where the mask is stronger: a pixel of mask value m places one
    when m * p / 255 exceeds a draw tied to its index y * width + x, with
    p = (1 / spacing)^2 / scale. Each stroke runs between two points within
    spread * scale / 2 of the pixel, width pixels in radius, in the colour
    image's pixel there (when useColourImage is set and one is given; a colour
    image of another size is read at the scaled position) or in colour. The
    same inputs always give the same strokes; strokes are clipped at the borders. */
void scatterStrokesInMask (SxImageRgbaBytes& image, const SxImageRgbaBytes* colourImage, const SxImageAlphaByte& mask,
                           float spacing, float spread, bool useColourImage, juce::uint32 colour, float width, float scale);

/** Draws an anti-aliased capsule from (x1, y1) to (x2, y2) whose radius and
    opacity go from radius1, opacity1 to radius2, opacity2; where the radius
    falls below minRadius it is held there and the opacity thinned instead.
    A segment of no length (or not finite) draws nothing. */
void drawTaperedSegment (SxImageRgbaBytes& image, juce::uint32 colour, float x1, float y1, float radius1, float opacity1,
                         float x2, float y2, float radius2, float opacity2, float minRadius);
