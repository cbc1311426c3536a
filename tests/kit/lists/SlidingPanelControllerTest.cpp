/*
 * Drives a sliding panel controller with a stepped clock and an owner that merely counts the calls
 * it gets. The tests start slides, advance time and pump messages, then compare the counters and
 * the panel's bounds. Together they pin down the contract: one call after a finished slide, no
 * turning round midway, reports that come later and once, and silence after stop() or destruction.
 */
#include "KitTestHelpers.h"
#include "SteppedKitClock.h"
#include "kit/lists/SlidingPanelController.h"

#include <gtest/gtest.h>

namespace
{
/** Counts what the controller tells its owner. */
struct CountingOwner final : public SlidingPanelOwner
{
    void slideInEnded() override { ++slidIn; }
    void slideOutEnded() override { ++slidOut; }
    void reportChoice() override { ++reports; }
    void escapePressed() override { ++escapes; }
    void panelDismissed() override { ++dismissals; }

    int slidIn = 0, slidOut = 0, reports = 0, escapes = 0, dismissals = 0;
};

constexpr int slideMs = SlidingPanelController::slideMs;
constexpr int reportDelayMs = SlidingPanelController::reportDelayMs;

/** A 306-pixel panel just outside a 1024-pixel window's right edge. */
struct ControllerFixture
{
    ControllerFixture() { panel.setBounds (closed); }

    // Moves the clock first and pumps afterwards, so that messages posted by the timers that fired
    // are delivered before the test looks at the counters.
    void advance (int ms)
    {
        clock.advance (ms);
        kittest::pumpMessages (10);
    }

    // The order of these members matters: they are destroyed from the bottom up, so the controller
    // goes while the owner and the panel it refers to still exist.
    testsupport::SteppedKitClock clock;
    CountingOwner owner;
    juce::Component panel { "slideComponent" };
    SlidingPanelController controller { owner };
    // Closed, the panel starts at x 1025, one pixel past the window. Opened, it starts at 1025 -
    // 257 = 768, which shows 256 of its 306 pixels and leaves 50 beyond the edge.
    const juce::Rectangle<int> closed { 1025, 34, 306, 400 }, opened = closed.translated (-257, 0);
};
} // namespace

TEST (SlidingPanelController, OpensAndClosesWithOneCallAfterEachSlideAndRefusesToSlideWhileMoving)
{
    ControllerFixture f;
    ASSERT_TRUE (f.controller.slideIn (f.panel, f.opened, slideMs));
    // The open state changes as soon as a slide is accepted, not when it arrives, so isOpen() and
    // isSliding() are both true on the way in.
    EXPECT_TRUE (f.controller.isOpen());
    EXPECT_TRUE (f.controller.isSliding (&f.panel));

    f.advance (slideMs / 2);
    EXPECT_FALSE (f.controller.slideOut (f.panel, f.closed, slideMs)) << "a slide is not turned round midway";
    EXPECT_TRUE (f.controller.isOpen());
    EXPECT_EQ (f.owner.slidIn, 0);

    // Half a slide has already passed, so this ends at one and a half times slideMs, well beyond
    // the end. The refused slideOut() must not have delayed or redirected it.
    f.advance (slideMs);
    EXPECT_EQ (f.owner.slidIn, 1);
    EXPECT_EQ (f.panel.getBounds(), f.opened);
    EXPECT_FALSE (f.controller.isSliding (&f.panel));

    ASSERT_TRUE (f.controller.slideOut (f.panel, f.closed, slideMs));
    EXPECT_FALSE (f.controller.isOpen());
    f.advance (3 * slideMs);
    EXPECT_EQ (f.owner.slidOut, 1);
    EXPECT_EQ (f.owner.slidIn, 1);
    EXPECT_EQ (f.panel.getBounds(), f.closed);
    EXPECT_EQ (f.owner.reports, 0) << "opening and closing report nothing";
}

TEST (SlidingPanelController, ReportsExactlyOnceAfterTheClosingSlide)
{
    ControllerFixture f;
    f.controller.slideIn (f.panel, f.opened, slideMs);
    f.advance (slideMs + 50);

    f.controller.slideOut (f.panel, f.closed, slideMs);
    // Asked for while the slide has just begun. The report waits reportDelayMs, which is longer
    // than the slide, so slideOutEnded() comes first.
    f.controller.reportAfterSlide();
    f.advance (slideMs);
    EXPECT_EQ (f.owner.slidOut, 1);
    EXPECT_EQ (f.owner.reports, 0) << "not while the panel is still on its way";

    f.controller.reportAfterSlide(); // asked again before it came: the delay starts again
    // Had the first request's delay gone on running, the report would have come within this step,
    // because slideMs of it had already passed.
    f.advance (reportDelayMs - 1);
    EXPECT_EQ (f.owner.reports, 0);
    f.advance (1);
    EXPECT_EQ (f.owner.reports, 1);

    f.advance (2 * reportDelayMs);
    EXPECT_EQ (f.owner.reports, 1);
}

