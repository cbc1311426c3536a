#include "core/imageformats/GifImageFormat.h"
#include "core/imageformats/ImageMetadata.h"
#include "core/imageformats/ImageRows.h"

#include <array>
#include <cstring>
#include <vector>

namespace
{
constexpr size_t headerBytes = 6;              // "GIF87a" / "GIF89a"
constexpr size_t screenDescriptorBytes = 7;
constexpr size_t imageDescriptorBytes = 9;     // after the ',' introducer
constexpr uint8_t hasColourTable = 0x80;
constexpr uint8_t isInterlaced = 0x40;
constexpr uint8_t graphicControlLabel = 0xf9;
constexpr uint8_t hasTransparentIndex = 0x01;
constexpr int minLzwCodeSize = 1, maxLzwCodeSize = 8;  // the format's range (8-bit colour indices)
constexpr int maxCodes = 1 << 12;                       // codes are at most 12 bits

thread_local GifImageFormat::Work workOnThread;

struct Picture
{
    int width = 0, height = 0;
    bool interlaced = false;
    int transparentIndex = -1;
    const uint8_t* palette = nullptr;
    int paletteEntries = 0;
    int lzwCodeSize = 0;
    std::vector<uint8_t> lzwData;   // the picture's sub-blocks joined
};

size_t colourTableBytes (uint8_t flags) noexcept
{
    return (flags & hasColourTable) != 0 ? size_t (3) << ((flags & 7) + 1) : 0;
}

/** Walks a chain of data sub-blocks from pos, appending them to `out` when given;
    false when the chain runs past the end. */
bool readSubBlocks (const uint8_t* data, size_t size, size_t& pos, std::vector<uint8_t>* out)
{
    for (;;)
    {
        if (pos >= size)
            return false;
        const auto length = data[pos++];
        ++workOnThread.blockBytes;
        if (length == 0)
            return true;
        if (length > size - pos)
            return false;
        workOnThread.blockBytes += length;
        if (out != nullptr)
            out->insert (out->end(), data + pos, data + pos + length);
        pos += length;
    }
}

/** Finds the first picture and what precedes it; false when the file is cut short,
    has no picture, or the picture's size or code size is not acceptable. */
bool findFirstPicture (const uint8_t* data, size_t size, const ReadLimits& limits, Picture& picture)
{
    if (size < headerBytes + screenDescriptorBytes)
        return false;
    size_t pos = headerBytes + screenDescriptorBytes;
    const auto screenFlags = data[headerBytes + 4];
    const auto globalTable = colourTableBytes (screenFlags);
    if (globalTable > size - pos)
        return false;
    if (globalTable > 0)
    {
        picture.palette = data + pos;
        picture.paletteEntries = (int) (globalTable / 3);
    }
    pos += globalTable;

    while (pos < size)
    {
        const auto introducer = data[pos++];
        if (introducer == '!')
        {
            if (pos >= size)
                return false;
            const auto label = data[pos++];
            // A graphic-control block: size 4, flags, delay (2), transparent index.
            if (label == graphicControlLabel && pos + 5 <= size && data[pos] >= 4 && (data[pos + 1] & hasTransparentIndex) != 0)
                picture.transparentIndex = data[pos + 4];
            if (! readSubBlocks (data, size, pos, nullptr))
                return false;
        }
        else if (introducer == ',')
        {
            if (imageDescriptorBytes > size - pos)
                return false;
            const auto* d = data + pos;
            picture.width = d[4] | (d[5] << 8);
            picture.height = d[6] | (d[7] << 8);
            picture.interlaced = (d[8] & isInterlaced) != 0;
            if (! limits.allowsPicture (picture.width, picture.height))
                return false;
            pos += imageDescriptorBytes;
            const auto localTable = colourTableBytes (d[8]);
            if (localTable > size - pos)
                return false;
            if (localTable > 0)
            {
                picture.palette = data + pos;
                picture.paletteEntries = (int) (localTable / 3);
            }
            pos += localTable;
            if (pos >= size || data[pos] < minLzwCodeSize || data[pos] > maxLzwCodeSize)
                return false;
            picture.lzwCodeSize = data[pos++];
            return readSubBlocks (data, size, pos, &picture.lzwData);
        }
        else if (introducer == ';')
        {
            return false;
        }
        // Stray bytes between blocks are skipped, as other readers do.
    }
    return false;
}

/** Whether the picture's codes could describe every pixel, checked before the
    picture is allocated. A code of at least 3 bits stands for at most maxCodes
    indices, a bound that a flat picture alone meets; past 16 megapixels a
    picture must carry at least a byte of codes for every 1024 pixels, which no
    photograph comes near, so a few kilobytes can't buy the work of the largest. */
bool dataCanHoldPicture (const Picture& picture) noexcept
{
    const size_t pixelCount = (size_t) picture.width * (size_t) picture.height;
    constexpr size_t minCodeBits = 3;
    if (pixelCount / maxCodes > picture.lzwData.size() * 8 / minCodeBits)
        return false;
    constexpr size_t freePixels = size_t (1) << 24, pixelsPerByte = 1024;
    return pixelCount <= freePixels || pixelCount / pixelsPerByte <= picture.lzwData.size();
}

/** Decodes the LZW stream a stored row at a time: `takeRow (n, indices)` gets
    each row's colour indices as soon as the row is complete, so nothing of the
    picture's size is held beside the picture. False when the stream is
    malformed or ends before every pixel is known. */
template <typename TakeRow>
bool decodeRows (const Picture& picture, TakeRow&& takeRow)
{
    std::vector<uint8_t> row ((size_t) picture.width);
    size_t inRow = 0;
    int rowsDone = 0;

    const int clearCode = 1 << picture.lzwCodeSize, endCode = clearCode + 1;
    std::array<uint16_t, maxCodes> prefix {};
    std::array<uint8_t, maxCodes> suffix {}, first {};
    std::array<uint8_t, maxCodes> stack {};
    for (int i = 0; i < clearCode; ++i)
        suffix[(size_t) i] = first[(size_t) i] = (uint8_t) i;

    int codeSize = picture.lzwCodeSize + 1, nextCode = clearCode + 2, previous = -1;
    uint32_t bits = 0;
    int bitCount = 0;
    size_t pos = 0;
    const auto& in = picture.lzwData;

    while (rowsDone < picture.height)
    {
        while (bitCount < codeSize)
        {
            if (pos >= in.size())
                return false;
            bits |= (uint32_t) in[pos++] << bitCount;
            bitCount += 8;
        }
        const int code = (int) (bits & ((1u << codeSize) - 1));
        bits >>= codeSize;
        bitCount -= codeSize;
        ++workOnThread.codes;

        if (code == clearCode)
        {
            codeSize = picture.lzwCodeSize + 1;
            nextCode = clearCode + 2;
            previous = -1;
            continue;
        }
        if (code == endCode)
            return false; // the picture ends before its last pixel

        int emit;
        if (previous < 0)
        {
            if (code >= clearCode)
                return false;
            emit = code;
        }
        else if (code < nextCode)
        {
            emit = code;
        }
        else if (code == nextCode && nextCode < maxCodes)
        {
            emit = -1; // the previous string plus its own first index
        }
        else
        {
            return false;
        }

        // Every code's prefix is a smaller code, so this walk ends within maxCodes steps.
        size_t depth = 0;
        if (emit < 0)
            stack[depth++] = first[(size_t) previous];
        for (int c = emit < 0 ? previous : emit; ; c = prefix[(size_t) c])
        {
            stack[depth++] = suffix[(size_t) c];
            if (c < clearCode)
                break;
        }
        const auto firstIndex = stack[depth - 1];
        while (depth > 0 && rowsDone < picture.height)
        {
            row[inRow++] = stack[--depth];
            if (inRow == row.size())
            {
                takeRow (rowsDone++, row.data());
                inRow = 0;
            }
        }

        if (previous >= 0 && nextCode < maxCodes)
        {
            prefix[(size_t) nextCode] = (uint16_t) previous;
            suffix[(size_t) nextCode] = firstIndex;
            first[(size_t) nextCode] = first[(size_t) previous];
            ++nextCode;
            if (nextCode == (1 << codeSize) && codeSize < 12)
                ++codeSize;
        }
        previous = emit < 0 ? nextCode - 1 : code;
    }
    return true;
}

/** Row of the image that the n-th stored row fills. */
int rowForStoredRow (int n, int height, bool interlaced) noexcept
{
    if (! interlaced)
        return n;
    // Rows 0, 8, 16, ...; then 4, 12, ...; then 2, 6, ...; then 1, 3, ...
    constexpr int starts[] = { 0, 4, 2, 1 }, steps[] = { 8, 8, 4, 2 };
    for (int pass = 0; pass < 4; ++pass)
    {
        const int rowsInPass = height > starts[pass] ? (height - starts[pass] + steps[pass] - 1) / steps[pass] : 0;
        if (n < rowsInPass)
            return starts[pass] + n * steps[pass];
        n -= rowsInPass;
    }
    return -1;
}
} // namespace

