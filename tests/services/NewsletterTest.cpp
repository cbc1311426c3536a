/*
 * Tests the newsletter sign-up in three stages: the address rule alone, the request that
 * OnlineServices sends to a loopback server, and the dialog that asks for the address. The dialog
 * sends nothing itself but hands a checked address to the function it was built with, which here
 * only fills a list. Sender collects the messages meant for the user, and DialogFixture replaces
 * real time with a stepped clock, so slides can be checked to the millisecond. Server answers,
 * posted clicks and the closing of the dialog need the message loop, so tests pump messages before
 * they check them.
 */
#include "RecordingKitShell.h"
#include "ServiceTestHelpers.h"
#include "SteppedKitClock.h"
#include "app/services/NewsletterSignup.h"
#include "app/services/OnlineServices.h"
#include "app/services/SxEmailSignupDialog.h"
#include "kit/buttons/SxRoundRectangleButton.h"

#include <gtest/gtest.h>

using testsupport::LoopbackServer;

namespace
{
struct AddressCase
{
    const char* address;
    bool plausible;
};

class NewsletterAddress : public ::testing::TestWithParam<AddressCase>
{
};

TEST_P (NewsletterAddress, OnlyPlausibleAddressesAreSent)
{
    EXPECT_EQ (newsletter::isPlausibleAddress (GetParam().address), GetParam().plausible) << GetParam().address;
}

// Refused are a missing local part or domain, a domain without a dot, a second @, a blank, and a
// domain with an empty part at its start, middle or end. Plus, dot and apostrophe before the @ and
// a hyphen after it are accepted.
INSTANTIATE_TEST_SUITE_P (Table, NewsletterAddress,
                          ::testing::Values (AddressCase { "anna@example.com", true },
                                             AddressCase { "a.b+news@mail.example.co.uk", true },
                                             AddressCase { "o'neil@example-mail.org", true },
                                             AddressCase { "", false },
                                             AddressCase { "anna", false },
                                             AddressCase { "@example.com", false },
                                             AddressCase { "anna@", false },
                                             AddressCase { "anna@example", false },
                                             AddressCase { "anna@@example.com", false },
                                             AddressCase { "an na@example.com", false },
                                             AddressCase { "anna@example..com", false },
                                             AddressCase { "anna@.example.com", false },
                                             AddressCase { "anna@example.com.", false }));

TEST (NewsletterAddress, TheLongestAddressIs254Characters)
{
    // The domain is 1 + 60 + 4 = 65 characters long, so the local part gets 189 and the sum is
    // exactly 254. One more "b" makes 255, which is refused.
    const auto domain = "@" + juce::String::repeatedString ("a", 60) + ".com";
    const auto local = juce::String::repeatedString ("b", 254 - domain.length());
    EXPECT_TRUE (newsletter::isPlausibleAddress (local + domain));
    EXPECT_FALSE (newsletter::isPlausibleAddress ("b" + local + domain));
}

// The message hook holds a pointer to this object, so a Sender must stay where it was built.
struct Sender
{
    testsupport::RecordingKitShell shell;
    LoopbackServer server;
    juce::StringArray shown;
    // The last member, so it is destroyed first, while the server and the list used by its hook
    // still exist. As a pointer it can also be ended early by a test.
    std::unique_ptr<OnlineServices> services;

    Sender()
    {
        OnlineServices::Hooks hooks;
        hooks.appName = "Corvella Pro";
        hooks.showMessage = [this] (const juce::String& text) { shown.add (text); };
        services = std::make_unique<OnlineServices> (
            OnlineServices::Addresses { {}, {}, juce::String (server.url ("")) }, hooks);
    }
};

// Sender passes only the root address of the server, so OnlineServices has to add this path
// itself.
const std::string signupPath = "/style/js/newsletterparams.php";
} // namespace

