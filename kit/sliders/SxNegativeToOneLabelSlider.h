#pragma once

#include "kit/sliders/SxSlider.h"

/** A bipolar slider from -1 to 1 (shown as -100 to 100) with a caption at each
    end and a mark over the centre of its track. */
class SxNegativeToOneLabelSlider : public SxSlider
{
public:
    SxNegativeToOneLabelSlider (const juce::String& name, juce::Component* popupParent,
                                const juce::String& leftCaption, const juce::String& rightCaption);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxNegativeToOneLabelSlider)
};
