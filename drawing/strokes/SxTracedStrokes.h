#pragma once

#include "core/SxImageRgbaBytes.h"
#include "imaging/SxStroke.h"

/* Strokes that follow the traced lines of a picture or a mask. Each appends
   to the list (strokes already there stay in front); every stroke takes its
   colour from the picture at its middle point and has opacity 1. A thin
   distance, smoothing factor or minimum length of 0 switches that cleaning
   step off. The same input always gives the same strokes. */

/** Traces a pencil-sketch rendering of the picture; curves are cut every 200
    pixels of anchor path, and each piece is followed by 1 to 10 jittered copies. */
void buildTracedStrokes (const SxImageRgbaBytes& picture, juce::Array<SxStroke>& strokes, float thinDistance,
                         float smoothing, float minimumLength);

/** Traces the sketch of the picture and that of its blurred negative laid over it. */
void buildDoubleTracedStrokes (const SxImageRgbaBytes& picture, juce::Array<SxStroke>& strokes, float sketchRadius,
                               float thinDistance, float smoothing, float minimumLength);

/** Traces the mask (values above 75) into 20-pixel strokes; colours are read
    from the nearest picture pixel. */
void buildMaskTracedStrokes (const SxImageRgbaBytes& picture, const SxImageAlphaByte& mask, juce::Array<SxStroke>& strokes,
                             float thinDistance, float smoothing, float minimumLength);

/** As buildMaskTracedStrokes for the band low … high of the mask, without cleaning. */
void buildMaskBandStrokes (const SxImageRgbaBytes& picture, const SxImageAlphaByte& mask, int low, int high,
                           juce::Array<SxStroke>& strokes);
