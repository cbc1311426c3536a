#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

/* Per-pixel combinations of images and colours: compositing, alpha scaling,
   mixing, fills and line drawing. The image changed comes first; S is a source
   image, M an alpha mask, P a packed colour word (alpha in the low byte).

   Each division by 255 is done the one way its operation has always used, since
   it is part of every rendered picture:
     R255(x) = (x + ((x + 128) >> 8) + 128) >> 8   rounded (sxDivide255Rounded)
     T255(x) = x / 255                               remainder dropped
     F(v, a) = (int) (v * (a / 255.0f))              single precision, truncated
   A coverage of 0 leaves a pixel exactly as it was.

   Regions are inclusive and clipped to the image; null, the empty box and the
   all-zero rectangle mean the whole image. A source or mask whose size differs
   from the image changed makes the operation do nothing. */

//==============================================================================
// Compositing

/** Over-blends the source pixel, its alpha scaled by opacity: k = R255 (Sa * opacity);
    0 keeps the pixel, 255 replaces it; otherwise rounded over with a float reciprocal. */
void blendPixelOver (juce::uint8* pixel, const juce::uint8* source, int opacity) noexcept;

/** blendPixelOver along a row: pixel i gets source + sourceStep * i (4: a row of
    pixels; 0: one colour) at opacity coverage[i]. Eight pixels at a time where the
    processor allows, with the same bytes as one at a time. */
void blendRowOver (juce::uint8* row, const juce::uint8* source, int sourceStep, const juce::uint8* coverage,
                   int count) noexcept;

/** blendPixel of every source pixel (coverage = its alpha). */
void compositeOver (SxImageRgbaBytes& image, const SxImageRgbaBytes& source, const SxRectF* region = nullptr) noexcept;

/** blendPixelOver with the opacity byte (int) (opacity * 255); opacity is kept to 0..1. */
void compositeOverWithOpacity (SxImageRgbaBytes& image, const SxImageRgbaBytes& source, float opacity,
                               const SxRectF* region = nullptr) noexcept;

/** Coverage T255 (M * Sa), laid over by the double-precision over. */
void blendThroughMask (SxImageRgbaBytes& image, const SxImageRgbaBytes& source, const SxImageAlphaByte& mask,
                       const SxRectF* region = nullptr) noexcept;

/** Coverage T255 ((255 - M) * Sa), laid over by the double-precision over. */
void compositeThroughInverseMask (SxImageRgbaBytes& image, const SxImageRgbaBytes& source, const SxImageAlphaByte& mask,
                                  const SxRectF* region = nullptr) noexcept;

/** Every byte, alpha included, moved toward the source's by k = 255 - M: the whole part
    of (S * k + D * (255 - k)) / 255 + 0.5 in double precision, which is the
    double-precision over of an opaque source onto an opaque pixel. A source of the
    pixel's own alpha gives that alpha back, where an over would raise it. */
void mixThroughInverseMask (SxImageRgbaBytes& image, const SxImageRgbaBytes& source, const SxImageAlphaByte& mask,
                            const SxRectF* region = nullptr) noexcept;

/** Puts the source back by M, as a host's selection is put back over a render of
    its own picture (M 255 where the host's pixel stays): M 255 gives the source's
    pixel to the byte; M 0 keeps the pixel with alpha min (A, Sa); between, alpha
    and colour move toward the source's by M, colour weighted by each side's
    coverage, every quotient rounded. A pixel no more opaque than the source's
    stays so, and one of the source's own alpha keeps it: nothing is laid over. */
void restoreSourceThroughMask (SxImageRgbaBytes& image, const SxImageRgbaBytes& source, const SxImageAlphaByte& mask,
                               const SxRectF* region = nullptr) noexcept;

/** Coverage (int) (M * opacity * Sa / 255) in single precision, double-precision over. */
void compositeThroughMaskWithOpacity (SxImageRgbaBytes& image, const SxImageRgbaBytes& source, const SxImageAlphaByte& mask,
                                      float opacity, const SxRectF* region = nullptr) noexcept;

/** blendPixel of the colour with its alpha replaced by F (M, Pa). */
void fillColourThroughMask (SxImageRgbaBytes& image, juce::uint32 colour, const SxImageAlphaByte& mask,
                            const SxRectF* region = nullptr) noexcept;

/** As fillColourThroughMask, for the mask positions of the region (in the mask's own
    coordinates; null: the whole mask) placed at offset in this image, clipped to both. */
void fillColourThroughMaskAt (SxImageRgbaBytes& image, juce::uint32 colour, const SxImageAlphaByte& mask, int offsetX,
                              int offsetY, const SxRectF* region = nullptr) noexcept;

