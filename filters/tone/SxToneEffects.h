#pragma once

#include "core/SxImageRgbaBytes.h"

/* Toning effects that build a toned picture from a source by chaining lightness
   blurs, the tone steps, levels, band masks and blends. Each writes into the
   destination and reads a source of the same size (another size leaves the
   destination alone). Blur radii are given for a 1024-pixel image and scaled by
   max (width, height) / 1024. Working images live only for the call. */

/** Copies the source, then per pixel the highlight step (guided by the lightness and
    its wide blur, amount b) and the shadow overlay step (guided by blurs of the
    inverted lightness, amount a), both scaling saturation by k. */
void lightnessToning (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float a, float b, float k) noexcept;

/** The highlight step alone at full amount. */
void highlightToning (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float k) noexcept;

/** The grey-overlay shadow step alone. */
void shadowToning (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float a) noexcept;

/** Levels with gamma setting 0.4 on a copy of the source, then lightnessToning from it. */
void levelledLightnessToning (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float a, float b, float k) noexcept;

/** levelledLightnessToning, then a grey burn/dodge of the mid-tones and a squared
    multiply of the shadows, each through a luminance band mask. */
void toningWithBandBlends (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float a, float b, float k) noexcept;

/** Partial grey (d is the share of colour kept), levels, toning, and a sharpened copy
    (amount c) laid in through a band mask of all but the darkest tones. */
void toningWithSharpen (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float a, float b, float c, float d) noexcept;

/** Grey, inverted and box-blurred, laid over the source in soft light. */
void invertedBlurSoftLight (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source) noexcept;
