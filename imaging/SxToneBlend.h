#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

#include <array>
#include <vector>

/* Tone and blend operations over whole images, the mixing tables, grey
   conversions, colour swatches and the halftone spot functions. The image
   changed comes first; regions are inclusive and clipped, null / the empty box /
   all zero meaning the whole image. A source of another size does nothing
   (blend overlays read 0 outside themselves, as they always have). */

/** Two-sided tint by lightness: dark pixels run black to the colour, light ones the
    colour to white; the pixel moves toward that by amount and keeps its alpha. */
void tintDuotone (SxImageRgbaBytes& image, juce::uint32 colour, float amount, const SxRectF* region = nullptr) noexcept;

/** Screen of overlay over base (255 - (255 - o) (255 - b) / 255, alpha of the overlay),
    into which this image is moved by overlay alpha / 255. Walks the base's size. */
void screenBlend (SxImageRgbaBytes& image, const SxImageRgbaBytes& base, const SxImageRgbaBytes& overlay) noexcept;

/** Multiply m = (o * b) >> 8 per colour (the shift by 8 is part of the look: white on
    white gives 254), alpha of the base; this pixel moves toward m by overlay alpha / 255. */
void multiplyBlend (SxImageRgbaBytes& image, const SxImageRgbaBytes& base, const SxImageRgbaBytes& overlay,
                    const SxRectF* region = nullptr) noexcept;

/** Weighted grey mixed into the colours of source by strength, written here; alpha kept. */
void desaturate (SxImageRgbaBytes& image, const SxImageRgbaBytes& source, float redWeight, float greenWeight,
                 float blueWeight, float strength, const SxRectF* region = nullptr) noexcept;

/** Brightness table and power contrast curves applied to source's colours, written here.
    Brightness is kept to -1..1 and contrast to -0.99..0.99. */
void brightnessContrast (SxImageRgbaBytes& image, const SxImageRgbaBytes& source, float brightness, float contrast,
                         const SxRectF* region = nullptr) noexcept;

/** Union of coverage: a = a + (255 - a) * b / 255, remainder dropped. */
void screenUnion (SxImageAlphaByte& mask, const SxImageAlphaByte& other, const SxRectF* region = nullptr) noexcept;
/** The other chapters' name for screenUnion. */
inline void maxUnion (SxImageAlphaByte& mask, const SxImageAlphaByte& other, const SxRectF* region = nullptr) noexcept
{
    screenUnion (mask, other, region);
}

//==============================================================================
/** Builds the two mixing tables once (safe from any thread): 256 x 256 32-bit entries
    indexed [j * 256 + i], multiply = (int) (i * (j / 255.0f)), inverse = (int) ((1 - j / 255.0f) * i). */
void initBlendTables();
const juce::int32* getBlendMultiplyTable();
const juce::int32* getBlendInverseTable();

/** Each colour channel p = inverse[a][p] + multiply[a][c] with a the colour's alpha; the
    pixel's alpha stays. Both are four bytes: alpha, red, green, blue. */
void blendPixelWithTables (juce::uint8* pixel, const juce::uint8* colour) noexcept;

/** Tints the pixel by its lightness: black (dark) or white (light) moved toward the
    colour, with alpha (int) (colour alpha * opacity), laid on through the tables. */
void tintByLuminance (juce::uint8* pixel, const juce::uint8* colour, float opacity) noexcept;

//==============================================================================
/** Gives the mask the image's size; each value (R + G + B) / 3. */
void setFromRgbaGrey (SxImageAlphaByte& mask, const SxImageRgbaBytes& image) noexcept;

/** A 16-bit grey grid: width x height unsigned values, row-major, zero at first. */
class SxImage16
{
public:
    SxImage16 (int width, int height);
    /** The mask's size, filled with setFromAlpha. */
    explicit SxImage16 (const SxImageAlphaByte& mask);
    ~SxImage16();

    /** value * 256 + 255 (0 gives 255, 255 gives 65535) over the area both share. Returns 0. */
    int setFromAlpha (const SxImageAlphaByte& mask) noexcept;

    juce::uint16* getLine (int y) noexcept { return pixels + (size_t) y * (size_t) width; }
    const juce::uint16* getLine (int y) const noexcept { return pixels + (size_t) y * (size_t) width; }

    juce::uint16* pixels = nullptr;
    int width = 0, height = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxImage16)
};

/** The further filters' name for the same 16-bit plane. */
using SxUint16Plane = SxImage16;

/** Fills the image with opaque white and draws the colours as a grid of swatches,
    row by row: rows = (int) sqrt (n) (one more when they cannot hold n), columns n / rows. */
void drawColourSwatches (SxImageRgbaBytes& image, const std::vector<juce::uint32>& colours) noexcept;

//==============================================================================
// Halftone spot functions, (x, y) in -1..1 across a screen cell.

double spotRound (double x, double y) noexcept;
double spotLine (double x, double y) noexcept;
double spotDiamond (double x, double y) noexcept;
double spotEuclideanSquare (double x, double y) noexcept;
double spotEuclideanDiamond (double x, double y) noexcept;

struct SxSpotFunction
{
    const char* name;
    double (*function) (double, double) noexcept;
    double parameters[3];
    int flag;
};

/** "Round", "Line", "Diamond", "PS Square (Euclidean Dot)", "PS Diamond". */
const std::array<SxSpotFunction, 5>& getSpotFunctions() noexcept;