TEST (Newsletter, TheServerSeesTheAddressAndTheDialogsMessage)
{
    Sender s;
    s.server.answer (signupPath, servicetest::ok ("thanks"));
    // Stays empty until the callback runs, which keeps "no answer yet" apart from an answer that
    // says no.
    std::optional<newsletter::Answer> answer;
    ASSERT_TRUE (s.services->submitNewsletterEmail ("anna@example.com", newsletter::dialogMessage ("Corvella Pro"),
                                                    [&] (const newsletter::Answer& a) { answer = a; }));
    ASSERT_TRUE (servicetest::pumpUntil ([&] { return answer.has_value(); }));
    EXPECT_TRUE (answer->registered);
    EXPECT_EQ (s.shown, juce::StringArray ({ "Registered" }));

    const auto seen = s.server.requestsFor (signupPath);
    ASSERT_EQ (seen.size(), 1u);
    EXPECT_EQ (seen[0].method, "POST");
    EXPECT_EQ (seen[0].param ("email"), "anna@example.com");
    EXPECT_EQ (seen[0].param ("message"), "InApp Email Signup:Corvella Pro");
}

TEST (Newsletter, OnlyA2xxAnswerIsASuccessAndTheServersWordIsShown)
{
    // 302 is in the list because a redirect must not pass for a registration either.
    for (int code : { 400, 500, 302 })
    {
        // A new Sender for each code, so the list of shown messages starts empty and must hold
        // exactly one entry.
        Sender s;
        s.server.answer (signupPath, servicetest::status (code, "This address is already registered."));
        std::optional<newsletter::Answer> answer;
        s.services->submitNewsletterEmail ("anna@example.com", "Corvella Pro", [&] (const auto& a) { answer = a; });
        ASSERT_TRUE (servicetest::pumpUntil ([&] { return answer.has_value(); }));
        EXPECT_FALSE (answer->registered) << code;
        ASSERT_EQ (s.shown.size(), 1);
        EXPECT_NE (s.shown[0], "Registered");
        // For the redirect only the failure is required; its wording is left open.
        if (code != 302)
        {
            EXPECT_TRUE (s.shown[0].contains ("already registered")) << s.shown[0];
        }
    }
}

TEST (Newsletter, TheRequestRunsOffTheMessageThread)
{
    Sender s;
    auto slow = servicetest::ok ("ok");
    // Held until the test lets it go: a call that waited for it would not come back.
    slow.delayMs = servicetest::answerHeldMs;
    s.server.answer (signupPath, slow);
    bool doneOnMessageThread = false, done = false;
    // The returned true means that the request was accepted for sending. Whether the address was
    // registered is known only in the callback.
    ASSERT_TRUE (s.services->submitNewsletterEmail ("anna@example.com", "Corvella Pro", [&] (const auto&) {
        done = true;
        doneOnMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
    }));
    // The call came back before the server answered.
    EXPECT_FALSE (done);
    EXPECT_EQ (s.services->getNumPendingSignups(), 1u);
    // The request has to be at the server before there is a held answer to release.
    ASSERT_TRUE (servicetest::pumpUntil ([&] { return s.server.requestCount() == 1; }));
    s.server.releaseHeldAnswers();
    ASSERT_TRUE (servicetest::pumpUntil ([&] { return done; }));
    EXPECT_TRUE (doneOnMessageThread);
    // The finished request is no longer counted as pending, so the count does not grow with each
    // sign-up.
    EXPECT_EQ (s.services->getNumPendingSignups(), 0u);
}

TEST (Newsletter, AnInvalidAddressIsNotSent)
{
    Sender s;
    s.server.answer (signupPath, servicetest::ok ("ok"));
    EXPECT_FALSE (s.services->submitNewsletterEmail ("", "Corvella Pro"));
    EXPECT_FALSE (s.services->submitNewsletterEmail ("not an address", "Corvella Pro"));
    // Gives a request that was started by mistake the time to reach the server before the count is
    // checked.
    testsupport::pumpMessages (50);
    EXPECT_EQ (s.server.requestCount(), 0u);
    // Each refusal shows the user a message, the empty address included.
    EXPECT_EQ (s.shown.size(), 2);
}

TEST (Newsletter, QuittingDuringARequestCancelsIt)
{
    Sender s;
    auto slow = servicetest::ok ("ok");
    slow.delayMs = servicetest::answerHeldMs;
    s.server.answer (signupPath, slow);
    bool called = false;
    s.services->submitNewsletterEmail ("anna@example.com", "x", [&] (const auto&) { called = true; });
    // Without this wait the services might be destroyed before the request is under way, and
    // nothing would be cancelled.
    ASSERT_TRUE (servicetest::pumpUntil ([&] { return s.server.requestCount() == 1; }));
    const auto start = std::chrono::steady_clock::now();
    s.services.reset();
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (3));
    // A callback still in the queue would run here, after the services are gone; none may come.
    testsupport::pumpMessages (50);
    EXPECT_FALSE (called);
}

