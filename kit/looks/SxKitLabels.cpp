/*
 * Builds the caption labels for dark panels, all in one font and near-white colour; the caller
 * chooses only name, text and justification.
 */
#include "kit/looks/SxKitLabels.h"

namespace
{
constexpr float captionFontHeight = 12.0f;
constexpr juce::uint8 captionGrey = 250;
} // namespace

juce::Colour kitCaptionTextColour()
{
    return juce::Colour (captionGrey, captionGrey, captionGrey);
}

juce::Label* makeKitCaptionLabel (const juce::String& name, const juce::String& text,
                                  juce::Justification justification)
{
    auto* label = new juce::Label (name, text);
    label->setFont (juce::Font (captionFontHeight, juce::Font::plain));
    label->setColour (juce::Label::textColourId, kitCaptionTextColour());
    label->setJustificationType (justification);
    // The second false covers child components too.
    label->setInterceptsMouseClicks (false, false);
    return label;
}
