/*
 * Draws two nested one-pixel outlines from the component's current size and leaves everything
 * inside them unpainted.
 */
#include "kit/looks/SxBorderComponent.h"

SxBorderComponent::SxBorderComponent (juce::Colour c) : borderColour (c) {}

void SxBorderComponent::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::black);
    g.drawRect (1, 1, getWidth() - 2, getHeight() - 2, 1);
    g.setColour (borderColour);
    g.drawRect (0, 0, getWidth(), getHeight(), 1);
}
