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

    void bindSecond (float* value) { secondSliderPart->bindFloat (value); }
    void addListener (juce::Slider::Listener* listener) override;
    void setSliderEnabled (bool enabled) override;
    void update() override;

    SxSliderBase* secondSlider() const noexcept { return secondSliderPart; }
    juce::Label* caption() const noexcept { return captionLabel; }
    juce::Label* secondCaption() const noexcept { return secondCaptionLabel; }

private:
    SxSliderBase* secondSliderPart = nullptr;
    juce::Label* captionLabel = nullptr;
    juce::Label* secondCaptionLabel = nullptr;
};

/** Three sliders in thirds of the width, each with its caption; all report under
    the widget's name, so owners compare the reported slider with the widget's. */
class SxLabelThreeSliders : public SxSlider
{
public:
    SxLabelThreeSliders (const juce::String& name, juce::Component* popupParent, const juce::String& caption,
                         const juce::String& secondCaption, const juce::String& thirdCaption);

    void bindSecond (float* value) { secondSliderPart->bindFloat (value); }
    void bindThird (float* value) { thirdSliderPart->bindFloat (value); }
    void addListener (juce::Slider::Listener* listener) override;
    void setSliderEnabled (bool enabled) override;
    void update() override;

    SxSliderBase* secondSlider() const noexcept { return secondSliderPart; }
    SxSliderBase* thirdSlider() const noexcept { return thirdSliderPart; }
    juce::Label* caption() const noexcept { return captionLabel; }
    juce::Label* secondCaption() const noexcept { return secondCaptionLabel; }
    juce::Label* thirdCaption() const noexcept { return thirdCaptionLabel; }

private:
    SxSliderBase* secondSliderPart = nullptr;
    SxSliderBase* thirdSliderPart = nullptr;
    juce::Label* captionLabel = nullptr;
    juce::Label* secondCaptionLabel = nullptr;
    juce::Label* thirdCaptionLabel = nullptr;
};

/** Two sliders and a colour chip bound to the owner's word; a pick writes the
    word and tells owner with the widget. */
class SxColorChipDualSelectionSlider : public SxSlider,
                                       public SxColorPickerCallback
{
public:
    SxColorChipDualSelectionSlider (const juce::String& name, juce::Component* popupParent, const juce::String& caption,
                                    const juce::String& secondCaption, juce::uint32* boundColour, bool fullWindow);

    void bindSecond (float* value) { secondSliderPart->bindFloat (value); }
    void setBoundColour (juce::uint32* word) { boundColour = word; }
    void addListener (juce::Slider::Listener* listener) override;
    void setSliderEnabled (bool enabled) override;
    void colourChosen (SxColorPicker* picker, juce::uint32 word) override;
    void update() override;

    SxColorPicker* chip() const noexcept { return chipPicker; }
    SxControlChangedCallback* owner = nullptr;
    juce::uint32* boundColour = nullptr;
    SxSliderBase* secondSlider() const noexcept { return secondSliderPart; }
    juce::Label* secondCaption() const noexcept { return secondCaptionLabel; }

private:
    SxColorPicker* chipPicker = nullptr;
    SxSliderBase* secondSliderPart = nullptr;
    juce::Label* secondCaptionLabel = nullptr;
};
