#pragma once

#include "AssetStyle.h"

/** Draws one interface image of the manifest into a cleared width x height
    picture. Returns false for an unknown painter or glyph, which the generator
    reports as a manifest error. */
bool paintUiImage (juce::Graphics& g, int width, int height, const juce::String& painter, const AssetParams& params);

/** The application icon: a brush laying colour over a grey photograph. */
void paintAppIcon (juce::Graphics& g, int size);
