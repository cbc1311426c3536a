#pragma once

#include "kit/pickers/SxColorPicker.h"
#include "kit/sliders/SxSliderBase.h"

/** Pieces shared by the kit's slider variants. */
namespace sliderparts
{
/** A 190 x 23 caption at (0, 0) (or y), left-aligned, added to parent. */
juce::Label* addCaption (juce::Component& parent, const juce::String& name, const juce::String& text, int y = 0);

/** A further slider named like the widget with the kit slider settings; its
    value bubble goes on popupParent itself (none: a window of its own). */
SxSliderBase* addSlider (juce::Component& parent, const juce::String& name, juce::Component* popupParent);

/** A chip in white with the light sky blue start colour, reporting to callback. */
SxColorPicker* addChip (juce::Component& parent, const juce::String& name, bool fullWindow, SxColorPickerCallback* callback);

/** A pick: the bound word (when there is one) takes it, then owner (when set) hears of reported. */
void storePick (juce::uint32* bound, juce::uint32 word, SxControlChangedCallback* owner, juce::Component* reported);

/** Shows the word on the chip (when there is one) and repaints it. */
void showWord (SxColorPicker* chip, const juce::uint32* word);
} // namespace sliderparts
