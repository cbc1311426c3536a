#pragma once

#include <juce_graphics/juce_graphics.h>

/** The system's image formats and the loader that tries them in a fixed order:
    PNG, JPEG, GIF, JRA. JUCE's own format list can't be extended, so every
    load goes through here instead of juce::ImageFileFormat::loadFrom. */
namespace imageformats
{
/** The shared format list, built once on first use (thread-safe). The JPEG
    entry has the default quality; don't change it, make your own to write. */
juce::ImageFileFormat* findFormatForStream (juce::InputStream& input);
juce::ImageFileFormat* findFormatForFileExtension (const juce::File& file);

/** The buffer a file is read through when it is decoded as a stream. */
constexpr int fileBufferBytes = 8192;

/** Decodes with the first format that recognises the data; the null image when none does. */
juce::Image loadFrom (juce::InputStream& input);
juce::Image loadFrom (const juce::File& file);
juce::Image loadFrom (const void* data, size_t size);
} // namespace imageformats
