#pragma once

#include "kit/pickers/SxColorPicker.h"
#include "kit/sliders/SxSlider.h"

class SxOffsetControl;

/** A caption over a rotary slider. */
class SxLabelRoundSlider : public SxSlider
{
public:
    SxLabelRoundSlider (const juce::String& name, juce::Component* popupParent, const juce::String& caption);
};

/** A slider, an offset control (angle and distance) and a colour chip bound to
    the owner's word; a pick writes the word and tells owner with the widget. */
class SxLabelSliderColorPickerRoundSlider : public SxSlider,
                                            public SxColorPickerCallback
{
public:
    SxLabelSliderColorPickerRoundSlider (const juce::String& name, juce::Component* popupParent,
                                         const juce::String& caption, juce::uint32* boundColour, bool fullWindow);

    void setBoundColour (juce::uint32* word) { boundColour = word; }
    void colourChosen (SxColorPicker* picker, juce::uint32 word) override;
    void update() override;

    SxOffsetControl* offsetControl = nullptr;
    SxColorPicker* chip = nullptr;
    juce::uint32* boundColour = nullptr;
    SxControlChangedCallback* owner = nullptr;
};

/** The same with two chips; a pick is routed by the reporting chip's name (one
    containing "color2" writes the second word, else "color" the first) and
    owner is told with the reporting chip. */
class SxLabelSliderDualColorPickerRoundSlider : public SxSlider,
                                                public SxColorPickerCallback
{
public:
    SxLabelSliderDualColorPickerRoundSlider (const juce::String& name, juce::Component* popupParent,
                                             const juce::String& caption, juce::uint32* boundColour,
                                             juce::uint32* secondBoundColour, bool fullWindow);

    void setBoundColour (juce::uint32* word) { boundColour = word; }
    void setSecondBoundColour (juce::uint32* word) { secondBoundColour = word; }
    void colourChosen (SxColorPicker* picker, juce::uint32 word) override;
    void update() override;

    SxOffsetControl* offsetControl = nullptr;
    SxColorPicker* chip = nullptr;
    SxColorPicker* secondChip = nullptr;
    juce::uint32* boundColour = nullptr;
    juce::uint32* secondBoundColour = nullptr;
    SxControlChangedCallback* owner = nullptr;
};

/** A slider with two colour chips, each bound to its own word; a pick writes the
    reporting chip's word and tells owner with the widget. */
class SxTwoColorChipSelectionSlider : public SxSlider,
                                      public SxColorPickerCallback
{
public:
    SxTwoColorChipSelectionSlider (const juce::String& name, juce::Component* popupParent, const juce::String& caption,
                                   juce::uint32* boundColour, juce::uint32* secondBoundColour, bool fullWindow);

    void setBoundColour (juce::uint32* word) { boundColour = word; }
    void setSecondBoundColour (juce::uint32* word) { secondBoundColour = word; }
    void colourChosen (SxColorPicker* picker, juce::uint32 word) override;
    void update() override;

    SxColorPicker* chip = nullptr;
    SxColorPicker* secondChip = nullptr;
    SxControlChangedCallback* owner = nullptr;
    juce::uint32* boundColour = nullptr;
    juce::uint32* secondBoundColour = nullptr;
};
