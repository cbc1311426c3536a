/*
 * Tests a modal dialog that slides in from the top, takes a short name and hands it to a callback
 * after it closes. A press of OK, Cancel, Return or Escape ends the modal state and starts the
 * slide-out; the name then travels in a posted message, and the dialog deletes itself. The tests
 * therefore alternate between stepping the clock, which moves the animation, and pumping messages,
 * which delivers clicks and names.
 */
#include "KitTestHelpers.h"
#include "RecordingKitShell.h"
#include "SteppedKitClock.h"
#include "kit/dialogs/SxNamingDialog.h"
#include "kit/buttons/SxRoundRectangleButton.h"

#include <gtest/gtest.h>

namespace
{
struct RecordingCallback final : public SxNamingDialogCallback
{
    void nameEntered (juce::String name, SxNamingDialog*) override { names.add (name); }
    juce::StringArray names;
};

struct Fixture
{
    testsupport::RecordingKitShell shell;
    testsupport::SteppedKitClock clock;
    RecordingCallback callback;
    // The dialog deletes itself after closing, and the safe pointer then turns null, which is how
    // the tests see that it is gone.
    juce::Component::SafePointer<SxNamingDialog> dialog { new SxNamingDialog ("saveStyle", &callback, "Name the style") };

    void settle() { clock.advance (500); kittest::pumpMessages(); }

    // Deleting null is harmless, so this covers closed and open dialogs alike. The pump runs
    // leftover messages while the callback still exists.
    ~Fixture()
    {
        delete dialog.getComponent();
        kittest::pumpMessages();
    }
};
} // namespace

TEST (SxNamingDialog, SlidesInModallyAndLimitsInputTo20AllowedCharacters)
{
    Fixture f;
    ASSERT_NE (f.dialog, nullptr);
    EXPECT_EQ (f.dialog->getY(), -151);
    EXPECT_TRUE (f.dialog->isCurrentlyModal());
    f.settle();
    EXPECT_EQ (f.dialog->getY(), -25);
    EXPECT_EQ (f.dialog->getBounds().getCentreX(), 512);

    f.dialog->nameEditor->insertTextAtCaret ("My style!*/\\_v2-final and more text");
    // Forbidden characters are removed before the length is cut. Cutting the raw text at 20 first
    // would leave only the 16 characters "My style_v2-fina".
    EXPECT_EQ (f.dialog->nameEditor->getText(), "My style_v2-final an");
    EXPECT_EQ (f.dialog->nameEditor->getText().length(), SxNamingDialog::maxNameLength);
    EXPECT_EQ (f.dialog->okButton->getBounds(), juce::Rectangle<int> (205, 97, 71, 22));
    EXPECT_EQ (f.dialog->cancelButton->getBounds(), juce::Rectangle<int> (124, 97, 71, 22));
}

TEST (SxNamingDialog, ReturnHandsTheNameOverThroughAPostedMessage)
{
    Fixture f;
    f.settle();
    f.dialog->nameEditor->setText ("Warm", false);

    EXPECT_TRUE (f.dialog->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (f.callback.names.isEmpty()); // not inside the key or click handling
    // The modal state ends at once, although the dialog exists until its slide-out is over.
    EXPECT_FALSE (f.dialog->isCurrentlyModal());

    f.settle(); // the animator's notification, then the posted name
    kittest::pumpMessages();
    EXPECT_EQ (f.callback.names, juce::StringArray ({ "Warm" }));
    EXPECT_EQ (f.dialog, nullptr);
    EXPECT_EQ (f.shell.documentFocusRequests, 1);
}

TEST (SxNamingDialog, AnEmptyNameIsReportedAsEmpty)
{
    Fixture f;
    f.settle();
    f.dialog->buttonClicked (f.dialog->okButton.get());
    f.settle();
    kittest::pumpMessages();
    ASSERT_EQ (f.callback.names.size(), 1);
    // OK on an empty editor still calls back, so a receiver has to check the name with
    // isUsableName, which also rejects blanks.
    EXPECT_TRUE (f.callback.names[0].isEmpty());
    EXPECT_FALSE (SxNamingDialog::isUsableName (f.callback.names[0]));
    EXPECT_FALSE (SxNamingDialog::isUsableName ("   "));
}

TEST (SxNamingDialog, EscapeNeverReportsAName)
{
    Fixture f;
    f.settle();
    f.dialog->nameEditor->setText ("Kept", false);
    EXPECT_TRUE (f.dialog->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    f.settle();
    kittest::pumpMessages();
    EXPECT_TRUE (f.callback.names.isEmpty());
    EXPECT_EQ (f.dialog, nullptr);
}

TEST (SxNamingDialog, ClicksWhileTheDialogSlidesAreIgnored)
{
    Fixture f;
    f.clock.advance (100); // still sliding in
    f.dialog->buttonClicked (f.dialog->okButton.get());
    // clickedButton records the choice that closes the dialog; it stays null when a click is
    // ignored.
    EXPECT_EQ (f.dialog->clickedButton, nullptr);
    EXPECT_TRUE (f.dialog->isCurrentlyModal());

    f.settle();
    f.dialog->buttonClicked (f.dialog->cancelButton.get());
    EXPECT_EQ (f.dialog->clickedButton.getComponent(), f.dialog->cancelButton.get());
    // A second click while it slides out changes nothing.
    f.dialog->buttonClicked (f.dialog->okButton.get());
    EXPECT_EQ (f.dialog->clickedButton.getComponent(), f.dialog->cancelButton.get());
    f.settle();
    kittest::pumpMessages();
    EXPECT_TRUE (f.callback.names.isEmpty());
}

TEST (SxNamingDialog, AClickOnItsOwnOkButtonHandsTheNameOverOnceAForeignButtonOfTheSameNameDoesNot)
{
    {
        Fixture f;
        f.settle();
        f.dialog->nameEditor->setText ("Clicked", false);
        f.dialog->okButton->triggerClick();
        // triggerClick() only posts the click, so it must be delivered before the clock can run
        // the slide-out.
        kittest::pumpMessages();
        f.settle();
        kittest::pumpMessages();
        EXPECT_EQ (f.callback.names, juce::StringArray ({ "Clicked" }));
        EXPECT_EQ (f.dialog, nullptr);
    }
    {
        Fixture f;
        f.settle();
        f.dialog->nameEditor->setText ("Foreign", false);
        // Same name but another object: the dialog has to compare the button itself, not its name,
        // before handing anything over.
        SxRoundRectangleButton foreign (f.dialog->okButton->getName(), "OK", {}, 3, 0, 0, 0, 0);
        f.dialog->buttonClicked (&foreign);
        f.settle();
        kittest::pumpMessages();
        EXPECT_TRUE (f.callback.names.isEmpty());
        EXPECT_EQ (f.dialog, nullptr); // it closes as a cancel would
    }
}
