#pragma once

#include "kit/SxComponent.h"

/** Refreshes every child that shows an outside value, the last-added first. */
class SxUIComponent : public SxComponent
{
public:
    explicit SxUIComponent (const juce::String& name);
    void update() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxUIComponent)
};
