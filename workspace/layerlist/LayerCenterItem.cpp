/*
 * Builds the name area of a layer row and of a sub-layer row, and turns clicks and edits on it
 * into calls to others. An edited name goes to callback, while a click goes through ownerItem to
 * the controller's setSelection. Both kinds of row listen to the mouse on their label, because the
 * label covers most of the area and would otherwise keep the clicks.
 */
#include "workspace/layerlist/LayerCenterItem.h"

#include "kit/buttons/SxImageComponent.h"
#include "kit/layout/SxBounds.h"
#include "kit/looks/KitImages.h"
#include "kit/looks/SxLabel.h"
#include "layers/stack/Layer.h"
#include "workspace/layerlist/LayerController.h"
#include "workspace/layerlist/LayerItem.h"

LayerCenterItem::LayerCenterItem (const juce::String& nameToShow, LayerCenterItemCallback* callbackToUse)
    : callback (callbackToUse), name (nameToShow)
{
}

LayerCenterItem::~LayerCenterItem()
{
    // The label is still alive at this point, and it must not go on holding a pointer to a
    // listener that is being destroyed.
    if (nameLabel != nullptr)
        nameLabel->removeMouseListener (this);
}

void LayerCenterItem::buildItem()
{
    auto* background = new SxImageComponent ({});
    addAndMakeVisible (background);
    SxBounds::set (*background, "0, 0, left + parent.width, top + parent.height");
    background->setImage (kitimages::get ("layer_name_bkgnd"));
    background->setInterceptsMouseClicks (false, false);

    nameLabel = new SxLabel ({}, name);
    addAndMakeVisible (nameLabel);
    SxBounds::set (*nameLabel, "3, -1, left + 95, top + 22");
    nameLabel->setFont (juce::Font (12.0f));
    nameLabel->setJustificationType (juce::Justification::centred);
    nameLabel->addListener (this);
    // The second argument also passes on events from the label's own children, such as its text
    // editor.
    nameLabel->addMouseListener (this, true);

    const juce::Colour white (255, 255, 255), highlight (142, 210, 219);
    nameLabel->setColour (juce::Label::textColourId, white);
    nameLabel->setColour (juce::Label::backgroundColourId, juce::Colours::transparentWhite);
    nameLabel->setColour (juce::Label::outlineColourId, juce::Colours::transparentWhite);
    nameLabel->setColour (juce::Label::backgroundWhenEditingColourId, juce::Colours::transparentBlack);
    nameLabel->setColour (juce::Label::textWhenEditingColourId, white);
    nameLabel->setColour (juce::TextEditor::highlightedTextColourId, white);
    nameLabel->setColour (juce::TextEditor::highlightColourId, highlight);
    nameLabel->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    nameLabel->setColour (juce::TextEditor::shadowColourId, juce::Colours::transparentBlack);
    nameLabel->setColour (juce::CaretComponent::caretColourId, white);
}

void LayerCenterItem::labelTextChanged (juce::Label* label)
{
    if (callback != nullptr)
        callback->layerNameEdited (label->getText());
}

void LayerCenterItem::mouseUp (const juce::MouseEvent&)
{
    // The controller sets dragging while a row is dragged or the list is scrolled by it, so a
    // release that ends such a movement does not change the selection.
    if (ownerItem == nullptr || ownerItem->controller == nullptr || ownerItem->dragging)
        return;

    auto* layer = ownerItem->getLayer();

    // A click on a row that is already selected does nothing, which leaves a selection of several
    // layers whole.
    if (layer == nullptr || layer->isSelected())
        return;

    ownerItem->controller->setSelection (ownerItem, false, false);
}

void SubLayerCenterItem::buildItem()
{
    nameLabel = new SxLabel ({}, name);
    addAndMakeVisible (nameLabel);
    SxBounds::set (*nameLabel, "0, 0, left + 95, top + 20");
    nameLabel->setFont (juce::Font (12.0f));
    nameLabel->setJustificationType (juce::Justification::centred);
    nameLabel->setColour (juce::Label::textColourId, juce::Colour (52, 52, 52));
    nameLabel->addListener (this);
    nameLabel->addMouseListener (this, true);
}

void SubLayerCenterItem::mouseUp (const juce::MouseEvent&)
{
    // There is no test for dragging here, because the controller does not drag sub-layer rows.
    if (ownerItem == nullptr || ownerItem->controller == nullptr)
        return;

    auto* layer = ownerItem->getLayer();

    if (layer == nullptr || layer->isSelected())
        return;

    ownerItem->controller->setSelection (ownerItem, false, false);
}
