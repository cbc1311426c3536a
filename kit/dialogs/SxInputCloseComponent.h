#pragma once

#include "kit/SxComponent.h"

/** A container shown as a modal overlay the moment it is made (the about box);
    a release beside it hides the overlay and deletes it, exactly once.
    The creator adds it to the main component, places it and fills it, and keeps
    no pointer: the box owns itself from then on. */
class SxInputCloseComponent : public SxComponent
{
public:
    explicit SxInputCloseComponent (const juce::String& name);

    void inputReleasedWhenModal() override;
    void update() override {}

private:
    bool closing = false;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxInputCloseComponent)
};
