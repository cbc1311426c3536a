#pragma once

#include "kit/sliders/SxSlider.h"

class SxColorButton;
class SxRoundRectangleButton;
class SxHueSelectSliderLookAndFeel;
class SxLabel;

/** Sliders that carry a button or a look of their own beside the slider. */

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
