#pragma once

#include "kit/SxComponent.h"
#include "kit/segments/SegmentController.h"

#include "kit/looks/SxLabel.h"

/** A caption above (or beside) a segment control, bound to an int of its owner:
    a user pick writes the bound value and reports the control to callback. */
class SxLabelSegmentController : public SxComponent,
                                 public SegmentControllerCallback
{
public:
    SxLabelSegmentController (const juce::String& name, const juce::String& caption, int* boundValue,
                              bool captionBeside, bool compact);

    SxControlChangedCallback* callback = nullptr;
    std::unique_ptr<SegmentController> segments;
    std::unique_ptr<SxLabel> label;
    int selectedIndex = 0;

    void setSegmentTooltip (const juce::String& text) { segments->defaultTooltip = text; }
    void addSegmentTooltip (const juce::String& text) { segments->addTooltip (text); }
    void setSegmentFontHeight (int height) { segments->fontHeight = height; }
    void setBoundValue (int* value) { boundValue = value; }
    void addSegments (const juce::String& text, int count) { segments->addSegments (text, count); }
    /** Replaces the segments by the comma-separated names; a single name gets a blank partner. */
    void setSegmentsText (const juce::String& text);
    juce::String getSegmentsText() const { return segments->getNames().joinIntoString (","); }
    void clearSegments() { segments->clear(); }
    void setSelectedIndex (int index) { segments->setSelectedIndex (index); }
    void layoutSegments() { segments->rebuild(); }

    void update() override;
    void segmentChanged (int index, juce::Component* controller) override;

private:
    int* boundValue;
    const bool captionBeside;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxLabelSegmentController)
};
