#pragma once

#include "kit/animation/EaseComponentAnimator.h"
#include "kit/panels/SxPanelComponent.h"

class SxNamingDialog;
class SxRoundRectangleButton;

/** Receives the name typed into a naming dialog, after the dialog's own event
    handling has ended. The text is handed over exactly as typed: an empty text
    means the user confirmed without a name (see SxNamingDialog::isUsableName). */
class SxNamingDialogCallback
{
public:
    virtual void nameEntered (juce::String name, SxNamingDialog* dialog) {}

protected:
    ~SxNamingDialogCallback() = default;
};

/** Asks for a name (of a saved style, layer style or palette). The constructor
    adds the dialog to the main component, slides it in from above and makes it
    modal; the dialog deletes itself. The creator keeps no pointer to it.

    Ok or Return: the dialog slides out and, on a later pass of the message loop,
    calls nameEntered and is deleted. Cancel or Escape: it slides out and is
    deleted without calling anyone. Clicks while it moves are ignored. Input is
    limited to 20 letters, digits, '_', '-' and spaces.
*/
class SxNamingDialog : public SxDialogPanelComponent,
                       public juce::Button::Listener,
                       public juce::ChangeListener
{
public:
    SxNamingDialog (const juce::String& name, SxNamingDialogCallback* callback, const juce::String& promptText);
    ~SxNamingDialog() override;

    bool keyPressed (const juce::KeyPress& key) override;
    void buttonClicked (juce::Button* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** False for an empty name or one of spaces only. */
    static bool isUsableName (const juce::String& name) { return name.trim().isNotEmpty(); }

    static constexpr int maxNameLength = 20;
    static constexpr const char* allowedCharacters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_- ";

    SxNamingDialogCallback* callback;
    EaseComponentAnimator animator;
    std::unique_ptr<juce::TextEditor> nameEditor;
    std::unique_ptr<SxRoundRectangleButton> okButton;
    std::unique_ptr<SxRoundRectangleButton> cancelButton;
    juce::Component::SafePointer<juce::Button> clickedButton;

private:
    bool closeHandled = false;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxNamingDialog)
};

/** Carries the confirmed name from the dialog to its callback. A dialog that is
    gone by then (its parent deleted at quit) is skipped. */
class SxNameDialogPassMessage : public juce::CallbackMessage
{
public:
    SxNameDialogPassMessage (SxNamingDialog* dialog, const juce::String& name);
    void messageCallback() override;

    juce::Component::SafePointer<SxNamingDialog> dialog;
    juce::String name;
};
