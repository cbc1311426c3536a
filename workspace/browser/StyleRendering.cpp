/*
 * Builds a throwaway layer stack, with the photo as its base and the style's set restored into the
 * same manager, and returns one render of it at the given scale.
 */
#include "workspace/browser/StyleRendering.h"

#include "layers/stack/LayerManager.h"
#include "layers/stack/StaticImageLayer.h"
#include "workspace/browser/PresetRenderingLayerCallback.h"

namespace stylerendering
{
SxRef<SxImageRgbaBytes> renderEffectStyle (const LayerTypeRegistry& layerTypes, const SxPropertySet& set,
                                           SxImageRgbaBytes& photo, float scale)
{
    if (! photo.hasPixels())
        return {};

    // Declared before the manager, which keeps its address, so it is destroyed after the manager.
    PresetRenderingLayerCallback callback (scale, &photo);
    LayerManager manager (layerTypes);
    manager.callback = &callback;

    auto base = std::make_unique<StaticImageLayer>();
    base->setPhotograph (&photo);
    manager.addLayerOnTop (std::move (base));
    manager.restoreDocument (set, &callback, nullptr);
    // The base photo counts as one layer, so fewer than two means the style added none.
    if (manager.getNumLayers() < 2)
        return {};

    RenderContext context;
    context.scale = scale;
    context.box = SxRectF();   // the empty box: the whole picture
    manager.setPendingRenderContext (context);
    auto result = manager.render (nullptr, false, true);
    manager.removeAllLayers (true, true);
    return result;
}
} // namespace stylerendering
