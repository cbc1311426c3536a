#include "workspace/layerlist/LayerController.h"

#include "kit/layout/SxBounds.h"
#include "layers/stack/Layer.h"
#include "layers/stack/LayerCallbacks.h"
#include "layers/stack/LayerManager.h"
#include "layers/stack/LayerShell.h"
#include "platform/MessageBox.h"
#include "workspace/layerlist/LayerItem.h"

namespace
{
constexpr int fadeInTimer = 150, armTimer = 100, rerenderTimer = 1000;
constexpr int noChangedRow = 1000;
}

LayerController::LayerController (LayerManager* managerToUse)
    : SxComponent ("layerContainer"), manager (managerToUse),
      maxLayerCount (LayerShell::get() != nullptr ? LayerShell::get()->getMaxLayerCount() : -1)
{
    setComponentID ("layerContainer");

    for (auto* name : { "addLayerButton", "removeLayerButton", "duplicateLayerButton" })
    {
        auto* button = new juce::ImageButton (name);
        addAndMakeVisible (button);
        button->addListener (this);
        (juce::String (name) == "addLayerButton" ? addLayerButton
            : juce::String (name) == "removeLayerButton" ? removeLayerButton : duplicateLayerButton) = button;
    }
}

LayerController::~LayerController()
{
    stopTimer (fadeInTimer);
    stopTimer (armTimer);
    stopTimer (rerenderTimer);
    animator.cancelAllAnimations (false);
}

LayerItem* LayerController::addLayerItem (Layer* layer, int index)
{
    if (layer == nullptr)
        return nullptr;

    LayerItem* item = layer->createLayerItem();

    if (item == nullptr)
        item = new LayerItem (layer);

    placeNewRow (item);

    int rowIndex = items.size();

    if (manager != nullptr && index == -1)
    {
        manager->addLayer (layer);

        for (int i = 0; i < items.size(); ++i)
            if (auto* rowLayer = items[i]->getLayer(); rowLayer != nullptr && rowLayer->isSelected())
            {
                rowIndex = i + 1;
                break;
            }
    }
    else if (manager != nullptr)
    {
        manager->addLayerOnTop (layer);
    }

    items.insert (rowIndex, item);
    layoutItems();
    setSelection (item, false, false);
    enableAddButton();

    if (layerCallback != nullptr)
        layerCallback->addUndoPoint (0, 0);

    return item;
}

void LayerController::placeNewRow (LayerItem* item)
{
    item->controller = this;
    item->setName (juce::String::formatted ("Layer%d", items.size()));
    addAndMakeVisible (item);
    SxBounds::set (*item, "0, 1, left + parent.width, top + " + juce::String (item->getRowHeight()));
    item->buildItem();
    item->setAlpha (0.0f);
    item->addMouseListener (this, true);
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

    if (timerId == armTimer)
        dragArmed = true;

    if (timerId == rerenderTimer && manager != nullptr)
    {
        if (lowestChangedRow <= 0)
        {
            manager->markAllNeedRender();
            manager->requestRender (nullptr);
        }
        else if (lowestChangedRow < items.size())
        {
            if (auto* layer = items[lowestChangedRow]->getLayer())
                manager->invalidateFrom (layer, true);
        }

        if (layerCallback != nullptr)
            layerCallback->addUndoPoint (0, 0);
    }
}

//==============================================================================
int LayerController::getDropIndex (LayerItem* item) const
{
    int result = items.indexOf (item);
    int best = 10000, above = 0;
    const int centre = item->getY() + item->getHeight() / 2;

    for (int i = items.size(); --i >= 0;)
    {
        const int slotCentre = items[i]->getItemHeight() / 2 + above + 1;
        const int distance = std::abs (slotCentre - centre);

        if (distance < best)
        {
            best = distance;
            result = i;
        }

        above += items[i]->getItemHeight() + 1;
    }

    return result;
}

