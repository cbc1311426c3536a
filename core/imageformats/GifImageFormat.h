#pragma once

#include <juce_graphics/juce_graphics.h>

/** GIF through JUCE's decoder (first picture only). The file's structure is
    walked first so that a picture larger than the shared pixel limit, or one
    whose data is cut off, is refused before JUCE allocates or half-fills it.
    Writing GIF is not supported. */
class GifImageFormat final : public juce::ImageFileFormat
{
public:
    GifImageFormat() = default;

    juce::String getFormatName() override { return "GIF"; }
    bool usesFileExtension (const juce::File& file) override { return file.hasFileExtension ("gif"); }
    bool canUnderstand (juce::InputStream& input) override;
    juce::Image decodeImage (juce::InputStream& input) override;
    bool writeImageToStream (const juce::Image&, juce::OutputStream&) override { return false; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GifImageFormat)
};
