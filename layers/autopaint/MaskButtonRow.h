#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The Fill / Clear / Invert row of a mask brush's option panel, laid out to the
    right of the panel's "strokesLabel<suffix>" caption. Both mask brushes show
    the same row, so their panels look and report alike. */
void addMaskButtonRow (juce::Component& panel, const juce::String& suffix, juce::Button::Listener* listener);
