#pragma once

#include "kit/pickers/SxColorPicker.h"
#include "kit/sliders/SxSlider.h"

class SxColorButton;
class SxRoundRectangleButton;
class SxHueSelectSliderLookAndFeel;
class SxLabel;

/** Two sliders side by side, each with its caption; both report under the widget's name. */
class SxLabelTwoSliders : public SxSlider
{
public:
    SxLabelTwoSliders (const juce::String& name, juce::Component* popupParent, const juce::String& caption,
                       const juce::String& secondCaption);

    void bindSecond (float* value) { secondSlider->bindFloat (value); }
    void addListener (juce::Slider::Listener* listener) override;
    void setSliderEnabled (bool enabled) override;
    void update() override;

    SxSliderBase* secondSlider = nullptr;
    juce::Label* caption = nullptr;
    juce::Label* secondCaption = nullptr;
};

/** Three sliders in thirds of the width, each with its caption; all report under
    the widget's name, so owners compare the reported slider with the widget's. */
class SxLabelThreeSliders : public SxSlider
{
public:
    SxLabelThreeSliders (const juce::String& name, juce::Component* popupParent, const juce::String& caption,
                         const juce::String& secondCaption, const juce::String& thirdCaption);

    void bindSecond (float* value) { secondSlider->bindFloat (value); }
    void bindThird (float* value) { thirdSlider->bindFloat (value); }
    void addListener (juce::Slider::Listener* listener) override;
    void setSliderEnabled (bool enabled) override;
    void update() override;

    SxSliderBase* secondSlider = nullptr;
    SxSliderBase* thirdSlider = nullptr;
    juce::Label* caption = nullptr;
    juce::Label* secondCaption = nullptr;
    juce::Label* thirdCaption = nullptr;
};

/** Two sliders and a colour chip bound to the owner's word; a pick writes the
    word and tells owner with the widget. */
class SxColorChipDualSelectionSlider : public SxSlider,
                                       public SxColorPickerCallback
{
public:
    SxColorChipDualSelectionSlider (const juce::String& name, juce::Component* popupParent, const juce::String& caption,
                                    const juce::String& secondCaption, juce::uint32* boundColour, bool fullWindow);

    void bindSecond (float* value) { secondSlider->bindFloat (value); }
    void setBoundColour (juce::uint32* word) { boundColour = word; }
    void addListener (juce::Slider::Listener* listener) override;
    void setSliderEnabled (bool enabled) override;
    void colourChosen (SxColorPicker* picker, juce::uint32 word) override;
    void update() override;

    SxColorPicker* chip = nullptr;
    SxControlChangedCallback* owner = nullptr;
    juce::uint32* boundColour = nullptr;
    SxSliderBase* secondSlider = nullptr;
    juce::Label* secondCaption = nullptr;
};
