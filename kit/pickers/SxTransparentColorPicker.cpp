/*
 * Keeps the picker's alpha on by passing true to the base class from both the constructor and the
 * override, and paints a chip of four black and white squares that is tinted while pressed or
 * hovered.
 */
#include "kit/pickers/SxTransparentColorPicker.h"

namespace
{
// The chip's pressed and hover overlays, as on the colour picker.
constexpr float pressedShade = 0.2f, highlightOpacity = 0.35f;
} // namespace

SxTransparentColorPicker::SxTransparentColorPicker (const juce::String& name, juce::Colour colour,
                                                    juce::Colour frameColour, bool fullWindow)
    : SxColorPicker (name, colour, frameColour, fullWindow)
{
    SxColorPicker::setAlphaEnabled (true);
}

void SxTransparentColorPicker::setAlphaEnabled (bool)
{
    // The argument is dropped. The base is named outright because an unqualified call would come
    // back to this override without end.
    SxColorPicker::setAlphaEnabled (true);
}

//==============================================================================
SxTransparencyColorButton::SxTransparencyColorButton (const juce::String& name)
    : juce::Button (name)
{
}

void SxTransparencyColorButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    const int w = getWidth(), h = getHeight();
    // The right and bottom squares take the remainder of an odd size: a width of 25 splits into 12
    // and 13, leaving no gap.
    const int halfW = w / 2, halfH = h / 2;

    g.setColour (juce::Colours::white);
    g.fillRect (0, 0, halfW, halfH);
    g.fillRect (halfW, halfH, w - halfW, h - halfH);
    g.setColour (juce::Colours::black);
    g.fillRect (halfW, 0, w - halfW, halfH);
    g.fillRect (0, halfH, halfW, h - halfH);

    if (isButtonDown)
        g.fillAll (juce::Colour::greyLevel (pressedShade).withAlpha (highlightOpacity));
    else if (isMouseOver)
        g.fillAll (juce::Colours::white.withAlpha (highlightOpacity));

    // Drawn after the overlay, so the frame keeps its full black and white.
    g.setColour (juce::Colours::black);
    g.drawRect (1, 1, w - 2, h - 2, 1);
    g.setColour (juce::Colours::white);
    g.drawRect (0, 0, w, h, 1);
}
