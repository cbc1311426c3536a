#pragma once

#include "kit/SxCallbacks.h"

/** A text button drawn as a rounded rectangle in four packed colours (alpha in
    the low byte); pressed it uses the down colours and a thicker outline.
    Hovering changes nothing. Clicks go to the framework's button listeners. */
class SxRoundRectangleButton : public juce::Button,
                               public SxUpdateComponent
{
public:
    SxRoundRectangleButton (const juce::String& name, const juce::String& caption, const juce::String& tooltip,
                            int cornerSize, juce::uint32 outline, juce::uint32 downOutline,
                            juce::uint32 fill, juce::uint32 downFill);
    ~SxRoundRectangleButton() override;

    void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

    int cornerSize;
    juce::uint32 outlineColour, downOutlineColour, fillColour, downFillColour;
    juce::String caption;
    std::unique_ptr<juce::Label> captionLabel; // only with a caption

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxRoundRectangleButton)
};

/** The caption label shared by the kit's text buttons: named after the button
    with "label", 12-point text in light grey over the whole button, centred,
    letting clicks through to the button. */
std::unique_ptr<juce::Label> makeButtonCaptionLabel (juce::Button& button, const juce::String& caption);
