/*
 * Tests a modal dialog that slides in from the top and edits a text in a given font, on one line
 * or several. OK calls the callback at once, inside the click and with the dialog still visible;
 * the overlay is released later, on the animator's notification, and then the dialog deletes
 * itself. Cancel and Escape take the same way out without a callback. As with the slide itself,
 * the closing steps need the clock advanced and messages pumped.
 */
#include "KitTestHelpers.h"
#include "RecordingKitShell.h"
#include "SteppedKitClock.h"
#include "kit/buttons/SxRoundRectangleButton.h"
#include "kit/layout/SxScroller.h"
#include "kit/dialogs/SxTextEditSimpleDialog.h"

#include <gtest/gtest.h>

namespace
{
struct RecordingCallback final : public SxTextEditSimpleDialogCallback
{
    void textEdited (juce::String text, juce::Component* dialog) override
    {
        texts.add (text);
        // Read during the call, because the dialog deletes itself later and its pointer must not
        // be kept.
        dialogAlive = dialog != nullptr && dialog->isVisible();
    }
    juce::StringArray texts;
    bool dialogAlive = false;
};

struct Fixture
{
    testsupport::RecordingKitShell shell;
    testsupport::SteppedKitClock clock;
    RecordingCallback callback;
    // Declared before the dialog, whose initialiser passes it on; members are built in order of
    // declaration.
    juce::Font font { 18.0f, juce::Font::bold };
    juce::Component::SafePointer<SxTextEditSimpleDialog> dialog {
        new SxTextEditSimpleDialog ("bubbleText", &callback, "Hello", font, true)
    };

    void settle() { clock.advance (500); kittest::pumpMessages(); }

    // Covers tests that leave the dialog open; after a normal close the pointer is null and the
    // delete does nothing.
    ~Fixture()
    {
        delete dialog.getComponent();
        kittest::pumpMessages();
    }
};
} // namespace

TEST (SxTextEditSimpleDialog, SlidesInModallyWithAMultiLineEditorInTheGivenFont)
{
    Fixture f;
    ASSERT_NE (f.dialog, nullptr);
    EXPECT_EQ (f.dialog->getParentComponent(), &f.shell.getMainComponent());
    // The dialog is centred on x 312 + 200 = 512. Its bottom edge is at -201 + 200 = -1, so it
    // starts just out of view.
    EXPECT_EQ (f.dialog->getBounds(), juce::Rectangle<int> (312, -201, 400, 200));
    EXPECT_TRUE (f.dialog->isCurrentlyModal());
    ASSERT_FALSE (f.shell.overlayCalls.empty());
    // This dialog passes the alert switch as true.
    EXPECT_TRUE (f.shell.overlayCalls.back().alertSwitch);
    f.settle();
    // At rest the top 25 of its 200 pixels stay above the window.
    EXPECT_EQ (f.dialog->getY(), -25);

    auto* prompt = kittest::findNamed (*f.dialog, "savePresetLabel");
    ASSERT_NE (prompt, nullptr);
    EXPECT_EQ (static_cast<juce::Label*> (prompt)->getText(), "Edit Text");

    auto& editor = *f.dialog->textEditor;
    EXPECT_EQ (editor.getName(), "SxRipTextItemTextEditor");
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (15, 50, 370, 86));
    EXPECT_TRUE (editor.isMultiLine());
    EXPECT_TRUE (editor.getReturnKeyStartsNewLine());
    EXPECT_EQ (editor.getTextToShowWhenEmpty(), "Bubble Text....");
    EXPECT_EQ (editor.getTooltip(), "Type text here.");
    EXPECT_EQ (editor.getText(), "Hello");
    // The caret starts behind the last of the five letters, so the Return key below appends its
    // line break at the end.
    EXPECT_EQ (editor.getCaretPosition(), 5);
    EXPECT_EQ (editor.getFont(), f.font);
    EXPECT_NE (dynamic_cast<SxScrollerLookAndFeel*> (&editor.getLookAndFeel()), nullptr);

    // Return is a new line, not Ok.
    editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (editor.getText(), "Hello\n");
    EXPECT_TRUE (f.dialog->isCurrentlyModal());

    EXPECT_EQ (f.dialog->okButton->getName(), "SxTextEditSimpleDialogDoneButton");
    EXPECT_EQ (f.dialog->okButton->getBounds(), juce::Rectangle<int> (205, 148, 71, 22));
    EXPECT_EQ (f.dialog->cancelButton->getName(), "cancelSxTextEditSimpleDialogDoneButton");
    // Cancel ends at x 195 and OK begins at 205. Together they span 124 to 276, centred in the 400
    // pixel width.
    EXPECT_EQ (f.dialog->cancelButton->getBounds(), juce::Rectangle<int> (124, 148, 71, 22));
}

