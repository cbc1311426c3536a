#pragma once

#include "core/SxImageRgbaBytes.h"
#include "layers/stack/LayerManager.h"
#include "layers/stack/LayerTypeRegistry.h"

/** The product's layer types in the application's order, for the stacks
    that load the fuzzed input (made on first use, kept for the run). */
inline const LayerTypeRegistry& fuzzLayerTypes()
{
    // Filled inside the constructor: the object is finished after JUCE's leak
    // counters for the layers it makes, so it goes before they check at exit.
    static const struct Filled
    {
        Filled() { addProductLayerTypes (registry); }
        LayerTypeRegistry registry;
    } filled;
    return filled.registry;
}

/** A small opaque photograph with a different colour in every pixel. */
inline SxRef<SxImageRgbaBytes> makeFuzzPhotograph()
{
    auto photo = makeSxRef<SxImageRgbaBytes> (8, 6);
    for (int y = 0; y < photo->height; ++y)
        for (int x = 0; x < photo->width; ++x)
            photo->setPixel (0xffu | (juce::uint32) (x * 30) << 8 | (juce::uint32) (y * 40) << 16, x, y);
    return photo;
}
