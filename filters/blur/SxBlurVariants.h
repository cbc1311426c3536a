#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/SxFloatGrid.h"
#include "imaging/SxToneBlend.h"

/* Blurs beside imaging's box blurs: a stack (triangle) blur and an alpha-weighted
   box blur of RGBA images, box and raised-cosine blurs of float and 16-bit
   planes, an integer Gaussian of masks and a directional blur. A float radius
   becomes trunc (radius + 0.5) unless said otherwise; NaN counts as 0 and radii
   wider than the image are cut to it. Source and destination may be one image.
   With a region only the destination pixels inside it are written (inclusive,
   clipped; null, the empty box and all-zero mean the whole area). */

/** Weights r + 1 - |j| over j = -r..r, r = trunc (radius), edges replicated, all four
    bytes; rows first, then columns. Below 1 a copy. The source must be at least the
    destination's size (otherwise nothing happens). */
void stackBlurRgba (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float radius) noexcept;

/** Box blur over the window clipped to the image: colour averaged with alpha weights
    (trunc (sum c a / sum a); 0 where the window is transparent), alpha averaged plainly.
    Below 1 a copy. Works on the area both images share. */
void alphaWeightedBoxBlurRgba (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float radius) noexcept;

/** Mean over the 2r x 2r window [x - r + 1, x + r] x [y - r + 1, y + r] clipped to the
    plane, r at least 1. Works on the area both share. */
void boxBlurFloatPlane (const SxFloatPlane& source, SxFloatPlane& destination, float radius, const SxRectF* region = nullptr) noexcept;

/** trunc (sum / count) over the (2r + 1) square clipped to the plane; below 1 a copy
    (copyPlane). Works on the area both share. */
void boxBlurUint16Plane (const SxUint16Plane& source, SxUint16Plane& destination, float radius, const SxRectF* region = nullptr) noexcept;

/** Raised-cosine weights (cos (i / (r + 1) * pi) + 1) / 2 over i = -r..r in both
    directions, normalised over the taps inside the plane; radius 0 copies. */
void hannBlurFloatPlane (const SxFloatPlane& source, SxFloatPlane& destination, float radius, const SxRectF* region = nullptr) noexcept;

/** Copies a plane's values into the destination's rows over the area both share. */
void copyPlane (const SxUint16Plane& source, SxUint16Plane& destination) noexcept;

/** Integer Gaussian weights for sigma: half-width f = ceil (sqrt (-ln (1/255) * 2 sigma^2)),
    w(0) = 255, w(i) = trunc (255 exp (-i^2 / (2 sigma^2))), index i at f + i. */
std::vector<int> gaussianKernel (double sigma, int& halfWidth);

/** Gaussian of a mask in place: the weights fall to 1/255 at |1.35 radius| + 1; taps
    -f .. f - 1 (the +f weight takes no part), ends replicated, columns then rows,
    trunc (sum w v / sum w). Radius not above 0: nothing. */
void gaussianBlurAlpha (SxImageAlphaByte& image, double radius) noexcept;

/** Directional blur: trunc (length) samples along the Bresenham line toward
    (cos angle, sin angle) * length from each pixel (and as many the other way with
    bothWays), stopping at the image's edge; alpha the mean, colour alpha-weighted
    (left as it was where the samples are all transparent). The source must be at
    least the destination's size. */
void motionBlurRgba (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float length, float angle, bool bothWays) noexcept;
