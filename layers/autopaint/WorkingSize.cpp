/*
 * Finds a layer's picture size by trying two images in turn and taking the first that has pixels.
 */
#include "layers/autopaint/WorkingSize.h"

#include "layers/stack/Layer.h"
#include "layers/stack/LayerCallbacks.h"

juce::Point<int> workingImageSize (const Layer* layer)
{
    if (layer == nullptr)
        return {};

    // A working image without pixels counts as none, so control falls through to the layer's own
    // image.
    if (layer->layerCallback != nullptr)
        if (auto* working = layer->layerCallback->getWorkingImage(); working != nullptr && working->hasPixels())
            return { working->width, working->height };

    if (layer->image != nullptr && layer->image->hasPixels())
        return { layer->image->width, layer->image->height };

    return {};
}
