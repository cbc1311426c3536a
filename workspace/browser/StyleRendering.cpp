#include "workspace/browser/StyleRendering.h"

#include "layers/autopaint/CorvellaAutoLayer.h"
#include "layers/effects/CorvellaBaseEffect.h"
#include "layers/paint/CorvellaColorizeLayer.h"
#include "layers/stack/LayerManager.h"
#include "layers/stack/StaticImageLayer.h"
#include "workspace/browser/PresetRenderingLayerCallback.h"

#include <mutex>

namespace stylerendering
{
SxRef<SxImageRgbaBytes> renderEffectStyle (const SxPropertySet& set, SxImageRgbaBytes& photo, float scale)
{
    if (! photo.hasPixels())
        return {};

    PresetRenderingLayerCallback callback (scale, &photo);
    LayerManager manager;
    manager.callback = &callback;

    auto base = std::make_unique<StaticImageLayer>();
    base->setPhotograph (&photo);
    manager.addLayerOnTop (std::move (base));
    manager.restoreDocument (set, &callback, nullptr);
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

void registerStyleLayerTypes()
{
    static std::mutex lock;
    const std::scoped_lock guard (lock);
    // Prototypes live as long as the process: the registry keeps raw pointers.
    static CorvellaBaseEffect backgroundEffect;
    static CorvellaPaintLayer paint;
    static CorvellaColorizeLayer colorize;
    static CorvellaAutoLayer autoPaint;
    // Checked each time rather than once: tests may empty the registry.
    for (Layer* prototype : { (Layer*) &backgroundEffect, (Layer*) &paint, (Layer*) &colorize, (Layer*) &autoPaint })
        if (LayerManager::createLayerByClassName (prototype->getClassName()) == nullptr)
            LayerManager::registerLayerPrototype (prototype);
}
} // namespace stylerendering
