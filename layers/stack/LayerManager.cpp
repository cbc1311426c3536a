/*
 * Edits and queries the ordered vector of owned layers, from the base at index 0 up to the top.
 * Public methods that add, move or remove layers call passGate first, then change the vector
 * through adopt (the way in) and takeAt (the way out), which do not call the gate themselves.
 * Positions come from findLayer, whose result for an absent layer equals the layer count, so loops
 * that start there do nothing. Invalidation only sets dirty flags on layers; the rendering itself
 * is asked for through the callback.
 */
#include "layers/stack/LayerManager.h"

#include "layers/stack/Layer.h"
#include "layers/stack/LayerTypeRegistry.h"
#include "layers/tools/SxTool.h"

LayerManager::LayerManager (LayerShell* shellToUse) : shell (shellToUse) {}

LayerManager::LayerManager (const LayerTypeRegistry& types, LayerShell* shellToUse) : shell (shellToUse), layerTypes (&types) {}

LayerManager::~LayerManager()
{
    // The top first, so that no layer outlives one it was stacked on.
    while (! layers.empty())
    {
        if (auto& top = layers.back())
            top->removeControls();

        layers.pop_back();
    }
}

//==============================================================================
void LayerManager::passGate()
{
    // One operation can come here several times (replaceLayer does so through insertLayerBelow and
    // again through deleteLayer), so an installed gate has to tolerate repeated calls.
    if (structuralGate)
        structuralGate();
}

void LayerManager::adopt (std::unique_ptr<Layer> owned, int index)
{
    // The raw pointer is taken first because owned is null once it has been moved into the vector.
    auto* layer = owned.get();
    // findLayer returning the count means the layer is not in the list yet; held twice, it would
    // be deleted twice.
    jassert (layer != nullptr && findLayer (layer) == getNumLayers());
    layer->manager = this;
    // Out-of-range positions are clamped: with 3 layers, 9 becomes 3 and appends, and -2 becomes
    // 0.
    index = juce::jlimit (0, getNumLayers(), index);
    layers.insert (layers.begin() + index, std::move (owned));
    // Tools made while the layer was in no stack reach this stack's shell from now on.
    if (shell != nullptr)
        for (auto* tool : layer->getCanvasTools())
            if (tool != nullptr && tool->shell == nullptr)
                tool->shell = shell;
    // Called last, when the manager, the position and the tools' shell are already set.
    layer->joinedStack();
}

std::unique_ptr<Layer> LayerManager::takeAt (int index)
{
    if (index < 0 || index >= getNumLayers())
        return {};

    // The pointer is moved out before the erase, which would otherwise destroy the layer along
    // with its slot. The layer's manager is left as it was; handOut clears it.
    auto taken = std::move (layers[(size_t) index]);
    layers.erase (layers.begin() + index);
    return taken;
}

std::unique_ptr<Layer> LayerManager::handOut (std::unique_ptr<Layer> layer)
{
    // A layer that left the stack must not reach it (or its shell) through a
    // pointer that outlives the stack; adding it to a stack sets it again.
    if (layer != nullptr && layer->manager == this)
        layer->manager = nullptr;
    return layer;
}

Layer* LayerManager::getLayer (int index) const noexcept
{
    return index >= 0 && index < getNumLayers() ? layers[(size_t) index].get() : nullptr;
}

void LayerManager::markDependentsFrom (int lowestIndex)
{
    for (int i = getNumLayers() - 1; i >= juce::jmax (0, lowestIndex); --i)
        if (layers[(size_t) i]->dependsOnBelow)
            layers[(size_t) i]->setNeedsRender (true);
}

//==============================================================================
void LayerManager::resetAll()
{
    for (auto& layer : layers)
        layer->reset();
}

void LayerManager::randomizeAll()
{
    for (auto& layer : layers)
        layer->randomize();
}

void LayerManager::documentResized (SxImageRgbaBytes* oldImage, SxImageRgbaBytes* newImage)
{
    for (auto& layer : layers)
        layer->documentResized (oldImage, newImage);
}

void LayerManager::revertDocumentResize (SxImageRgbaBytes* oldImage, SxImageRgbaBytes* newImage)
{
    for (auto& layer : layers)
        layer->revertDocumentResize (oldImage, newImage);
}

void LayerManager::addLayer (std::unique_ptr<Layer> layer)
{
    if (layer == nullptr)
        return;

    // The anchor is looked up only after the gate, and its index only just before the insertion.
    // With 4 layers and index 1 selected, the new layer lands at 2; with nothing selected it lands
    // at 4, the top.
    passGate();
    auto* anchor = getSelectedLayer();

    if (anchor != nullptr && anchor->parent != nullptr)
        anchor = anchor->parent;

    const int anchorIndex = anchor != nullptr ? findLayer (anchor) : getNumLayers();
    adopt (std::move (layer), anchorIndex < getNumLayers() ? anchorIndex + 1 : getNumLayers());
}

