/*
 * Keeps a colour chip in step with a packed word held elsewhere. A pick arrives in colourChosen,
 * which writes the word, tells the owner and then calls update to read the word back into the
 * chip. The word is held by raw pointer, so it must outlive the row or be replaced.
 */
#include "kit/pickers/SxLabelColorPicker.h"

#include "kit/layout/SxBounds.h"
#include "kit/looks/SxKitLabels.h"

SxLabelColorPicker::SxLabelColorPicker (const juce::String& name, const juce::String& caption,
                                        juce::uint32* bound, bool large, bool fullWindow)
    : SxComponent (name), boundColour (bound)
{
    setBounds (large ? "0, 0, left + parent.width, top + 60" : "0, 0, left + parent.width, top + 35");

    label = makeKitCaptionLabel ("SxLabelColorPickerLabel", caption, juce::Justification::centredRight);
    addAndMakeVisible (label);
    // In a compact row 400 pixels wide the label spans 183 to 373 and the chip starts at 376.
    SxBounds::set (*label, large ? "parent.width - 50 - 10 - 150, (parent.height / 2) - 5, left + 150, top + 23"
                                 : "parent.width - (23  - 1) - 5 - 190, 0, left + 190, top + 23");

    picker = new SxColorPicker (name + "Color", juce::Colours::white, juce::Colours::white, fullWindow);
    addAndMakeVisible (picker);
    SxBounds::set (*picker, large ? "parent.width - 50 - 1, 10, left + 50, top + 50"
                                  : "parent.width - 23 - 1, 0, left + 23, top + 23");
    picker->callback = this;

    if (boundColour != nullptr)
        picker->setColour (*boundColour);
}

void SxLabelColorPicker::colourChosen (SxColorPicker*, juce::uint32 word)
{
    if (boundColour == nullptr || *boundColour == word)
        return;

    *boundColour = word;

    if (owner != nullptr)
        owner->controlChanged (this);

    // Comes after the owner's call, so a word the owner adjusted there is what the chip shows.
    update();
}

void SxLabelColorPicker::update()
{
    if (boundColour != nullptr)
        picker->setColour (*boundColour);

    picker->repaint();
}

void SxLabelColorPicker::buttonClicked (juce::Button*)
{
    if (owner != nullptr)
        owner->controlChanged (this);
}
