#pragma once

#include "core/imageformats/ReadLimits.h"

#include <juce_graphics/juce_graphics.h>

/** The raw format "JRA": the magic "JRA", width, height and an alpha flag as
    little-endian 32-bit integers, then the rows top first, each padded to a
    multiple of 4 bytes; 3 bytes a pixel (b, g, r) without alpha, 4 (b, g, r, a
    premultiplied) with it. Sizes outside the read's limits and files that end
    before the last row are refused. */
class JraImageFormat final : public juce::ImageFileFormat
{
public:
    JraImageFormat() = default;

    juce::String getFormatName() override { return "JRA"; }
    bool usesFileExtension (const juce::File& file) override { return file.hasFileExtension ("jra"); }
    bool canUnderstand (juce::InputStream& input) override;
    /** Within a photograph's read limits. */
    juce::Image decodeImage (juce::InputStream& input) override;
    /** The same within the caller's read limits (its picture). */
    static juce::Image decodeImage (juce::InputStream& input, const ReadLimits& limits);
    bool writeImageToStream (const juce::Image& image, juce::OutputStream& output) override;

    /** Bytes of one stored row: pixel size times width (at least 1), rounded up to 4. */
    static int64_t rowBytes (int64_t width, bool withAlpha) noexcept;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JraImageFormat)
};
