#pragma once

#include "kit/sliders/SxSlider.h"

/** Three sliders side by side for a red, green and blue filter strength, each
    bound to its own float. The red one is the base's slider and carries the
    widget's name; the others are named name + "Green" and name + "Blue".
    The panel that adds the widget as a row places it. */
class SxRGBSlider : public SxSlider
{
public:
    /** caption is not shown; the bubbles always go on the main component. */
    SxRGBSlider (const juce::String& name, juce::Component* popupParent, const juce::String& caption, bool compact);

    void bindRed (float* value)   { slider->bindFloat (value); }
    void bindGreen (float* value) { greenSlider->bindFloat (value); }
    void bindBlue (float* value)  { blueSlider->bindFloat (value); }

    /** Adds the owner's listener to all three sliders. */
    void addListener (juce::Slider::Listener* listener) override;

    void setSliderEnabled (bool enabled) override;

    /** Red, blue, then green re-read their bindings, without reports. */
    void update() override;

    SxSliderBase* getRedSlider() const noexcept { return slider; }
    SxSliderBase* getGreenSlider() const noexcept { return greenSlider; }
    SxSliderBase* getBlueSlider() const noexcept { return blueSlider; }

private:
    SxSliderBase* addChannelSlider (const juce::String& name);
    juce::Label* addChannelLabel (const juce::String& name, const juce::String& text, int size);

    SxSliderBase* blueSlider = nullptr;
    SxSliderBase* greenSlider = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxRGBSlider)
};
