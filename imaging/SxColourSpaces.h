#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxImageRgbaFloat.h"

#include <vector>

/* Lab conversion and colour-range selection, the 0..255 HSL form of a pixel, hue
   shifts and the six-sector hue / lightness / saturation adjustment. Images of
   different sizes make these do nothing. */

/** sRGB (0..1) to CIE XYZ for the D65 white, in double arithmetic, stored as floats. */
void rgbToXyz (float r, float g, float b, float& x, float& y, float& z) noexcept;
/** The same for 8-bit channels (red, green, blue at rgb[0..2]) through a table: the
    floats rgbToXyz gives for byte / 255.0f. */
void bytesToXyz (const juce::uint8* rgb, float& x, float& y, float& z) noexcept;
/** The linear value of a channel byte behind bytesToXyz. */
double linearOfByte (juce::uint8 channel) noexcept;
/** CIE XYZ to CIE Lab (white 0.950456, 1, 1.088754). */
void xyzToLab (float x, float y, float z, float& l, float& a, float& b) noexcept;

/** Fills the float image (same size) with (alpha 0..255, L, a, b) per pixel. */
void toLab (const SxImageRgbaBytes& image, SxImageRgbaFloat& lab) noexcept;

/** Sets the mask (the Lab image's size) to 255 where a pixel lies closer than distance
    (Euclidean in Lab) to any of the colour words; never lowers a mask byte. */
void selectColourRangeLab (const SxImageRgbaFloat& lab, SxImageAlphaByte& mask, const std::vector<juce::uint32>& colours,
                           float distance) noexcept;

namespace Pixel
{
/** Red, green, blue become hue (byte 1, 42.5 a sixth), lightness (2), saturation (3). */
void toHsl (juce::uint8* pixel) noexcept;
/** Back from that form; alpha stays. */
void fromHsl (juce::uint8* pixel) noexcept;
} // namespace Pixel

/** One channel of the HSL-to-RGB step as a byte. */
juce::uint8 hueToChannel255 (float m1, float m2, float hue) noexcept;

/** One channel of the HSL-to-RGB step from m1, m2 and a hue in degrees (wrapped
    once into 0..360), in double: trunc (v rounded to float * 255 + 0.5). */
int hslHueToByte (double m1, double m2, double hue) noexcept;
/** The same with the hue on the 0..255 circle (a sixth is 42.5). */
int hslHueToByte255 (double m1, double m2, double hue) noexcept;
/** Red, green and blue of a coloured hue, lightness and saturation (saturation above
    0, all on 0..255 scales) through hslHueToByte255, written to rgb[0..2]. */
void hslToRgbBytes255 (int hue, int lightness, int saturation, juce::uint8* rgb) noexcept;

/** Red, green, blue (0..255) replaced by hue, saturation, lightness, each rounded. */
void rgbToHsl255 (int& r, int& g, int& b) noexcept;

/** Shifts the hue byte of every pixel by amount * 100 (wrapping) and writes the result
    into target and into this image too. */
void shiftHueInto (SxImageRgbaBytes& image, SxImageRgbaBytes& target, float amount) noexcept;

/** The six-sector adjustment's settings (degrees, percent) and its tables. */
struct HueRangeAdjust
{
    double hueShift = 0, sectorHueShift[6] = {};
    double lightnessAmount = 0, sectorLightnessAmount[6] = {};
    double saturationAmount = 0, sectorSaturationAmount[6] = {};
    double blendWidth = 0; // percent of 21 hue units

    int hue[6][256] = {}, lightness[6][256] = {}, saturation[6][256] = {};

    /** Builds the three tables; every entry stays within 0..255 whatever the settings. */
    void buildTables() noexcept;
    /** Adjusts source into target (which may be the same image) with freshly built
        tables, pixel by pixel as adjustPixel; alpha from the source. */
    void apply (const SxImageRgbaBytes& source, SxImageRgbaBytes& target) noexcept;

    /** One pixel's red, green and blue in place through the tables as they stand
        (buildTables first), with a soft blend of blendWidth percent of 21 hue units
        between neighbouring sectors; alpha stays. */
    void adjustPixel (juce::uint8* pixel) const noexcept;
    /** Sets all 22 settings to 0 (the tables stay until rebuilt). Returns 0. */
    int clearSettings() noexcept;
};

/** The adjustment with every setting 0 except the master saturation amount * 100. */
void adjustHueRanges (const SxImageRgbaBytes& source, SxImageRgbaBytes& target, float amount) noexcept;
