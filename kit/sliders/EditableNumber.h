#pragma once

#include "kit/SxComponent.h"

class SxLabel;
class SxColorComponent;

/** The owner of an EditableNumber. text is the editor's text as typed, value
    the parsed number clamped to the box's range. */
class EditableNumberCallback
{
public:
    virtual ~EditableNumberCallback() = default;
    /** Return ended the edit. */
    virtual void numberEntered (const juce::String& text, juce::int32 value) {}
    /** The editor lost the keyboard focus. */
    virtual void numberEditEnded (const juce::String& text, juce::int32 value) {}
    // Two further hooks that the box itself never calls.
    virtual void numberEditStarted() {}
    virtual void numberEditCancelled() {}
};

/** A small value box: shows a number and turns into a text field when clicked.
    Return or a focus change ends the edit with exactly one report. */
class EditableNumber : public SxComponent,
                       public juce::Button::Listener,
                       public juce::TextEditor::Listener
{
public:
    EditableNumber (const juce::String& text, EditableNumberCallback* callback);
    ~EditableNumber() override;

    /** Both truncated toward zero. */
    virtual void setRange (double minimum, double maximum);
    virtual void buttonClickedHook() {}
    /** The editor's text parsed and clamped to the range. */
    virtual juce::int32 getValue();

    /** Leading blanks, an optional sign, then decimal digits up to the first
        other character; no digit gives 0. Saturates beyond the int32 range. */
    static juce::int32 parseNumber (const juce::String& text);

    /** jmax (minimum, jmin (value, maximum)): a range whose minimum is above its maximum gives the minimum. */
    static juce::int32 clampToRange (juce::int32 value, juce::int32 minimum, juce::int32 maximum);

    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override;

    void buttonClicked (juce::Button*) override { buttonClickedHook(); }
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;

    bool isEditing() const noexcept { return editing; }

    std::unique_ptr<SxLabel> label;
    std::unique_ptr<juce::TextEditor> editor;
    std::unique_ptr<SxColorComponent> background;
    std::unique_ptr<SxColorComponent> editBackground;

private:
    enum class EndedBy { returnKey, focusLoss };
    void startEditing();
    void endEditing (EndedBy how);

    EditableNumberCallback* callback = nullptr;
    juce::String initialText;
    juce::int32 minimum = -100, maximum = 100;
    bool editing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditableNumber)
};
