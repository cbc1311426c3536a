#pragma once

#include <juce_core/juce_core.h>

/** What a photograph's file says beyond its pixels, kept from opening to saving:
    its size on paper and the decoder's property list ("resX", "resY",
    "originalImageHadAlpha" and the saved JPEG segments, see
    imageformats/ImageMetadata.h) that the JPEG writer copies back. */
/** Where the kept Exif segment states the resolution, found by the read that opened
    the file, so that saving rewrites those bytes without parsing the segment again. */
struct ExifResolutionFields
{
    struct Field
    {
        size_t offset = 0;   // into the segment's data (the bytes after its length field)
        int format = 0;      // the EXIF value format; 0 when the segment has no such value
    };

    bool known = false;      // the open looked (a file without Exif is known too)
    int marker = -1;         // the saved segment n that holds them, or -1
    bool bigEndian = false;
    Field x, y, unit;
};

struct ImageFileMetadata
{
    static constexpr float defaultDpi = 72.0f;

    float resolutionX = defaultDpi, resolutionY = defaultDpi;   // dots per inch
    juce::NamedValueSet properties;
    ExifResolutionFields exifResolution;
};
