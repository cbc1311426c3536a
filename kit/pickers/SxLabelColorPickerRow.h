#pragma once

#include "kit/pickers/SxColorPicker.h"
#include "kit/SxComponent.h"

#include <vector>

class SxColorButton;

/** One colour picker filling the component, bound to the owner's word. A picked
    colour that differs from the word is written and the owner is told; the same
    word again tells nobody. The caption is not shown. */
class SxColorPickerStandAlone : public SxComponent,
                                public juce::Button::Listener,
                                public SxColorPickerCallback
{
public:
    SxColorPickerStandAlone (const juce::String& name, const juce::String& caption, juce::uint32* boundColour,
                             bool fullWindow);

    void setBoundColour (juce::uint32* word) { boundColour = word; }
    void colourChosen (SxColorPicker* picker, juce::uint32 word) override;
    void update() override;
    void buttonClicked (juce::Button*) override;

    std::unique_ptr<SxColorPicker> picker;
    SxControlChangedCallback* owner = nullptr;
    juce::uint32* boundColour = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxColorPickerStandAlone)
};

/** A caption and a row of 23 x 23 colour pickers, each bound to a word of the
    owner. The x of picker i is xOffsets[i] + i x b with b = (width - spread) /
    (count - 1), an integer division that truncates toward zero. */
class SxLabelColorPickerRow : public SxComponent,
                              public juce::Button::Listener,
                              public SxColorPickerCallback
{
public:
    /** Told after a picked colour changed a word, and on clicks; not owned. */
    SxControlChangedCallback* owner = nullptr;

    /** Replaces the word of picker index (from 0); out of range does nothing. */
    void setBoundColour (int index, juce::uint32* word);

    void colourChosen (SxColorPicker* picker, juce::uint32 word) override;
    void update() override;
    void buttonClicked (juce::Button*) override;
    void resized() override;

    std::vector<SxColorPicker*> pickers;
    std::vector<juce::uint32*> boundColours;

    static constexpr int chipSize = 23, chipTop = 25;

protected:
    SxLabelColorPickerRow (const juce::String& name, const juce::String& caption,
                           std::vector<juce::uint32*> boundWords, bool fullWindow, const juce::String& bounds,
                           std::vector<int> xOffsets, int spread);

private:
    const std::vector<int> xOffsets;
    const int spread;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxLabelColorPickerRow)
};

class SxLabelFiveColorPickers : public SxLabelColorPickerRow
{
public:
    SxLabelFiveColorPickers (const juce::String& name, const juce::String& caption, juce::uint32* c1, juce::uint32* c2,
                             juce::uint32* c3, juce::uint32* c4, juce::uint32* c5, bool fullWindow);

    void setBoundColour1 (juce::uint32* w) { setBoundColour (0, w); }
    void setBoundColour2 (juce::uint32* w) { setBoundColour (1, w); }
    void setBoundColour3 (juce::uint32* w) { setBoundColour (2, w); }
    void setBoundColour4 (juce::uint32* w) { setBoundColour (3, w); }
    void setBoundColour5 (juce::uint32* w) { setBoundColour (4, w); }
};

class SxLabelSixColorPickers : public SxLabelColorPickerRow
{
public:
    SxLabelSixColorPickers (const juce::String& name, const juce::String& caption, juce::uint32* c1, juce::uint32* c2,
                            juce::uint32* c3, juce::uint32* c4, juce::uint32* c5, juce::uint32* c6, bool fullWindow);

    void setBoundColour1 (juce::uint32* w) { setBoundColour (0, w); }
    void setBoundColour2 (juce::uint32* w) { setBoundColour (1, w); }
    void setBoundColour3 (juce::uint32* w) { setBoundColour (2, w); }
    void setBoundColour4 (juce::uint32* w) { setBoundColour (3, w); }
    void setBoundColour5 (juce::uint32* w) { setBoundColour (4, w); }
    void setBoundColour6 (juce::uint32* w) { setBoundColour (5, w); }

    /** The same tooltip on all six pickers. */
    void setPickerTooltips (const juce::String& text);
};

/** A caption and seven fixed colour buttons; a click reports the button itself. */
class SxLabelSevenColorButton : public SxComponent,
                                public juce::Button::Listener
{
public:
    /** The first seven words give the buttons' opaque colours (their alpha is not used); missing ones are black. */
    SxLabelSevenColorButton (const juce::String& name, const juce::String& caption, const juce::Array<juce::uint32>& words);

    void setButtonTooltip (const juce::String& text);
    void buttonClicked (juce::Button* button) override;
    void resized() override;

    std::vector<SxColorButton*> buttons;
    SxControlChangedCallback* owner = nullptr;

    static constexpr int buttonCount = 7;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxLabelSevenColorButton)
};
