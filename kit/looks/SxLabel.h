#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The kit's caption label, which can measure its own text. */
class SxLabel : public juce::Label
{
public:
    SxLabel (const juce::String& name, const juce::String& text);
    ~SxLabel() override;

    virtual void updateLabel() {}

    /** The laid-out width of the text in the label's font plus the left and right border. */
    virtual int getTextWidth();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxLabel)
};

/** The sliders' text box: a label that leaves the mouse wheel alone, so a
    wheel over it does not scroll the panel behind. */
class SxSliderLabelComp : public juce::Label
{
public:
    SxSliderLabelComp() = default;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxSliderLabelComp)
};

/** Shows text in white in a bubble beside target (its bounds in the main
    component, moved by offset) for the given time; removed on a click. */
void showBubbleMessage (juce::Component* target, juce::AttributedString text, juce::Point<float> offset, int milliseconds);
