#pragma once

#include <juce_graphics/juce_graphics.h>

/** JPEG on the system's libjpeg. Decoding keeps every APPn and COM segment and
    the JFIF density in the image's properties (see ImageMetadata.h); encoding
    writes the density and copies the kept segments back after its own JFIF
    header. CMYK and YCCK files are converted to RGB. Errors of libjpeg and of
    the stream are reported, never mistaken for success. */
class JpegImageFormat final : public juce::ImageFileFormat
{
public:
    JpegImageFormat() = default;

    /** Quality 0..1 for writing; negative means the default 0.85. */
    void setQuality (float newQuality) noexcept { quality = newQuality; }
    float getQuality() const noexcept { return quality; }

    static constexpr float defaultQuality = 0.85f;

    juce::String getFormatName() override { return "JPEG"; }
    bool usesFileExtension (const juce::File& file) override;
    bool canUnderstand (juce::InputStream& input) override;
    juce::Image decodeImage (juce::InputStream& input) override;
    bool writeImageToStream (const juce::Image& image, juce::OutputStream& output) override;

    /** Decodes a JPEG held in memory (what decodeImage does after reading the stream). */
    static juce::Image decodeFromMemory (const void* data, size_t size, size_t* bytesConsumed = nullptr);

private:
    float quality = -1.0f;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JpegImageFormat)
};
