#pragma once

#include "imaging/SxBrushStamps.h"

/* The live dab of a brush move, stamped into the live stroke image on the kept
   threads: a 250-pixel brush at the working size covers some 330 rows, which
   cost more on the message thread alone than their hand-over to the threads.
   Each band of rows stamps the rows of the dab it holds, so the bands together
   write the bytes of the one whole stamp whatever the processor count. */
namespace livedab
{
/** stampBrushDabColour, in bands of rows. */
void stampColour (SxImageRgbaBytes& image, const SxImageAlphaByte* weight, juce::Point<float> point, juce::uint32 colour,
                  SxBrush& brush, float scale);

/** stampBrushDabFromImage without a clip region, in bands of rows. */
void stampFromImage (SxImageRgbaBytes& image, const SxImageRgbaBytes& source, const SxImageAlphaByte* weight,
                     juce::Point<float> point, SxBrush& brush, float scale);
} // namespace livedab
