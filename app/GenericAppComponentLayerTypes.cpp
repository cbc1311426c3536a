// The main component's layer groups, its layer-list delegate and switching
// the effect to another layer type (declared in GenericAppComponent.h).
#include "app/GenericAppComponent.h"

#include "kit/tabs/SxTabSegmentController.h"
#include "kit/tabs/SxToolTabController.h"
#include "layers/stack/Layer.h"
#include "layers/stack/StaticImageLayer.h"

// layerTypes takes ownership of the prototype, and a group gets only a plain pointer to it. A null
// prototype is ignored.
void GenericAppComponent::registerLayerType (std::unique_ptr<Layer> prototype, bool inGroup)
{
    if (prototype == nullptr)
        return;
    // From here on only p may be used, as the move has emptied prototype.
    auto* p = layerTypes.add (std::move (prototype));
    if (inGroup)
        addLayerToCurrentGroup (p);
}

void GenericAppComponent::addLayerGroup (const juce::String& name, const juce::Image& icon)
{
    layerGroups.addGroup (name, icon);
}

void GenericAppComponent::addLayerToCurrentGroup (Layer* prototype)
{
    layerGroups.addToCurrentGroup (prototype, getAppName());
}

juce::String GenericAppComponent::getLayerGroupName() const
{
    // There may be no group at the current index; the name is then empty, and getLayerGroupIcon
    // likewise gives a null image.
    const auto* group = layerGroups.getGroup (layerGroups.getCurrentIndex());
    return group != nullptr ? group->name : juce::String();
}

juce::Image GenericAppComponent::getLayerGroupIcon() const
{
    const auto* group = layerGroups.getGroup (layerGroups.getCurrentIndex());
    return group != nullptr ? group->icon : juce::Image();
}

// Positions in this list are the indexes selectCategory takes, so they depend on which group is
// current.
juce::Array<Layer*> GenericAppComponent::getCurrentLayerPrototypes()
{
    return layerGroups.getPrototypes (layerGroups.getCurrentIndex());
}

//==============================================================================
std::unique_ptr<Layer> GenericAppComponent::createLayer (Layer* prototype)
{
    // A null prototype gives null. Otherwise the caller owns a new layer that already knows its
    // manager, callback and source image but is not yet in the stack; adding it is the caller's
    // step.
    if (prototype == nullptr)
        return nullptr;
    auto layer = prototype->createInstance();
    layer->randomize();
    layer->manager = layerManager.get();
    layer->layerCallback = this;
    layer->setSourceImage (workingImage.get(), false);
    layer->markNeedsRender();
    return layer;
}

void GenericAppComponent::fillLayerTypeMenu (SxPopoverComboBox* menu)
{
    if (menu == nullptr)
        return;
    // The items follow the order of group 0, and addLayerOfType uses its index on that same list,
    // so neither may be sorted or filtered alone.
    for (auto* prototype : layerGroups.getPrototypes (0))
        menu->addItem (prototype->getTypeName());
}

void GenericAppComponent::addLayerOfType (SxPopoverComboBox*, int index)
{
    // A JUCE array gives a null pointer for an index outside its range, so an index of -1 ends at
    // the check below.
    auto* prototype = layerGroups.getPrototypes (0)[index];
    if (prototype == nullptr || layerController == nullptr)
        return;
    auto created = createLayer (prototype);
    // Kept because the move below empties created; it may be used only if the list accepted the
    // layer.
    auto* layer = created.get();
    // A list without a stack takes no layer: it is gone then.
    if (layerController->addLayerItem (std::move (created), -1) == nullptr)
        return;
    layer->renderAndRequest (nullptr);
    if (isShowing())
        grabKeyboardFocus();
}

// Looks the parts up anew on each call. A cast part is null when the component found is of another
// type, so callers have to test a part before using it.
AdjustPanelParts GenericAppComponent::getAdjustPanelParts()
{
    AdjustPanelParts parts;
    // The inner adjustment area shares the outer panel's name; the layout knows which is which.
    parts.effectControlComponent = layout != nullptr ? layout->adjustArea : getEffectControlComponent();
    parts.caption = dynamic_cast<juce::Label*> (findNamed ("captionLabel"));
    parts.addonContainer = findNamed ("addonContainer");
    parts.toolTabBar = dynamic_cast<SxToolTabController*> (findNamed ("toolTabController"));
    parts.toolRow = findNamed ("toolRow");
    parts.segmentController = dynamic_cast<SxTabSegmentController*> (findNamed ("segmentController"));
    parts.leftArrowButton = findNamed ("leftArrowButton");
    return parts;
}

