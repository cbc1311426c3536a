#include "workspace/layerlist/LayerController.h"

#include "kit/layout/SxBounds.h"
#include "layers/stack/Layer.h"
#include "layers/stack/LayerManager.h"
#include "workspace/layerlist/LayerItem.h"

namespace
{
constexpr int fadeInTimer = 150;
}

LayerController::LayerController (LayerManager* managerToUse)
    : SxComponent ("layerContainer"), manager (managerToUse)
{
}

LayerController::~LayerController()
{
    stopTimer (fadeInTimer);
    animator.cancelAllAnimations (false);
}

LayerItem* LayerController::addLayerItem (Layer* layer, int index)
{
    if (layer == nullptr)
        return nullptr;

    LayerItem* item = layer->createLayerItem();

    if (item == nullptr)
        item = new LayerItem (layer);

    item->controller = this;
    item->setName (juce::String::formatted ("Layer%d", items.size()));
    addAndMakeVisible (item);
    SxBounds::set (*item, "0, 1, left + parent.width, top + " + juce::String (item->getRowHeight()));
    item->buildItem();
    item->setAlpha (0.0f);
    items.insert (index < 0 ? items.size() : index, item);
    layoutItems();
    return item;
}

LayerItem* LayerController::getSelectedItem() const
{
    for (auto* item : items)
    {
        for (auto* sub : item->subItems)
            if (auto* subLayer = sub->getLayer(); subLayer != nullptr && subLayer->isSelected())
                return sub;

        if (auto* layer = item->getLayer(); layer != nullptr && layer->isSelected())
            return item;
    }

    return nullptr;
}

void LayerController::update()
{
    for (auto* item : items)
        item->update();
}

void LayerController::setSelection (LayerItem* item, bool addToSelection, bool)
{
    if (manager == nullptr)
        return;

    if (item == nullptr)
    {
        manager->selectLayer (nullptr, true);
        update();
        return;
    }

    auto* layer = item->getLayer();

    // A row whose layer the shell has replaced selects nothing.
    if (layer == nullptr)
        return;

    if (addToSelection)
    {
        if (layer->isSelected())
            manager->setLayerSelected (layer, false);
        else
            manager->selectLayer (layer, false);
    }
    else
    {
        const auto selected = manager->getSelectedLayers();

        if (selected.size() == 1 && selected.getFirst() == layer)
            return;

        manager->selectLayer (layer, true);
    }

    update();
}

void LayerController::removeItem (LayerItem* item)
{
    if (item == nullptr || manager == nullptr)
        return;

    if (auto* sub = dynamic_cast<SubLayerItem*> (item); sub != nullptr && sub->parentItem != nullptr)
    {
        auto* parentRow = sub->parentItem;
        const int index = parentRow->subItems.indexOf (sub);
        parentRow->subItems.removeFirstMatchingValue (sub);
        auto* parentLayer = parentRow->getLayer();

        if (parentRow->subItems.isEmpty())
            setSelection (parentRow, false, false);
        else
            setSelection (parentRow->subItems[juce::jlimit (0, parentRow->subItems.size() - 1, index)], false, false);

        // The parent layer owns its sub-layers; the one taken out is deleted here, once.
        if (parentLayer != nullptr && sub->getLayer() != nullptr)
            parentLayer->removeSubLayer (sub->getLayer()).reset();

        delete sub;

        if (parentLayer != nullptr)
            manager->invalidateFrom (parentLayer, true);

        return;
    }

    const int k = items.indexOf (item);

    if (k < 0)
        return;

    if (auto* layer = item->getLayer())
    {
        layer->removeControls();
        manager->deleteLayer (layer);
    }

    items.remove (k);
    delete item;

    setSelection (items.isEmpty() ? nullptr : items[juce::jlimit (0, items.size() - 1, k - 1)], false, false);
    manager->requestRender (nullptr);
}

void LayerController::layoutItems()
{
    int y = 0;

    for (int i = items.size(); --i >= 0;)
    {
        auto* item = items[i];
        item->layoutSubItems();
        SxBounds::dropPositioner (*item);
        animator.animateComponent (item, { 0, y, getWidth(), item->getItemHeight() },
                                   item->getAlpha(), 150, false, 0.5, 0.5, 0);
        y += item->getItemHeight() + 1;
    }

    startTimer (fadeInTimer, 175);
}

void LayerController::timerCallback (int timerId)
{
    stopTimer (timerId);

    if (timerId == fadeInTimer)
        for (auto* item : items)
            animator.fadeIn (item, 150);
}
