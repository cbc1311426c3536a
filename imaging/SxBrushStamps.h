#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/SxBrush.h"
#include "imaging/SxFloatGrid.h"

/* Dab stamping: every brush mark of the program. A stamp puts the brush's dab
   centred on the point into the target: its top-left pixel lands on
   (trunc (x - w / 2), trunc (y - h / 2)), and only the part inside the target
   is visited. At each pixel the coverage is c = blend (dab * weight), with the
   weight mask's byte (255 without a mask); a dab or weight of 0 leaves the
   pixel alone. Points that are not finite, or whose dab misses the target,
   stamp nothing. A weight mask whose size the stamp cannot use stamps nothing. */

/** Adds coverage of the byte value: new = old + s * (255 - old) / 255 with
    s = trunc (c / 255 * value). The weight mask, when given, has the target's size. */
void stampBrushDab (SxImageAlphaByte& mask, const SxImageAlphaByte* weight, juce::Point<float> point,
                    juce::uint8 value, SxBrush& brush);

/** Lays the colour word over each covered pixel with the extra opacity c
    (blendPixelOver). The weight mask may have any size: one of the target's
    width is read in place, any other is sampled bilinearly at (x, y) times
    maskWidth / targetWidth. The dab is the brush's copy at the scale. */
void stampBrushDabColour (SxImageRgbaBytes& image, const SxImageAlphaByte* weight, juce::Point<float> point,
                          juce::uint32 colour, SxBrush& brush, float scale);

/** The same with the source image's pixel at the same position in place of the
    colour; the source must have the target's size. An optional clip region
    (inclusive, clipped to the target) limits the pixels visited. */
void stampBrushDabFromImage (SxImageRgbaBytes& image, const SxImageRgbaBytes& source, const SxImageAlphaByte* weight,
                             juce::Point<float> point, SxBrush& brush, const SxRectF* clip, float scale);

/** The two stamps above with a dab already scaled, writing only rows firstRow..lastRow:
    a replay split into bands of rows stamps each dab in every band it reaches, and
    the bands together write exactly the bytes of one whole stamp. */
void stampBrushDabColourInRows (SxImageRgbaBytes& image, const SxImageAlphaByte* weight, juce::Point<float> point,
                                juce::uint32 colour, const SxImageAlphaByte& dab, int firstRow, int lastRow);
void stampBrushDabFromImageInRows (SxImageRgbaBytes& image, const SxImageRgbaBytes& source, const SxImageAlphaByte* weight,
                                   juce::Point<float> point, const SxImageAlphaByte& dab, const SxRectF* clip,
                                   int firstRow, int lastRow);

/** Removes coverage: new = trunc (old - c * strength), clamped to 0..255. */
void eraseBrushDab (SxImageAlphaByte& mask, const SxImageAlphaByte* weight, juce::Point<float> point,
                    SxBrush& brush, float strength);

/** The two mask stamps above with a built dab, writing only rows firstRow..lastRow:
    bands of rows that each replay every dab in order write the bytes of one whole replay. */
void stampBrushDabInRows (SxImageAlphaByte& mask, const SxImageAlphaByte* weight, juce::Point<float> point,
                          juce::uint8 value, const SxImageAlphaByte& dab, int firstRow, int lastRow);
void eraseBrushDabInRows (SxImageAlphaByte& mask, const SxImageAlphaByte* weight, juce::Point<float> point,
                          const SxImageAlphaByte& dab, float strength, int firstRow, int lastRow);

/** Lowers an RGBA image's alpha by the coverage (colour bytes stay). Returns the
    dab's left edge, x - w / 2. */
float eraseBrushDab (SxImageRgbaBytes& image, const SxImageAlphaByte* weight, juce::Point<float> point, SxBrush& brush);

/** Adds float coverage: new = old + (1 - old) * (c / 255) * value. */
void stampBrushDabFloat (SxFloatGrid& grid, const SxImageAlphaByte* weight, juce::Point<float> point,
                         float value, SxBrush& brush);

/** The inclusive pixel rectangle a dab of w x h centred on the point covers
    inside a width x height target, and where the dab's own origin lies. */
struct SxDabFootprint
{
    int left = 0, top = 0;            // dab origin in target pixels
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1; // visited target pixels, inclusive
    bool isEmpty() const noexcept { return x1 < x0 || y1 < y0; }
};

SxDabFootprint dabFootprint (juce::Point<float> point, int dabWidth, int dabHeight, int targetWidth, int targetHeight) noexcept;
