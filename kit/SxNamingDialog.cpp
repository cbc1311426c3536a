/*
 * Runs a dialog that asks for a name, from its slide-in to its own deletion. The constructor
 * builds the children, starts the slide and makes the dialog an overlay; clicks and keys meet in
 * buttonClicked, which starts the slide out and remembers the button. The animator's change
 * notification then leads to changeListenerCallback. Ok posts a message that hands the name to the
 * callback and deletes the dialog, while Cancel deletes it without telling the callback.
 */
#include "kit/SxNamingDialog.h"

#include "kit/KitShell.h"
#include "kit/SimpleComponents.h"
#include "kit/SxBounds.h"
#include "kit/SxRoundRectangleButton.h"

namespace
{
constexpr int slideInMs = 450, slideOutMs = 400;
constexpr int visibleTopHidden = 24;   // the top of the dialog stays above the parent's edge
constexpr int slideOutExtra = 47;      // slides this much further than its height
constexpr int slideInCurve = 10, slideOutCurve = 9;
constexpr int buttonWidth = 71, buttonHeight = 22, buttonGap = 12;
const char* const okName = "savePresetDoneButton";
} // namespace

SxNamingDialog::SxNamingDialog (const juce::String& name, SxNamingDialogCallback* cb, const juce::String& promptText)
    : callback (cb)
{
    setName (name);
    auto* shell = KitShell::get();

    if (shell != nullptr)
        shell->getMainComponent().addAndMakeVisible (this, -1);

    // The parent and the size are set before the expression, which reads both widths to centre the
    // dialog.
    setSize (400, 150);
    SxBounds::set (*this, "(parent.width / 2) - (width / 2), -151, left+400, top+150");
    setTitle ({});
    buildPanel();

    auto* prompt = new juce::Label ("savePresetLabel", promptText);
    prompt->setFont (juce::Font (12.0f));
    prompt->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
    addAndMakeVisible (prompt);
    prompt->setSize (190, 23);
    // Relative to the parent's size, so the label must be added first: in 400 x 150 the centre
    // lands at (200, 45).
    prompt->setCentreRelative (0.5f, 0.3f);
    prompt->setJustificationType (juce::Justification::centred);
    prompt->setInterceptsMouseClicks (false, false);

    nameEditor = new juce::TextEditor ("presetNameBox");
    addAndMakeVisible (nameEditor);
    nameEditor->setSize (150, 25);
    SxBounds::set (*nameEditor, "parent.width / 2 - (width / 2), 60, left+150, top+25");
    // Lets Escape and Return pass from the focused editor up to keyPressed.
    nameEditor->setEscapeAndReturnKeysConsumed (false);
    nameEditor->setInputRestrictions (maxNameLength, allowedCharacters);

    // The editor ends at 60 + 25 = 85, so both buttons start at 97; Ok spans 205 to 276 and Cancel
    // 124 to 195.
    const auto editorBottom = nameEditor->getBottom();
    okButton = new SxRoundRectangleButton (okName, "Ok", {}, 3, packedColour (79, 195, 212), packedColour (79, 195, 212),
                                           packedColour (81, 196, 212), packedColour (61, 176, 192));
    okButton->addListener (this);
    addAndMakeVisible (okButton);
    okButton->setBounds (getWidth() / 2 + 5, editorBottom + buttonGap, buttonWidth, buttonHeight);

    cancelButton = new SxRoundRectangleButton ("cancelPresetDoneButton", "Cancel", {}, 3, packedColour (75, 75, 75),
                                               packedColour (75, 75, 75), packedColour (79, 195, 212), packedColour (59, 59, 59));
    cancelButton->addListener (this);
    addAndMakeVisible (cancelButton);
    cancelButton->setBounds (getWidth() / 2 - 76, editorBottom + buttonGap, buttonWidth, buttonHeight);

    // Focus needs a component that is on screen, which this is not when there was no shell to add
    // it to.
    if (nameEditor->isShowing())
        nameEditor->grabKeyboardFocus();

    // The expression ties the top to -151, so it is dropped before the animator moves the dialog.
    SxBounds::dropPositioner (*this);
    const auto b = getBounds();
    // The target is -151 + 150 - 24 = -25, which leaves the lower 125 pixels in view.
    animator.animateComponent (this, b.withY (b.getY() + b.getHeight() - visibleTopHidden), 1.0f, slideInMs,
                               false, 0.0, 0.0, slideInCurve);

    if (shell != nullptr)
        shell->showOverlay (this, true);
}

SxNamingDialog::~SxNamingDialog()
{
    animator.removeChangeListener (this);
}

// Both keys go through buttonClicked and so obey its guards. They count as handled even when the
// click is ignored or the buttons are already gone.
bool SxNamingDialog::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        if (cancelButton != nullptr)
            buttonClicked (cancelButton);
        return true;
    }

    if (key == juce::KeyPress::returnKey)
    {
        if (okButton != nullptr)
            buttonClicked (okButton);
        return true;
    }

    return false;
}

void SxNamingDialog::buttonClicked (juce::Button* button)
{
    // Still sliding (in or out): the click is ignored. Once closing, further keys are too.
    if (animator.isAnimating (this) || clickedButton != nullptr)
        return;

    SxBounds::dropPositioner (*this);
    const auto b = getBounds();
    // From the shown position this is -25 - 150 - 47 = -222, which puts the bottom edge at -72,
    // clear of the parent.
    animator.animateComponent (this, b.withY (b.getY() - b.getHeight() - slideOutExtra), 1.0f, slideOutMs,
                               false, 0.5, 0.5, slideOutCurve);
    juce::Component::unfocusAllComponents();
    clickedButton = button;
    // Registered here and not in the constructor, so a notification delivered during the slide in
    // cannot close the dialog.
    animator.addChangeListener (this);

    if (auto* shell = KitShell::get())
        shell->hideOverlay (this);
}

void SxNamingDialog::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The animator may notify more than once; a second pass must not post or delete again.
    if (closeHandled)
        return;

    closeHandled = true;

    if (clickedButton != nullptr && clickedButton->getName() == okName)
    {
        // The text is copied before the editor is deleted below. An empty box gives an empty name,
        // which is passed on like any other.
        juce::String text = nameEditor != nullptr ? nameEditor->getText() : juce::String();
        (new SxNameDialogPassMessage (this, text))->post();
        // Cleared before the children are deleted, so that a key arriving before the posted
        // message runs finds no button to click.
        nameEditor = nullptr;
        okButton = cancelButton = nullptr;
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
    // Null when the dialog was deleted between the post and this call; the name is then dropped.
    auto* d = dialog.getComponent();

    if (d == nullptr)
        return;

    if (auto* shell = KitShell::get())
        shell->focusDocumentView();

    // The dialog is still alive during the call, but its child components are already deleted.
    if (d->callback != nullptr)
        d->callback->nameEntered (name, d);

    // The callback may not delete the dialog (it belongs to itself), but a quit inside it might.
    delete dialog.getComponent();
}
