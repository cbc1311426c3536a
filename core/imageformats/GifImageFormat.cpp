#include "core/imageformats/GifImageFormat.h"
#include "core/imageformats/ImageMetadata.h"

namespace
{
constexpr size_t headerBytes = 6;              // "GIF87a" / "GIF89a"
constexpr size_t screenDescriptorBytes = 7;
constexpr size_t imageDescriptorBytes = 9;     // after the ',' introducer
constexpr uint8_t hasColourTable = 0x80;
constexpr uint8_t minLzwCodeSize = 1, maxLzwCodeSize = 8; // the GIF format's range (8-bit colour indices)

size_t colourTableBytes (uint8_t flags) noexcept
{
    return (flags & hasColourTable) != 0 ? size_t (3) << ((flags & 7) + 1) : 0;
}

/** Walks a chain of data sub-blocks from pos; false when it runs past the end. */
bool skipSubBlocks (const uint8_t* data, size_t size, size_t& pos) noexcept
{
    for (;;)
    {
        if (pos >= size)
            return false;
        const auto length = data[pos++];
        if (length == 0)
            return true;
        if (length > size - pos)
            return false;
        pos += length;
    }
}

/** True when the first picture is complete in the data and its size is acceptable. */
bool firstPictureIsSound (const uint8_t* data, size_t size)
{
    if (size < headerBytes + screenDescriptorBytes)
        return false;
    size_t pos = headerBytes + screenDescriptorBytes;
    const auto globalTable = colourTableBytes (data[headerBytes + 4]);
    if (globalTable > size - pos)
        return false;
    pos += globalTable;

    while (pos < size)
    {
        const auto introducer = data[pos++];
        if (introducer == '!')
        {
            if (pos >= size)
                return false;
            ++pos; // the extension's label
            if (! skipSubBlocks (data, size, pos))
                return false;
        }
        else if (introducer == ',')
        {
            if (imageDescriptorBytes > size - pos)
                return false;
            const auto* d = data + pos;
            const int width = d[4] | (d[5] << 8);
            const int height = d[6] | (d[7] << 8);
            if (! imagemetadata::isAcceptableSize (width, height))
                return false;
            pos += imageDescriptorBytes;
            const auto localTable = colourTableBytes (d[8]);
            if (localTable > size - pos)
                return false;
            pos += localTable;
            // JUCE's decoder sizes its tables for codes of at most 12 bits and
            // trusts this byte: a larger one writes far past them.
            if (pos >= size || data[pos] < minLzwCodeSize || data[pos] > maxLzwCodeSize)
                return false;
            ++pos;
            return skipSubBlocks (data, size, pos);
        }
        else if (introducer == ';')
        {
            return false; // no picture at all
        }
        // JUCE's decoder skips any other byte too.
    }
    return false;
}
} // namespace

bool GifImageFormat::canUnderstand (juce::InputStream& input)
{
    juce::GIFImageFormat juceGif;
    return juceGif.canUnderstand (input);
}

juce::Image GifImageFormat::decodeImage (juce::InputStream& input)
{
    juce::MemoryBlock block;
    input.readIntoMemoryBlock (block);
    if (! firstPictureIsSound (static_cast<const uint8_t*> (block.getData()), block.getSize()))
        return {};

    juce::MemoryInputStream stream (block, false);
    juce::GIFImageFormat juceGif;
    auto image = juceGif.decodeImage (stream);
    if (image.isValid())
        image.getProperties()->set (imagemetadata::originalImageHadAlpha, image.getFormat() != juce::Image::RGB);
    return image;
}
