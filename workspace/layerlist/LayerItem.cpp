/*
 * Builds one row of the layer list from child components and passes their clicks and edits to the
 * layer it shows. The controller pointer has to be set before buildItem(), which creates the
 * children and copies that pointer to the sub-rows; update() later refreshes the display from the
 * layer's state. Control events arrive in controlChanged(), which changes the layer, while clicks
 * on a row go to the controller as selection changes. Sub-rows are stored bottom first, in the
 * order of the layer's sub-layers, so adding or moving one must change both lists together.
 */
#include "workspace/layerlist/LayerItem.h"

#include "kit/buttons/SxImageComponent.h"
#include "kit/layout/SxBounds.h"
#include "kit/looks/KitImages.h"
#include "kit/looks/SxLabel.h"
#include "kit/selectors/SxComboBox.h"
#include "kit/sliders/SxSliderBase.h"
#include "layers/stack/Layer.h"
#include "layers/stack/LayerCallbacks.h"
#include "layers/stack/LayerManager.h"
#include "layers/stack/LayerShell.h"
#include "layers/stack/SubLayer.h"
#include "workspace/layerlist/LayerController.h"

namespace
{
// An id for startTimer and stopTimer, not a duration; the delay is subItemsSettleMs.
constexpr int subItemsMoveTimer = 150;
// The sub-rows' slide (150 ms) has finished, with a little to spare, before
// their positions are taken as settled.
constexpr int subItemsSettleMs = 175;

/** The expression with its height term replaced, or nothing when it does not have four terms. */
void replaceHeight (juce::Component& component, int height)
{
    // Terms count from zero, so 3 is the bottom edge. Writing it relative to top keeps the height
    // the same wherever the row is placed.
    SxBounds::replaceTerm (component, 3, "top + " + juce::String (height));
}
} // namespace

//==============================================================================
LayerItem::LayerItem (Layer* layerToShow)
    : backgroundEffectRow (layerToShow != nullptr && layerToShow->isBackgroundEffect()),
      layer (layerToShow)
{
    setWantsKeyboardFocus (true);
}

LayerItem::~LayerItem()
{
    // The timer and the animations both work on the sub-rows, so they end before the row goes.
    // Passing false leaves the sub-rows where they are instead of jumping them to their targets.
    stopTimer (subItemsMoveTimer);
    animator.cancelAllAnimations (false);
}

// Counts the layer's sub-layers, not the sub-rows, so the result is already right while a new
// sub-row is still being made. A 41-pixel row with three sub-layers shown is 41 + 3 * 26 = 119
// high; with them folded away, or with the layer gone, it is 41.
int LayerItem::getItemHeight() const
{
    auto* shown = layer.get();

    if (shown == nullptr || ! shown->subLayersShown)
        return getRowHeight();

    return getRowHeight() + subRowHeight * getSubLayerCount();
}

// Reads the selection from the sub-layers themselves, since rows keep no selected flag; a sub-row
// whose layer is gone counts as not selected.
bool LayerItem::hasSelectedSubItem() const
{
    for (auto* item : subItems)
        if (auto* subLayer = item->getLayer(); subLayer != nullptr && subLayer->isSelected())
            return true;

    return false;
}

int LayerItem::getSubLayerCount() const
{
    auto* shown = layer.get();
    return shown != nullptr ? shown->getNumSubLayers() : 0;
}

juce::String LayerItem::getBackgroundImage (bool selected) const
{
    return selected ? "layer_layer_selected" : "layer_layer_inactive";
}

void LayerItem::showBackground (const juce::String& imageName)
{
    if (backgroundImage != nullptr)
        backgroundImage->setImage (kitimages::get (imageName));
}

// The normal image also serves as the mouse-over image, so the eye changes only while pressed.
// Callers pass the opposite state as the pressed image, which previews what the click will do.
// Before the button exists this does nothing.
void LayerItem::showEye (const juce::String& normal, const juce::String& pressed)
{
    if (visibilityButton == nullptr)
        return;

    const auto normalImage = kitimages::get (normal);
    setPlainImages (*visibilityButton, true, normalImage, normalImage, kitimages::get (pressed));
}

