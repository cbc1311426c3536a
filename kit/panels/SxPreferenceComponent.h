#pragma once

#include "kit/pickers/SxColorPicker.h"
#include "kit/SxComponent.h"

class SxCheckbox;

/** The body of the preferences dialog: where saved images go by default, the
    tooltips switch, the document background colour and a button that reinstalls
    the built-in styles. It reads the user settings when built and stores each
    change at once, then repaints the main component.

    The two location boxes are one choice: exactly one is checked at any time,
    and the choice is stored under "useImageLocation" ("1" or "0"). */
class SxPreferenceComponent : public SxComponent,
                              public juce::Button::Listener,
                              public SxControlChangedCallback,
                              public SxColorPickerCallback
{
public:
    SxPreferenceComponent();
    ~SxPreferenceComponent() override;

    void buttonClicked (juce::Button* button) override;
    void controlChanged (juce::Component* control) override;
    void colourChosen (SxColorPicker*, juce::uint32) override {}

    /** Packed colour word bound to the colour picker. */
    juce::uint32 backgroundColour = 0;
    std::unique_ptr<SxCheckbox> useImageLocationBox;
    std::unique_ptr<SxCheckbox> useSaveLocationBox;
    std::unique_ptr<SxCheckbox> showTooltipsBox;

private:
    void chooseImageLocation (bool useImageLocation);
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxPreferenceComponent)
};
