#pragma once

#include "core/SxImageRgbaBytes.h"
#include "layers/autopaint/CorvellaAutoLayer.h"
#include "layers/effects/CorvellaBaseEffect.h"
#include "layers/paint/CorvellaColorizeLayer.h"
#include "layers/paint/CorvellaPaintLayer.h"
#include "layers/stack/LayerManager.h"

/** The product's layer types, registered in the application's order for as
    long as this object lives, so every loader sees the fuzzed input. */
struct FuzzPrototypes
{
    FuzzPrototypes()
    {
        LayerManager::clearLayerPrototypes();
        for (Layer* prototype : { (Layer*) &effect, (Layer*) &paint, (Layer*) &colorize, (Layer*) &autoPaint })
            LayerManager::registerLayerPrototype (prototype);
    }

    ~FuzzPrototypes() { LayerManager::clearLayerPrototypes(); }

    CorvellaBaseEffect effect;
    CorvellaPaintLayer paint;
    CorvellaColorizeLayer colorize;
    CorvellaAutoLayer autoPaint;
};

/** A small opaque photograph with a different colour in every pixel. */
inline SxRef<SxImageRgbaBytes> makeFuzzPhotograph()
{
    auto photo = makeSxRef<SxImageRgbaBytes> (8, 6);
    for (int y = 0; y < photo->height; ++y)
        for (int x = 0; x < photo->width; ++x)
            photo->setPixel (0xffu | (juce::uint32) (x * 30) << 8 | (juce::uint32) (y * 40) << 16, x, y);
    return photo;
}
