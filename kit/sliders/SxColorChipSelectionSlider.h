#pragma once

#include "kit/pickers/SxColorPicker.h"
#include "kit/sliders/SxSlider.h"

/** A labelled slider with a colour chip at its right end; the chip edits the
    owner's packed colour word, and each pick writes it and tells owner. */
class SxColorChipSelectionSlider : public SxSlider,
                                   public SxColorPickerCallback
{
public:
    /** boundColour may be null (the chip then edits nothing and tells nobody). */
    SxColorChipSelectionSlider (const juce::String& name, juce::Component* popupParent, const juce::String& caption,
                                juce::uint32* boundColour, bool fullWindow, bool compact);

    /** Told after the user picks a colour; not owned. */
    SxControlChangedCallback* owner = nullptr;

    void setBoundColour (juce::uint32* word) { boundColour = word; }
    void colourChosen (SxColorPicker* picker, juce::uint32 word) override;
    void update() override;

    SxColorPicker* getChip() const noexcept { return chip; }
    juce::Label* getCaption() const noexcept { return caption; }

private:
    SxColorPicker* chip = nullptr;
    juce::Label* caption = nullptr;
    juce::uint32* boundColour = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxColorChipSelectionSlider)
};
