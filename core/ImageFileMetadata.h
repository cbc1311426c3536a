#pragma once

#include <juce_core/juce_core.h>

/** What a photograph's file says beyond its pixels, kept from opening to saving:
    its size on paper and the decoder's property list ("resX", "resY",
    "originalImageHadAlpha" and the saved JPEG segments, see
    imageformats/ImageMetadata.h) that the JPEG writer copies back. */
struct ImageFileMetadata
{
    static constexpr float defaultDpi = 72.0f;

    float resolutionX = defaultDpi, resolutionY = defaultDpi;   // dots per inch
    juce::NamedValueSet properties;
};
