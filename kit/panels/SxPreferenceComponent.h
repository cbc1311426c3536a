#pragma once

#include "kit/pickers/SxColorPicker.h"
#include "kit/SxComponent.h"

class SxCheckbox;
class SxLabelColorPicker;

/** The body of the preferences dialog: where saved images go by default, the
    tooltips switch, the document background colour and a button that reinstalls
    the built-in styles. It reads the user settings when built and stores each
    change at once, then repaints the main component; what a change means to
    the application it learns through actions, set where the panel is made.

    The two location boxes are one choice: exactly one is checked at any time,
    and the choice is stored under "useImageLocation" ("1" or "0"). */
class SxPreferenceComponent : public SxComponent,
                              public SxControlChangedCallback,
                              public SxColorPickerCallback
{
public:
    SxPreferenceComponent();
    ~SxPreferenceComponent() override;

    /** What the panel asks of the application; an empty one is skipped. */
    struct Actions
    {
        /** "Done" ("savePreferenceDoneButton"): the owner closes the panel. */
        std::function<void()> close;
        /** "Rebuild Default Presets": reinstalls the built-in styles, keeping the user's own. */
        std::function<void()> rebuildDefaultPresets;
        /** The location choice, for the rest of this run (true: next to the opened image). */
        std::function<void (bool useImageLocation)> setUseImageLocation;
        /** The tooltip switch: shows the tooltip window or removes it. */
        std::function<void (bool shown)> showTooltips;
    };
    Actions actions;

    void controlChanged (juce::Component* control) override;
    void colourChosen (SxColorPicker*, juce::uint32) override {}

    /** Packed colour word bound to the colour picker. */
    juce::uint32 backgroundColour = 0;
    std::unique_ptr<SxCheckbox> useImageLocationBox;
    std::unique_ptr<SxCheckbox> useSaveLocationBox;
    std::unique_ptr<SxCheckbox> showTooltipsBox;

private:
    void chooseImageLocation (bool useImageLocation);
    SxLabelColorPicker* backgroundChip = nullptr; // a child, owned through the tree
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxPreferenceComponent)
};
