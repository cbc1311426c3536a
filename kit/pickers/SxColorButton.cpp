/*
 * Paints a flat colour swatch, using a computed highlight fill while the mouse is over it or
 * pressing it. The frame colour is not drawn itself: it selects between no frame, a single black
 * one, and a white one with black inside. New colours take effect through a repaint.
 */
#include "kit/pickers/SxColorButton.h"

namespace
{
constexpr int pressedDrop = 90, hoverDrop = 40;
// Channels that end up darker than this are lifted by it, so the look stays visible on dark swatches.
constexpr int liftBelow = 90;
// A transparent swatch still shows a faint highlight.
constexpr juce::uint8 transparentHighlightAlpha = 40;

// Pressed (drop 90), 200 becomes 110, while 100 falls to 10 and is lifted to 100. A channel equal
// to the drop is not lowered, so 90 stays 90. The result stays within 0 to 255, so the cast loses
// nothing.
juce::uint8 highlightChannel (juce::uint8 c, int drop)
{
    int v = c > drop ? c - drop : c;
    if (v < liftBelow)
        v += liftBelow;
    return (juce::uint8) v;
}
} // namespace

SxColorButton::SxColorButton (const juce::String& name, juce::Colour c, juce::Colour frame, bool frameDrawn)
    : juce::Button (name), colour (c), frameColour (frame), drawFrame (frameDrawn)
{
    repaint();
}

void SxColorButton::setColours (juce::Colour newColour, juce::Colour newFrameColour)
{
    colour = newColour;
    frameColour = newFrameColour;
    repaint();
}

juce::Colour SxColorButton::highlightFill (juce::Colour c, bool isDown)
{
    const int drop = isDown ? pressedDrop : hoverDrop;
    return juce::Colour (highlightChannel (c.getRed(), drop), highlightChannel (c.getGreen(), drop),
                         highlightChannel (c.getBlue(), drop),
                         c.getAlpha() == 0 ? transparentHighlightAlpha : c.getAlpha());
}

void SxColorButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    const int w = getWidth(), h = getHeight();

    // Pressed wins over hovered when both are set, since highlightFill() looks only at
    // isButtonDown.
    if (isButtonDown || isMouseOver)
    {
        if (frameColour.getAlpha() == 0)
            return;

        g.fillAll (highlightFill (colour, isButtonDown));

        if (drawFrame)
        {
            g.setColour (juce::Colours::black);
            g.drawRect (1, 1, w - 2, h - 2, 1);
            g.setColour (juce::Colours::white);
            g.drawRect (0, 0, w, h, 1);
        }
        return;
    }

    g.fillAll (colour);

    if (! drawFrame || frameColour.getAlpha() == 0)
        return;

    g.setColour (juce::Colours::black);

    // A black frame needs just the outer ring; other visible frame colours get the white and black
    // pair, which shows on light and dark surroundings.
    if (frameColour == juce::Colours::black)
    {
        g.drawRect (0, 0, w, h, 1);
        return;
    }

    g.drawRect (1, 1, w - 2, h - 2, 1);
    g.setColour (juce::Colours::white);
    g.drawRect (0, 0, w, h, 1);
}
