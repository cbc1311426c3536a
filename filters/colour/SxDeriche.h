#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

/* Deriche's fourth-order recursive approximation of a Gaussian: a causal pass
   from the start of a line plus an anticausal pass from its end, and the
   pencil-sketch ("photocopy") rendering built on two such blurs. */

/** Five coefficients a set, index 0..4. */
struct SxDericheCoefficients
{
    double n[5];                // causal numerator (n[4] = 0)
    double m[5];                // anticausal numerator (m[0] = 0)
    double d[5];                // denominator (d[0] = 0)
    double dCopy[5];            // the denominator again, for the anticausal pass
    double borderCausal[5];     // d[i] * P: the causal outputs' part of a constant run before the line
    double borderAnticausal[5]; // d[i] * Q: the same after the line
};

/** Fills the six arrays for the standard deviation (kept to at least 0.1; NaN gives 0.1). */
void dericheCoefficients (double* n, double* m, double* d, double* dCopy, double* borderCausal, double* borderAnticausal,
                          double sigma) noexcept;
SxDericheCoefficients dericheCoefficients (double sigma) noexcept;

/** Byte k (at destination + k * stride) = trunc of causal[k] + anticausal[k] kept to 0..255. */
void dericheStoreSum (const double* causal, const double* anticausal, juce::uint8* destination, int stride, int count) noexcept;

/** Runs both passes over samples x[0..count - 1] with the line's first and last values
    continued beyond its ends, into the two sum arrays. */
void dericheFilterLine (const SxDericheCoefficients& c, const double* x, double* causal, double* anticausal, int count) noexcept;

/** The grey pencil sketch of the source: its lightness blurred by a fine filter (from
    detail, 0..1) and a coarse one (from radius); where fine / coarse is below 0.75 the
    fine value darkens, from 0.75 to 2 it lightens toward white by the share lightFraction
    (0..1); where the coarse value is 2 or less the result is 0. Red, green and blue get
    it, alpha stays the source's. One size; the same image works. */
void dericheBlurRgba (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float radius, float detail, float lightFraction) noexcept;
/** The same rendering written into a mask of the source's size. */
void dericheBlurRgbaMasked (const SxImageRgbaBytes& source, SxImageAlphaByte& destination, float radius, float detail, float lightFraction) noexcept;
/** The same on a mask whose values are the lightness. */
void dericheBlurAlpha (const SxImageAlphaByte& source, SxImageAlphaByte& destination, float radius, float detail, float lightFraction) noexcept;

/** The photocopy effect's names for the same three operations. */
inline void photocopyRgba (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float maskRadius, float sharpness, float whiteFraction) noexcept
{
    dericheBlurRgba (source, destination, maskRadius, sharpness, whiteFraction);
}
inline void photocopyRgbaToAlpha (const SxImageRgbaBytes& source, SxImageAlphaByte& destination, float maskRadius, float sharpness, float whiteFraction) noexcept
{
    dericheBlurRgbaMasked (source, destination, maskRadius, sharpness, whiteFraction);
}
inline void photocopyAlpha (const SxImageAlphaByte& source, SxImageAlphaByte& destination, float maskRadius, float sharpness, float whiteFraction) noexcept
{
    dericheBlurAlpha (source, destination, maskRadius, sharpness, whiteFraction);
}
