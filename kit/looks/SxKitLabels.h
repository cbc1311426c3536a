#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The kit's caption label on dark panels: a framework label in a plain font of
    height 12 and text colour 250, 250, 250 that lets mouse clicks through to what
    lies below it. The caller owns the result (normally by adding it to an SxComponent). */
juce::Label* makeKitCaptionLabel (const juce::String& name, const juce::String& text,
                                  juce::Justification justification);

/** The caption text colour of every kit label on the dark panels. */
juce::Colour kitCaptionTextColour();
