#pragma once

#include "core/SxImageRgbaBytes.h"
#include "imaging/SxWorkerThread.h"

#include <juce_core/juce_core.h>

#include <vector>

/* Mapping pixels onto a palette (colour words: alpha in the low byte, then red,
   green, blue), a colour ramp or a list of hues. The nearest palette colour is
   the entry with the smallest trunc (((r - R) 0.3)^2 + ((g - G) 0.59)^2 +
   ((b - B) 0.11)^2) (double precision, alpha ignored), the first of equal
   distances winning. An empty palette or hue list changes nothing. */

using SxPalette = std::vector<juce::uint32>;

/** Index of the nearest entry to the pixel's colour; 0 for an empty palette. */
int findNearestPaletteIndex (const SxPalette& palette, juce::uint32 pixel) noexcept;

/** Index of the first entry equal to all four bytes of the pixel, or -1. */
int indexOfColour (const SxPalette& palette, const juce::uint8* colour) noexcept;

/** Projects the colour onto the polyline through the palette's colours (RGB, alpha
    ignored). The nearest point, opaque and truncated, replaces the colour and the
    index of its segment's second entry is returned (earliest segment on ties); fewer
    than two entries leave the colour and return 0. */
int nearestOnColourRamp (const SxPalette& palette, juce::uint32& colour) noexcept;

/** The palette sorted in place by 0.3 R + 0.59 G + 0.11 B, ascending, by the exchange
    sort whose order of equal entries palette files have always relied on. */
void sortPaletteByLuminance (SxPalette& palette) noexcept;

/** Every pixel becomes its nearest palette entry, alpha included. */
void replaceColorsWithPalette (SxImageRgbaBytes& image, SxPalette& palette, bool sortFirst);

/** The same on two threads, the image cut at row height / 2; the same result. */
void replaceColorsWithPaletteThreaded (SxImageRgbaBytes& image, SxPalette& palette, bool sortFirst);

/** Worker of the two-thread replacement: maps every pixel of its rows. Owns neither. */
class ReplaceColorsInImageThread : public SxWorkerThread
{
public:
    ReplaceColorsInImageThread (const SxPalette& palette, SxImageRgbaBytes& part);
    ~ReplaceColorsInImageThread() override;
private:
    void work() override;

    const SxPalette& palette;
    SxImageRgbaBytes& part;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReplaceColorsInImageThread)
};

/** Each pixel's colour moved to its nearest point on the ramp, plus a dither of +-1.5
    per channel from the dither source (getDitherRandomSource); alpha stays. */
void mapToColourRampDithered (SxImageRgbaBytes& image, const SxPalette& ramp);

/** The hue of the list nearest to hue around the circle (first on ties); hue itself
    for an empty list. */
int nearestHue (const std::vector<int>& hues, int hue) noexcept;

/** Every pixel's hue (rgbToHsvInt) replaced by its nearest hue of the list. */
void mapHuesToList (const std::vector<int>& hues, SxImageRgbaBytes& image);
/** The same with the hues of the palette's colours. */
void mapHuesToPalette (const SxPalette& palette, SxImageRgbaBytes& image);

/** The image's distinct pixel words (all four bytes) in order of first appearance. */
SxPalette collectDistinctColours (const SxImageRgbaBytes& image);
