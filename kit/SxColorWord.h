#pragma once

#include "core/SxPixelHelpers.h"

#include <juce_graphics/juce_graphics.h>

/** Colours cross the kit's interfaces as packed colour words (alpha in the low
    byte, then red, green, blue); inside widgets they are framework colours. */
inline juce::Colour colourFromSxWord (juce::uint32 word) noexcept
{
    return juce::Colour (sxRed (word), sxGreen (word), sxBlue (word), sxAlpha (word));
}

inline juce::uint32 sxWordFromColour (juce::Colour colour) noexcept
{
    return makeSxColour (colour.getAlpha(), colour.getRed(), colour.getGreen(), colour.getBlue());
}
