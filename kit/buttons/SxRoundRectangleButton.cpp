/*
 * Draws the rounded shape in paintButton and leaves the text to a child label made once in the
 * constructor, so painting never deals with the caption.
 */
#include "kit/buttons/SxRoundRectangleButton.h"

#include "kit/looks/SxColorComponent.h"
#include "kit/layout/SxBounds.h"

// The caller owns the returned label; the button only holds it as a child, so the caller must keep
// the pointer for as long as the caption should show.
std::unique_ptr<juce::Label> makeButtonCaptionLabel (juce::Button& button, const juce::String& caption)
{
    constexpr float captionFontHeight = 12.0f;
    auto label = std::make_unique<juce::Label> (button.getName() + "label", caption);
    label->setFont (juce::Font (captionFontHeight));
    label->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
    // The label joins the button before its bounds are set, because the expression refers to the
    // parent's size: in a 100 by 24 button it runs from 0, 0 to 100, 24.
    button.addAndMakeVisible (label.get());
    SxBounds::set (*label, "0, 0, left + parent.width, top + parent.height");
    label->setJustificationType (juce::Justification::centred);
    label->setInterceptsMouseClicks (false, false);
    return label;
}

SxRoundRectangleButton::SxRoundRectangleButton (const juce::String& name, const juce::String& text,
                                                const juce::String& tooltip, int corner, juce::uint32 outline,
                                                juce::uint32 downOutline, juce::uint32 fill, juce::uint32 downFill)
    : juce::Button (name), cornerSize (corner), outlineColour (outline), downOutlineColour (downOutline),
      fillColour (fill), downFillColour (downFill), caption (text)
{
    setComponentID (name);
    setTooltip (tooltip);

    // The label takes its own copy of the text, so changing caption later does not change what is
    // shown.
    if (caption.isNotEmpty())
        captionLabel = makeButtonCaptionLabel (*this, caption);
}

SxRoundRectangleButton::~SxRoundRectangleButton() = default;

void SxRoundRectangleButton::paintButton (juce::Graphics& g, bool, bool isButtonDown)
{
    constexpr float downLine = 1.5f, upLine = 1.0f;
    const auto r = getLocalBounds().toFloat();
    g.setOpacity (1.0f);
    g.setColour (colourFromPackedWord (isButtonDown ? downFillColour : fillColour));
    g.fillRoundedRectangle (r, (float) cornerSize);
    // The outline comes after the fill, which would otherwise cover the inner half of the line.
    g.setColour (colourFromPackedWord (isButtonDown ? downOutlineColour : outlineColour));
    g.drawRoundedRectangle (r, (float) cornerSize, isButtonDown ? downLine : upLine);
}
