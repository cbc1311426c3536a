#pragma once

#include <juce_graphics/juce_graphics.h>

/** An interface image of the program's image registry, decoded once and kept
    in the shared keyed image cache (under "ui:" and the name) while it is used.
    Null when the registry has no such image: callers draw a stand-in then. */
juce::Image getKitUiImage (const juce::String& name);