void LayerController::moveItems (int index, LayerItem* dragged)
{
    const int current = items.indexOf (dragged);
    auto* layer = dragged->getLayer();

    if (current < 0 || current == index || layer == nullptr || manager == nullptr)
        return;

    auto detached = manager->detachLayer (layer);
    items.move (current, index);

    if (index < items.size() - 1)
    {
        if (auto* above = items[index + 1]->getLayer())
            detached = manager->insertLayerBelow (detached.release(), above);

        // A row above without a layer leaves nothing to insert below: keep the layer on top.
        if (detached != nullptr)
            manager->addLayerOnTop (detached.release());
    }
    else
    {
        manager->addLayerOnTop (detached.release());
    }

    int y = 0;

    for (int i = items.size(); --i >= 0;)
    {
        auto* item = items[i];

        if (item != dragged)
        {
            SxBounds::dropPositioner (*item);
            animator.animateComponent (item, { 0, y, getWidth(), item->getItemHeight() },
                                       item->getAlpha(), 150, false, 0.5, 0.5, 0);
        }

        y += item->getItemHeight() + 1;
    }
}

LayerItem* LayerController::rowOf (juce::Component* component) const
{
    for (auto* c = component; c != nullptr && c != this; c = c->getParentComponent())
        if (auto* row = dynamic_cast<LayerItem*> (c); row != nullptr && items.contains (row))
            return row;

    return nullptr;
}

void LayerController::mouseDown (const juce::MouseEvent& e)
{
    draggedItem = nullptr;

    if (! hasWorkingImage())
        return;

    lowestChangedRow = noChangedRow;
    auto* row = rowOf (e.eventComponent);

    if (row == nullptr || row->getLayer() == nullptr || row->backgroundEffectRow)
        return;

    draggedItem = row;
    row->dragging = false;
    dragInProgress = dragArmed = false;
    pressY = e.getEventRelativeTo (this).getPosition().y;
    startTimer (armTimer, 400);
}

void LayerController::mouseDrag (const juce::MouseEvent& e)
{
    auto* dragged = draggedItem.getComponent();

    // The row, or its layer, may have gone since the press (a command, undo, a new style).
    if (! hasWorkingImage() || dragged == nullptr || dragged->getLayer() == nullptr)
        return;

    const auto here = e.getEventRelativeTo (this);

    if (here.getDistanceFromDragStart() <= 8 && ! dragInProgress)
        return;

    startTimer (armTimer, 400);

    if (! dragArmed)
    {
        dragged->dragging = true;
        return;
    }

    dragged->dragging = true;
    dragInProgress = true;

    const int y = here.getPosition().y;
    SxBounds::dropPositioner (*dragged);
    animator.cancelAnimation (dragged, false);
    dragged->setTopLeftPosition (dragged->getX(), dragged->getY() + y - pressY);
    dragged->toFront (false);
    pressY = y;

    auto* draggedLayer = dragged->getLayer();

    if (! draggedLayer->isSelected())
    {
        const int current = items.indexOf (dragged);
        const int drop = getDropIndex (dragged);

        if (drop != current)
            lowestChangedRow = juce::jmin (lowestChangedRow, current, drop);

        moveItems (drop, dragged);
        return;
    }

    LayerItem* lowest = nullptr;

    for (auto* item : items)
        if (auto* layer = item->getLayer(); layer != nullptr && layer->isSelected())
        {
            item->dragging = true;
            item->toFront (false);
            lowest = lowest == nullptr ? item : lowest;
        }

    dragged->toFront (false);

    if (lowest != nullptr)
    {
        const int current = items.indexOf (lowest);
        const int drop = getDropIndex (lowest);

        if (drop != current)
            lowestChangedRow = juce::jmin (lowestChangedRow, current, drop);
    }

    reorderSelectedBlock (dragged);
}

