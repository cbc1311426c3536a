#pragma once

#include <juce_graphics/juce_graphics.h>

class Layer;

/** The size of the working image the layer's owner shows, or of the layer's own
    image while the owner has none; (0, 0) when neither exists. The layer's own
    image is gone after a new source image until the next render, so the
    working image answers first. */
juce::Point<int> workingImageSize (const Layer* layer);