namespace
{
// Shell, clock and list are declared before the dialog because they must exist when it is built,
// and the dialog's function writes to the list.
struct DialogFixture
{
    testsupport::RecordingKitShell shell;
    testsupport::SteppedKitClock clock;
    juce::StringArray submitted;
    // Turns null when the dialog is deleted, so tests can compare it with nullptr to see that the
    // dialog has really closed.
    juce::Component::SafePointer<SxEmailSignupDialog> dialog {
        new SxEmailSignupDialog ([this] (const juce::String& a) { submitted.add (a); })
    };

    // 500 ms is longer than either slide (450 down, 400 up), so one call finishes whichever is
    // running. The pumping then delivers what the end of the slide has posted.
    void settle()
    {
        clock.advance (500);
        testsupport::pumpMessages();
    }
    ~DialogFixture()
    {
        // Removes a dialog that a test left open. If it has already closed, the pointer is null
        // and delete does nothing.
        delete dialog.getComponent();
        testsupport::pumpMessages();
    }
};
} // namespace

TEST (SxEmailSignupDialog, SlidesDownIn450MsAndUpIn400Ms)
{
    DialogFixture f;
    ASSERT_NE (f.dialog, nullptr);
    EXPECT_EQ (f.dialog->getName(), "EmailSignup");
    EXPECT_EQ (f.dialog->getY(), -201);
    EXPECT_EQ (f.dialog->getWidth(), 300);
    EXPECT_TRUE (f.dialog->isCurrentlyModal());
    // One millisecond short of the end the slide must still be running; the next step finishes it
    // exactly at 450.
    f.clock.advance (449);
    EXPECT_TRUE (f.dialog->animator.isAnimating (f.dialog.getComponent()));
    f.clock.advance (1);
    EXPECT_FALSE (f.dialog->animator.isAnimating (f.dialog.getComponent()));
    EXPECT_EQ (f.dialog->getY(), -25);
    // The two buttons are centred in the width of 300: 74 free, 71 for Cancel, a gap of 10, 71 for
    // OK, and 74 free again.
    EXPECT_EQ (f.dialog->okButton->getBounds(), juce::Rectangle<int> (155, 137, 71, 22));
    EXPECT_EQ (f.dialog->cancelButton->getBounds(), juce::Rectangle<int> (74, 137, 71, 22));

    f.dialog->buttonClicked (f.dialog->cancelButton.get());
    // The dialog stops being modal as soon as it is cancelled, not only when it has slid away.
    EXPECT_FALSE (f.dialog->isCurrentlyModal());
    f.clock.advance (399);
    ASSERT_NE (f.dialog, nullptr);
    EXPECT_TRUE (f.dialog->animator.isAnimating (f.dialog.getComponent()));
    f.clock.advance (1);
    // The end of the slide alone is not relied on for the deletion; messages are pumped before the
    // pointer is checked.
    testsupport::pumpMessages();
    EXPECT_EQ (f.dialog, nullptr);
}

TEST (SxEmailSignupDialog, TheFieldTakesAnEmailAddressOfUpTo254Characters)
{
    DialogFixture f;
    f.dialog->emailField->insertTextAtCaret ("anna.b+news@example.com");
    EXPECT_EQ (f.dialog->emailField->getText(), "anna.b+news@example.com");
    f.dialog->emailField->setText ({}, false);
    f.dialog->emailField->insertTextAtCaret (juce::String::repeatedString ("a", 300));
    // The field cuts the 300 characters to 254, the same limit that isPlausibleAddress applies.
    EXPECT_EQ (f.dialog->emailField->getText().length(), 254);
}

