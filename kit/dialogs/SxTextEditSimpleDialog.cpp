/*
 * Runs a modal text editor dialog from construction to its own deletion. The constructor places it
 * above its parent, fills the editor and starts the slide-in. A click on either button starts the
 * slide-out, and Ok also hands the text to the callback within that click. The animator's next
 * change message then reaches changeListenerCallback, which takes down the overlay, frees the
 * children and schedules the deletion.
 */
#include "kit/dialogs/SxTextEditSimpleDialog.h"

#include "kit/KitShell.h"
#include "kit/layout/SxBounds.h"
#include "kit/dialogs/SxDialogParts.h"
#include "kit/buttons/SxRoundRectangleButton.h"

namespace
{
const char* const okName = "SxTextEditSimpleDialogDoneButton";
} // namespace

SxTextEditSimpleDialog::SxTextEditSimpleDialog (const juce::String& name, SxTextEditSimpleDialogCallback* cb,
                                                const juce::String& text, const juce::Font& font, bool multiLine)
    : callback (cb)
{
    setName (name);
    // With a height of 200, a top of -201 puts the bottom edge at -1, just out of sight above the
    // parent.
    sxdialog::attachAboveMainComponent (*this, 400, 200, "(parent.width / 2) - (width / 2), -201, left+400, top+200");
    sxdialog::addPromptLabel (*this, "Edit Text");

    textEditor = std::make_unique<juce::TextEditor> ("SxRipTextItemTextEditor");
    addAndMakeVisible (textEditor.get());
    SxBounds::set (*textEditor, "parent.width / 2 - (370 / 2), 50, left+370, top+86");
    textEditor->setLookAndFeel (&scrollLook);
    textEditor->setScrollBarThickness (scrollBarThickness);
    textEditor->setMultiLine (multiLine, true);
    textEditor->setReturnKeyStartsNewLine (true);
    // Escape is left unconsumed so that it travels up to keyPressed here while the editor has the
    // focus.
    textEditor->setEscapeAndReturnKeysConsumed (false);
    textEditor->setTextToShowWhenEmpty ("Bubble Text....", juce::Colours::grey);
    textEditor->setTooltip ("Type text here.");
    textEditor->setFont (font);
    textEditor->setText (text, false);
    textEditor->applyFontToAllText (font);
    textEditor->moveCaretToEnd();

    // The buttons are placed from the editor's bottom edge, 50 + 86 = 136, so the editor must have
    // its bounds by now.
    const auto buttons = sxdialog::addOkCancelButtons (*this, *this, okName, "cancelSxTextEditSimpleDialogDoneButton",
                                                       textEditor->getBottom());
    okButton.reset (buttons.ok);
    cancelButton.reset (buttons.cancel);

    if (textEditor->isShowing())
        textEditor->grabKeyboardFocus();

    sxdialog::slideIn (animator, *this);
}

SxTextEditSimpleDialog::~SxTextEditSimpleDialog()
{
    animator.removeChangeListener (this);
    // scrollLook is declared after textEditor and so is destroyed before it; an editor still alive
    // here must not keep referring to it.
    releaseLookAndFeel (scrollLook);
}

bool SxTextEditSimpleDialog::keyPressed (const juce::KeyPress& key)
{
    return sxdialog::handleKey (key, *this, okButton.get(), cancelButton.get());
}

void SxTextEditSimpleDialog::buttonClicked (juce::Button* button)
{
    // Still sliding (in or out): the click is ignored. Once closing, further keys are too.
    if (animator.isAnimating (this) || clickedButton != nullptr)
        return;

    sxdialog::slideOut (animator, *this);
    clickedButton = button;
    // Listening starts only now, so change messages from the slide-in cannot close the dialog.
    animator.addChangeListener (this);

    if (button != nullptr && button == okButton.get() && callback != nullptr && textEditor != nullptr)
        callback->textEdited (textEditor->getText(), this);
}

void SxTextEditSimpleDialog::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (closeHandled)
        return;

    closeHandled = true;

    if (auto* shell = KitShell::get())
        shell->hideOverlay (this);

    // The owning pointers are emptied before deleteAllChildren, which would otherwise delete the
    // editor and buttons a second time.
    textEditor = nullptr;
    okButton = nullptr;
    cancelButton = nullptr;
    clickedButton = nullptr;
    titleLabel = nullptr;
    deleteAllChildren();

    // Not inside the animator's own notification: it is a member of this dialog.
    deleteLater();
}