// Creates the children in back-to-front order, the background first. It is meant to run once per
// row, as it adds new children without removing earlier ones. Without a layer the row stays empty
// and its child pointers stay null, which is why other methods test them.
void LayerItem::buildItem()
{
    auto* shown = layer.get();

    if (shown == nullptr)
        return;

    backgroundImage = new SxImageComponent ({});
    addAndMakeVisible (backgroundImage);
    SxBounds::set (*backgroundImage, "0, 0, left + parent.width, top + " + juce::String (getRowHeight()));

    centreItem = new LayerCenterItem (shown->getName(), this);
    centreItem->buildItem();
    centreItem->setSize (100, 20);
    addAndMakeVisible (centreItem);
    centreItem->setCentrePosition (130, 22);
    centreItem->ownerItem = this;

    showBackground (getBackgroundImage (shown->isSelected()));
    // Clicks on the background fall through to the row, whose mouseUp() does the selecting.
    backgroundImage->setInterceptsMouseClicks (false, false);

    if (shown->hasOpacitySlider())
    {
        opacitySlider = new SxSliderBase ("layerOpacitySlider");
        // The listener hears of a change when the mouse is released, so a drag leads to one
        // opacity change rather than one per pixel.
        opacitySlider->setChangeNotificationOnlyOnRelease (true);
        opacitySlider->setBounds (192, 15, 33, 14);
        opacitySlider->setRange (0.0, 1.0, 0.01);
        opacitySlider->setSliderSnapsToMousePosition (false);
        // The starting value is set before the listener is added and without a notification;
        // otherwise building the row would count as an opacity edit.
        opacitySlider->setValue (shown->opacity, juce::dontSendNotification);
        opacitySlider->addListener (this);
        opacitySlider->setPopupDisplayEnabled (false, false, nullptr);
        opacitySlider->setSliderStyle (juce::Slider::LinearBarVertical);
        opacitySlider->setTextValueSuffix ("%");
        opacitySlider->setColour (juce::Slider::thumbColourId, juce::Colour (65, 65, 65));
        opacitySlider->setColour (juce::Slider::backgroundColourId, juce::Colour (109, 109, 109));
        opacitySlider->setColour (juce::Slider::textBoxTextColourId, juce::Colour (255, 255, 255));
        opacitySlider->setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (109, 109, 109));
        opacitySlider->setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0, 0, 0));
        opacitySlider->setColour (juce::Slider::textBoxHighlightColourId, juce::Colour (142, 210, 219));
        opacitySlider->setTooltip ("Change the layers opacity click then drag left or right or click in the box then type the number.");
        addAndMakeVisible (opacitySlider);
    }

    if (backgroundEffectRow)
    {
        auto* lock = new SxImageComponent ({});
        const auto lockImage = kitimages::get ("layer_lock");
        lock->setImage (lockImage);
        // The lock is shown at half its pixel size, so an image 40 pixels wide takes up 20.
        lock->setBounds (190, 10, lockImage.getWidth() / 2, lockImage.getHeight() / 2);
        lock->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (lock);
    }

    visibilityButton = new SxImageButton ("layerVisibleCheckbox");
    addAndMakeVisible (visibilityButton);
    SxBounds::set (*visibilityButton, "6, 11, left + 20, top + 20");
    visibilityButton->addListener (this);
    showEye (shown->isVisible() ? "layer_show" : "layer_hide", shown->isVisible() ? "layer_hide" : "layer_show");

    // The button is hidden rather than left out, so showEye() and update() work the same for these
    // layers.
    if (shown->alwaysRender())
        hideVisibilityButton();

    // The row's expression gets the full height, sub-rows included, because a component clips its
    // children to its own bounds.
    replaceHeight (*this, getItemHeight());

    subItemContainer = new SxComponent ("ItemLayerContainer");
    addAndMakeVisible (subItemContainer);
    const int count = shown->getNumSubLayers();
    // The container starts one pixel above the end of the main row and the sub-rows start one
    // pixel down inside it, so the first one begins exactly at getRowHeight().
    SxBounds::set (*subItemContainer, juce::String::formatted ("0, %d, left + parent.width, top + %d",
                                                               getRowHeight() - 1, subRowHeight * count));

    for (int index = 0; index < count; ++index)
    {
        auto* item = new SubLayerItem (shown->getSubLayer (index));
        item->parentItem = this;
        // Parent and controller are set before the sub-row is built, so that it is complete when
        // its controls can first report.
        item->controller = controller;
        item->setName (juce::String::formatted ("SubLayer%d", index));
        // Index 0 is the lowest sub-row. With three of them, index 0 gets y = 1 + 26 * 2 = 53 and
        // index 2 gets y = 1.
        item->setBounds (0, 1 + subRowHeight * (count - 1 - index), subItemContainer->getWidth(), subRowHeight);
        subItemContainer->addAndMakeVisible (item);
        item->buildItem();
        subItems.add (item);
    }

    layoutSubItems();
}

