/*
 * Checks a scroller that is dragged with the mouse, coasts after a quick release and can glide to
 * a position. Strip feeds it handmade mouse events, whose timestamps determine the drag speed,
 * while the SteppedKitClock drives the ticks of coasting and gliding; the two times are
 * independent. A drag has to leave a dead zone before the content moves, and its last step decides
 * whether a release coasts. A new press ends a coast, unless another component has marked that
 * press as its own.
 */
#include "SteppedKitClock.h"
#include "kit/layout/SxBounds.h"
#include "kit/layout/SxScroller.h"

#include <gtest/gtest.h>

namespace
{
struct AreaLog final : public SxScrollerCallback
{
    // Keeps the visible areas in the order reported, so the last entry is where the content came
    // to rest.
    void scrollerMoved (SxScroller*, const juce::Rectangle<int>& area) override { areas.push_back (area); }
    std::vector<juce::Rectangle<int>> areas;
};

// A horizontal strip 200 wide over content 2000 wide, with the scroller fed the
// content's mouse events as its owners arrange it.
struct Strip
{
    Strip()
    {
        auto* content = new juce::Component();
        content->setSize (2000, 100);
        scroller.setViewedComponent (content, true);
        scroller.setScrollBarsShown (false, false);
        scroller.setSize (200, 100);
        // Starts away from both ends of the range 0 to 1800, so that content can move either way.
        scroller.setViewPosition (500, 0);
        scroller.callback = &log;
    }

    // Builds an event with its own time, plus the place and time of the press it belongs to. It
    // counts as dragged when x differs from where the press was.
    juce::MouseEvent event (int x, juce::int64 timeMs, int downX) const
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        return { source, { (float) x, 50.0f }, juce::ModifierKeys(), juce::MouseInputSource::defaultPressure,
                 0.0f, 0.0f, 0.0f, 0.0f, const_cast<SxScroller*> (&scroller), const_cast<SxScroller*> (&scroller),
                 juce::Time (timeMs), { (float) downX, 50.0f }, juce::Time (downTime), 1, x != downX };
    }

    // Stores the place and time that later drag and release events carry, so a press has to come
    // first.
    void press (int x, juce::int64 t) { downX = x; downTime = t; scroller.mouseDown (event (x, t, x)); }
    void drag (int x, juce::int64 t) { scroller.mouseDrag (event (x, t, downX)); }
    void release (int x, juce::int64 t) { scroller.mouseUp (event (x, t, downX)); }

    /** 40 pixels in 10 ms, fast enough to leave the scroller coasting. */
    void fling()
    {
        press (150, 1000);
        drag (110, 1010);
        release (110, 1010);
    }

    testsupport::SteppedKitClock clock;
    AreaLog log;
    // Declared after the log and the clock, so it is destroyed before the log its callback points
    // to.
    SxScroller scroller { "strip" };
    int downX = 0;
    juce::int64 downTime = 0;
};
} // namespace

TEST (SxScroller, StartsHorizontalWithDragScrolling)
{
    SxScroller s ("s");
    EXPECT_EQ (s.getName(), "s");
    EXPECT_TRUE (s.isHorizontal());
    EXPECT_TRUE (s.isDragToScroll());
}

TEST (SxScroller, DragsInsideTheDeadZoneDoNotScroll)
{
    Strip s;
    s.press (100, 1000);
    s.drag (94, 1010);
    // 8 pixels from the press is still inside the dead zone.
    s.drag (92, 1020);
    s.release (92, 1030);
    EXPECT_EQ (s.scroller.getViewPositionX(), 500);
    EXPECT_FALSE (s.scroller.isCoasting());
}

TEST (SxScroller, ContentFollowsTheMouseOncePastTheDeadZone)
{
    Strip s;
    s.press (150, 1000);
    for (int i = 1; i <= 8; ++i)
        s.drag (150 - 5 * i, 1000 + 100 * i); // slow: 40 pixels to the left in 800 ms
    s.release (110, 1900);

    // Steps inside the dead zone do not move; the first step past it catches up.
    EXPECT_EQ (s.scroller.getViewPositionX(), 540);
    EXPECT_FALSE (s.scroller.isCoasting()); // 0.05 px/ms is too slow to coast
    ASSERT_FALSE (s.log.areas.empty());
    EXPECT_EQ (s.log.areas.back().getX(), 540);
}

TEST (SxScroller, AFastReleaseCoastsAndDecays)
{
    Strip s;
    s.press (150, 1000);
    s.drag (140, 1010);
    s.drag (110, 1020); // 30 pixels in 10 ms: 3 px/ms
    s.release (110, 1020);
    // Read after the release, because the drags themselves have already moved the content.
    const int start = s.scroller.getViewPositionX();
    EXPECT_TRUE (s.scroller.isCoasting());

    s.clock.advance (30);
    // A tick of 30 ms multiplies the speed by 0.93 before it moves the content: 3 * 0.93 = 2.79.
    EXPECT_NEAR (s.scroller.getVelocity(), 2.79f, 1e-4f);
    EXPECT_EQ (s.scroller.getViewPositionX(), start + 83); // 3 x 0.93 x 30 = 83.7, truncated
    const int afterFirst = s.scroller.getViewPositionX();

    s.clock.advance (30);
    EXPECT_NEAR (s.scroller.getVelocity(), 2.79f * 0.93f, 1e-4f);
    // 2.79 * 0.93 * 30 = 77.8, truncated to 77 pixels.
    EXPECT_EQ (s.scroller.getViewPositionX(), afterFirst + (int) (2.79f * 0.93f * 30.0f));

    // It slows to a stop, losing at least 0.005 px/ms a tick at the end.
    float previous = s.scroller.getVelocity();
    int ticks = 0;

    // The tick limit keeps the test from hanging if the scroller failed to stop.
    while (s.scroller.isCoasting() && ticks < 1000)
    {
        s.clock.advance (30);
        EXPECT_LT (s.scroller.getVelocity(), previous);
        previous = s.scroller.getVelocity();
        ++ticks;
    }

    EXPECT_FALSE (s.scroller.isCoasting());
    EXPECT_EQ (s.scroller.getVelocity(), 0.0f);
    EXPECT_LT (ticks, 100);
}

