/*
 * Lays out a slider with its caption either above it or to its left. The constructor creates and
 * sizes the caption once, and the layout method then only moves it and gives the slider new
 * bounds, so the two arrangements can be swapped at run time.
 */
#include "kit/sliders/SxLabelSlider.h"

#include "kit/layout/SxBounds.h"
#include "kit/looks/SxKitLabels.h"
#include "kit/looks/SxLabel.h"

namespace
{
constexpr int captionWidth = 190, captionHeight = 23;
constexpr int compactCaptionTop = 5;
constexpr float captionFontHeight = 12.0f;
} // namespace

SxLabelSlider::SxLabelSlider (const juce::String& name, juce::Component* popupParent,
                              const juce::String& captionText, bool isCompact)
    : SxSlider (name, popupParent), compact (isCompact)
{
    setBounds (compact ? "0, 0, left + parent.width, top + 34" : "0, 0, left + parent.width, top + 44");

    caption = new SxLabel ("SxLabelSliderLabel", captionText);
    caption->setFont (juce::Font (captionFontHeight, juce::Font::plain));
    caption->setColour (juce::Label::textColourId, kitCaptionTextColour());
    addAndMakeVisible (caption);
    caption->setSize (captionWidth, captionHeight);
    caption->setJustificationType (juce::Justification::centredLeft);
    // In the stacked layout the caption covers 0 to 23 and the slider starts at 10, so a caption
    // that took the mouse would block the slider's upper part.
    caption->setInterceptsMouseClicks (false, false);

    layOutCaptionAndSlider();
}

void SxLabelSlider::setCompact (bool isCompact)
{
    compact = isCompact;
    layOutCaptionAndSlider();
}

void SxLabelSlider::layOutCaptionAndSlider()
{
    caption->setTopLeftPosition (0, compact ? compactCaptionTop : 0);

    // Stacked in a row 300 wide, the slider runs from 5 to 300. Compact, it starts where the
    // caption text ends: a text 60 wide gives 60 to 300. That width is written into the bounds as
    // a number, so a changed caption text needs another setCompact call.
    if (! compact)
        SxBounds::set (*slider, "5, 10, left + parent.width - 5, top + 34");
    else
        SxBounds::set (*slider, juce::String (caption->getTextWidth()) + ", 2, left + parent.width - left, top + 34");
}
