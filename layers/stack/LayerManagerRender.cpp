#include "layers/stack/LayerManager.h"

#include "layers/stack/Layer.h"

namespace
{
bool isRendered (const Layer& layer, int index)
{
    return index == 0 || layer.isVisible() || layer.alwaysRender();
}
} // namespace

SxRef<SxImageRgbaBytes> LayerManager::render (const SxRectF* box, bool flag, bool takeResult)
{
    if (layers.empty())
        return {};

    RenderContext context;
    context.scale = callback != nullptr ? callback->getImageScale() : 1.0f;
    context.finalRender = freeIntermediateImages;
    context.flag = flag;

    if (pendingContext != nullptr)
    {
        context = *pendingContext;
        pendingContext.reset();
    }

    if (box != nullptr)
    {
        context.box = *box;
    }
    else
    {
        const auto* photograph = layers.front()->renderCached (context);

        if (photograph == nullptr)
            return {};

        context.box = SxRectF::wholeImage (photograph->width, photograph->height);
    }

    const int count = getNumLayers();
    bool anyOverlay = false;

    for (int i = 1; i < count; ++i)
        anyOverlay = anyOverlay || layers[(size_t) i]->hasOverlayPass();

    // Freeing as it goes needs a layer above that holds its own image.
    const bool freeAsItGoes = freeIntermediateImages && count > 2;
    int lastRendered = -1;

    for (int i = 0; i < count; ++i)
    {
        auto& layer = *layers[(size_t) i];
        layer.renderContext = context;

        if (isRendered (layer, i))
        {
            auto* result = layer.renderCached (context);

            // Without a photograph there is nothing for the layers above to work on.
            if (result == nullptr && i == 0)
                return {};

            if (result != nullptr)
            {
                context.previous = result;
                lastRendered = i;

                if (i == 0)
                    context.base = result;
            }
        }

        if (freeAsItGoes && i > 1)
        {
            auto& below = *layers[(size_t) i - 1];

            if (below.image != nullptr && below.image.get() != context.previous && isRendered (layer, i)
                && layer.image != nullptr && ! below.hasOverlayPass())
                below.freeImage();
        }
    }

    if (anyOverlay)
    {
        for (int i = 1; i < count; ++i)
        {
            auto& layer = *layers[(size_t) i];

            if (isRendered (layer, i) && layer.hasOverlayPass())
                if (auto* overlaid = layer.renderOverlay (context))
                    context.previous = overlaid;

            if (freeAsItGoes && i > 1)
            {
                auto& below = *layers[(size_t) i - 1];

                if (below.workImage != nullptr && below.workImage.get() != context.previous
                    && isRendered (layer, i) && layer.workImage != nullptr)
                    below.freeWorkImage();
            }
        }

        if (context.previous == nullptr)
            return {};

        return takeResult ? context.previous->clone() : SxRef<SxImageRgbaBytes>::share (context.previous);
    }

    if (context.previous == nullptr)
        return {};

    if (! takeResult)
        return SxRef<SxImageRgbaBytes>::share (context.previous);

    // The top layer gives its own image away and renders again next time; the
    // photograph (or an image a layer keeps elsewhere) is copied instead.
    if (lastRendered > 0)
    {
        auto& top = *layers[(size_t) lastRendered];

        if (top.image.get() == context.previous)
            return std::move (top.image);
    }

    return context.previous->clone();
}
