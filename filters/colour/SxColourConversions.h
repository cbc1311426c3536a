#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxImageRgbaFloat.h"

#include <array>

/* Per-pixel conversions between RGB (nominally 0..1) and other colour spaces on
   three floats, and whole-image conversions between RGBA bytes, Lab bytes and
   Lab floats. Linear conversions work in double from the float inputs and round
   each result to float; hues are degrees 0 <= h < 360. No per-pixel conversion
   clamps its inputs or outputs. rgbToXyz and xyzToLab live in
   imaging/SxColourSpaces.h and are used here. */

void rgbToYuv (float r, float g, float b, float& y, float& u, float& v) noexcept;
void yuvToRgb (float y, float u, float v, float& r, float& g, float& b) noexcept;
/** BT.601 studio levels (Y 16..235, Cb and Cr 16..240) from 0..1 input. */
void rgbToYCbCr (float r, float g, float b, float& y, float& cb, float& cr) noexcept;
void yCbCrToRgb (float y, float cb, float cr, float& r, float& g, float& b) noexcept;
/** JFIF full range: all three in 0..1, chroma centred on 0.5. */
void rgbToJpegYCbCr (float r, float g, float b, float& y, float& cb, float& cr) noexcept;
void jpegYCbCrToRgb (float y, float cb, float cr, float& r, float& g, float& b) noexcept;
void rgbToYPbPr (float r, float g, float b, float& y, float& pb, float& pr) noexcept;
void yPbPrToRgb (float y, float pb, float pr, float& r, float& g, float& b) noexcept;
void rgbToYDbDr (float r, float g, float b, float& y, float& db, float& dr) noexcept;
void yDbDrToRgb (float y, float db, float dr, float& r, float& g, float& b) noexcept;
void rgbToYiq (float r, float g, float b, float& y, float& i, float& q) noexcept;
void yiqToRgb (float y, float i, float q, float& r, float& g, float& b) noexcept;

void rgbToHsv (float r, float g, float b, float& h, float& s, float& v) noexcept;
/** Hues outside 0..360 wrap; a sector rounding to 6 counts as the last sector (so a
    hue a hair below 0 gives the colour of hue 0, never black). */
void hsvToRgb (float h, float s, float v, float& r, float& g, float& b) noexcept;
void rgbToHsl (float r, float g, float b, float& h, float& s, float& l) noexcept;
void hslToRgb (float h, float s, float l, float& r, float& g, float& b) noexcept;
void rgbToHsi (float r, float g, float b, float& h, float& s, float& i) noexcept;
void hsiToRgb (float h, float s, float i, float& r, float& g, float& b) noexcept;

/** To gamma-compressed sRGB (D65); a negative component lifts all three to make it 0. */
void xyzToRgb (float x, float y, float z, float& r, float& g, float& b) noexcept;
void labToXyz (float l, float a, float b, float& x, float& y, float& z) noexcept;
void xyzToLuv (float x, float y, float z, float& l, float& u, float& v) noexcept;
void luvToXyz (float l, float u, float v, float& x, float& y, float& z) noexcept;
void xyzToLch (float x, float y, float z, float& l, float& c, float& h) noexcept;
void lchToXyz (float l, float c, float h, float& x, float& y, float& z) noexcept;
/** The CAT02 cone space. */
void xyzToLms (float x, float y, float z, float& l, float& m, float& s) noexcept;
void lmsToXyz (float l, float m, float s, float& x, float& y, float& z) noexcept;

void rgbToLab (float r, float g, float b, float& l, float& a, float& bOut) noexcept;
void labToRgb (float l, float a, float b, float& r, float& g, float& bOut) noexcept;
void rgbToLuv (float r, float g, float b, float& l, float& u, float& v) noexcept;
void luvToRgb (float l, float u, float v, float& r, float& g, float& b) noexcept;
void rgbToLch (float r, float g, float b, float& l, float& c, float& h) noexcept;
void lchToRgb (float l, float c, float h, float& r, float& g, float& b) noexcept;
void rgbToLms (float r, float g, float b, float& l, float& m, float& s) noexcept;
void lmsToRgb (float l, float m, float s, float& r, float& g, float& b) noexcept;

//==============================================================================
/** Lab bytes of every pixel into target (byte 1 = L x 2.55, 2 = a + 128, 3 = b + 128,
    clamped and truncated; byte 0 = alpha). Over the area both images share; the
    target may be the image itself. */
void toLabBytes (const SxImageRgbaBytes& image, SxImageRgbaBytes& target) noexcept;

/** RGB bytes back from Lab bytes, alpha from the source; channels clamped to 0..255
    (an out-of-gamut colour stays bright rather than wrapping). Over the shared area. */
void labBytesToRgba (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source) noexcept;

/** The same from an SxImageRgbaFloat holding (alpha 0..255, L, a, b). */
void labFloatToRgba (SxImageRgbaBytes& destination, const SxImageRgbaFloat& source) noexcept;

/** L, a, b of a colour word's red, green, blue into floats 1..3 of the record. */
void colourToLab (juce::uint32 colour, std::array<float, 4>& lab) noexcept;

/** Each mask value = L / 100 x 255, clamped and truncated. Over the shared area. */
void lightnessToAlpha (const SxImageRgbaFloat& lab, SxImageAlphaByte& mask) noexcept;
/** Each L = value / 255 x 100. Over the shared area. */
void lightnessFromAlpha (SxImageRgbaFloat& lab, const SxImageAlphaByte& mask) noexcept;
