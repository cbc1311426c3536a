/*
 * Chooses a decoder by content: each format in turn probes the stream, and the first that
 * recognises it decodes from the same position. The file and memory overloads of loadFrom wrap
 * their source in a stream and end in the stream overload. File extensions play no part in
 * loading.
 */
#include "core/imageformats/ImageFormats.h"
#include "core/imageformats/GifImageFormat.h"
#include "core/imageformats/JpegImageFormat.h"
#include "core/imageformats/JraImageFormat.h"
#include "core/imageformats/PngImageFormat.h"

#include <array>

namespace imageformats
{
namespace
{
struct DefaultFormats
{
    PngImageFormat png;
    JpegImageFormat jpeg;
    GifImageFormat gif;
    JraImageFormat jra;
    std::array<juce::ImageFileFormat*, 4> inOrder { &png, &jpeg, &gif, &jra };
};

// The formats keep no state while decoding, so one shared list serves every thread.
DefaultFormats& defaultFormats()
{
    static DefaultFormats formats;
    return formats;
}
} // namespace

juce::ImageFileFormat* findFormatForStream (juce::InputStream& input)
{
    const auto start = input.getPosition();
    for (auto* format : defaultFormats().inOrder)
    {
        const bool found = format->canUnderstand (input);
        // Probing consumes bytes (the GIF check reads 4), so the stream goes back before the next
        // format tries, and after a match too, because decodeImage must start at the image's first
        // byte.
        input.setPosition (start);
        if (found)
            return format;
    }
    return nullptr;
}

juce::ImageFileFormat* findFormatForFileExtension (const juce::File& file)
{
    for (auto* format : defaultFormats().inOrder)
        if (format->usesFileExtension (file))
            return format;
    return nullptr;
}

juce::Image loadFrom (juce::InputStream& input)
{
    if (auto* format = findFormatForStream (input))
        return format->decodeImage (input);
    return {};
}

juce::Image loadFrom (const juce::File& file)
{
    juce::FileInputStream stream (file);
    if (! stream.openedOk())
        return {};
    juce::BufferedInputStream buffered (stream, fileBufferBytes);
    return loadFrom (buffered);
}

juce::Image loadFrom (const void* data, size_t size)
{
    // Nothing of 4 bytes or fewer holds an image in any of the formats.
    constexpr size_t smallestImageBytes = 4;
    if (data == nullptr || size <= smallestImageBytes)
        return {};
    // False makes the stream read the caller's memory in place, without a copy.
    juce::MemoryInputStream stream (data, size, false);
    return loadFrom (stream);
}
} // namespace imageformats