void LayerItem::hideVisibilityButton()
{
    if (visibilityButton != nullptr)
        visibilityButton->setVisible (false);
}

void LayerItem::update()
{
    auto* shown = layer.get();

    if (shown == nullptr)
        return;

    showEye (shown->isVisible() ? "layer_show" : "layer_hide", shown->isVisible() ? "layer_hide" : "layer_show");
    showBackground (getBackgroundImage (shown->isSelected()));

    for (auto* item : subItems)
        item->update();

    // The name can be edited with a single click only while the layer is selected, so the first
    // click on a row selects it and a later one can open the editor.
    if (centreItem != nullptr && centreItem->nameLabel != nullptr)
        centreItem->nameLabel->setEditable (shown->isSelected(), false, false);
}

// Handles the eye and the opacity slider here and hands other controls to the layer. Subclasses
// catch their own controls first and fall back to this method.
void LayerItem::controlChanged (juce::Component* control)
{
    auto* shown = layer.get();

    if (shown == nullptr || control == nullptr)
        return;

    if (control == visibilityButton)
    {
        shown->setVisible (! shown->isVisible());

        // A row without a controller still reaches the stack through its layer.
        if (auto* stack = controller != nullptr ? controller->manager : shown->manager)
        {
            // Nothing above to redo and nothing of this layer to render: the render
            // that follows only recomposes, so the shell may leave its indicator off.
            if (shown->manager != nullptr && ! shown->manager->invalidateAbove (shown, false)
                && (! shown->isVisible() || ! shown->needsRender()))
                if (auto* shell = shown->getShell())
                    shell->suppressRenderIndicatorOnce();

            stack->requestRender (nullptr);
        }

        update();

        // The undo point comes after the visibility has changed and the render has been requested.
        if (shown->layerCallback != nullptr)
            shown->layerCallback->addUndoPoint (0, 0);

        return;
    }

    if (control == opacitySlider)
    {
        shown->opacity = (float) opacitySlider->getValue();
        // The layer gets the slider itself and decides what follows; unlike the eye, this branch
        // requests no render and adds no undo point.
        shown->listOpacityChanged (*opacitySlider);
        return;
    }

    shown->controlChanged (control);
}

void LayerItem::layerNameEdited (const juce::String& newName)
{
    if (auto* shown = layer.get())
        shown->name = newName;
}

// Command or Ctrl adds the row to the selection, a plain click replaces it, and the last argument
// keeps the list's scroll position. A release that ends a drag is ignored.
void LayerItem::mouseUp (const juce::MouseEvent& e)
{
    if (dragging || controller == nullptr || layer == nullptr)
        return;

    controller->setSelection (this, e.mods.isCommandDown() || e.mods.isCtrlDown(), true);
}

//==============================================================================
SubLayerItem* LayerItem::addSubLayerItem (std::unique_ptr<Layer> owned, int index)
{
    auto* shown = layer.get();
    // Kept because owned is empty after the move; the pointer stays usable while the layer holds
    // the sub-layer.
    auto* subLayer = owned.get();

    if (shown == nullptr || subLayer == nullptr || subItemContainer == nullptr)
        return nullptr;

    if (index != -1)
        shown->insertSubLayer (std::move (owned), index);
    else
        shown->addSubLayer (std::move (owned));

    // Both links must be in place before the sub-row's buildItem(), whose update() reads the
    // parent to choose between a normal and a dimmed eye.
    subLayer->parent = shown;
    subLayer->layerCallback = shown->layerCallback;

    // The current y is written into the expression along with the new height, so the row grows
    // where it stands. getItemHeight() already counts the new sub-layer at this point.
    if (auto expression = SxBounds::rebuild (SxBounds::get (*this), 1, juce::String (getY())))
        if (auto withHeight = SxBounds::rebuild (*expression, 3, "top + " + juce::String (getItemHeight())))
            SxBounds::set (*this, *withHeight);

    auto* item = new SubLayerItem (subLayer);
    item->parentItem = this;
    item->controller = controller;
    item->setName (juce::String::formatted ("SubLayer%d", shown->getNumSubLayers() - 1));
    subItemContainer->addAndMakeVisible (item);
    SxBounds::set (*item, "0, 0, left + parent.width, top + 26");
    item->buildItem();

    // insertSubLayer() places after index, so the row belongs at index + 1. With rows A, B and
    // index 0, both lists become A, new, B.
    if (index != -1)
        subItems.insert (index + 1, item);
    else
        subItems.add (item);

    // Sized from subItems, so this must follow the insertion above.
    SxBounds::set (*subItemContainer, juce::String::formatted ("0, %d, left + parent.width, top + %d",
                                                               getRowHeight() - 1, subRowHeight * subItems.size()));
    layoutSubItems();

    // This row may have become taller, so the controller lays out the whole list again.
    if (controller != nullptr)
        controller->layoutItems();

    return item;
}

