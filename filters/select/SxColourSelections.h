#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

#include <vector>

/* Selections of an RGBA image's pixels by colour, recorded in a mask of the
   image's size (a mask of another size: nothing happens). Hues come from
   rgbToHsvInt (degrees, 0..359) and are compared around the circle.
   Tolerances and distances below 0 count as 0. */

/** The mask becomes 255 - value; pixels whose largest channel difference from the
    colour is below tolerance take value. */
void selectByColourTolerance (const SxImageRgbaBytes& image, SxImageAlphaByte& mask, juce::uint32 colour, int tolerance,
                              juce::uint8 value);

/** Pixels of saturation above 50 whose hue lies less than tolerance from hue take value
    (the mask is not cleared first). */
void selectHueRange (const SxImageRgbaBytes& image, SxImageAlphaByte& mask, int hue, int tolerance, juce::uint8 value);

/** The mask becomes 255 - value; pixels within hueTolerance of a colour's hue and
    darker than lightnessLimit (trunc (channel mean) / 255 < limit) take value. */
void selectByHueList (const SxImageRgbaBytes& image, SxImageAlphaByte& mask, std::vector<juce::uint32> colours,
                      int hueTolerance, int lightnessLimit, juce::uint8 value);

/** Pixels closer than distance in Lab to any of the colours become 255 (the mask is
    not cleared first). */
void selectColourRangeLabRgba (const SxImageRgbaBytes& image, SxImageAlphaByte& mask, std::vector<juce::uint32> colours,
                               float distance);

/** Scan-line flood fill from the seed with graded values: a pixel's level is 255 (1 -
    dist), dist the tolerance-scaled distance of its four channels from the seed's; the
    fill raises mask values below their pixel's level and spreads through them. The mask
    is not cleared first. The fill runs to completion whatever the image size; a seed
    outside the image changes nothing. */
void softFloodSelect (const SxImageRgbaBytes& image, SxImageAlphaByte& mask, float seedX, float seedY, int toleranceRed,
                      int toleranceGreen, int toleranceBlue, int toleranceAlpha);
