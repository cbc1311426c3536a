/*
 * Joins a slider, a caption and a colour chip, and keeps the chip in step with a colour word that
 * belongs to someone else. A pick travels from the chip to colourChosen, into the bound word, on
 * to the owner and back to the chip through update. The bound word must stay valid while it is
 * set.
 */
#include "kit/sliders/SxColorChipSelectionSlider.h"

#include "kit/layout/SxBounds.h"
#include "kit/looks/SxKitLabels.h"

namespace
{
constexpr int captionWidth = 190, captionHeight = 23, compactCaptionTop = 5;
// The chip's first colour until the owner's word is shown: light sky blue, opaque.
constexpr juce::uint32 initialChipWord = 0xFACE87FFu;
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

    // At a width of 200 the compact slider spans 60 to 140, its third value being the right edge
    // itself; the normal one spans 5 to 150. The chip starts at 155 in both.
    SxBounds::set (*slider, compact ? "60, 0, parent.width - 5 - 55, top + 34"
                                    : "5, 10, left + parent.width - 5 - 50, top + 34");

    chip = new SxColorPicker (name + "Color", juce::Colours::white, juce::Colours::white, fullWindow);
    addAndMakeVisible (chip);
    SxBounds::set (*chip, compact ? "parent.width - 1 - 44, 6, left + 44, top + 23"
                                  : "parent.width - 1 - 44, 16, left + 44, top + 23");
    chip->callback = this;
    chip->setColour (initialChipWord);
}

// The word is stored before the owner is told, so the owner can read it, or replace it, and update
// then shows the result. With no bound word the owner still hears of the pick. The owner must not
// delete this widget in controlChanged, because update runs afterwards.
void SxColorChipSelectionSlider::colourChosen (SxColorPicker*, juce::uint32 word)
{
    if (boundColour != nullptr)
        *boundColour = word;

    // No comparison: the same word again is still a pick the owner hears of.
    if (owner != nullptr)
        owner->controlChanged (this);

    update();
}

void SxColorChipSelectionSlider::update()
{
    SxSlider::update();

    if (boundColour != nullptr)
        chip->setColour (*boundColour);

    chip->repaint();
}