/** Coverage F (255 - M, Pa): 255 makes the pixel the colour, opaque; otherwise a rounded over. */
void fillColourThroughInverseMask (SxImageRgbaBytes& image, juce::uint32 colour, const SxImageAlphaByte& mask) noexcept;

/** Puts the image in front of the solid colour (an opaque colour gives an opaque result). */
void composeOverColour (SxImageRgbaBytes& image, juce::uint32 colour) noexcept;

//==============================================================================
// Alpha and mixing

/** Alpha = F (alpha, M) over the whole image. */
void multiplyAlpha (SxImageRgbaBytes& image, const SxImageAlphaByte& mask) noexcept;
/** Alpha = F (alpha, Sa) inside the region. */
void multiplyAlphaByImage (SxImageRgbaBytes& image, const SxImageRgbaBytes& source, const SxRectF* region = nullptr) noexcept;
/** Alpha = min (alpha, Sa) inside the region: the image covers no more than the source.
    An image made from the source already carries the source's coverage, which a
    multiply would take a second time; against an opaque source both leave it alone. */
void limitAlphaTo (SxImageRgbaBytes& image, const SxImageRgbaBytes& source, const SxRectF* region = nullptr) noexcept;
/** Alpha = (int) (alpha * (1 - amount)), clamped. */
void fadeAlpha (SxImageRgbaBytes& image, float amount, const SxRectF* region = nullptr) noexcept;
/** Alpha = (int) (alpha * (1 - amount) + amount * 255), clamped. */
void raiseAlpha (SxImageRgbaBytes& image, float amount) noexcept;

/** Every byte, alpha included: clamp ((int) (S * t + D * (1 - t))). */
void mixWith (SxImageRgbaBytes& image, const SxImageRgbaBytes& source, float t) noexcept;
/** As mixWith with t replaced per pixel by (M / 255) * t. */
void mixWithThroughMask (SxImageRgbaBytes& image, const SxImageRgbaBytes& source, const SxImageAlphaByte& mask, float t) noexcept;
/** Every byte: clamp ((int) (D * (1 - t) + P * t)). */
void mixTowardsColour (SxImageRgbaBytes& image, juce::uint32 colour, float t) noexcept;

/** Red, green and blue become 255 minus themselves; alpha stays. */
void invertColours (SxImageRgbaBytes& image) noexcept;

//==============================================================================
// Fills and drawing

void fill (SxImageRgbaBytes& image, juce::uint32 colour) noexcept;
void fillRect (SxImageRgbaBytes& image, const SxRectF& region, juce::uint32 colour) noexcept;
void clearRect (SxImageRgbaBytes& image, const SxRectF& region) noexcept;

/** A one-pixel line between the truncated points, clipped to the image. */
void drawLine (SxImageRgbaBytes& image, juce::Point<float> from, juce::Point<float> to, juce::uint32 colour) noexcept;
/** The outline of a circle (midpoint algorithm); pixels outside the image are skipped. */
void drawCircle (SxImageRgbaBytes& image, juce::Point<float> centre, float radius, juce::uint32 colour) noexcept;
/** A filled disc drawn as horizontal runs of drawLine. */
void fillCircle (SxImageRgbaBytes& image, juce::Point<float> centre, float radius, juce::uint32 colour) noexcept;

/** A (rounded when cornerSize > 0) rectangle filled and outlined through the framework's
    renderer; the image takes the rendered pixels, un-premultiplied. */
void drawShapedRectangle (SxImageRgbaBytes& image, const SxRectF& region, juce::uint32 fillColour, juce::uint32 outlineColour,
                          float cornerSize, float lineThickness);

//==============================================================================
// Alpha images

/** Value = F (value, M) inside the region. */
void multiplyBy (SxImageAlphaByte& image, const SxImageAlphaByte& mask, const SxRectF* region = nullptr) noexcept;
/** Every value of the region (clipped) becomes the byte. */
void fillRect (SxImageAlphaByte& image, const SxRectF& region, juce::uint8 value) noexcept;
/** The same line as the colour drawLine. */
void drawLine (SxImageAlphaByte& image, juce::Point<float> from, juce::Point<float> to, juce::uint8 value) noexcept;
/** Width 1: drawLine; otherwise a thick Bresenham line of that width. */
void drawThickLine (SxImageAlphaByte& image, juce::Point<float> from, juce::Point<float> to, juce::uint8 value, float lineWidth) noexcept;
/** As the colour drawShapedRectangle, on the mask drawn as opaque grey. */
void drawShapedRectangle (SxImageAlphaByte& image, const SxRectF& region, juce::uint8 fillGrey, juce::uint8 outlineGrey,
                          float cornerSize, float lineThickness);
