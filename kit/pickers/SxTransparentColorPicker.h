#pragma once

#include "kit/pickers/SxColorPicker.h"

/** A colour picker that always shows and reports alpha: its chip shows the
    colour's alpha (a checkerboard at alpha 0) and its selector has the alpha
    section, whatever setAlphaEnabled is later asked. */
class SxTransparentColorPicker : public SxColorPicker
{
public:
    SxTransparentColorPicker (const juce::String& name, juce::Colour colour, juce::Colour frameColour, bool fullWindow);

    /** Alpha stays on: turning it off is ignored. */
    void setAlphaEnabled (bool enabled) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxTransparentColorPicker)
};

/** A chip of four black and white squares (white at the top left) standing for
    "no colour"; a plain framework button otherwise. */
class SxTransparencyColorButton : public juce::Button,
                                  public SxUpdateComponent
{
public:
    explicit SxTransparencyColorButton (const juce::String& name);
    void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxTransparencyColorButton)
};
