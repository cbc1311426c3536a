#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

#include <array>

/* Copies, scaled draws, resizes and sampling of whole images. The image an
   operation changes comes first. Regions are inclusive SxRectF (right and
   bottom are the last column and row). Every operation checks its images'
   sizes and clips to them, so none reads or writes outside an image.

   Resampling modes of drawScaled and resize:
     0 nearest, 1 and 2 and 5 bilinear, 3 box average, 4 automatic (bilinear when
     the destination is wider than the source, box average otherwise), any other
     mode draws nothing; resize also takes 50: the new size, every pixel 0.
   The alpha resize chooses mode 4 the other way round (see resize below). */

//==============================================================================
// Copies

/** Same size: one block copy; otherwise the pixels inside both images. */
void copyFrom (SxImageRgbaBytes& target, const SxImageRgbaBytes& source) noexcept;

/** Copies the source region so that its top-left pixel lands on destination,
    clipped to both images; coordinates are truncated to whole pixels. */
void copyRect (SxImageRgbaBytes& target, const SxImageRgbaBytes& source, const SxRectF& sourceRegion,
               juce::Point<float> destination) noexcept;

/** The same copy as copyRect (clipped as well). */
void copyRegion (SxImageRgbaBytes& target, const SxImageRgbaBytes& source, const SxRectF& sourceRegion,
                 juce::Point<float> destination) noexcept;

/** Copies a region of an alpha image as grey: each value v becomes the pixel with
    all four bytes v (alpha included); clipped like copyRect. */
void copyAlphaRegionAsGrey (SxImageRgbaBytes& target, const SxImageAlphaByte& source, const SxRectF& sourceRegion,
                            juce::Point<float> destination) noexcept;

/** Every pixel of the shared area becomes opaque grey (255, v, v, v). */
void setFromAlpha (SxImageRgbaBytes& target, const SxImageAlphaByte& alpha) noexcept;

/** Byte k of every pixel (0 alpha, 1 red, 2 green, anything else blue) into the alpha
    image, or back with insertChannel; images of different sizes are left alone. */
void extractChannel (const SxImageRgbaBytes& image, SxImageAlphaByte& channelOut, int channel) noexcept;
void insertChannel (SxImageRgbaBytes& image, const SxImageAlphaByte& channelIn, int channel) noexcept;

//==============================================================================
// Scaling

/** Fills the destination region of target from the source region, scaled. Regions
    of one size are copied (copyRect) whatever the mode. */
void drawScaled (SxImageRgbaBytes& target, const SxImageRgbaBytes& source, const SxRectF& sourceRegion,
                 const SxRectF& destinationRegion, int mode) noexcept;

/** Resizes in place (mode 4 becomes 3 when narrowing, else 1). A size that cannot
    be allocated leaves an empty image. */
void resize (SxImageRgbaBytes& image, int newWidth, int newHeight, int mode) noexcept;

/** Resizes an alpha image in place through SxImageAlphaByte::copyScaled. Mode 4 becomes
    3 when the width grows, 1 when it shrinks, and stays 4 at equal width (the
    opposite of the colour resize, on purpose); modes 5, 50 and any other give zeros. */
void resize (SxImageAlphaByte& image, int newWidth, int newHeight, int mode) noexcept;

/** Makes the image the target region's size and fills it with the old image scaled to
    cover the region, aspect kept, the overflow cut evenly on both sides. */
void resizeToFill (SxImageRgbaBytes& image, const SxRectF& targetRegion, int mode) noexcept;

/** The other chapters' name for resizeToFill. */
inline void crop (SxImageRgbaBytes& image, const SxRectF& targetRegion, int mode) noexcept { resizeToFill (image, targetRegion, mode); }

/** The smallest region with bounds' aspect ratio that contains target, centred on it. */
SxRectF coverWithAspect (const SxRectF& bounds, const SxRectF& target) noexcept;

/** Resizes (mode 4) to the largest size of the region's aspect ratio that fits the
    image's size; never enlarges. */
void resizeToAspectOf (SxImageRgbaBytes& image, const SxRectF& region) noexcept;

/** Resizes (mode 4) to fitRectToBox of the image's bounds; never enlarges. */
void resizeToFitBox (SxImageRgbaBytes& image, const SxRectF& box) noexcept;

/** Shrinks an inclusive rectangle, keeping its left, top and aspect ratio, until it
    fits the box (scaled by the smaller of the two ratios); a rectangle that fits is
    left unchanged. Updates rect and returns it. */
SxRectF fitRectToBox (SxRectF& rect, const SxRectF& box) noexcept;

/** Every pixel becomes the source sampled bilinearly at (fmod (x / scale, source
    width), fmod (y / scale, source height)): the source tiled, enlarged by scale. */
void fillWithPattern (SxImageRgbaBytes& target, const SxImageRgbaBytes& source, float scale) noexcept;

/** Draws a frame of nine parts (top-left, top, top-right, left, centre, right,
    bottom-left, bottom, bottom-right; null parts are skipped) into the region. */
void drawNineSlice (SxImageRgbaBytes& target, const std::array<const SxImageRgbaBytes*, 9>& parts, float scale,
                    const SxRectF& region) noexcept;

//==============================================================================
// Sampling and queries

/** The pixel at a float position (clamped into the image): mode 0 nearest, 1
    bilinear (lerpPixel), 2 bicubic (cubicKernel), 3 and above smooth cubic
    (cubicBlendWeight). 0 for an empty image. */
juce::uint32 samplePixel (const SxImageRgbaBytes& image, float x, float y, int mode) noexcept;

/** The smooth cubic blend of four samples at fraction t: p1 at t = 0, p2 at t = 1. */
float cubicBlendWeight (float t, float p0, float p1, float p2, float p3) noexcept;

/** (min x, min y, max x, max y) of the pixels whose alpha (value) exceeds the
    threshold; (width, height, 0, 0) when there is none. */
SxRectF getBoundsAbove (const SxImageRgbaBytes& image, juce::uint8 threshold) noexcept;
SxRectF getBoundsAbove (const SxImageAlphaByte& image, juce::uint8 threshold) noexcept;

/** atan2 (green - alpha, red - blue) of the pixel at the truncated position (all
    bytes 0 outside), in radians; 0 when both differences are 0. */
float getChannelAngle (const SxImageRgbaBytes& image, float x, float y) noexcept;

/** Each value of the shared area becomes the float x 255, clamped to 0..255 and truncated. */
void setFromFloatPlane (SxImageAlphaByte& image, const float* plane, int planeWidth, int planeHeight) noexcept;
