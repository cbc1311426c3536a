#pragma once

#include "core/SxImageRgbaBytes.h"

/* Spatial work on a picture with soft transparency. Pixels hold straight
   (unassociated) colour, so a blur or a sharpen of the bytes as they are lets
   the colour of a transparent pixel (often black, or whatever an editor left
   there) bleed into its visible neighbours. These run the same kernels on
   colour weighted by alpha and give back straight colour, with the picture's
   own alpha: coverage is never spread, thinned or grown by them.

   The KeepingColour forms keep the plain kernel for an opaque picture, whose
   bytes the weighted forms would only round differently; they look at the
   picture's alpha themselves, so no caller can skip the weighting by what it
   believes about the picture. */

/** True when every pixel's alpha is 255 (an empty image counts as opaque). */
bool isOpaque (const SxImageRgbaBytes& image) noexcept;

/** blurRgba of the colour weighted by alpha: straight colour out, the source's alpha.
    Source and target may be the same image; scratch as blurRgba's. */
void blurRgbaWeighted (const SxImageRgbaBytes& source, SxImageRgbaBytes& target, float radius,
                       SxImageRgbaBytes& scratch) noexcept;

/** sharpenImage whose blurred copy is weighted by alpha: each colour byte becomes
    clamp (trunc (o + (o - weighted blur) * amount)); alpha is the source's.
    Source and target may be the same image. */
void sharpenImageWeighted (SxImageRgbaBytes& target, const SxImageRgbaBytes& source, double radius, double amount) noexcept;

/** blurRgba of a source whose every alpha is 255, else blurRgbaWeighted. */
void blurRgbaKeepingColour (const SxImageRgbaBytes& source, SxImageRgbaBytes& target, float radius,
                            SxImageRgbaBytes& scratch) noexcept;

/** sharpenImage of a source whose every alpha is 255, else sharpenImageWeighted. */
void sharpenImageKeepingColour (SxImageRgbaBytes& target, const SxImageRgbaBytes& source, double radius,
                                double amount) noexcept;

/** Every pixel's alpha becomes the source's (same size, else nothing); colour untouched. */
void takeAlphaFrom (SxImageRgbaBytes& image, const SxImageRgbaBytes& source) noexcept;

/** Every pixel's alpha becomes 255; colour untouched. For an image whose alpha a
    later step reads as the strength of a colour change, which must not fall
    with the picture's coverage. */
void makeOpaque (SxImageRgbaBytes& image) noexcept;

/** The weighted forms' first row step: each colour byte scaled by its pixel's weight
    (its alpha, counted in full from alpha 32 up), rounded, and the weight in the
    alpha byte. out may be in. */
void alphaWeightRow (juce::uint8* out, const juce::uint8* in, int count) noexcept;

/** A weighted row (a blur of alphaWeightRow's rows) back to straight colour: each
    colour c * 255 / weight, rounded and kept to 255, the picture's own colour where
    the weight is 0 (no covered pixel reached it), and the picture's alpha. */
void unweightRow (juce::uint8* row, const juce::uint8* picture, int count) noexcept;
