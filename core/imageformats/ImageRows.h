#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

/** Row helpers shared by the image formats. JUCE keeps pixels in memory as
    b, g, r (RGB) and b, g, r, a premultiplied (ARGB) on little-endian machines. */
namespace imagerows
{
/** A new image of the given format and size, or the null image when the size is
    refused by the shared pixel limit or the memory can't be had. */
juce::Image createImage (juce::Image::PixelFormat format, int64_t width, int64_t height, bool clear);

/** The image as the writers take it: RGB or ARGB (a single-channel image becomes
    ARGB, white with its alpha); the null image when the source is not valid. */
juce::Image colourImageToWrite (const juce::Image& source);

/** Un-premultiplies one ARGB row into b, g, r (3 bytes a pixel) by JUCE's rule. */
void argbRowToBgr (const uint8_t* argb, uint8_t* bgr, int width) noexcept;

/** Un-premultiplies one ARGB row into b, g, r, a. */
void argbRowToBgra (const uint8_t* argb, uint8_t* bgra, int width) noexcept;

/** Premultiplies a b, g, r, a row in place into JUCE's ARGB: (c * a + 127) >> 8, 0 when a is 0. */
void premultiplyBgraRow (uint8_t* bgra, int width) noexcept;
} // namespace imagerows
