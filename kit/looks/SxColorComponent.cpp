/*
 * Paints plain areas, a thin line and a badge from the colour stored at that moment, so a changed
 * colour shows with the next repaint.
 */
#include "kit/looks/SxColorComponent.h"

juce::Colour colourFromPackedWord (juce::uint32 word)
{
    // The casts keep the low eight bits of each shift: 0x332211ff gives red 0x11, green 0x22, blue
    // 0x33 and alpha 0xff.
    return juce::Colour ((juce::uint8) (word >> 8), (juce::uint8) (word >> 16), (juce::uint8) (word >> 24), (juce::uint8) word);
}

void ColorComponent::paint (juce::Graphics& g)
{
    g.fillAll (colour);
}

void SxColorComponent::paint (juce::Graphics& g)
{
    g.fillAll (colourFromPackedWord (colour));
}

void ScColorVerticalBar::paint (juce::Graphics& g)
{
    g.setColour (colourFromPackedWord (colour));
    g.drawLine (0.0f, 0.0f, 1.0f, (float) getHeight());
}

void SxNotificationCircleComponent::paint (juce::Graphics& g)
{
    // Text placement: fitted into 90 % of the disc, then nudged by 5 % to sit centred.
    constexpr float textArea = 0.9f, nudge = 0.05f, minimumScale = 0.65f, fontHeight = 26.0f;
    const auto w = (float) getWidth(), h = (float) getHeight();

    // Filled first, so this colour remains visible only in the corners around the disc.
    g.fillAll (colourFromPackedWord (colour));
    g.setColour (juce::Colours::red);
    g.fillEllipse (0.0f, 0.0f, w, h);
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (fontHeight));
    g.drawFittedText ("13+", juce::Rectangle<float> (nudge * w, nudge * h, textArea * w, textArea * h).toNearestInt(),
                      juce::Justification::centred, 1, minimumScale);
}
