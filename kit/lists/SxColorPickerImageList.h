#pragma once

#include "kit/lists/GenericImageList.h"

class SxLabelColorPicker;

/** An image list whose opened panel (or call-out) also holds a labelled colour
    picker above the grid, bound to the owner's packed colour word.

    Unlike the base, every way of closing reports the current index to the owner:
    the cancel button, a dismissal (350 ms later) and the call-out closing, so the
    owner re-reads the colour the picker may have changed. The picker re-reads the
    word each time the list is built or opened. */
class SxColorPickerImageList : public GenericImageList
{
public:
    /** colourWord must outlive the list; null leaves the picker white and writing nothing. */
    SxColorPickerImageList (const juce::String& pickerCaption, juce::uint32* colourWord, bool fullSize,
                            bool useCallOut, const juce::String& callOutPanelBounds);

    /** The packed colour word the picker edits (borrowed). */
    juce::uint32* colourValue = nullptr;
    juce::String pickerCaption;

    /** Null until the list is built; owners forward setAlphaEnabled and update to it. */
    SxLabelColorPicker* getColourPicker() const noexcept { return colourPicker; }

    /** Kept by the list, so a picker made by a later rebuild offers alpha too. */
    void setAlphaEnabled (bool enabled);

    void buildList (bool framesOnly) override;
    void clearList() override;
    void dismiss() override;
    void buttonClicked (juce::Button* button) override;
    void controlChanged (juce::Component* control) override;

private:
    SxLabelColorPicker* colourPicker = nullptr;   // child of the panel or call-out panel that holds the grid
    bool alphaEnabled = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxColorPickerImageList)
};
