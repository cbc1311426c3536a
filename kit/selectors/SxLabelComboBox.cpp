/*
 * Builds a caption and a combo box side by side and relays the box's changes to the owner. Adding,
 * selecting and reading items go straight to the box, which holds the selection; the row keeps
 * none itself. Changes are handed on whether they came from selectItem or from the user.
 */
#include "kit/selectors/SxLabelComboBox.h"

#include "kit/layout/SxBounds.h"
#include "kit/selectors/SxComboBox.h"
#include "kit/buttons/SxImageComponent.h"
#include "kit/looks/SxLabel.h"
#include "kit/lists/ListImages.h"

namespace
{
const juce::Colour captionColour (250, 250, 250);
constexpr float captionFontHeight = 12.0f;
constexpr int captionWidth = 190;
} // namespace

SxLabelComboBox::SxLabelComboBox (const juce::String& name, const juce::String& caption, juce::ComboBox::Listener* o)
    : SxComponent (name), owner (o)
{
    SxBounds::set (*this, "0, 0, left + parent.width, top + 20");

    label = std::make_unique<SxLabel> ("SxLabelSliderLabel", caption);
    label->setFont (juce::Font (captionFontHeight));
    label->setColour (juce::Label::textColourId, captionColour);
    label->setBounds (0, 1, captionWidth, 23);
    label->setJustificationType (juce::Justification::centredLeft);
    label->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label.get());

    constexpr int listArgument = 120;
    // A height above 0 makes the box open the kit's scrolling list, its item area here at most 120
    // px high.
    comboBox = std::make_unique<SxComboBox> (name, listArgument, false);
    comboBox->setColour (juce::ComboBox::backgroundColourId, juce::Colour (65, 65, 65));
    addAndMakeVisible (comboBox.get());
    SxBounds::set (*comboBox, "0, 0, left + parent.width, top + 24");
    comboBox->addListener (this);
    // Follows the caption's measured text, not its fixed 190 px: text 60 wide puts the left edge
    // at 65.
    SxBounds::set (*comboBox, juce::String (label->getTextWidth()) + " + 5, 0, left + parent.width - left, top + parent.height");
}

void SxLabelComboBox::addItem (const juce::String& text, int itemId) { comboBox->addItem (text, itemId); }
void SxLabelComboBox::selectItem (int itemId) { comboBox->setSelectedId (itemId, juce::sendNotification); }
int SxLabelComboBox::getSelectedId() { return comboBox->getSelectedId(); }

// The owner receives the inner box, not this row.
void SxLabelComboBox::comboBoxChanged (juce::ComboBox* box)
{
    if (owner != nullptr)
        owner->comboBoxChanged (box);
}
