#pragma once

#include "kit/sliders/SxSlider.h"

class SxLabel;

/** The row every Adjust panel is built from: a caption over the slider, or
    beside it in the compact layout. */
class SxLabelSlider : public SxSlider
{
public:
    SxLabelSlider (const juce::String& name, juce::Component* popupParent, const juce::String& caption, bool compact);

    /** Lays the caption and the slider out again; the widget's own bounds stay. */
    void setCompact (bool compact);

    SxLabel* getCaption() const noexcept { return caption; }
    bool isCompact() const noexcept { return compact; }

private:
    void layOutCaptionAndSlider();

    SxLabel* caption = nullptr;
    bool compact = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxLabelSlider)
};
