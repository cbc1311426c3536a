#pragma once

#include <juce_graphics/juce_graphics.h>

/** PNG on the system's libpng, carrying the resolution through the pHYs chunk
    ("resX"/"resY" in dots per inch) and "originalImageHadAlpha". A file that
    libpng finds broken anywhere, rows included, gives the null image. */
class PngImageFormat final : public juce::ImageFileFormat
{
public:
    PngImageFormat() = default;

    juce::String getFormatName() override { return "PNG"; }
    bool usesFileExtension (const juce::File& file) override { return file.hasFileExtension ("png"); }
    bool canUnderstand (juce::InputStream& input) override;
    juce::Image decodeImage (juce::InputStream& input) override;
    bool writeImageToStream (const juce::Image& image, juce::OutputStream& output) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PngImageFormat)
};