// Slides the sub-rows to their slots, where k counts from the top and the array from the bottom:
// of three rows, subItems[2] goes to y = 1, subItems[1] to 27 and subItems[0] to 53. Despite its
// name, animate = false still slides the rows; it only leaves out one that is being dragged.
void LayerItem::placeSubItems (bool animate)
{
    const int n = subItems.size();

    for (int k = 0; k < n; ++k)
    {
        auto* item = subItems[n - 1 - k];

        if (! animate && item->dragging)
            continue;

        // The pixel bounds given to the animator take over from any expression the sub-row had.
        SxBounds::dropPositioner (*item);
        animator.animateComponent (item, { 0, 1 + subRowHeight * k, item->getWidth(), item->getHeight() },
                                   item->getAlpha(), 150, false, 0.5, 0.5, 0);
    }
}

void LayerItem::layoutSubItems()
{
    placeSubItems (true);

    if (! subItems.isEmpty())
        startTimer (subItemsMoveTimer, subItemsSettleMs);
}

// Compares the dragged row's centre with each slot's centre. Three slots have their centres at 14,
// 40 and 66; a row dragged to y = 30 has its centre at 43, so it lands in the middle slot, index
// 1. On a tie the upper slot wins, because only a strictly smaller distance replaces the best one.
int LayerItem::getDropIndex (SubLayerItem* item) const
{
    int result = subItems.indexOf (item);
    const int n = subItems.size();
    const int centre = item->getY() + item->getHeight() / 2;
    int best = 10000;

    for (int k = 0; k < n; ++k)
    {
        const int i = n - 1 - k;
        const int slotCentre = subItems[i]->getItemHeight() / 2 + subRowHeight * k + 1;
        const int distance = std::abs (slotCentre - centre);

        if (distance < best)
        {
            best = distance;
            result = i;
        }
    }

    return result;
}

// Moves the sub-layer and its row to index, counted after the row has been taken out. Moving A in
// A, B, C to index 2 leaves B, C and then gives B, C, A; the layer gets the same order from
// insertSubLayer() with position 1.
void LayerItem::moveSubLayerItem (int index, SubLayerItem* item)
{
    auto* shown = layer.get();
    const int current = subItems.indexOf (item);

    if (shown == nullptr || current < 0 || current == index || item->getLayer() == nullptr)
        return;

    // The rows are reordered only once the layer has really given up the sub-layer, which keeps
    // the two lists the same.
    if (auto owned = shown->removeSubLayer (item->getLayer()))
    {
        subItems.remove (current);
        subItems.insert (index, item);

        // insertSubLayer places after a position; -1 puts it first.
        shown->insertSubLayer (std::move (owned), index - 1);
    }

    // The flag makes placeSubItems() pass over this row, so it stays where the mouse has it while
    // the others close up around it.
    item->dragging = true;
    placeSubItems (false);
    item->dragging = false;
}

void LayerItem::timerCallback (int timerId)
{
    // Stopping the timer first makes it fire once per layoutSubItems() call.
    stopTimer (timerId);

    if (timerId == subItemsMoveTimer)
        for (auto* item : subItems)
            animator.fadeIn (item, 150);
}

//==============================================================================
CorvellaLayerItem::CorvellaLayerItem (Layer* layerToShow, int* blendIndexToUse)
    : LayerItem (layerToShow), blendIndex (blendIndexToUse)
{
}

juce::String CorvellaLayerItem::getBackgroundImage (bool selected) const
{
    return selected ? "layer_layer_large_selected" : "layer_layer_large_inactive";
}

void CorvellaLayerItem::controlChanged (juce::Component* control)
{
    auto* shown = layer.get();

    // The null test on control matters, since blendBox is null until buildItem() has run and would
    // otherwise match a null control.
    if (shown != nullptr && control != nullptr && control == blendBox)
        shown->listBlendStyleChosen (blendBox->getSelectedId(), *blendBox);
    else
        LayerItem::controlChanged (control);
}

// Only collects the entry; the box is filled in buildItem(), so entries have to be added before
// that. The two arrays are parallel and must grow together.
void CorvellaLayerItem::addBlendItem (const juce::String& text, int id)
{
    blendNames.add (text);
    blendIds.add (id);
}

