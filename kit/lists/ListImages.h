#pragma once

#include <juce_graphics/juce_graphics.h>

/** The interface images of the lists, selectors and busy panel: the kit's
    image store first; where it has neither the picture nor a stand-in, a drawn
    stand-in of the stated pixel size (double resolution) made here. Invalid
    only for a name none of them knows. */
juce::Image getListImage (const juce::String& name);