GifImageFormat::Work GifImageFormat::workOnThisThread() noexcept
{
    return workOnThread;
}

bool GifImageFormat::canUnderstand (juce::InputStream& input)
{
    constexpr int bytesToCheck = 4;
    char header[bytesToCheck];
    return input.read (header, bytesToCheck) == bytesToCheck && std::memcmp (header, "GIF", 3) == 0;
}

juce::Image GifImageFormat::decodeImage (juce::InputStream& input)
{
    juce::MemoryBlock block;
    input.readIntoMemoryBlock (block);

    Picture picture;
    if (! findFirstPicture (static_cast<const uint8_t*> (block.getData()), block.getSize(),
                            ReadLimits::forFile (FileKind::photograph), picture)
        || ! dataCanHoldPicture (picture))
        return {};

    const bool withAlpha = picture.transparentIndex >= 0;
    auto image = imagerows::createImage (withAlpha ? juce::Image::ARGB : juce::Image::RGB, picture.width, picture.height, withAlpha);
    if (! image.isValid())
        return {};

    bool ok = false;
    {
        juce::Image::BitmapData bits (image, juce::Image::BitmapData::writeOnly);
        ok = decodeRows (picture, [&] (int n, const uint8_t* source)
        {
            auto* row = bits.getLinePointer (rowForStoredRow (n, picture.height, picture.interlaced));
            for (int x = 0; x < picture.width; ++x, row += bits.pixelStride)
            {
                const int index = source[x];
                if (index == picture.transparentIndex)
                    continue; // stays cleared
                // Indices beyond the palette are black, as in other readers.
                const auto* rgb = index < picture.paletteEntries ? picture.palette + index * 3 : nullptr;
                row[0] = rgb != nullptr ? rgb[2] : 0;
                row[1] = rgb != nullptr ? rgb[1] : 0;
                row[2] = rgb != nullptr ? rgb[0] : 0;
                if (withAlpha)
                    row[3] = 255;
            }
        });
    }
    if (! ok)
        return {};
    image.getProperties()->set (imagemetadata::originalImageHadAlpha, withAlpha);
    return image;
}