void LayerController::reorderSelectedBlock (LayerItem* dragged)
{
    auto isChosen = [] (LayerItem* item)
    {
        auto* layer = item->getLayer();
        return layer != nullptr && layer->isSelected();
    };

    juce::Array<LayerItem*> topDown;
    for (int i = items.size(); --i >= 0;)
        topDown.add (items[i]);

    const int draggedAt = topDown.indexOf (dragged);
    int selectedAbove = 0;
    LayerItem* uppermost = nullptr;

    for (int i = 0; i < draggedAt; ++i)
        if (isChosen (topDown[i]))
        {
            ++selectedAbove;
            uppermost = uppermost == nullptr ? topDown[i] : uppermost;
        }

    const int a = uppermost != nullptr ? selectedAbove * uppermost->getItemHeight() : 0;
    const int t = dragged->getY() - a;
    const int h = juce::jmax (1, dragged->getItemHeight());
    const int n = juce::jmax (0, (h / 2 + t) / h);

    juce::Array<LayerItem*> order, chosen, rest;
    for (auto* item : topDown)
        (isChosen (item) ? chosen : rest).add (item);

    for (int i = 0; i < juce::jmin (n, rest.size()); ++i)
        order.add (rest[i]);
    order.addArray (chosen);
    for (int i = juce::jmin (n, rest.size()); i < rest.size(); ++i)
        order.add (rest[i]);

    juce::Array<LayerItem*> bottomUp;
    for (int i = order.size(); --i >= 0;)
        bottomUp.add (order[i]);

    if (bottomUp != items)
    {
        items = bottomUp;
        rebuildStackFromRows();
    }

    // The block follows the dragged row; the others settle into their slots.
    int y = 0, blockOffset = 0;
    const int draggedInBlock = chosen.indexOf (dragged);

    for (int i = 0; i < draggedInBlock; ++i)
        blockOffset -= chosen[i]->getItemHeight() + 1;

    for (auto* item : order)
    {
        if (item != dragged)
        {
            juce::Rectangle<int> slot { 0, y, getWidth(), item->getItemHeight() };

            if (isChosen (item))
                slot.setY (dragged->getY() + blockOffset);

            SxBounds::dropPositioner (*item);
            animator.animateComponent (item, slot, item->getAlpha(), 150, false, 0.5, 0.5, 0);
        }

        if (isChosen (item))
            blockOffset += item->getItemHeight() + 1;

        y += item->getItemHeight() + 1;
    }
}

void LayerController::rebuildStackFromRows()
{
    auto detached = manager->removeAllLayers (false, false);

    for (auto* item : items)
        for (auto& owned : detached)
            if (owned.get() == item->getLayer())
                manager->addLayerOnTop (owned.release());

    // Layers without a row stay in the stack rather than being lost.
    for (auto& owned : detached)
        if (owned != nullptr)
            manager->addLayerOnTop (owned.release());
}

void LayerController::mouseUp (const juce::MouseEvent&)
{
    stopTimer (armTimer);

    if (! hasWorkingImage() || manager == nullptr)
        return;

    for (auto* item : items)
        item->dragging = false;

    auto* dragged = draggedItem.getComponent();
    draggedItem = nullptr;

    if (! dragInProgress || dragged == nullptr)
        return;

    dragInProgress = false;
    rebuildStackFromRows();

    if (auto* effect = manager->getBackgroundEffect(); effect != nullptr && effect != manager->getFirstUserLayer())
    {
        manager->keepBackgroundEffectFirst();

        for (int i = 0; i < items.size(); ++i)
            if (items[i]->getLayer() == effect)
                items.move (i, 0);

        lowestChangedRow = 1;
    }

    if (lowestChangedRow < noChangedRow)
        startTimer (rerenderTimer, 160);

    layoutItems();
}

//==============================================================================
bool LayerController::hasWorkingImage() const
{
    return layerCallback != nullptr && layerCallback->getWorkingImage() != nullptr;
}

void LayerController::enableAddButton()
{
    addLayerButton->setEnabled (belowLimit());
}

