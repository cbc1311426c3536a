/*
 * Calls the painter it points to, which must outlive painting; null draws nothing.
 */
#include "kit/looks/SxPaintComponent.h"

SxPaintComponent::SxPaintComponent (const juce::String& name, SxComponentPainter* p)
    : SxComponent (name), painter (p)
{
}

void SxPaintComponent::paint (juce::Graphics& g)
{
    if (painter != nullptr)
        painter->paintComponent (this, g);
}
