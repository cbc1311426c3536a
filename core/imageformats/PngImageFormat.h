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

    /** The row filters a writer may try; adaptive lets libpng pick one per row. */
    enum class Filter
    {
        none,
        sub,
        up,
        paeth,
        adaptive
    };

    /** How files are compressed: zlib level 0 (stored) .. 9 (smallest) and the row
        filter. The default is the fast choice every "Save Image" uses: on a 12 MP
        photograph-like picture, level 2 with the SUB filter writes about 4.6 % more
        bytes than libpng's own default (level 6, adaptive) in a fifth of the time. */
    struct Compression
    {
        int level = 2;
        Filter filter = Filter::sub;
    };

    void setCompression (Compression c) noexcept { compression = c; }
    Compression getCompression() const noexcept { return compression; }

private:
    Compression compression;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PngImageFormat)
};
