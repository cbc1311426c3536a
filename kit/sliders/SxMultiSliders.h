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

/** A slider drawn as a hue strip, with its own look (owned, freed with it). */
class SxHueSelectionSlider : public SxSlider,
                             public juce::Button::Listener,
                             public SxControlChangedCallback
{
public:
    SxHueSelectionSlider (const juce::String& name, juce::Component* popupParent, const juce::String& caption);
    ~SxHueSelectionSlider() override;

    void buttonClicked (juce::Button* button) override;

    SxControlChangedCallback* owner = nullptr;

private:
    std::unique_ptr<SxHueSelectSliderLookAndFeel> hueLook;
};

/** A slider with a white and a black colour button; a click tells owner with the button.
    Without a caption only the bare slider exists. */
class SxBlackAndWhiteButtonSlider : public SxSlider,
                                    public juce::Button::Listener
{
public:
    SxBlackAndWhiteButtonSlider (const juce::String& name, juce::Component* popupParent, const juce::String& caption);

    void buttonClicked (juce::Button* button) override;

    SxColorButton* whiteButton = nullptr;
    SxColorButton* blackButton = nullptr;
    SxControlChangedCallback* owner = nullptr;
};

/** A right-aligned caption, a slider and a small text button; a click tells owner with the button. */
class SxLabelSliderButton : public SxSlider,
                            public juce::Button::Listener
{
public:
    SxLabelSliderButton (const juce::String& name, juce::Component* popupParent, const juce::String& caption,
                         const juce::String& buttonText);

    void buttonClicked (juce::Button* button) override;

    SxLabel* caption = nullptr;
    SxRoundRectangleButton* button = nullptr;
    SxControlChangedCallback* owner = nullptr;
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
