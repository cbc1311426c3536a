#pragma once

#include "core/SxImageRgbaBytes.h"
#include "core/imageformats/ReadLimits.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

/** GIF, first picture only: RGB, or ARGB with "originalImageHadAlpha" when a
    graphic-control extension before the picture names a transparent colour.
    Our own decoder: JUCE's trusts the file's LZW codes and code size and can be
    made to write past its tables. A picture beyond the read's limits, or
    whose data ends before its last pixel, gives the null image. Writing GIF
    is not supported. */
class GifImageFormat final : public juce::ImageFileFormat
{
public:
    GifImageFormat() = default;

    juce::String getFormatName() override { return "GIF"; }
    bool usesFileExtension (const juce::File& file) override { return file.hasFileExtension ("gif"); }
    bool canUnderstand (juce::InputStream& input) override;
    /** Within a photograph's read limits. */
    juce::Image decodeImage (juce::InputStream& input) override;
    bool writeImageToStream (const juce::Image&, juce::OutputStream&) override { return false; }

    /** Decodes a GIF held in memory straight into our own image (straight alpha,
        a transparent pixel all zero), without the framework image, within the
        caller's read limits. When asked, the properties decodeImage would attach
        replace `properties`. */
    static SxRef<SxImageRgbaBytes> decodeToRgbaBytes (const void* data, size_t size, const ReadLimits& limits,
                                                      juce::NamedValueSet* properties = nullptr);

    /** The work this thread's decodes did since it started (take a difference),
        counted where it is done: every LZW code read (clear codes included),
        and every byte of the data sub-block chains walked (their length bytes
        included). Tests weigh these against the file's size. */
    struct Work
    {
        uint64_t codes = 0;
        uint64_t blockBytes = 0;
    };
    static Work workOnThisThread() noexcept;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GifImageFormat)
};
