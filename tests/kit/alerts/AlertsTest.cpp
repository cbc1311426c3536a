/*
 * Checks the life of the kit's alerts and fade messages: they attach themselves to the shell or a
 * given parent, animate in, report to a callback, animate out and delete themselves. AlertFixture
 * supplies the shell, the stepped clock and the report log, and its step() moves time on to an
 * exact millisecond. Tests hold safe pointers, because an alert frees itself and the pointer
 * turning null is the proof. Clicks are made by calling the handlers directly, so even a button
 * that is moving or out of view can be pressed.
 */
#include "KitTestHelpers.h"
#include "RecordingKitShell.h"
#include "SteppedKitClock.h"
#include "kit/alerts/SxAlertComponent.h"
#include "kit/alerts/SxAlertFadeMessage.h"
#include "kit/alerts/SxPluginAlertComponent.h"
#include "kit/buttons/SxCaptionImageButton.h"

#include <gtest/gtest.h>

namespace
{
// Notes at the moment of each report whether some component was still modal, since that order
// can't be seen afterwards.
struct Reports final : public SxControlChangedCallback
{
    void controlChanged (juce::Component* c) override
    {
        names.add (c->getName());
        modalWhenTold.add (c->getTopLevelComponent() != nullptr && juce::Component::getCurrentlyModalComponent() != nullptr);
    }

    juce::StringArray names;
    juce::Array<bool> modalWhenTold;
};

struct AlertFixture
{
    testsupport::RecordingKitShell shell;
    testsupport::SteppedKitClock clock;
    Reports reports;

    /** An alert a test left open still belongs to no one: free it. */
    ~AlertFixture()
    {
        // Runs while the shell, clock and reports are still alive, as members are destroyed after
        // this body. Counting down keeps the remaining indices valid, because a deleted child
        // drops out of its parent. Children that are not SxComponents are left alone.
        for (int i = shell.mainComponent.getNumChildComponents(); --i >= 0;)
            if (auto* c = dynamic_cast<SxComponent*> (shell.mainComponent.getChildComponent (i)))
                delete c;

        kittest::pumpMessages (5);
    }

    /** Moves the clock on and lets deferred deletions run. */
    void step (int ms)
    {
        // The order matters: a timer fired here may post a deletion, and the message pump then
        // carries it out, so safe pointers are up to date when step() returns.
        clock.advance (ms);
        kittest::pumpMessages (5);
    }
};

// The raw new is not a leak, because the alert attaches itself to the shell's main component and
// deletes itself after closing. It keeps reporting to f.reports, so the fixture must outlive it.
template <typename Alert>
juce::Component::SafePointer<Alert> make (AlertFixture& f, const char* name)
{
    return new Alert (name, "Title", "A message that is long enough to wrap onto a second line of text.", &f.reports);
}
} // namespace

TEST (SxAlertComponent, SlidesInModallyAndIgnoresClicksWhileItMoves)
{
    AlertFixture f;
    auto alert = make<SxAlertComponent> (f, "ExceededLayers");
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getParentComponent(), &f.shell.mainComponent);
    // It starts just above the window, its bottom edge at -1, and centred: 212 is (1024 - 600) /
    // 2.
    EXPECT_EQ (alert->getBounds(), juce::Rectangle<int> (212, -201, 600, 200));
    EXPECT_TRUE (alert->isCurrentlyModal());

    f.step (100);
    // A click is dropped until the slide has ended. Had this one counted, the alert would be on
    // its way out at 350 ms rather than resting at -25.
    alert->buttonClicked (alert->doneButton.get()); // still sliding in
    f.step (250);
    EXPECT_EQ (alert->getY(), -25);
    EXPECT_TRUE (alert->isCurrentlyModal());
    EXPECT_TRUE (f.reports.names.isEmpty());
    EXPECT_EQ (alert->doneButton->getBounds(), juce::Rectangle<int> (251, 149, 97, 31));
    EXPECT_EQ (alert->doneButton->getCaptionLabel().getText(), "OK");
}

