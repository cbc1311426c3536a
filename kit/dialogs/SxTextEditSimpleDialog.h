#pragma once

#include "kit/animation/EaseComponentAnimator.h"
#include "kit/panels/SxPanelComponent.h"
#include "kit/layout/SxScroller.h"

class SxRoundRectangleButton;

/** Receives the text of a text-edit dialog closed with Ok. */
class SxTextEditSimpleDialogCallback
{
public:
    /** Called inside the click, while the dialog still exists (it deletes itself later). */
    virtual void textEdited (juce::String text, juce::Component* dialog) {}

protected:
    ~SxTextEditSimpleDialogCallback() = default;
};

/** A larger sliding dialog for editing a (possibly multi-line) text in a given
    font. Like the naming dialog, the constructor adds it to the main component,
    slides it in and makes it modal, and it deletes itself: Ok hands the text to
    the callback at once, then either button slides it out; once the slide-out
    has begun it releases the overlay and goes. Return starts a new line in the
    editor; Escape cancels. The dialog owns its editor's scroll-bar look.
*/
class SxTextEditSimpleDialog : public SxDialogPanelComponent,
                               public juce::Button::Listener,
                               public juce::ChangeListener
{
public:
    SxTextEditSimpleDialog (const juce::String& name, SxTextEditSimpleDialogCallback* callback,
                            const juce::String& text, const juce::Font& font, bool multiLine);
    ~SxTextEditSimpleDialog() override;

    bool keyPressed (const juce::KeyPress& key) override;
    void buttonClicked (juce::Button* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    static constexpr int scrollBarThickness = 10;

    SxTextEditSimpleDialogCallback* callback;
    EaseComponentAnimator animator;
    std::unique_ptr<juce::TextEditor> textEditor;
    std::unique_ptr<SxRoundRectangleButton> okButton;
    std::unique_ptr<SxRoundRectangleButton> cancelButton;
    juce::Component::SafePointer<juce::Button> clickedButton;

private:
    SxScrollerLookAndFeel scrollLook;
    bool closeHandled = false;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxTextEditSimpleDialog)
};
