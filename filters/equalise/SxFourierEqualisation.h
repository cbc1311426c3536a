#pragma once

#include "core/SxImageRgbaBytes.h"

#include <vector>

/* Local histogram equalisation without histograms: the mapping of a luminance
   difference (a step, or a power law for partial equalisation) is an odd-harmonic
   sine series, and every term is a box mean of a cosine and a sine plane of the
   luminance, so the cost grows with the number of terms and not with the window.
   All per-pixel work is integer; the scales of each term are powers of two chosen
   so that a box sum fits 32 bits. */

/** The settings of one run; nothing is process-wide. */
struct FourierEqOptions
{
    int terms = 10;                 // N, kept to 0..200
    int windowWidth = 25;           // box width R (the half size is R / 2)
    int windowHeight = 25;
    bool hammingWindow = true;
    bool gaussianSmoother = true;
    float heExponent = 0.0f;        // power of the mapping: 0 full equalisation, 1 the identity line
    float passThrough = 1.0f;       // share of the pixel's own luminance kept
    float prescale = 1.0f;
    float inputOffset = 127.5f;
    float smootherWidth = 0.0f;     // grey levels
    float tolerance = 0.0f;         // 0 chooses 0.0025
    int colourMode = 1;             // 0..8, see fourierEqColourPixel
};

/** The series of a run: 1-based coefficients, addback and box half sizes. */
struct FourierEqSeries
{
    int terms = 0;
    int activeTerms = 0;
    std::vector<double> c, a;
    std::vector<int> halfWidth, halfHeight;
};

/** The options the entry derives from its arguments for a destination of this size
    (terms kept to 0..200, box heights bounded by the height like widths by the width).
    False for arguments that are not finite numbers. */
bool fourierEqOptionsFor (FourierEqOptions& options, int width, int height, float windowSize, float equalisation,
                          float terms, float smoothing, float strength) noexcept;

/** Coefficient k of the sine series of |2t|^p sign t (negative k gives -1000000). */
double fourierEqPowerLawCoefficient (int k, double p) noexcept;

/** Coefficients, windows and active terms for an image of the given size. */
FourierEqSeries fourierEqSetupSeries (const FourierEqOptions& options) noexcept;

/** The new luminance of every pixel (row-major, not clamped), from the 8-bit luminance
    plane. False when the buffers cannot be allocated. */
bool fourierEqLuminanceLevels (const juce::uint8* luminance, int width, int height, const FourierEqOptions& options,
                               std::vector<int>& levels) noexcept;

/** Moves a chromaticity toward the white point (or lowers Y) so that luminance Y fits
    the sRGB gamut; returns the luminance excess, 0 when the colour fits. */
int fitChromaticityToGamut (float& x, float& y, int& luminance, bool allowDesaturation) noexcept;

/** The colour of a source pixel (r, g, b) re-synthesised at luminance e. */
void fourierEqColourPixel (int r, int g, int b, int e, int colourMode, juce::uint8* out) noexcept;

/** Equalises source into destination (they may be the same image, and must share one
    size); only red, green and blue of the destination are written. False, with the
    destination untouched, for mismatched sizes, non-finite arguments or failed
    allocation. */
bool applyFourierHistogramEqualisation (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float windowSize,
                                        float equalisation, float terms, float smoothing, float strength) noexcept;
