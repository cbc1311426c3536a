#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

#include <vector>

/* Palette reduction on libimagequant. Palettes come back as packed colours in the
   program's layout (alpha byte 255, then red, green, blue). Images of 500 pixels or
   more on a side are analysed as a 250 x 250 drawing of the whole image, so the cost
   is one small histogram plus one remapping pass. Repainting keeps every pixel's own
   alpha and changes only red, green and blue. The colour count is kept to 2..256 and
   the speed to 1..10. When the quantiser gives no palette (for example for an empty
   image) the palette is empty and the image is left as it was. */

/** Quantises in place to at most maxColours colours, with Floyd-Steinberg dithering
    when asked. An index map of the image's size receives each pixel's palette index
    (one of another size is left alone). */
std::vector<juce::uint32> quantiseColours (SxImageRgbaBytes& image, int maxColours, bool dither,
                                           SxImageAlphaByte* indexMap = nullptr);

/** As quantiseColours with the palette learned from another image. */
std::vector<juce::uint32> quantiseColoursFrom (SxImageRgbaBytes& image, int maxColours, bool dither,
                                               const SxImageRgbaBytes& paletteSource);

/** Quantises a mask as grey. */
void quantiseAlphaColours (SxImageAlphaByte& image, int maxColours, bool dither);

/** The palette alone, the image untouched; sorted by red + green + blue (darkest first,
    equal sums kept in order) when asked. Small images are analysed whole, large ones
    through a nearest-pixel 250 x 250 drawing. */
std::vector<juce::uint32> computeQuantisedPalette (const SxImageRgbaBytes& image, int maxColours, bool sort, int speed);

/** Repaints with the given colours (the first 256); an empty palette changes nothing. */
void remapToPalette (SxImageRgbaBytes& image, const std::vector<juce::uint32>& palette, bool dither);
