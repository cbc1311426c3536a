#pragma once

#include "kit/SxComponent.h"

/** A one-pixel black frame inside a one-pixel frame of borderColour. */
class SxBorderComponent : public SxComponent
{
public:
    explicit SxBorderComponent (juce::Colour borderColour);
    void paint (juce::Graphics& g) override;

    juce::Colour borderColour;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxBorderComponent)
};
