#pragma once

#include "kit/SxCallbacks.h"

/** A swatch button of one colour, with a darker pressed look and a
    lighter hover look. A fully transparent frame colour makes the hover and
    pressed looks paint nothing, so the parent shows through. */
class SxColorButton : public juce::Button,
                      public SxUpdateComponent
{
public:
    SxColorButton (const juce::String& name, juce::Colour colour, juce::Colour frameColour, bool drawFrame);

    void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

    /** The fill of the pressed (isDown) or hovered look for colour; each channel
        is lowered by 90 (pressed) or 40 (hovered) when above it, then raised by
        90 when below 90; a transparent colour gets alpha 40. */
    static juce::Colour highlightFill (juce::Colour colour, bool isDown);

    juce::Colour getColour() const noexcept { return colour; }
    juce::Colour getFrameColour() const noexcept { return frameColour; }

    /** Shows another colour and frame colour (a list of swatches reused for new entries). */
    void setColours (juce::Colour newColour, juce::Colour newFrameColour);

private:
    juce::Colour colour;
    juce::Colour frameColour;
    const bool drawFrame;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxColorButton)
};