TEST (SxAlertComponent, OkReportsTheAlertAt300msAndItIsGoneAt600ms)
{
    AlertFixture f;
    auto alert = make<SxAlertComponent> (f, "ExceededLayers");
    f.step (400);

    alert->buttonClicked (alert->doneButton.get());
    alert->buttonClicked (alert->doneButton.get()); // sliding out: ignored
    // The 400 ms above let the slide in finish. From the click on, 299 ms are one short of the
    // report, and the alert is still modal.
    f.step (299);
    EXPECT_TRUE (f.reports.names.isEmpty());
    EXPECT_TRUE (alert->isCurrentlyModal());

    f.step (1);
    EXPECT_EQ (f.reports.names, juce::StringArray ({ "ExceededLayers" }));
    EXPECT_FALSE (f.reports.modalWhenTold[0]); // the modal state ended before the report
    EXPECT_EQ (alert->getY(), -272);
    ASSERT_NE (alert, nullptr);

    // Out of view, a click still does not report twice.
    alert->buttonClicked (alert->doneButton.get());
    f.step (299);
    EXPECT_NE (alert, nullptr);
    f.step (1);
    EXPECT_EQ (alert, nullptr);
    EXPECT_EQ (f.reports.names.size(), 1);
    // Two overlay calls in total mean that the extra clicks did not hide the overlay again.
    ASSERT_EQ (f.shell.overlayCalls.size(), 2u);
    EXPECT_EQ (f.shell.overlayCalls[1].what, "hide");
}

TEST (SxAlertComponent, StaysCentredAtMinus25WhenTheWindowIsResized)
{
    AlertFixture f;
    auto alert = make<SxAlertComponent> (f, "a");
    f.step (400);
    f.shell.mainComponent.setSize (1400, 700);
    // The centre follows the new width, (1400 - 600) / 2 = 400, while the height plays no part in
    // the resting position.
    EXPECT_EQ (alert->getBounds(), juce::Rectangle<int> (400, -25, 600, 200));
    alert->buttonClicked (alert->doneButton.get());
    // Longer than the 600 ms a closing takes, so the alert is gone before the fixture is torn
    // down.
    f.step (700);
}

TEST (SxAlertComponent, WithoutACallbackItStillClosesAndDeletesItself)
{
    AlertFixture f;
    juce::Component::SafePointer<SxAlertComponent> alert (new SxAlertComponent ("quiet", "T", "M", nullptr));
    f.step (400);
    alert->buttonClicked (alert->doneButton.get());
    f.step (600);
    EXPECT_EQ (alert, nullptr);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
}

TEST (SxPluginAlertComponent, ButtonsSitOnOneRowAt135)
{
    AlertFixture f;
    auto alert = make<SxPluginAlertComponent> (f, "pluginQuitAlert");
    f.step (400);
    // Apply and quit stand 10 apart, as 366 + 97 = 463 and apply begins at 473. Cancel ends at
    // 291, a wider gap of 75 away.
    EXPECT_EQ (alert->applyButton->getBounds(), juce::Rectangle<int> (473, 135, 97, 31));
    EXPECT_EQ (alert->quitButton->getBounds(), juce::Rectangle<int> (366, 135, 97, 31));
    EXPECT_EQ (alert->cancelButton->getBounds(), juce::Rectangle<int> (194, 135, 97, 31));
    EXPECT_EQ (alert->cancelButton->getCaptionLabel().getName(), "cancelLabel");
    alert->buttonClicked (alert->cancelButton.get());
    f.step (700);
}

