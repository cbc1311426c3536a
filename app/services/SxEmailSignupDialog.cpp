/*
 * Runs the sign-up dialog from its slide-in to its own deletion. An accepted click starts the
 * slide-out and registers the dialog with its animator; the change callback then either posts the
 * address in an SxEmailDialogPassMessage or deletes the dialog later. The message deletes the
 * dialog before it calls `submit`, so whatever that function shows comes after the dialog has
 * gone. clickedButton and closeHandled make sure that the close runs once.
 */
#include "app/services/SxEmailSignupDialog.h"

#include "app/services/NewsletterSignup.h"
#include "kit/KitShell.h"
#include "kit/alerts/SxAlertFadeMessage.h"
#include "kit/buttons/SxRoundRectangleButton.h"
#include "kit/dialogs/SxDialogParts.h"
#include "kit/layout/SxBounds.h"

namespace
{
const char* const okName = "savePresetDoneButton";
constexpr float textHeight = 14.0f;
constexpr int refusalFadeMs = 200;
} // namespace

SxEmailSignupDialog::SxEmailSignupDialog (Submit s) : submit (std::move (s))
{
    setName ("EmailSignup");
    // The dialog is 200 high and starts at y = -201, just above the parent's top edge, from where
    // slideIn() brings it down.
    sxdialog::attachAboveMainComponent (*this, dialogWidth, dialogHeight,
                                        "(parent.width / 2) - (width / 2), -201, left+300, top+200");

    promptBox = std::make_unique<juce::TextEditor> ("savePresetLabel");
    promptBox->setMultiLine (true, true);
    promptBox->setReturnKeyStartsNewLine (false);
    promptBox->setReadOnly (true);
    promptBox->setCaretVisible (false);
    promptBox->setScrollbarsShown (false);
    promptBox->setFont (juce::Font (textHeight));
    promptBox->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    promptBox->setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    promptBox->setColour (juce::TextEditor::textColourId, juce::Colours::white);
    promptBox->setText (promptText, false);
    addAndMakeVisible (promptBox.get());
    SxBounds::set (*promptBox, "20, 35, left+245, top+55");

    emailField = std::make_unique<juce::TextEditor> ("presetNameBox");
    addAndMakeVisible (emailField.get());
    emailField->setSize (150, 25);
    SxBounds::set (*emailField, "parent.width / 2 - (width / 2), 100, left+150, top+25");
    // Lets Return and Escape pass from the text field up to the dialog's keyPressed(); otherwise
    // the field would swallow them while it has the focus.
    emailField->setEscapeAndReturnKeysConsumed (false);
    // An address needs its '@' and '.': the field takes e-mail characters, up to the longest address.
    emailField->setInputRestrictions (newsletter::longestAddress, newsletter::addressCharacters);

    const auto buttons = sxdialog::addOkCancelButtons (*this, *this, okName, "cancelPresetDoneButton", emailField->getBottom());
    // The dialog takes ownership of both buttons here, which matters when its children are torn
    // down in changeListenerCallback().
    okButton.reset (buttons.ok);
    cancelButton.reset (buttons.cancel);

    // JUCE expects a component to be on screen when it asks for the keyboard focus.
    if (emailField->isShowing())
        emailField->grabKeyboardFocus();

    sxdialog::slideIn (animator, *this);
}

SxEmailSignupDialog::~SxEmailSignupDialog()
{
    animator.removeChangeListener (this);
}

bool SxEmailSignupDialog::keyPressed (const juce::KeyPress& key)
{
    return sxdialog::handleKey (key, *this, okButton.get(), cancelButton.get());
}

void SxEmailSignupDialog::buttonClicked (juce::Button* button)
{
    // A non-null clickedButton means that the dialog is already closing, so a second click can't
    // start another slide-out.
    if (animator.isAnimating (this) || clickedButton != nullptr || button == nullptr)
        return;

    // Only Ok checks the address; Cancel closes the dialog whatever the field holds. Blanks around
    // the address are trimmed here and again when it is sent.
    if (button == okButton.get() && emailField != nullptr
        && ! newsletter::isPlausibleAddress (emailField->getText().trim()))
    {
        lastRefusal = invalidAddressText;
        new SxAlertFadeMessage ("sxEmailSignupFadeMessage", lastRefusal, nullptr, refusalFadeMs, this);
        return;
    }

    sxdialog::slideOut (animator, *this);
    clickedButton = button;
    // Registered on the accepted click rather than in the constructor, as the callback takes a
    // change message as the sign to close.
    animator.addChangeListener (this);
    if (auto* shell = KitShell::get())
        shell->hideOverlay (this);
}

void SxEmailSignupDialog::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (closeHandled)
        return;
    // Set before anything else, because a second notification would post the address again.
    closeHandled = true;

    if (clickedButton != nullptr && clickedButton.getComponent() == okButton.get())
    {
        // The text is copied before the field is deleted below.
        const auto address = emailField != nullptr ? emailField->getText().trim() : juce::String();
        (new SxEmailDialogPassMessage (this, address))->post();
        // Each owned child is released through its pointer before deleteAllChildren(), which would
        // otherwise delete it a first time and leave the unique_ptr to delete it again.
        promptBox = nullptr;
        emailField = nullptr;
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

SxEmailDialogPassMessage::SxEmailDialogPassMessage (SxEmailSignupDialog* d, const juce::String& a)
    : dialog (d), address (a)
{
}

void SxEmailDialogPassMessage::messageCallback()
{
    // The SafePointer is null if the dialog was deleted while the message waited; the address is
    // then dropped.
    auto* d = dialog.getComponent();
    if (d == nullptr)
        return;
    if (auto* shell = KitShell::get())
        shell->focusDocumentView();
    // Copied out, since the member dies with the dialog on the next line. The address belongs to
    // this message and stays valid.
    auto submit = d->submit;
    delete d;
    if (submit != nullptr)
        submit (address);
}
