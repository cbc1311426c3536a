/*
 * Runs a modal name prompt from construction to self-deletion, so it must be made with new. Clicks
 * and keys both arrive in buttonClicked, which starts the slide out and records the choice; the
 * animator's change then leads to changeListenerCallback. On Ok that posts the text in a message,
 * which calls back and deletes the dialog; on Cancel the dialog is queued for deletion directly.
 */
#include "kit/dialogs/SxNamingDialog.h"

#include "kit/KitShell.h"
#include "kit/layout/SxBounds.h"
#include "kit/dialogs/SxDialogParts.h"
#include "kit/buttons/SxRoundRectangleButton.h"

namespace
{
const char* const okName = "savePresetDoneButton";
} // namespace

SxNamingDialog::SxNamingDialog (const juce::String& name, SxNamingDialogCallback* cb, const juce::String& promptText)
    : callback (cb)
{
    setName (name);
    sxdialog::attachAboveMainComponent (*this, 400, 150, "(parent.width / 2) - (width / 2), -151, left+400, top+150");
    sxdialog::addPromptLabel (*this, promptText);

    nameEditor = std::make_unique<juce::TextEditor> ("presetNameBox");
    addAndMakeVisible (nameEditor.get());
    nameEditor->setSize (150, 25);
    SxBounds::set (*nameEditor, "parent.width / 2 - (width / 2), 60, left+150, top+25");
    // Lets Escape and Return travel on from the editor to keyPressed.
    nameEditor->setEscapeAndReturnKeysConsumed (false);
    nameEditor->setInputRestrictions (maxNameLength, allowedCharacters);

    // The editor ends at 60 + 25 = 85, so the buttons start at 97.
    const auto buttons = sxdialog::addOkCancelButtons (*this, *this, okName, "cancelPresetDoneButton", nameEditor->getBottom());
    okButton.reset (buttons.ok);
    cancelButton.reset (buttons.cancel);

    // JUCE wants a component to be showing before it takes the focus; without a shell this dialog
    // has no parent.
    if (nameEditor->isShowing())
        nameEditor->grabKeyboardFocus();

    sxdialog::slideIn (animator, *this);
}

SxNamingDialog::~SxNamingDialog()
{
    animator.removeChangeListener (this);
}

bool SxNamingDialog::keyPressed (const juce::KeyPress& key)
{
    return sxdialog::handleKey (key, *this, okButton.get(), cancelButton.get());
}

void SxNamingDialog::buttonClicked (juce::Button* button)
{
    // Still sliding (in or out): the click is ignored. Once closing, further keys are too.
    if (animator.isAnimating (this) || clickedButton != nullptr)
        return;

    sxdialog::slideOut (animator, *this);
    clickedButton = button;
    // Not registered earlier, so no change during the slide in reaches changeListenerCallback.
    animator.addChangeListener (this);

    if (auto* shell = KitShell::get())
        shell->hideOverlay (this);
}

void SxNamingDialog::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (closeHandled)
        return;

    closeHandled = true;

    if (clickedButton != nullptr && clickedButton.getComponent() == okButton.get())
    {
        // The text is read before the editor goes. The owning pointers are then cleared before
        // deleteAllChildren, which would otherwise delete the same components a second time.
        juce::String text = nameEditor != nullptr ? nameEditor->getText() : juce::String();
        (new SxNameDialogPassMessage (this, text))->post();
        nameEditor = nullptr;
        okButton = nullptr;
        cancelButton = nullptr;
        clickedButton = nullptr;
        titleLabel = nullptr;
        deleteAllChildren();
        return;
    }

    // Not inside the animator's own notification: it is a member of this dialog.
    deleteLater();
}

//==============================================================================
SxNameDialogPassMessage::SxNameDialogPassMessage (SxNamingDialog* d, const juce::String& n)
    : dialog (d), name (n)
{
}

void SxNameDialogPassMessage::messageCallback()
{
    auto* d = dialog.getComponent();

    if (d == nullptr)
        return;

    if (auto* shell = KitShell::get())
        shell->focusDocumentView();

    // The dialog's editor and buttons are gone by now, so the callback must take the text from
    // name.
    if (d->callback != nullptr)
        d->callback->nameEntered (name, d);

    // The callback may not delete the dialog (it belongs to itself), but a quit inside it might.
    delete dialog.getComponent();
}