TEST (SxTextEditSimpleDialog, OkHandsTheTextOverAtOnceThenTheDialogReleasesTheOverlayAndGoes)
{
    Fixture f;
    f.settle();
    f.dialog->textEditor->setText ("Two\nlines", false);
    f.dialog->buttonClicked (f.dialog->okButton.get());

    EXPECT_EQ (f.callback.texts, juce::StringArray ({ "Two\nlines" }));
    EXPECT_TRUE (f.callback.dialogAlive);
    // The overlay goes with the animator's first notification, not inside the click.
    EXPECT_TRUE (f.dialog->isCurrentlyModal());
    f.dialog->buttonClicked (f.dialog->okButton.get());
    // The first click has already settled the outcome, so the second one hands over nothing even
    // while the dialog is still modal.
    EXPECT_EQ (f.callback.texts.size(), 1);

    f.settle();
    kittest::pumpMessages();
    EXPECT_EQ (f.dialog, nullptr);
    EXPECT_EQ (f.shell.overlayCalls.back().what, "hide");
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
}

TEST (SxTextEditSimpleDialog, CancelEscapeAndEarlyClicksNeverHandOverText)
{
    Fixture f;
    f.clock.advance (100);
    f.dialog->buttonClicked (f.dialog->okButton.get()); // still sliding in
    // Clicks are ignored until the slide-in ends, so no choice is recorded and the dialog can
    // still be used afterwards.
    EXPECT_EQ (f.dialog->clickedButton, nullptr);
    f.settle();

    EXPECT_TRUE (f.dialog->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    // Escape is handled as a click on Cancel and leaves through the same closing steps.
    EXPECT_EQ (f.dialog->clickedButton.getComponent(), f.dialog->cancelButton.get());
    f.settle();
    kittest::pumpMessages();
    EXPECT_TRUE (f.callback.texts.isEmpty());
    EXPECT_EQ (f.dialog, nullptr);
}

TEST (SxTextEditSimpleDialog, ASingleLineDialogWithoutCallbackStillCloses)
{
    testsupport::RecordingKitShell shell;
    testsupport::SteppedKitClock clock;
    juce::Component::SafePointer<SxTextEditSimpleDialog> dialog (
        new SxTextEditSimpleDialog ("bubbleText", nullptr, {}, juce::Font (12.0f), false));
    EXPECT_FALSE (dialog->textEditor->isMultiLine());
    clock.advance (500);
    // With a null callback, OK has nobody to call but must still run the whole closing sequence.
    dialog->buttonClicked (dialog->okButton.get());
    clock.advance (500);
    kittest::pumpMessages();
    EXPECT_EQ (dialog, nullptr);
}

TEST (SxTextEditSimpleDialog, AClickOnItsOwnOkButtonHandsTheTextOverOnceAForeignButtonOfTheSameNameDoesNot)
{
    {
        Fixture f;
        f.settle();
        f.dialog->textEditor->setText ("Clicked", false);
        f.dialog->okButton->triggerClick();
        kittest::pumpMessages();
        // One pump is enough here: it delivers the posted click, and the text is handed over
        // within that click rather than after the slide-out.
        EXPECT_EQ (f.callback.texts, juce::StringArray ({ "Clicked" }));
        f.settle();
        kittest::pumpMessages();
        EXPECT_EQ (f.dialog, nullptr);
    }
    {
        Fixture f;
        f.settle();
        f.dialog->textEditor->setText ("Foreign", false);
        // Shares the OK button's name but is a different object, so the dialog closes without
        // handing over the text.
        SxRoundRectangleButton foreign (f.dialog->okButton->getName(), "OK", {}, 3, 0, 0, 0, 0);
        f.dialog->buttonClicked (&foreign);
        f.settle();
        kittest::pumpMessages();
        EXPECT_TRUE (f.callback.texts.isEmpty());
        EXPECT_EQ (f.dialog, nullptr);
    }
}
