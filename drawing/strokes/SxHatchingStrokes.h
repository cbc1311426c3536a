#pragma once

#include "core/SxImageRgbaBytes.h"
#include "drawing/pencil/SxPencilBrush.h"
#include "imaging/SxStroke.h"

/** The patterns of buildHatchingStrokes; any other value gives no strokes. */
enum HatchingKind
{
    hatchingGrid = 0,   // one straight line a grid cell, turned by the picture's lightness
    hatchingRandom = 1, // count lines at random places and directions
    hatchingMotifA = 7, // a three-anchor curved mark on a grid
    hatchingMotifB = 9  // a two-anchor curved mark on a grid
};

/** What buildHatchingStrokes lays down. */
struct HatchingSettings
{
    int kind = hatchingGrid;
    int count = 100;
    int seed = 0;
    float length = 20.0f;
    float variation = 0.5f;
    float diameter = 4.0f;
    float angleOffset = 0.0f;   // degrees, grid only
    float angleRange = 360.0f;  // degrees, grid only
    bool opacityFromMask = false;
    bool usePictureColour = true;
    juce::uint32 fixedColour = 0xffffffffu;
};

/** Empties the list and fills it with the pattern's strokes, each coloured
    from the picture (or the fixed colour) and thinned out by the optional
    density mask (values of 10 or less reject a stroke; outside the mask counts
    as 0). The brush takes the diameter and the first stroke's opacity from the
    first position. The same settings always give the same strokes. A picture
    without pixels gives none; the count is kept to the pixel count and the
    length to a few picture sizes, so no setting makes the loops endless. */
void buildHatchingStrokes (const SxImageRgbaBytes& picture, const SxImageAlphaByte* densityMask,
                           const HatchingSettings& settings, SxPencilBrush& brush, juce::Array<SxStroke>& strokes);