juce::Array<Layer*> LayerManager::getLayers() const
{
    juce::Array<Layer*> copy;

    for (auto& layer : layers)
        copy.add (layer.get());

    return copy;
}

int LayerManager::findLayer (const Layer* layer) const
{
    // Null yields the base's index, so callers for which null must not mean the base test for it
    // themselves.
    if (layer == nullptr)
        return 0;

    for (int i = 0; i < getNumLayers(); ++i)
        if (layers[(size_t) i].get() == layer)
            return i;

    return getNumLayers();
}

void LayerManager::selectLayer (Layer* layer, bool deselectOthers)
{
    // A null layer with deselectOthers clears the whole selection, sub-layers included; without
    // deselectOthers an existing selection is extended. The callback is told even when no flag
    // changed.
    for (auto& entry : layers)
    {
        if (entry.get() == layer)
            entry->setSelected (true);
        else if (deselectOthers)
            entry->setSelected (false);

        for (auto* sub : entry->getSubLayers())
        {
            if (sub == layer)
                sub->setSelected (true);
            else if (deselectOthers)
                sub->setSelected (false);
        }
    }

    if (callback != nullptr)
        callback->selectionChanged();
}

void LayerManager::setLayerSelected (Layer* layer, bool flag)
{
    if (! flag)
    {
        if (layer != nullptr)
            layer->setSelected (false);
        return;
    }

    // Sub-layers keep their state and the callback is not told. With a null layer every top-level
    // layer is deselected.
    for (auto& entry : layers)
        if (entry.get() != layer)
            entry->setSelected (false);
}

Layer* LayerManager::getSelectedLayer() const
{
    for (auto& entry : layers)
    {
        if (entry->isSelected())
            return entry.get();

        for (auto* sub : entry->getSubLayers())
            if (sub->isSelected())
                return sub;
    }

    return nullptr;
}

int LayerManager::getSelectedIndex() const
{
    for (int i = 0; i < getNumLayers(); ++i)
        if (layers[(size_t) i]->isSelected())
            return i;

    // The same value as for a selected base, so 0 alone does not prove that anything is selected.
    return 0;
}

juce::Array<Layer*> LayerManager::getSelectedLayers() const
{
    juce::Array<Layer*> selection;

    for (auto& entry : layers)
        if (entry->isSelected())
            selection.add (entry.get());

    return selection;
}

Layer* LayerManager::getBackgroundEffect() const
{
    for (int i = 1; i < getNumLayers(); ++i)
        if (layers[(size_t) i]->isBackgroundEffect())
            return layers[(size_t) i].get();

    return nullptr;
}

void LayerManager::keepBackgroundEffectFirst()
{
    // With an effect already at index 1 there is nothing to move, which spares the wait at the
    // gate and a second joinedStack call.
    if (getNumLayers() > 1 && layers[1]->isBackgroundEffect())
        return;

    auto* effect = getBackgroundEffect();

    if (effect == nullptr)
        return;

    passGate();
    // For base, A, B, effect the effect is taken from 3 and put back at 1, giving base, effect, A,
    // B.
    auto taken = takeAt (findLayer (effect));
    adopt (std::move (taken), 1);
}

bool LayerManager::hasVisibleLayerAbove (Layer* layer)
{
    if (layer == nullptr)
        return false;

    layer->manager = this;
    // A sub-layer is not in the vector, so its parent's position stands for it. An absent layer
    // gives the count, the loop is skipped and the answer is false.
    const int reference = findLayer (layer->parent != nullptr ? layer->parent : layer);

    for (int i = reference + 1; i < getNumLayers(); ++i)
        if (layers[(size_t) i]->isVisible())
            return true;

    return false;
}

void LayerManager::markAllNeedRender()
{
    for (auto& layer : layers)
        layer->setNeedsRender (true);
}

void LayerManager::invalidateFrom (Layer* layer, bool request)
{
    if (layer == nullptr)
        return;

    const int from = findLayer (layer);

    for (int i = getNumLayers() - 1; i >= from; --i)
        if (layers[(size_t) i].get() == layer || layers[(size_t) i]->dependsOnBelow)
            layers[(size_t) i]->setNeedsRender (true);

    // Needed for a layer that is not in the vector, such as a sub-layer: the loop above does not
    // run for it.
    layer->setNeedsRender (true);

    if (request)
        requestRender (nullptr);
}

bool LayerManager::invalidateAbove (Layer* layer, bool request)
{
    // Null counts as being above the top, so nothing is marked and the result is false.
    const int from = layer != nullptr ? findLayer (layer) : getNumLayers();
    bool anyNeedsRender = false;

    // There is no early exit once a dirty layer is found, because the dependent layers further
    // down still have to be marked.
    for (int i = getNumLayers() - 1; i > from; --i)
    {
        auto& above = layers[(size_t) i];

        if (above->dependsOnBelow)
        {
            above->setNeedsRender (true);
            anyNeedsRender = true;
        }
        else if (above->needsRender())
        {
            anyNeedsRender = true;
        }
    }

    if (request)
        requestRender (nullptr);

    return anyNeedsRender;
}

