#pragma once

#include "kit/SxComponent.h"

/** The rounded dark backdrop (of the about box): a body with an optional title
    band, bottom strip and drop shadow. The shadow image is made once, at the
    first non-empty size; later size changes keep it. */
class SxRoundedComponent : public SxComponent
{
public:
    SxRoundedComponent (const juce::String& name, float cornerSize, bool withTitleBand, bool topRoundedOnly,
                        bool withShadow, bool withBottomStrip);

    virtual void rebuildShapes();

    void paint (juce::Graphics& g) override;
    void resized() override;

    float strokeThickness = 3.0f;
    int bottomStripHeight = 30;
    int cornerSize; // kept; the drawing always rounds with radius 10
    bool withTitleBand, topRoundedOnly, withBottomStrip;
    bool square = false;
    bool withShadow;
    juce::Path bodyPath, titleBandPath, bottomStripPath;
    juce::Image shadowImage;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxRoundedComponent)
};
