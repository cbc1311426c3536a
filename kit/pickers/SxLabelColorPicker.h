#pragma once

#include "kit/pickers/SxColorPicker.h"
#include "kit/SxComponent.h"

/** A caption and a colour chip at its right end, bound to the owner's packed
    colour word. A picked colour that differs from the word is written and the
    owner is told; the same word again tells nobody. */
class SxLabelColorPicker : public SxComponent,
                           public juce::Button::Listener,
                           public SxColorPickerCallback
{
public:
    /** boundColour may be null (the row then shows white and reports nothing). */
    SxLabelColorPicker (const juce::String& name, const juce::String& caption, juce::uint32* boundColour,
                        bool large, bool fullWindow);

    /** Told after each change; not owned. */
    SxControlChangedCallback* owner = nullptr;

    void setBoundColour (juce::uint32* word) { boundColour = word; }
    void colourChosen (SxColorPicker* picker, juce::uint32 word) override;
    void update() override;
    void buttonClicked (juce::Button*) override;

    juce::Label* getLabel() const noexcept { return label; }
    SxColorPicker* getPicker() const noexcept { return picker; }

private:
    juce::Label* label = nullptr;
    SxColorPicker* picker = nullptr;
    juce::uint32* boundColour = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxLabelColorPicker)
};
