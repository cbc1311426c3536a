/*
 * Creates the images that decoders fill and converts pixel rows between premultiplied and straight
 * alpha. Alpha is byte 3 of a pixel in memory, despite the argb names. The row functions check no
 * bounds, so both buffers must hold width pixels.
 */
#include "core/imageformats/ImageRows.h"
#include "core/imageformats/ImageMetadata.h"

#include <new>

namespace imagerows
{
juce::Image createImage (juce::Image::PixelFormat format, int64_t width, int64_t height, bool clear)
{
    // Checked in 64 bits first, so the casts to int below can't cut a side short.
    if (! imagemetadata::isAcceptableSize (width, height))
        return {};

    try
    {
        juce::Image image (format, (int) width, (int) height, clear, juce::SoftwareImageType());
        // JUCE's pixel buffer is a non-throwing HeapBlock: a failed allocation leaves it null.
        juce::Image::BitmapData probe (image, juce::Image::BitmapData::readOnly);
        if (probe.data == nullptr)
            return {};
        return image;
    }
    catch (const std::bad_alloc&)
    {
        return {};
    }
}

juce::Image colourImageToWrite (const juce::Image& source)
{
    if (! source.isValid())
        return {};
    // RGB and ARGB images come back sharing their pixels with the source.
    return source.getFormat() == juce::Image::SingleChannel ? source.convertedToFormat (juce::Image::ARGB) : source;
}

namespace
{
inline uint8_t unpremultiplied (uint8_t c, uint8_t a) noexcept
{
    return (uint8_t) juce::jmin (255u, ((unsigned) c * 255u) / a);
}
} // namespace

void argbRowToBgr (const uint8_t* argb, uint8_t* bgr, int width) noexcept
{
    for (int x = 0; x < width; ++x, argb += 4, bgr += 3)
    {
        const auto a = argb[3];
        if (a == 255)       { bgr[0] = argb[0]; bgr[1] = argb[1]; bgr[2] = argb[2]; }
        else if (a == 0)    { bgr[0] = bgr[1] = bgr[2] = 0; }
        else                { bgr[0] = unpremultiplied (argb[0], a); bgr[1] = unpremultiplied (argb[1], a); bgr[2] = unpremultiplied (argb[2], a); }
    }
}

void argbRowToBgra (const uint8_t* argb, uint8_t* bgra, int width) noexcept
{
    for (int x = 0; x < width; ++x, argb += 4, bgra += 4)
    {
        const auto a = argb[3];
        bgra[3] = a;
        if (a == 255)       { bgra[0] = argb[0]; bgra[1] = argb[1]; bgra[2] = argb[2]; }
        else if (a == 0)    { bgra[0] = bgra[1] = bgra[2] = 0; }
        else                { bgra[0] = unpremultiplied (argb[0], a); bgra[1] = unpremultiplied (argb[1], a); bgra[2] = unpremultiplied (argb[2], a); }
    }
}

void premultiplyBgraRow (uint8_t* bgra, int width) noexcept
{
    for (int x = 0; x < width; ++x, bgra += 4)
    {
        const unsigned a = bgra[3];
        // Opaque pixels must skip the arithmetic below, which would turn 255 into (65025 + 127) >>
        // 8 = 254.
        if (a == 255)
            continue;
        for (int c = 0; c < 3; ++c)
            bgra[c] = a == 0 ? 0 : (uint8_t) ((bgra[c] * a + 127u) >> 8);
    }
}
} // namespace imagerows
