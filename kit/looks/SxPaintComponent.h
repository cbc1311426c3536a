#pragma once

#include "kit/SxComponent.h"

/** What paints an SxPaintComponent. */
class SxComponentPainter
{
public:
    virtual ~SxComponentPainter() = default;
    virtual void paintComponent (juce::Component* component, juce::Graphics& g) = 0;
};

/** Hands its painting to a painter it does not own. */
class SxPaintComponent : public SxComponent
{
public:
    SxPaintComponent (const juce::String& name, SxComponentPainter* painter);
    void paint (juce::Graphics& g) override;

    SxComponentPainter* painter;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxPaintComponent)
};
