#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

#include <CImg.h>

/* Image operations built on CImg. CImg reports refused requests and failed
   allocations with exceptions; every operation here catches them at this
   boundary, leaves its image as it was and answers false. The work happens on
   CImg copies and reaches the image only at the end.

   Float planes hold 0..1; they become bytes by truncating v * 255, clamped to
   0..255 (a gradient above 1 must saturate, not wrap). */

/** Runs CImg work; whatever it throws ends here as false. The work must write its
    image last, so that a failure leaves it as it was. */
template <class Work>
bool cimgGuarded (Work&& work) noexcept
{
    try
    {
        work();
        return true;
    }
    catch (...)
    {
        return false;
    }
}

//==============================================================================
// Conversions (CImg planar channels: red, green, blue[, alpha]).

cimg_library::CImg<unsigned char> alphaToCImg (const SxImageAlphaByte& image);
cimg_library::CImg<float> alphaToCImgFloat (const SxImageAlphaByte& image);
cimg_library::CImg<unsigned char> rgbaToCImg (const SxImageRgbaBytes& image);
cimg_library::CImg<float> rgbaToCImgFloat (const SxImageRgbaBytes& image);

/** The CImg image must be at least as large as the Sx image (channel 0, or 0..2). */
void cimgToAlpha (const cimg_library::CImg<unsigned char>& source, SxImageAlphaByte& image) noexcept;
void cimgFloatToAlpha (const cimg_library::CImg<float>& source, SxImageAlphaByte& image) noexcept;
void cimgToRgba (const cimg_library::CImg<unsigned char>& source, SxImageRgbaBytes& image) noexcept;
void cimgFloatToRgba (const cimg_library::CImg<float>& source, SxImageRgbaBytes& image) noexcept;
void cimgFloatToRgbaOpaque (const cimg_library::CImg<float>& source, SxImageRgbaBytes& image) noexcept;

/** trunc (v * 255) kept to 0..255 (NaN gives 0). */
juce::uint8 cimgFloatToByte (float v) noexcept;

/** The size the tensor fields are computed at: the image fitted into 1000 x 1000, plus one. */
void cimgWorkingSize (int width, int height, int& workingWidth, int& workingHeight) noexcept;

//==============================================================================
// Single CImg operations on red, green and blue (alpha is never changed).

/** A negative sigma is that percentage of the larger side. */
bool cimgBlurRgba (SxImageRgbaBytes& image, float sigma) noexcept;
/** Levels are kept to 1..256. */
bool quantizeRgba (SxImageRgbaBytes& image, int levels) noexcept;
/** grid > 0: grid cells per 100 pixels of space; grid < 0: -grid cells over the larger side;
    the value axis uses 32 cells over the image's range. count <= 0 changes nothing. */
bool bilateralBlurRgba (SxImageRgbaBytes& image, float sigmaSpace, float sigmaRange, float grid, int count) noexcept;
/** The image takes the Lanczos-resized pixels, alpha included; negative sizes count as 0,
    and a zero side leaves an image with no pixels. */
bool resizeLanczos (SxImageRgbaBytes& image, float width, float height) noexcept;
/** The local equalisation with its fixed settings, in place. */
bool equaliseHistogramDefault (SxImageRgbaBytes& image) noexcept;

//==============================================================================
// Gradients and watersheds.

/** image becomes its gradient norm (blurred first when sigma > 0, raised to exponent,
    normalised to 0..1 when asked); scheme 3 rotation-invariant masks, 2 Sobel. Throws
    what CImg throws: only for use inside the adapters. */
void gradientNorm (cimg_library::CImg<float>& image, float sigma, float exponent, bool normalise, int scheme);

/** Red, green and blue become the grey edge strength (rotation-invariant masks). */
bool gradientMagnitude (SxImageRgbaBytes& image, float sigma, float exponent, bool normalise) noexcept;
/** Values become the edge strength (Sobel masks). */
bool gradientMagnitude (SxImageAlphaByte& image, float sigma, float exponent, bool normalise) noexcept;

/** Regions grown from gradient minima below threshold (0..255 scale); images under 3
    pixels wide or high are left unchanged. */
bool watershedSegmentAlpha (SxImageAlphaByte& image, float threshold, float sigma) noexcept;
/** The same in colour, threshold on the 0..1 scale. */
bool watershedSegment (SxImageRgbaBytes& image, float threshold, float sigma) noexcept;

//==============================================================================
// Diffusion tensors and the smoothing filters they drive.

bool diffusionTensorsRgba (cimg_library::CImg<float>& result, const SxImageRgbaBytes& image, float sigmaOffset, float alpha,
                           bool resizeBack, bool fullResolution) noexcept;
bool diffusionTensorsAlpha (cimg_library::CImg<float>& result, const SxImageAlphaByte& image, float sigmaOffset, float alpha,
                            bool resizeBack, bool fullResolution) noexcept;

bool smoothAnisotropic (SxImageRgbaBytes& image, float sigmaOffset, float alpha, int iterations) noexcept;
bool smoothAnisotropic (SxImageAlphaByte& image, float sigmaOffset, float alpha, int iterations) noexcept;
bool smoothAnisotropicStyled (SxImageAlphaByte& image, float sigmaOffset, float preBlur, bool prefilter, int style,
                              int iterations) noexcept;
bool smoothAnisotropicSharpened (SxImageAlphaByte& image, float sigmaOffset, bool equalise) noexcept;

/** blur_anisotropic of the image by the field with the given settings (nearest
    interpolation, fast approximation); false, image unchanged, when CImg refuses. */
bool blurAnisotropicRgba (SxImageRgbaBytes& image, const cimg_library::CImg<float>& tensors, float amplitude, float dl,
                          float da, float gaussPrecision) noexcept;
