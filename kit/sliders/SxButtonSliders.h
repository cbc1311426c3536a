#pragma once

#include "kit/sliders/SxSlider.h"

class SxColorButton;
class SxRoundRectangleButton;
class SxHueSelectSliderLookAndFeel;
#include "kit/looks/SxLabel.h"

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

    std::unique_ptr<SxColorButton> whiteButton;
    std::unique_ptr<SxColorButton> blackButton;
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

    std::unique_ptr<SxLabel> caption;
    std::unique_ptr<SxRoundRectangleButton> button;
    SxControlChangedCallback* owner = nullptr;
};
