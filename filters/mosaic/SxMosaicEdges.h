#pragma once

#include "core/SxImageRgbaBytes.h"
#include "filters/mosaic/SxMosaicGrid.h"

#include <array>
#include <vector>

/* Where the picture has edges, for the mosaic tiles: a separable derivative-of-Gaussian
   filter per direction, the strongest byte of each filtered pixel, and the gradient
   length. Gradient bytes hold the signed response + 128. */

/** Seven integer taps k[-3..3] (index 0..6) and the divisor of every weighted sum. */
struct EdgeKernel
{
    std::array<int, 7> taps {};
    int normaliser = 1;
};

/** (A sigma that is not a positive number counts as 1.) Gaussian: 255 in the middle, trunc (exp (-i^2 / (2 sigma^2)) x 255) beside it; N the tap sum. */
EdgeKernel edgeSmoothingKernel (float sigma) noexcept;
/** First derivative: +-trunc (exp (-i^2 / (2 sigma^2)) x i / sigma^2 x 255); N twice the positive taps. */
EdgeKernel edgeDerivativeKernel (float sigma) noexcept;

/** Smooths along one axis and differentiates along the other (direction 0: d/dx,
    1: d/dy) over [x0, x1) x [y0, y1), every byte alike, ends repeated; writes the
    region of target (source's size; outside it target keeps its pixels). Images of
    different sizes: nothing. */
void gradientFilter (const SxImageRgbaBytes& source, SxImageRgbaBytes& target, int direction, float sigma, int x0,
                     int y0, int x1, int y1);

/** Per pixel the byte (alpha, red, green, blue) farthest from 128, the earlier on ties;
    out holds width x height bytes. */
void maxDeviationChannel (const SxImageRgbaBytes& filtered, std::vector<juce::uint8>& out);

/** Fills the context's gradientX, gradientY and magnitude maps (w x h) for the region at
    (x0, y0); the magnitude is 5 on the region's rim (below the tiles' edge threshold).
    The row loops of the vector tier; the bytes of buildEdgeMapsPlain. */
void buildEdgeMaps (const SxImageRgbaBytes& image, int x0, int y0, int w, int h, float sigma, MosaicContext& context);

/** buildEdgeMaps in plain steps: gradientFilter on a clone of the image per direction,
    maxDeviationChannel over it, the region cropped out (the tests' reference). */
void buildEdgeMapsPlain (const SxImageRgbaBytes& image, int x0, int y0, int w, int h, float sigma, MosaicContext& context);
