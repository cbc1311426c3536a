#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The Fill / Clear / Invert row of a mask brush's option panel, laid out to the
    right of the panel's "strokesLabel<suffix>" caption. Both mask brushes show
    the same row, so their panels look and report alike. */
struct MaskButtons
{
    juce::Button* fill = nullptr;
    juce::Button* clear = nullptr;
    juce::Button* invert = nullptr;
};

/** The row's buttons are returned so that whoever hears them can tell them apart. */
MaskButtons addMaskButtonRow (juce::Component& panel, const juce::String& suffix, juce::Button::Listener* listener);
