/*
 * Builds and wires the children that several slider widgets have in common, and carries out the
 * two halves of a colour pick: storing the word and showing it. The add functions create a child,
 * make it visible in the parent and return it for the caller to place or keep.
 */
#include "kit/sliders/SliderParts.h"

#include "kit/looks/SxKitLabels.h"
#include "kit/sliders/SxSlider.h"

namespace
{
constexpr int captionWidth = 190, captionHeight = 23;
// Light sky blue, opaque: a chip's colour until the owner's word is shown.
constexpr juce::uint32 chipStartWord = 0xFACE87FFu;
} // namespace

namespace sliderparts
{
juce::Label* addCaption (juce::Component& parent, const juce::String& name, const juce::String& text, int y)
{
    auto* label = makeKitCaptionLabel (name, text, juce::Justification::left);
    parent.addAndMakeVisible (label);
    label->setBounds (0, y, captionWidth, captionHeight);
    return label;
}

SxSliderBase* addSlider (juce::Component& parent, const juce::String& name, juce::Component* popupParent)
{
    auto* s = new SxSliderBase (name);
    parent.addAndMakeVisible (s);
    SxSlider::applyKitSliderSettings (*s, popupParent);
    // Set after the kit settings so that this popup parent is the one that counts. The bubble
    // shows while dragging, not on hover.
    s->setPopupDisplayEnabled (true, false, popupParent);
    return s;
}

SxColorPicker* addChip (juce::Component& parent, const juce::String& name, bool fullWindow, SxColorPickerCallback* callback)
{
    auto* chip = new SxColorPicker (name, juce::Colours::white, juce::Colours::white, fullWindow);
    parent.addAndMakeVisible (chip);
    chip->callback = callback;
    chip->setColour (chipStartWord);
    return chip;
}

// The word is written before the owner is told, so an owner that reads it in controlChanged sees
// the new colour. Without a bound word the owner is still told.
void storePick (juce::uint32* bound, juce::uint32 word, SxControlChangedCallback* owner, juce::Component* reported)
{
    if (bound != nullptr)
        *bound = word;

    if (owner != nullptr)
        owner->controlChanged (reported);
}

void showWord (SxColorPicker* chip, const juce::uint32* word)
{
    if (chip == nullptr)
        return;

    // A null word leaves the chip's present colour in place.
    if (word != nullptr)
        chip->setColour (*word);

    chip->repaint();
}
} // namespace sliderparts