void CorvellaLayerItem::buildItem()
{
    LayerItem::buildItem();

    // Also protects blendIndex, which points into the layer and must not be read once the layer is
    // gone.
    if (layer == nullptr)
        return;

    blendBox = new SxComboBox ("paintComboBox", 120, false);
    addAndMakeVisible (blendBox);
    SxBounds::set (*blendBox, "80, 38, left + 100, top + 17");
    const juce::Colour white (255, 255, 255), black (0, 0, 0);
    blendBox->setColour (juce::ComboBox::backgroundColourId, white);
    blendBox->setColour (juce::ComboBox::textColourId, black);
    blendBox->setColour (juce::ComboBox::buttonColourId, white);
    blendBox->setColour (juce::PopupMenu::backgroundColourId, white);
    blendBox->setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (139, 139, 139));
    blendBox->setColour (juce::PopupMenu::textColourId, black);
    blendBox->setColour (juce::PopupMenu::highlightedTextColourId, black);
    blendBox->addListener (this);

    for (int i = 0; i < blendNames.size(); ++i)
        blendBox->addItem (blendNames[i], blendIds[i]);

    // The layer's index starts at 0 but combo box ids start at 1, because 0 means no selection:
    // index 3 selects id 4. No notification is sent, so showing the current mode does not choose
    // it again.
    if (blendIndex != nullptr)
        blendBox->setSelectedId (*blendIndex + 1, juce::dontSendNotification);
}

//==============================================================================
SubLayerItem::SubLayerItem (Layer* subLayer)
    : LayerItem (subLayer)
{
}

// Replaces the base version without calling it, so a sub-row has no opacity slider and no
// container. With subItemContainer null, addSubLayerItem() refuses to nest further rows.
void SubLayerItem::buildItem()
{
    auto* shown = layer.get();

    if (shown == nullptr)
        return;

    backgroundImage = new SxImageComponent ({});
    addAndMakeVisible (backgroundImage);
    SxBounds::set (*backgroundImage, "0, 0, left + parent.width, top + 26");
    showBackground (shown->isSelected() ? "sublayer_fx_selected" : "sublayer_fx_inactive");

    centreItem = new SubLayerCenterItem (shown->getName(), this);
    centreItem->buildItem();
    centreItem->setSize (100, 20);
    addAndMakeVisible (centreItem);
    centreItem->setCentrePosition (130, 14);
    centreItem->ownerItem = this;

    visibilityButton = new SxImageButton ("layerVisibleCheckbox");
    addAndMakeVisible (visibilityButton);
    SxBounds::set (*visibilityButton, "43, 3, left + 20, top + 20");
    visibilityButton->setTooltip ("Click to hide or show the chosen layer");
    visibilityButton->addListener (this);
    // Gives the eye its images, which were not set when the button was made.
    update();
}

// A visible sub-layer under a hidden layer gets the dimmed eye, so its own setting can still be
// read although its parent is off.
void SubLayerItem::update()
{
    auto* shown = layer.get();

    if (shown == nullptr)
        return;

    const bool parentVisible = shown->parent == nullptr || shown->parent->isVisible();

    if (parentVisible)
        showEye (shown->isVisible() ? "layer_show" : "layer_hide", shown->isVisible() ? "layer_hide" : "layer_show");
    else
        showEye (shown->isVisible() ? "layer_dim" : "layer_hide", shown->isVisible() ? "layer_hide" : "layer_dim");

    showBackground (shown->isSelected() ? "sublayer_fx_selected" : "sublayer_fx_inactive");
}

// The eye reports through subLayerChanged() instead of the base row's render request and undo
// point, so this branch must return before reaching the base method.
void SubLayerItem::controlChanged (juce::Component* control)
{
    auto* shown = layer.get();

    if (shown == nullptr || control == nullptr)
        return;

    if (control == visibilityButton)
    {
        shown->setVisible (! shown->isVisible());

        if (auto* subLayer = dynamic_cast<SubLayer*> (shown))
            subLayer->subLayerChanged();

        update();
        return;
    }

    LayerItem::controlChanged (control);
}

// Selects on the press, without looking at modifier keys, so a sub-row always replaces the
// selection; it also lets the list scroll. The release repeats the same call.
void SubLayerItem::mouseDown (const juce::MouseEvent&)
{
    if (! dragging && controller != nullptr && layer != nullptr)
        controller->setSelection (this, false, false);
}

void SubLayerItem::mouseUp (const juce::MouseEvent& e)
{
    mouseDown (e);
}
