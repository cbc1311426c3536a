#include "layers/stack/LayerManager.h"

#include "imaging/ProgramRandom.h"
#include "layers/stack/Layer.h"

#include <utility>

namespace
{
bool isRendered (const Layer& layer, int index)
{
    return index == 0 || layer.renderVisible || layer.alwaysRender();
}
} // namespace

void LayerManager::takeRenderSettings()
{
    for (auto& layer : layers)
        layer->takeRenderSettings();

    renderSettingsTaken = true;
}

void LayerManager::settleRenderSettings()
{
    // A copy taken for a render that never came must not reach a later one.
    renderSettingsTaken = false;

    // A layer whose settings moved while another thread rendered it from its copy
    // is rendered again: the invalidation its widget made may have been cleared
    // by that render.
    for (auto& layer : layers)
        if (layer->settleRenderSettings())
            invalidateFrom (layer.get(), false);
}

SxRef<SxImageRgbaBytes> LayerManager::render (const SxRectF* box, bool flag, bool takeResult)
{
    if (layers.empty())
        return {};

    // A test run with a fixed seed: every render draws its grain and dithers
    // from the seed, however many renders ran before and on whichever thread.
    restartRandomForRender();

    // Without a requester's copy this render runs on the thread that owns the
    // settings: it copies them now and hands back what it resolved at the end.
    struct OwnCopy
    {
        LayerManager* stack = nullptr;
        ~OwnCopy()
        {
            // Nothing else ran meanwhile: only what the render resolved goes back.
            if (stack != nullptr)
                for (auto& layer : stack->layers)
                    layer->settleRenderSettings();
        }
    } ownCopy;

    if (! std::exchange (renderSettingsTaken, false))
    {
        takeRenderSettings();
        renderSettingsTaken = false;
        ownCopy.stack = this;
    }

    RenderContext context;
    context.scale = callback != nullptr ? callback->getImageScale() : 1.0f;
    context.finalRender = freeIntermediateImages;
    context.flag = flag;

    if (pendingContext != nullptr)
    {
        context = *pendingContext;
        pendingContext.reset();
    }

    context.brush = renderBrush.has_value() ? *renderBrush : *brushSettings;
    renderBrush.reset();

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

    // After a brush move on one layer, the layers between the photograph and it are
    // unchanged in the box: each gives its last result, until one cannot vouch for
    // its own, which then renders on the unchanged result below it as usual.
    // Every render takes the note, so a note whose render never came cannot reach a later one.
    int reuseBelow = takeFirstChangedLayer (box);
    if (freeIntermediateImages)
        reuseBelow = 0;

    for (int i = 0; i < count; ++i)
    {
        auto& layer = *layers[(size_t) i];
        layer.renderContext = context;

        if (isRendered (layer, i))
        {
            SxImageRgbaBytes* result = nullptr;

            if (i > 0 && i < reuseBelow && context.base != nullptr)
                result = layer.getUnchangedResult (context.base->width, context.base->height);

            if (result == nullptr)
            {
                if (i > 0)
                    reuseBelow = 0;
                result = layer.renderCached (context);
            }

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

void LayerManager::noteOnlyLayerChangedIn (const Layer* layer, const SxRectF& box)
{
    const std::lock_guard<std::mutex> guard (changeNoteLock);
    changedLayer = layer;
    changedBox = box;
}

int LayerManager::takeFirstChangedLayer (const SxRectF* box)
{
    const Layer* noted = nullptr;
    SxRectF notedBox;
    {
        const std::lock_guard<std::mutex> guard (changeNoteLock);
        noted = std::exchange (changedLayer, nullptr);
        notedBox = changedBox;
    }

    if (noted == nullptr || box == nullptr || notedBox.left != box->left || notedBox.top != box->top
        || notedBox.right != box->right || notedBox.bottom != box->bottom)
        return 0;

    for (int i = 1; i < getNumLayers(); ++i)
        if (layers[(size_t) i].get() == noted)
            return i;

    return 0;
}