TEST (SxScroller, AReleaseAtCoastingSpeedOrBelowDoesNotCoast)
{
    Strip s;
    s.press (150, 1000);
    s.drag (130, 1100);
    // Taken over the whole drag the speed would be 27 px in 200 ms, or 0.135, enough to coast.
    // Only the last step counts, and its 0.07 must be exceeded, not just reached.
    s.drag (123, 1200); // 7 px in 100 ms: exactly 0.07 px/ms
    s.release (123, 1200);
    EXPECT_FALSE (s.scroller.isCoasting());
}

TEST (SxScroller, APressStopsACoast)
{
    Strip s;
    s.fling();
    ASSERT_TRUE (s.scroller.isCoasting());
    s.press (100, 1050);
    EXPECT_FALSE (s.scroller.isCoasting());
}

TEST (SxScroller, ScrollToLandsOnTheTargetOnTheSixthTick)
{
    Strip s;
    ASSERT_TRUE (s.scroller.scrollTo ({ 800, 0 }, false, true));

    // The steps grow by 30 ms a tick, so the elapsed times are 0, 30, 90, 180, 300 and then 450,
    // past the 400 ms duration. The path is a quarter sine: at 30 ms it is 300 * sin(6.75 degrees)
    // = 35, so position 535.
    const int expected[] = { 500, 500 + (int) (300 * std::sin (30.0 / 400 * juce::MathConstants<double>::halfPi)),
                             500 + (int) (300 * std::sin (90.0 / 400 * juce::MathConstants<double>::halfPi)),
                             500 + (int) (300 * std::sin (180.0 / 400 * juce::MathConstants<double>::halfPi)),
                             500 + (int) (300 * std::sin (300.0 / 400 * juce::MathConstants<double>::halfPi)), 800 };

    for (int tick = 0; tick < 6; ++tick)
    {
        s.clock.advance (30);
        // One pixel of tolerance absorbs differences in rounding.
        EXPECT_NEAR (s.scroller.getViewPositionX(), expected[tick], 1) << "tick " << tick;
    }

    EXPECT_FALSE (s.scroller.isScrollAnimating());
    EXPECT_EQ (s.scroller.getViewPositionY(), 0);
}

TEST (SxScroller, ScrollToWhereItIsOrBeyondTheClampedEndStartsNothing)
{
    Strip s;
    EXPECT_FALSE (s.scroller.scrollTo ({ 500, 0 }, false, true));
    s.scroller.setViewPosition (1800, 0); // the last position of 2000 - 200
    // 5000 is first limited to 1800, where the view already stands, so there is nothing to do and
    // the result is false.
    EXPECT_FALSE (s.scroller.scrollTo ({ 5000, 0 }, false, true));
    EXPECT_FALSE (s.scroller.isScrollAnimating());
}

TEST (SxScroller, WithoutDragScrollingDragsDoNotScroll)
{
    Strip s;
    s.scroller.setDragToScroll (false);
    s.press (150, 1000);
    // 50 pixels in 10 ms would both scroll and coast if dragging were on.
    s.drag (100, 1010);
    s.release (100, 1010);
    EXPECT_EQ (s.scroller.getViewPositionX(), 500);
    EXPECT_FALSE (s.scroller.isCoasting());
}

TEST (SxScroller, APressThatStartedASliderDragIsNotTheScrollers)
{
    Strip s;
    s.fling();
    // The running coast serves as the probe: an accepted press would stop it, so still coasting
    // means the press was ignored.
    ASSERT_TRUE (s.scroller.isCoasting());

    // The slider marks its own press; the scroller hears it as a nested listener.
    juce::Component slider;
    s.scroller.getViewedComponent()->addAndMakeVisible (slider);
    auto pressOnSlider = [&slider] (juce::int64 timeMs)
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 5.0f, 5.0f }, juce::ModifierKeys(),
                                 1.0f, 0, 0, 0, 0, &slider, &slider, juce::Time (timeMs), { 5.0f, 5.0f },
                                 juce::Time (timeMs), 1, false);
    };
    const juce::MouseEvent press = pressOnSlider (2000);
    // Marked before the scroller hears of it, the order in which a nested listener receives the
    // press.
    SxPressConsumed::mark (press);
    s.scroller.mouseDown (press);
    EXPECT_TRUE (s.scroller.isCoasting());

    // A later press on the same slider is an ordinary one.
    const juce::MouseEvent later = pressOnSlider (3000);
    // Same component and same position as the marked press; the time alone tells them apart, so a
    // mark does not carry over to later presses.
    EXPECT_FALSE (SxPressConsumed::isConsumed (later));
    s.scroller.mouseDown (later);
    EXPECT_FALSE (s.scroller.isCoasting());
    // The slider is a local that the content does not own, so it is taken out before either of
    // them goes.
    s.scroller.getViewedComponent()->removeChildComponent (&slider);
}