TEST (SxEmailSignupDialog, EscapeDuringTheSlideInDoesNothingAfterwardsItClosesWithoutSending)
{
    DialogFixture f;
    // 100 of the 450 ms have passed, so the dialog is still sliding in.
    f.clock.advance (100);
    f.dialog->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    // clickedButton is null as long as no choice has been accepted.
    EXPECT_EQ (f.dialog->clickedButton, nullptr);
    EXPECT_TRUE (f.dialog->isCurrentlyModal());
    f.settle();
    f.dialog->emailField->setText ("anna@example.com", false);
    EXPECT_TRUE (f.dialog->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    f.settle();
    testsupport::pumpMessages();
    EXPECT_EQ (f.dialog, nullptr);
    EXPECT_TRUE (f.submitted.isEmpty());
}

TEST (SxEmailSignupDialog, ReturnActsAsOkAndHandsTheAddressOverLater)
{
    DialogFixture f;
    f.settle();
    f.dialog->emailField->setText ("anna@example.com", false);
    EXPECT_TRUE (f.dialog->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    // Return only starts the closing. The address is handed over after the slide out, so the list
    // is still empty here.
    EXPECT_TRUE (f.submitted.isEmpty());
    // A second click while it slides out is ignored.
    f.dialog->buttonClicked (f.dialog->cancelButton.get());
    EXPECT_EQ (f.dialog->clickedButton.getComponent(), f.dialog->okButton.get());
    f.settle();
    testsupport::pumpMessages();
    EXPECT_EQ (f.submitted, juce::StringArray ({ "anna@example.com" }));
    EXPECT_EQ (f.dialog, nullptr);
    // Closing the dialog asks once for the focus to go back to the document.
    EXPECT_EQ (f.shell.documentFocusRequests, 1);
}

TEST (SxEmailSignupDialog, AnEmptyOrInvalidAddressKeepsTheDialogOpen)
{
    DialogFixture f;
    f.settle();
    for (const char* text : { "", "anna", "anna@example" })
    {
        f.dialog->emailField->setText (text, false);
        f.dialog->buttonClicked (f.dialog->okButton.get());
        // A refused address leaves no button chosen, so the dialog can still be used and the next
        // text in the loop can be tried.
        EXPECT_EQ (f.dialog->clickedButton, nullptr) << text;
        EXPECT_TRUE (f.dialog->isCurrentlyModal()) << text;
        EXPECT_EQ (f.dialog->lastRefusal, SxEmailSignupDialog::invalidAddressText);
    }
    f.settle();
    EXPECT_TRUE (f.submitted.isEmpty());
}

TEST (SxEmailSignupDialog, CancelSendsNothing)
{
    DialogFixture f;
    f.settle();
    // The address is a valid one, so it is the button and not the address check that prevents the
    // sending.
    f.dialog->emailField->setText ("anna@example.com", false);
    f.dialog->buttonClicked (f.dialog->cancelButton.get());
    f.settle();
    testsupport::pumpMessages();
    EXPECT_TRUE (f.submitted.isEmpty());
    EXPECT_EQ (f.dialog, nullptr);
}

TEST (SxEmailSignupDialog, AClickOnItsOwnOkButtonHandsTheAddressOverOnceAForeignButtonOfTheSameNameDoesNot)
{
    {
        DialogFixture f;
        f.settle();
        f.dialog->emailField->setText ("anna@example.com", false);
        // Goes through the real click and not through a direct call, so it also shows that the
        // dialog listens to its button, and that one click hands over one address.
        f.dialog->okButton->triggerClick();
        testsupport::pumpMessages();
        f.settle();
        testsupport::pumpMessages();
        EXPECT_EQ (f.submitted, juce::StringArray ({ "anna@example.com" }));
        EXPECT_EQ (f.dialog, nullptr);
    }
    {
        DialogFixture f;
        f.settle();
        // Not checked as an address either: the foreign button is no OK.
        f.dialog->emailField->setText ("anna", false);
        // Has the same name as the real OK button but is another object, so a dialog that compared
        // names would take it for OK.
        SxRoundRectangleButton foreign (f.dialog->okButton->getName(), "OK", {}, 3, 0, 0, 0, 0);
        f.dialog->buttonClicked (&foreign);
        // As OK, "anna" would have been refused and the dialog kept open. The empty refusal shows
        // that the check was not run.
        EXPECT_TRUE (f.dialog->lastRefusal.isEmpty());
        f.settle();
        testsupport::pumpMessages();
        EXPECT_TRUE (f.submitted.isEmpty());
        // The foreign button closes the dialog as Cancel does, with nothing submitted.
        EXPECT_EQ (f.dialog, nullptr);
    }
}