void LayerController::controlChanged (juce::Component* control)
{
    if (control == nullptr || manager == nullptr || ! hasWorkingImage())
        return;

    const auto name = control->getName();

    if (name == "addLayerButton" || name == "duplicateLayerButton")
    {
        const bool adding = name == "addLayerButton";
        menu = std::make_unique<SxPopoverComboBox> (adding ? "addLayerButtonComboBox" : "duplicateLayerPopoverBox",
                                                    adding ? 125 : 150, adding ? 500 : 150, adding);
        menu->callback = this;

        if (adding)
        {
            if (delegate != nullptr)
                delegate->fillLayerTypeMenu (menu.get());
        }
        else
        {
            bool userLayerSelected = false;
            for (auto* layer : manager->getSelectedLayers())
                userLayerSelected = userLayerSelected || ! layer->isBackgroundEffect();

            for (auto* item : { "Duplicate Layer", "Reset Layers", "Save Layer Preset" })
                menu->addItem (item);

            menu->setItemEnabled ("Duplicate Layer", userLayerSelected && belowLimit());
            menu->setItemEnabled ("Save Layer Preset", userLayerSelected);
        }

        menu->showPopover (control);
        return;
    }

    if (name != "removeLayerButton")
        return;

    for (auto* item : items)
        for (auto* sub : item->subItems)
            if (auto* subLayer = sub->getLayer(); subLayer != nullptr && subLayer->isSelected())
            {
                removeItem (sub);
                return;
            }

    juce::Array<LayerItem*> chosen;

    for (auto* item : items)
        if (auto* layer = item->getLayer(); layer != nullptr && layer->isSelected())
            chosen.add (item);

    if (chosen.size() >= 2)
    {
        for (auto* item : chosen)
        {
            if (auto* layer = item->getLayer())
                manager->deleteLayer (layer);

            items.removeFirstMatchingValue (item);
            delete item;
        }

        setSelection (items.isEmpty() ? nullptr : items.getLast(), false, false);
        manager->requestRender (nullptr);
        update();
    }
    else if (chosen.size() == 1)
    {
        removeItem (chosen.getFirst());
    }

    layoutItems();
    enableAddButton();
    layerCallback->addUndoPoint (0, 0);
}

void LayerController::popoverItemChosen (SxPopoverComboBox* box, int index)
{
    if (box == nullptr)
        return;

    if (box->getName() == "addLayerButtonComboBox")
    {
        if (delegate != nullptr)
            delegate->addLayerOfType (box, index);
        return;
    }

    if (box->getName() != "duplicateLayerPopoverBox")
        return;

    if (index == 0)
        duplicateSelectedLayers();
    else if (index == 1)
    {
        if (platform::MessageBox::get().askOkCancel (platform::MessageBox::Icon::warning, "Reset Layers?",
                                                     "This will clear your layers and set them to the defaults"))
            if (auto* shell = LayerShell::get())
                shell->resetProjectForNewImage (true);
    }
    else if (index == 2 && delegate != nullptr)
        delegate->saveSelectedLayersAsPreset();
}

std::unique_ptr<Layer> LayerController::makeCopy (Layer& source) const
{
    auto copy = source.createInstance();
    copy->copySettingsFrom (&source);
    copy->name = source.getName() + " copy";
    return copy;
}

void LayerController::duplicateSelectedLayers()
{
    if (manager == nullptr || ! hasWorkingImage())
        return;

    juce::Array<LayerItem*> sources;

    for (auto* item : items)
        if (auto* layer = item->getLayer(); layer != nullptr && layer->isSelected() && ! layer->isBackgroundEffect())
            sources.add (item);

    if (sources.isEmpty() || ! belowLimit())
        return;

    if (sources.size() == 1)
    {
        auto* source = sources.getFirst()->getLayer();
        const int k = items.indexOf (sources.getFirst());
        auto copy = makeCopy (*source);
        auto* copied = copy.get();
        manager->insertLayerAt (copy.release(), k + 1);

        auto* row = copied->createLayerItem();
        placeNewRow (row);
        items.insert (k + 1, row);
        layoutItems();
        setSelection (row, false, false);
        copied->renderAndRequest (nullptr);
    }
    else
    {
        auto* firstSource = sources.getFirst()->getLayer();

        for (auto* item : sources)
            manager->setLayerSelected (item->getLayer(), false);

        // Several copies go on top one by one; the limit stops them rather than being passed.
        for (auto* item : sources)
        {
            if (! belowLimit())
                break;

            if (auto* source = item->getLayer())
                addLayerItem (makeCopy (*source).release(), -1);
        }

        manager->invalidateAbove (firstSource, true);
        layoutItems();
    }

    enableAddButton();
    layerCallback->addUndoPoint (0, 0);
}