TEST (SxPluginAlertComponent, ApplyQuitAndCancelFollowTheirTimings)
{
    struct Case { const char* button; int reportAtMs; const char* reported; };

    // Apply reports during the click itself, quit and cancel 300 ms later. The two action buttons
    // report under names of their own, while cancel reports the alert's name.
    for (const auto& c : { Case { "apply", 0, "pluginQuitAlertApplyButton" },
                           Case { "quit", 300, "pluginQuitAlertQuitButton" },
                           Case { "cancel", 300, "pluginQuitAlert" } })
    {
        SCOPED_TRACE (c.button);
        AlertFixture f;
        auto alert = make<SxPluginAlertComponent> (f, "pluginQuitAlert");
        f.step (100);
        alert->buttonClicked (alert->applyButton.get()); // sliding in: ignored
        f.step (300);
        EXPECT_TRUE (f.reports.names.isEmpty());

        auto* button = juce::String (c.button) == "apply" ? alert->applyButton.get()
                     : juce::String (c.button) == "quit"  ? alert->quitButton.get()
                                                          : alert->cancelButton.get();
        alert->buttonClicked (button);
        // Unlike SxAlertComponent, which stays modal until its report 300 ms after the click.
        EXPECT_FALSE (alert->isCurrentlyModal()); // the overlay ends at the click

        if (c.reportAtMs > 0)
        {
            f.step (c.reportAtMs - 1);
            EXPECT_TRUE (f.reports.names.isEmpty());
            f.step (1);
        }

        EXPECT_EQ (f.reports.names, juce::StringArray ({ c.reported }));
        alert->buttonClicked (alert->cancelButton.get()); // gone from view: ignored
        // Deletion comes 600 ms after the click whichever button was used. For apply this step is
        // 599 ms, for quit and cancel it is 299 after the 300 already spent.
        f.step (600 - c.reportAtMs - 1);
        EXPECT_NE (alert, nullptr);
        f.step (1);
        EXPECT_EQ (alert, nullptr);
        EXPECT_EQ (f.reports.names.size(), 1);
    }
}

TEST (SxAlertFadeMessage, FadesInStaysAndFadesOutThenDeletesItself)
{
    AlertFixture f;
    juce::Component::SafePointer<SxAlertFadeMessage> message (
        new SxAlertFadeMessage ("sxInfoWizardFadeMessage", "Saved", nullptr, 800, nullptr));
    ASSERT_NE (message, nullptr);
    EXPECT_EQ (message->getParentComponent(), &f.shell.mainComponent);
    EXPECT_EQ (message->getBounds(), f.shell.mainComponent.getLocalBounds());
    EXPECT_EQ (message->getAlpha(), 0.0f);
    ASSERT_NE (kittest::findNamed (*message, "SxAlertFadeMessageLabel"), nullptr);
    EXPECT_EQ (message->getChildComponent (0)->getBounds(), juce::Rectangle<int> (394, 213, 236, 169));

    // The fade in begins 1 ms after creation and lasts 800, so 401 ms is halfway and 801 is full
    // opacity. It then stays for 1500 ms, hides at 2301 and is deleted at 3101.
    f.step (1 + 400);
    EXPECT_GT (message->getAlpha(), 0.0f);
    EXPECT_LT (message->getAlpha(), 1.0f);
    f.step (400);
    EXPECT_EQ (message->getAlpha(), 1.0f);
    f.step (1499);
    EXPECT_TRUE (message->isVisible());
    f.step (1);
    EXPECT_FALSE (message->isVisible()); // fading out through a snapshot
    f.step (799);
    EXPECT_NE (message, nullptr);
    f.step (1);
    EXPECT_EQ (message, nullptr);
}

TEST (SxAlertFadeMessage, APressRemovesItAtOnceOverTheGivenParent)
{
    AlertFixture f;
    juce::Component parent;
    parent.setSize (300, 200);
    juce::Component::SafePointer<SxAlertFadeMessage> message (new SxAlertFadeMessage ("m", "Hi", &parent, 800, &parent));
    EXPECT_EQ (message->getParentComponent(), &parent);
    EXPECT_EQ (message->userData, &parent);
    // At 900 ms the message is fully shown and waiting, with its own fade out still ahead.
    f.step (900);
    message->mouseDown (kittest::mouseEventOn (*message));
    // The object is still alive here, since the first press only hides it and leaves the deletion
    // to the message loop.
    message->mouseDown (kittest::mouseEventOn (*message)); // deleted once only
    EXPECT_FALSE (message->isVisible());
    kittest::pumpMessages (5);
    EXPECT_EQ (message, nullptr);
    EXPECT_EQ (parent.getNumChildComponents(), 0);
    // Runs past the moments when the fade out and the deletion would have come, so a timer left
    // behind by the removed message would show up here.
    f.step (3000);
}