SxRef<SxImageRgbaBytes> GifImageFormat::decodeToRgbaBytes (const void* data, size_t size, const ReadLimits& limits,
                                                           juce::NamedValueSet* properties)
{
    Picture picture;
    if (data == nullptr || ! findFirstPicture (static_cast<const uint8_t*> (data), size, limits, picture)
        || ! dataCanHoldPicture (picture))
        return {};
    auto image = makeSxRef<SxImageRgbaBytes> (picture.width, picture.height);
    if (! image->hasPixels())
        return {};

    // Our pixels are a, r, g, b in memory; a transparent pixel is all zero.
    std::array<juce::uint32, 256> colours {};
    for (int i = 0; i < 256; ++i)
    {
        const auto* rgb = i < picture.paletteEntries ? picture.palette + i * 3 : nullptr;
        const uint8_t bytes[4] = { 255, rgb != nullptr ? rgb[0] : uint8_t (0), rgb != nullptr ? rgb[1] : uint8_t (0),
                                   rgb != nullptr ? rgb[2] : uint8_t (0) };
        std::memcpy (&colours[(size_t) i], bytes, 4);
    }
    if (picture.transparentIndex >= 0)
        colours[(size_t) picture.transparentIndex] = 0;

    const bool ok = decodeRows (picture, [&] (int n, const uint8_t* source)
    {
        auto* row = image->getLineWords (rowForStoredRow (n, picture.height, picture.interlaced));
        for (int x = 0; x < picture.width; ++x)
            row[x] = colours[source[x]];
    });
    if (! ok)
        return {};
    if (properties != nullptr)
    {
        properties->clear();
        properties->set (imagemetadata::originalImageHadAlpha, picture.transparentIndex >= 0);
    }
    return image;
}
