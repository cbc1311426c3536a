#pragma once

#include "core/SxImageRgbaBytes.h"
#include "core/imageformats/ReadLimits.h"

#include <juce_graphics/juce_graphics.h>

/** JPEG on the system's libjpeg. Decoding keeps every APPn and COM segment and
    the JFIF density in the image's properties (see ImageMetadata.h); encoding
    writes the density and copies the kept segments back after its own JFIF
    header (a colour profile only when it describes RGB, the pixels it writes).
    CMYK and YCCK files are converted to RGB. Errors of libjpeg and of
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

    /** Decodes a JPEG held in memory (what decodeImage does after reading the
        stream), within a photograph's read limits. */
    static juce::Image decodeFromMemory (const void* data, size_t size, size_t* bytesConsumed = nullptr);

    /** Decodes straight into our own image (opaque), without the framework image:
        the fast path of loading a photograph, within a photograph's read limits. When asked, the properties that
        decodeImage would attach (density, saved segments) replace `properties`;
        on failure (null) they are left alone. */
    static SxRef<SxImageRgbaBytes> decodeToRgbaBytes (const void* data, size_t size,
                                                      juce::NamedValueSet* properties = nullptr);

    /** The same decoded at a reduced size by libjpeg's DCT scaling (1/2, 1/4 or
        1/8, the smallest that keeps the longer side at least `wantedSide`
        pixels; 0 means full size): a thumbnail costs a fraction of the picture.
        The read keeps to `limits` (its picture, libjpeg's memory, its scans' work). */
    static SxRef<SxImageRgbaBytes> decodeScaledToRgbaBytes (const void* data, size_t size, int wantedSide,
                                                            const ReadLimits& limits,
                                                            juce::NamedValueSet* properties = nullptr);

    /** Encodes our own image's rows without a framework copy: alpha is ignored (put
        the image over a colour first), the density is written from dpiX/dpiY and
        the saved segments of `properties` (see ImageMetadata.h) are copied as
        writeImageToStream copies a decoded image's. A negative quality means the default. */
    static bool writeRgbaBytes (const SxImageRgbaBytes& image, const juce::NamedValueSet& properties,
                                double dpiX, double dpiY, juce::OutputStream& output, float quality = -1.0f);

    /** Every encode takes libjpeg's integer DCT in place of the float one while set: only
        for a benchmark beside a writer that offers no other DCT, so that both sides do the
        same work. The program never sets it. */
    static void setIntegerDctForBenchmarks (bool integer) noexcept;

private:
    float quality = -1.0f;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JpegImageFormat)
};
