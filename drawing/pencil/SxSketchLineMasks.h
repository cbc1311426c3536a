#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxSmartPtr.h"

/* Masks that hold the drawn lines of a picture, for sketch and pencil looks:
   bright where the grey is darker than its surroundings. The grey of a
   picture is the mean of its three colour bytes. Images that must share a
   size and do not leave the destination unchanged. */

/** The line mask of the grey source into the destination (the source's size):
    the source divided by its blur of radius, lifted by a levels step set by
    the strength, inverted, given a contrast curve, blurred by blur when above
    0, and multiplied by the restricting mask when one is given. */
void sketchLineMask (const SxImageAlphaByte& source, SxImageAlphaByte& destination, const SxImageAlphaByte* restriction,
                     float radius, float blur, float strength);

/** The line mask of the picture's grey as opaque grey pixels of the destination. */
void sketchLineImage (const SxImageRgbaBytes& picture, SxImageRgbaBytes& destination, const SxImageAlphaByte* restriction,
                      float radius, float blur, float strength);

/** The line mask of the picture's grey into the destination (the picture's size). */
void sketchLineMaskFromImage (const SxImageRgbaBytes& picture, SxImageAlphaByte& destination, const SxImageAlphaByte* restriction,
                              float radius, float blur, float strength);

/** The size oilPaintSketch paints at: the picture fitted into a square of side
    1500 (limit) or its width, scaled so that the fitted width plus one is whole. */
juce::Point<int> oilPaintSketchWorkSize (int width, int height, bool limit) noexcept;

/** Oil-paints a reduced copy of the picture (longer side about 1500 with limit,
    else the picture's width) through the brush mask's shape, lays it over
    opaque grey and draws it back into the picture at full size; result
    becomes a new mask of the picture's size: the scattered sketch edge mask
    of the painted copy, white where it is flat and dark along its edges (the
    opposite of the line masks above). An empty picture gives an empty result. */
void oilPaintSketch (SxImageRgbaBytes& picture, SxRef<SxImageAlphaByte>& result, const SxImageAlphaByte& brushMask,
                     float detail, float strength, float smoothness, float scatter, bool limit);
