#pragma once

#include "kit/looks/SxColorComponent.h"

/** A framework colour as a packed colour word (alpha in the low byte, then red,
    green, blue); colourFromPackedWord goes the other way. */
inline juce::uint32 sxWordFromColour (juce::Colour colour) noexcept
{
    return packedColour (colour.getRed(), colour.getGreen(), colour.getBlue(), colour.getAlpha());
}