TEST (SlidingPanelController, AReportIsNeverMadeInsideTheCallThatAskedForIt)
{
    ControllerFixture f;
    f.controller.reportSoon();
    EXPECT_EQ (f.owner.reports, 0);
    kittest::pumpMessages (10);
    EXPECT_EQ (f.owner.reports, 1);
}

TEST (SlidingPanelController, ReopeningBeforeAClosingSlideIsFollowedUpKeepsThePanel)
{
    // A list rebuilt mid-slide ends the slide early; opening again at once must
    // not be undone by the closing slide's follow-up.
    ControllerFixture f;
    f.controller.slideIn (f.panel, f.opened, slideMs);
    f.advance (slideMs + 50);
    f.controller.slideOut (f.panel, f.closed, slideMs);
    f.advance (slideMs / 3);
    // Ending the slide early must also drop its pending slideOutEnded(), or that call would arrive
    // after the panel has been opened again.
    f.controller.cancelSlide();

    ASSERT_TRUE (f.controller.slideIn (f.panel, f.opened, slideMs));
    f.advance (3 * slideMs);
    EXPECT_EQ (f.owner.slidOut, 0);
    // One call for the first opening and one for the reopening; the cancelled closing slide adds
    // none.
    EXPECT_EQ (f.owner.slidIn, 2);
    EXPECT_TRUE (f.controller.isOpen());
}

TEST (SlidingPanelController, EscapeReachesTheOwnerAndOtherKeysPassOn)
{
    ControllerFixture f;
    f.controller.listenForEscape (f.panel);
    // Returning true marks the key as used. False lets JUCE offer it to the next listener or
    // parent component.
    EXPECT_TRUE (f.controller.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey), &f.panel));
    EXPECT_FALSE (f.controller.keyPressed (juce::KeyPress ('a'), &f.panel));
    EXPECT_FALSE (f.controller.keyPressed (juce::KeyPress (juce::KeyPress::returnKey), &f.panel));
    EXPECT_EQ (f.owner.escapes, 1);
}

TEST (SlidingPanelController, ACommandMessageToTheContainerDismissesOnceAndItsChildrenGoWithIt)
{
    testsupport::SteppedKitClock clock;
    CountingOwner owner;
    SlidingPanelController controller { owner };
    juce::Component::SafePointer<juce::Component> child;
    {
        SlidingPanelContainer container ("slideComponent", &controller);
        auto* label = new juce::Label ("caption");
        container.addAndMakeVisible (label);
        child = label;

        // Command messages are posted, not called directly, so nothing is counted until the
        // message loop runs.
        container.postCommandMessage (1);
        EXPECT_EQ (owner.dismissals, 0);
        kittest::pumpMessages (10);
        EXPECT_EQ (owner.dismissals, 1);
        EXPECT_EQ (owner.slidOut, 0) << "the owner decides how to go";
    }
    // The label was created with new and handed to the container, which deletes its children. The
    // safe pointer turns null once that has happened.
    EXPECT_EQ (child.getComponent(), nullptr);

    // A container may have no controller; the message then has to be swallowed without a call to
    // anyone.
    SlidingPanelContainer orphan ("slideComponent", nullptr);
    orphan.postCommandMessage (1);
    kittest::pumpMessages (10);
    EXPECT_EQ (owner.dismissals, 1);
}

TEST (SlidingPanelController, StoppedOrGoneItTellsTheOwnerNothingMore)
{
    CountingOwner owner;
    testsupport::SteppedKitClock clock;
    juce::Component panel;
    {
        SlidingPanelController controller { owner };
        controller.listenForEscape (panel);
        // A slide, a delayed report and a posted report are all under way here, so the one stop()
        // has to cancel all three kinds of follow-up.
        controller.slideIn (panel, { 0, 0, 10, 10 }, slideMs);
        controller.reportAfterSlide();
        controller.reportSoon();
        controller.stop();
        EXPECT_FALSE (controller.isSliding (&panel));
        clock.advance (3 * reportDelayMs);
        kittest::pumpMessages (10);
        EXPECT_EQ (owner.slidIn, 0);
        EXPECT_EQ (owner.reports, 0);

        controller.reportSoon();
    }
    // Gone with a report pending and the panel still listened to.
    kittest::pumpMessages (10);
    EXPECT_EQ (owner.reports, 0);
    EXPECT_EQ (panel.getNumChildComponents(), 0);
}