void GenericAppComponent::setPanelTitle (const juce::String& title)
{
    // Set without notification, so the label's listeners do not take the new title for an edit.
    if (auto* caption = getAdjustPanelParts().caption)
        caption->setText (title, juce::dontSendNotification);
}

void GenericAppComponent::showLayerPanel (Layer* layer)
{
    if (layer != nullptr)
        adjustPanel.showRebuiltPages (*layer, getAdjustPanelParts());
}

void GenericAppComponent::layersChanged (Layer* selectedLayer)
{
    if (layerManager == nullptr)
        return;
    // The stack's old controls are cleared before the new ones are shown. selectedLayer may be
    // null: syncPanelsWithStack passes that when the base layer is selected.
    adjustPanel.clearLayerControls (*layerManager);
    adjustPanel.showSelectedLayer (selectedLayer, getAdjustPanelParts(), usesLayerSelection(), isTouchInterface());
}

//==============================================================================
Layer* GenericAppComponent::addLayerFromPrototype (Layer* prototype, bool invalidateBelow)
{
    // Returns the layer that now stands in the stack: a new instance with layer selection, or the
    // prototype itself without it. Null means that the prototype or the manager was missing.
    if (prototype == nullptr || layerManager == nullptr)
        return nullptr;
    Layer* layer = nullptr;
    if (usesLayerSelection())
    {
        auto created = createLayer (prototype);
        layer = created.get();
        layerManager->addLayerOnTop (std::move (created));
    }
    else
    {
        // The prototype itself stands in the stack; the layer it replaces is a
        // prototype too, owned by this component, so it is only taken out.
        prototype->manager = layerManager.get();
        // A prototype does not pass through createLayer on this path, so its manager and callback
        // are set here before it enters the stack.
        prototype->layerCallback = this;
        auto old = layerManager->replaceFirstUserLayer (prototype, false);
        // Released only when layerTypes owns it, which prevents a second delete. A replaced layer
        // that is not a prototype is deleted when old goes out of scope.
        if (layerTypes.contains (old.get()))
            old.release();
        layerManager->selectLayer (prototype, true);
        layer = prototype;
    }
    layer->markNeedsRender();
    layerManager->invalidateFrom (layer, invalidateBelow);
    return layer;
}

void GenericAppComponent::selectCategory (int index, bool invalidateBelow)
{
    // The effect needs a StaticImageLayer at the bottom of the stack, so before a document has
    // been shown this does nothing.
    if (layerManager == nullptr || dynamic_cast<StaticImageLayer*> (layerManager->getLayer (0)) == nullptr)
        return;
    // An index outside the current group gives null: with 5 prototypes, both -1 and 5 leave the
    // stack alone.
    auto* prototype = getCurrentLayerPrototypes()[index];
    if (prototype == nullptr)
        return;
    const bool selection = usesLayerSelection();
    // Choosing the effect that is already in place changes nothing. With layer selection the same
    // choice is allowed again and adds a further layer.
    if (! selection && layerManager->getFirstUserLayer() == prototype)
        return;

    // Done while the layer can still be reached through the manager: without layer selection it is
    // the one about to leave the stack.
    if (auto* target = selection ? layerManager->getSelectedLayer() : layerManager->getFirstUserLayer())
        target->removeControls();
    // Covers the prototypes of all groups, not just the chosen one, because a prototype can enter
    // the stack itself and would bring along images from its earlier use.
    for (const auto& group : layerGroups.getAll())
        for (auto* p : group.prototypes)
            p->invalidateImages();
    setActiveTool (nullptr, false);

    auto* layer = addLayerFromPrototype (prototype, invalidateBelow);
    // The layer can't be null, as the prototype and the manager were tested above.
    // addLayerFromPrototype selects only on its replacing path, so with layer selection this call
    // is needed.
    layerManager->selectLayer (layer, true);

    // For a replay the stack is complete at this point; what follows only updates the panel, the
    // presets and the layer list.
    if (handOverActionDataLength != 0)
        return;

    adjustPanel.showSwitchedLayer (*layer, getAdjustPanelParts(), selection, isTouchInterface());
    if (presetManager != nullptr)
        presetManager->selectLayerTypeByName (layer->getTypeName());
    if (layerController != nullptr)
    {
        layerController->update();
        layerController->layoutItems();
    }
}

void GenericAppComponent::startDefaultStack()
{
    // The group is set first, because selectCategory looks its index up in the current group.
    layerGroups.setCurrentIndex (0);
    selectCategory (0, false);
    // selectCategory returns early when the first effect is already in place, so the marking and
    // the panel update are done here in any case. The render is requested last, once all layers
    // are marked.
    if (layerManager != nullptr)
        layerManager->markAllNeedRender();
    syncPanelsWithStack();
    requestFullRender();
}