void LayerManager::requestRender (const SxRectF* box)
{
    if (callback != nullptr)
        callback->requestRender (true, box);
}

void LayerManager::setPendingRenderContext (const RenderContext& context)
{
    pendingContext = std::make_unique<RenderContext> (context);
}

//==============================================================================
void LayerManager::addLayerOnTop (std::unique_ptr<Layer> layer)
{
    if (layer == nullptr)
        return;

    passGate();
    adopt (std::move (layer), getNumLayers());
}

void LayerManager::insertLayerAt (std::unique_ptr<Layer> layer, int index)
{
    if (layer == nullptr)
        return;

    passGate();
    adopt (std::move (layer), index + 1);
}

std::unique_ptr<Layer> LayerManager::insertLayerBelow (std::unique_ptr<Layer> layer, Layer* other)
{
    if (layer == nullptr)
        return {};

    layer->manager = this;
    // Null is tested here because findLayer would answer 0 and the layer would slip in beneath the
    // base.
    const int position = other != nullptr ? findLayer (other) : getNumLayers();

    if (position >= getNumLayers())
        return layer;

    passGate();
    adopt (std::move (layer), position);
    return {};
}

std::unique_ptr<Layer> LayerManager::replaceFirstUserLayer (Layer* layer, bool deleteOld)
{
    passGate();
    std::unique_ptr<Layer> old;

    // The old layer leaves from index 1 but the new one goes on top: base, A, B with N becomes
    // base, B, N. A null layer makes this a plain removal.
    if (getNumLayers() >= 2)
    {
        if (deleteOld)
            deleteLayer (layers[1].get());
        else
            old = takeAt (1);
    }

    if (layer != nullptr)
    {
        // The layer may be a prototype that its owner takes back out (see the header).
        adopt (std::unique_ptr<Layer> (layer), getNumLayers());
        layer->setNeedsRender (true);
    }

    return old;
}

void LayerManager::deleteLayer (Layer* layer)
{
    const int index = findLayer (layer);

    if (layer == nullptr || index >= getNumLayers())
    {
        // With no position to start from, every dependent layer in the stack is marked.
        markDependentsFrom (0);
        return;
    }

    passGate();
    // Must come before takeAt, since it finds the layers above by this layer's position.
    invalidateFrom (layer, false);

    // Its panel may be on screen: take the controls down before the layer goes.
    layer->removeControls();
    // The slot is erased first and the layer destroyed after, so its destructor runs when the list
    // no longer holds it.
    takeAt (index).reset();
    // The layers above have moved down by one: after deleting index 2, the former index 3 is at 2,
    // so marking starts at the same index.
    markDependentsFrom (index);
}

std::unique_ptr<Layer> LayerManager::replaceLayer (std::unique_ptr<Layer> layer, Layer* old)
{
    if (layer == nullptr || old == nullptr || old == layer.get())
        return layer;
    // A non-null result means old was not in the stack and nothing was inserted. Otherwise, with
    // old at 2, the new layer takes 2, old moves to 3 and is then deleted.
    if (auto refused = insertLayerBelow (std::move (layer), old))
        return refused;
    deleteLayer (old);
    return {};
}

std::unique_ptr<Layer> LayerManager::detachLayer (Layer* layer)
{
    const int index = findLayer (layer);

    if (layer == nullptr || index >= getNumLayers())
        return {};

    passGate();
    // Unlike deleteLayer, this neither takes down the layer's controls nor marks the layers above.
    return handOut (takeAt (index));
}

std::vector<std::unique_ptr<Layer>> LayerManager::removeAllLayers (bool includeBase, bool deleteThem)
{
    std::vector<std::unique_ptr<Layer>> removed;
    const int keep = includeBase ? 0 : 1;

    if (getNumLayers() <= keep)
        return removed;

    passGate();

    if (includeBase)
    {
        while (! layers.empty())
        {
            if (deleteThem)
                deleteLayer (layers.front().get());
            else
                removed.push_back (handOut (takeAt (0)));
        }

        return removed;
    }

    // Taken from the top down, so each layer handed out goes to the front of removed: base, A, B
    // gives B, then A before it, which is bottom first.
    while (getNumLayers() > keep)
    {
        auto top = takeAt (getNumLayers() - 1);

        if (deleteThem)
        {
            top->removeControls();
            top.reset();
        }
        else
        {
            removed.insert (removed.begin(), handOut (std::move (top)));
        }
    }

    return removed;
}

Layer* LayerManager::getFirstUserLayer() const
{
    return getLayer (1);
}

//==============================================================================
std::unique_ptr<Layer> LayerManager::createLayerByClassName (const juce::String& className) const
{
    return layerTypes != nullptr ? layerTypes->createLayer (className) : nullptr;
}
