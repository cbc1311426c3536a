/*
 * Reads and writes a raw picture: a 15-byte header, then uncompressed rows copied straight between
 * the stream and the image's memory. Decoding checks the header against the read limits and the
 * bytes left before it creates an image, then fills it row by row. Writing mirrors that order, and
 * both directions take the stored row length from rowBytes, so they agree on the padding.
 */
#include "core/imageformats/JraImageFormat.h"
#include "core/imageformats/ImageRows.h"

#include <cstring>
#include <vector>

namespace
{
constexpr char magic[3] = { 'J', 'R', 'A' };
}

int64_t JraImageFormat::rowBytes (int64_t width, bool withAlpha) noexcept
{
    const int64_t pixelBytes = withAlpha ? 4 : 3;
    // Adding 3 and clearing the low two bits rounds up to a multiple of 4: five opaque pixels take
    // 15 bytes and are stored as 16.
    return (pixelBytes * juce::jmax<int64_t> (1, width) + 3) & ~int64_t (3);
}

bool JraImageFormat::canUnderstand (juce::InputStream& input)
{
    char header[sizeof (magic)];
    // This consumes the three bytes it tests, and decodeImage reads them again, so the stream has
    // to be put back to its start in between.
    return input.read (header, sizeof (header)) == (int) sizeof (header)
        && std::memcmp (header, magic, sizeof (magic)) == 0;
}

juce::Image JraImageFormat::decodeImage (juce::InputStream& input)
{
    return decodeImage (input, ReadLimits::forFile (FileKind::photograph));
}

juce::Image JraImageFormat::decodeImage (juce::InputStream& input, const ReadLimits& limits)
{
    char header[sizeof (magic)];
    if (input.read (header, sizeof (header)) != (int) sizeof (header) || std::memcmp (header, magic, sizeof (magic)) != 0)
        return {};

    uint8_t fields[12];
    if (input.read (fields, sizeof (fields)) != (int) sizeof (fields))
        return {};
    // The signed cast turns values from 2^31 up negative, which allowsPicture refuses.
    const int64_t width = (int32_t) juce::ByteOrder::littleEndianInt (fields);
    const int64_t height = (int32_t) juce::ByteOrder::littleEndianInt (fields + 4);
    const bool withAlpha = (int32_t) juce::ByteOrder::littleEndianInt (fields + 8) != 0;

    // A stream that knows its length can't hold fewer bytes than the rows need.
    const auto stride = rowBytes (width, withAlpha);
    const auto remaining = input.getNumBytesRemaining();
    // The limits are tested first, so stride * height is only computed for sides already accepted.
    // A negative remaining means the length is unknown, and a short stream then fails at its first
    // incomplete row.
    if (! limits.allowsPicture (width, height) || (remaining >= 0 && remaining < stride * height))
        return {};

    auto image = imagerows::createImage (withAlpha ? juce::Image::ARGB : juce::Image::RGB, width, height, withAlpha);
    if (! image.isValid())
        return {};

    juce::Image::BitmapData bits (image, juce::Image::BitmapData::writeOnly);
    const auto pixelBytes = (size_t) bits.pixelStride * (size_t) width;
    // Holds the 0 to 3 bytes that follow a row's pixels, 1 for five opaque pixels.
    std::vector<uint8_t> padding ((size_t) stride - pixelBytes);
    for (int y = 0; y < (int) height; ++y)
    {
        if (input.read (bits.getLinePointer (y), pixelBytes) != (juce::int64) pixelBytes)
            return {};
        if (! padding.empty() && input.read (padding.data(), padding.size()) != (juce::int64) padding.size())
            return {};
    }
    return image;
}

bool JraImageFormat::writeImageToStream (const juce::Image& sourceImage, juce::OutputStream& output)
{
    auto image = imagerows::colourImageToWrite (sourceImage);
    if (! image.isValid())
        return false;
    const bool withAlpha = image.getFormat() != juce::Image::RGB;
    const auto width = image.getWidth();
    const auto stride = (size_t) rowBytes (width, withAlpha);

    if (! output.write (magic, sizeof (magic))
        || ! output.writeInt (width) || ! output.writeInt (image.getHeight()) || ! output.writeInt (withAlpha ? 1 : 0))
        return false;

    juce::Image::BitmapData bits (image, juce::Image::BitmapData::readOnly);
    // Zeroed once: each row overwrites only the first pixelBytes, so the padding written stays
    // zero.
    std::vector<uint8_t> row (stride, 0);
    const auto pixelBytes = (size_t) bits.pixelStride * (size_t) width;
    for (int y = 0; y < image.getHeight(); ++y)
    {
        std::memcpy (row.data(), bits.getLinePointer (y), pixelBytes);
        if (! output.write (row.data(), stride))
            return false;
    }
    return true;
}
