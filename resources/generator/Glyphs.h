#pragma once

#include <juce_graphics/juce_graphics.h>

/** Line icons on a 24-unit grid, scaled into a square centred in the area.
    Strokes and fills share one colour so that state changes recolour the whole
    icon. Returns false for a glyph name it does not know. */
bool drawGlyph (juce::Graphics& g, const juce::String& name, juce::Rectangle<float> area, juce::Colour colour);
