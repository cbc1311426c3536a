#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

#include <functional>
#include <vector>

/* Box blurs, the fractional-radius blur and the two unsharp masks. Source and
   target may be the same image (the filter then works from a copy). All four
   bytes of a pixel, alpha included, are filtered alike. Box blurs cost the same
   whatever the radius: running integer sums, exact, so the result does not
   depend on the radius, the image size or how the rows are split over threads.
   Filters that need one size (blurRgba, the sharpens) do nothing on a mismatch. */

/** Mean over the (2r + 1) square window clipped to the image, r = (int) (radius + 0.5),
    each channel trunc (sum / count); a radius below 1 copies. Works on the width
    and height both images share. */
void boxBlurRgba (const SxImageRgbaBytes& source, SxImageRgbaBytes& target, float radius) noexcept;

/** boxBlurRgba of the whole shared size that calls rowDone (y) once for each row once
    it is written (on the thread that wrote it, rows in any order). */
void boxBlurRgbaRows (const SxImageRgbaBytes& source, SxImageRgbaBytes& target, float radius,
                      const std::function<void (int)>& rowDone) noexcept;

/** The same for masks; with a region only the region's pixels are written (the
    windows still read outside it). */
void boxBlurAlpha (const SxImageAlphaByte& source, SxImageAlphaByte& target, float radius, const SxRectF* region = nullptr) noexcept;

/** boxBlurAlpha of the whole shared size that calls rowDone (y) once for each row
    once it is written (on the thread that wrote it, rows in any order), so a
    following per-row step finds the row still in the cache. */
void boxBlurAlphaRows (const SxImageAlphaByte& source, SxImageAlphaByte& target, float radius,
                       const std::function<void (int)>& rowDone) noexcept;

/** Blur with a fractional radius: below 3 a mix of the box blurs of the radius's
    whole part and of its ceiling by the fraction; from 3 on two box passes of radius / 2. */
void blurRgba (const SxImageRgbaBytes& source, SxImageRgbaBytes& target, float radius) noexcept;

/** blurRgba whose intermediate image (of the two half-radius passes) is written into
    scratch instead of a new image: scratch must have the source's size and be neither
    source nor target, else this is blurRgba. Source and target may be the same image. */
void blurRgba (const SxImageRgbaBytes& source, SxImageRgbaBytes& target, float radius, SxImageRgbaBytes& scratch) noexcept;

/** Unsharp mask over a box blur of radius * 1.75: clamp (trunc (o + (o - blurred) * amount)). */
void sharpenImage (SxImageRgbaBytes& target, const SxImageRgbaBytes& source, double radius, double amount) noexcept;

/** Unsharp mask over a Gaussian blur: a sampled kernel below radius 10, three box
    passes (the SVG feGaussianBlur approximation) from 10 on. */
void sharpenImageGaussian (SxImageRgbaBytes& target, const SxImageRgbaBytes& source, double radius, double amount) noexcept;

/** The sampled Gaussian of sigma |radius| + 1 reaching 2 sigma, normalised to sum 1. */
std::vector<float> buildGaussianKernel (float radius);

/** One kernel pass along a line: per channel trunc (sum (k * in) / sum (k) + 0.5), both
    sums over the taps inside the line (ascending tap order), so the ends renormalise. */
void convolveLine (const float* kernel, int length, const juce::uint8* in, juce::uint8* out, int pixelCount, int bytesPerPixel) noexcept;

/** One box pass along a line: output o averages the window of size `window` ending at
    o + (window - 1) / 2 (odd), o + window / 2 (alignment -1) or o + window / 2 - 1
    (alignment +1), counting only the d samples inside: (d / 2 + sum) / d. An even
    window with alignment 0 writes nothing. */
void boxFilterLine (int window, int alignment, const juce::uint8* in, juce::uint8* out, int pixelCount, int bytesPerPixel) noexcept;

//==============================================================================
// Row and column access (rows are width x 4 bytes; masks width bytes). The
// caller keeps the index inside the image and the buffer large enough.

void setLine (SxImageRgbaBytes& image, const juce::uint8* row, int y) noexcept;
void copyLine (const SxImageRgbaBytes& image, juce::uint8* row, int y) noexcept;
void setLine (SxImageAlphaByte& image, const juce::uint8* row, int y) noexcept;
void copyLine (const SxImageAlphaByte& image, juce::uint8* row, int y) noexcept;
/** Column x top to bottom as pixel words, and back. */
void copyColumn (const SxImageRgbaBytes& image, juce::uint32* column, int x) noexcept;
void setColumn (SxImageRgbaBytes& image, const juce::uint32* column, int x) noexcept;
