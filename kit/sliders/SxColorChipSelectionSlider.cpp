#include "kit/sliders/SxColorChipSelectionSlider.h"

#include "kit/layout/SxBounds.h"
#include "kit/looks/SxKitLabels.h"
#include "kit/sliders/SliderParts.h"

namespace
{
constexpr int captionWidth = 190, captionHeight = 23, compactCaptionTop = 5;
} // namespace

SxColorChipSelectionSlider::SxColorChipSelectionSlider (const juce::String& name, juce::Component* popupParent,
                                                        const juce::String& captionText, juce::uint32* bound,
                                                        bool fullWindow, bool compact)
    : SxSlider (name, popupParent), boundColour (bound)
{
    setBounds ("0, 0, left + parent.width, top + 44");

    caption = makeKitCaptionLabel ("SxLabelSliderLabel", captionText, juce::Justification::centredLeft);
    addAndMakeVisible (caption);
    caption->setBounds (0, compact ? compactCaptionTop : 0, captionWidth, captionHeight);

    SxBounds::set (*slider, compact ? "60, 0, parent.width - 5 - 55, top + 34"
                                    : "5, 10, left + parent.width - 5 - 50, top + 34");

    chip = sliderparts::addChip (*this, name + "Color", fullWindow, this);
    SxBounds::set (*chip, compact ? "parent.width - 1 - 44, 6, left + 44, top + 23"
                                  : "parent.width - 1 - 44, 16, left + 44, top + 23");
}

void SxColorChipSelectionSlider::colourChosen (SxColorPicker*, juce::uint32 word)
{
    // No comparison: the same word again is still a pick the owner hears of.
    sliderparts::storePick (boundColour, word, owner, this);
    update();
}

void SxColorChipSelectionSlider::update()
{
    SxSlider::update();

    sliderparts::showWord (chip, boundColour);
}
