#pragma once

#include "core/SxImageRgbaBytes.h"
#include "core/imageformats/ReadLimits.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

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
    /** Within a photograph's read limits. */
    juce::Image decodeImage (juce::InputStream& input) override;
    /** The same within the caller's read limits (its picture). */
    static juce::Image decodeImage (juce::InputStream& input, const ReadLimits& limits);
    bool writeImageToStream (const juce::Image& image, juce::OutputStream& output) override;

    /** Decodes straight into our own image (straight alpha; opaque files get 255)
        without the framework image, within the caller's read limits. When asked,
        the properties decodeImage would attach replace `properties`; on failure
        (null) they are left alone. */
    static SxRef<SxImageRgbaBytes> decodeToRgbaBytes (juce::InputStream& input, const ReadLimits& limits,
                                                      juce::NamedValueSet* properties = nullptr);

    /** Writes our own image's rows as they are (RGBA, straight alpha; RGB when
        every pixel is opaque) with the resolution in dots per inch, at this
        format's compression. */
    bool writeRgbaBytes (const SxImageRgbaBytes& image, double dpiX, double dpiY, juce::OutputStream& output) const;

    /** What libpng allocated for the decodes of this thread since it started
        (take a difference), counted by the allocator every decode hands it: a
        chunk libpng reads rather than passes over shows here as the buffers it
        reads the chunk into and inflates it into. Tests weigh it against a
        plain file's. */
    struct LibpngWork
    {
        uint64_t bytesAllocated = 0;
        uint64_t allocations = 0;
    };
    static LibpngWork libpngWorkOnThisThread() noexcept;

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
    struct WriteRequest
    {
        int width = 0, height = 0;
        bool withAlpha = false;
        double dpiX = 0, dpiY = 0;
        const uint8_t* pixels = nullptr;
        int lineStride = 0;
        bool rowsAreReady = false;
        bool alphaFirst = false;
    };
    bool writeRows (const WriteRequest& request, juce::OutputStream& output) const;

    Compression compression;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PngImageFormat)
};
