#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

#include <CImg.h>

#include <vector>

/* Edge-preserving filters steered by a diffusion-tensor field (computed with CImg)
   but smoothed by our own loops: an in-place tensor diffusion of a 16-bit copy of a
   grey image, and a stroke smoothing that averages each pixel's colour along short
   walks that follow the field in many directions.

   Every operation answers false and leaves its image unchanged when CImg refuses,
   when a given tensor field or mask does not fit, or for arguments that are not
   finite numbers. */

/** Tensors of the raw grey values (sharpness 0, anisotropy 1, alpha s, sigma 1.1 s with
    s the image's larger side / 1024). */
bool greyDiffusionTensors (cimg_library::CImg<float>& result, const SxImageAlphaByte& image) noexcept;

/** About 12 s strength in-place sweeps (none when that count is negative) along the
    tensors; without a field one is computed at most 701 pixels wide. A field must have
    the image's size and three channels. */
bool diffuseAlongTensors (SxImageAlphaByte& image, float strength, const cimg_library::CImg<float>* tensors) noexcept;

/** The diffusion of each colour channel along the tensors of the grey image; alpha is kept. */
bool smoothRgbaAlongTensors (SxImageRgbaBytes& image, float strength) noexcept;

/** Stroke smoothing of red, green and blue (alpha kept); the field defaults to the grey
    image's tensors, the mask (same size as the image) shortens the strokes. Step is at
    least 0.1 and the angle step 1..360. */
bool paintStrokesRgba (SxImageRgbaBytes& image, float amplitude, float step, float angleStep, float lengthFactor,
                       const cimg_library::CImg<float>* tensors, const SxImageAlphaByte* mask) noexcept;

/** The stroke smoothing of a three-channel image; the field may be smaller (it is read at
    scaled positions). Where the mask is 0 the walk is empty and the pixel becomes black. */
bool strokeSmooth (cimg_library::CImg<unsigned char>& image, const cimg_library::CImg<float>& tensors, float amplitude,
                   float step, float angleStep, float lengthFactor, const SxImageAlphaByte* mask) noexcept;

/** The walk directions in degrees for an angle step (clamped to 1..360): starting at half
    the remainder of 360 / step, every step below 360. */
std::vector<float> strokeAngles (float angleStep) noexcept;
