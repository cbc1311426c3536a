/*
 * Scrolls a viewport along one axis by dragging, lets it coast after a quick release, eases it to
 * a requested position and paints its scroll bar. Each drag step leaves a speed and a direction,
 * which mouseUp hands on to the coast timer, while scrollTo stores start and distance for the
 * scroll timer. The timer that fired is stopped first, and its step starts it again only while
 * there is movement left. A new press ends both motions, and scrollTo ends a coast.
 */
#include "kit/layout/SxScroller.h"

#include "kit/animation/Ease.h"
#include "kit/layout/SxBounds.h"

namespace
{
constexpr int deadZonePixels = 8;
constexpr int tickMs = 30;
constexpr float coastThreshold = 0.07f;   // pixels per millisecond
constexpr float coastDecay = 0.07f;       // share of the velocity lost per tick
// The least speed lost per tick. Losing only a share would never bring the speed to 0, and the
// coast would not end.
constexpr float coastMinimumDecay = 0.005f;
constexpr int scrollDurationMs = 400;
constexpr int sineOut = 1;
} // namespace

//==============================================================================
int SxScrollerLookAndFeel::getMinimumScrollbarThumbSize (juce::ScrollBar& bar)
{
    return juce::jmin (bar.getWidth(), bar.getHeight()) * 2;
}

void SxScrollerLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                                           bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                                           bool, bool)
{
    g.fillAll (bar.findColour (juce::ScrollBar::backgroundColourId));

    const float thickness = (float) (isScrollbarVertical ? width : height);
    // A vertical bar 16 wide gets an inset of 2, which leaves a thumb 12 wide with corners of 6,
    // so its ends are half circles.
    const float inset = 1.0f + (juce::jmin (width, height) >= 16 ? 1.0f : 0.0f);
    juce::Rectangle<float> thumb;

    if (isScrollbarVertical)
        thumb = { (float) x + inset, (float) thumbStartPosition + inset, (float) width - 2 * inset, (float) thumbSize - 2 * inset };
    else
        thumb = { (float) thumbStartPosition + inset, (float) y + inset, (float) thumbSize - 2 * inset, (float) height - 2 * inset };

    if (thumbSize > 0 && ! thumb.isEmpty())
    {
        const float corner = (isScrollbarVertical ? thumb.getWidth() : thumb.getHeight()) * 0.5f;
        g.setColour (bar.findColour (juce::ScrollBar::thumbColourId));
        g.fillRoundedRectangle (thumb, corner);

        // Shade the half of the bar away from its start, from 60 % of the thickness outwards.
        constexpr juce::uint8 shadeAlpha = 16, outlineAlpha = 76;
        const auto shade = juce::Colours::black.withAlpha (shadeAlpha);
        const float from = thickness * 0.6f;
        juce::ColourGradient gradient = isScrollbarVertical
            ? juce::ColourGradient (shade, (float) x + from, 0.0f, juce::Colours::transparentBlack, (float) (x + width), 0.0f, false)
            : juce::ColourGradient (shade, 0.0f, (float) y + from, juce::Colours::transparentBlack, 0.0f, (float) (y + height), false);
        g.setGradientFill (gradient);
        g.fillRect (isScrollbarVertical ? juce::Rectangle<int> (x + width / 2, y, width - width / 2, height)
                                        : juce::Rectangle<int> (x, y + height / 2, width, height - height / 2));

        g.setColour (juce::Colours::black.withAlpha (outlineAlpha));
        g.drawRoundedRectangle (thumb, corner, 0.4f);
    }
}

//==============================================================================
SxScroller::SxScroller (const juce::String& name)
{
    setName (name);
    setLookAndFeel (&look);
    // Our own drag scrolling replaces the framework's.
    setScrollOnDragMode (ScrollOnDragMode::never);
}

SxScroller::~SxScroller()
{
    stopTimer (coastTimer);
    stopTimer (scrollTimer);

    // Deletes the children of the viewed component, so nothing else may own them.
    if (auto* viewed = getViewedComponent())
        viewed->deleteAllChildren();

    // The look is a member and dies with the scroller, so it has to be detached before that.
    setLookAndFeel (nullptr);
}

// Content 1000 wide with 300 visible allows x from 0 to 700. Content smaller than the view allows
// only 0.
juce::Point<int> SxScroller::clampedViewPosition (juce::Point<int> p) const
{
    const auto* viewed = getViewedComponent();

    if (viewed == nullptr)
        return {};

    const int maxX = juce::jmax (0, viewed->getWidth() - getMaximumVisibleWidth());
    const int maxY = juce::jmax (0, viewed->getHeight() - getMaximumVisibleHeight());
    return { juce::jlimit (0, maxX, p.x), juce::jlimit (0, maxY, p.y) };
}

void SxScroller::moveAlongAxis (float offset)
{
    const auto pos = getViewPosition();

    if (horizontal)
        setViewPosition ((int) ((float) pos.x + offset), pos.y);
    else
        setViewPosition (pos.x, (int) ((float) pos.y + offset));
}

void SxScroller::mouseDown (const juce::MouseEvent& e)
{
    // A press that started a slider drag is not the scroller's.
    if (! dragToScroll || SxPressConsumed::isConsumed (e))
        return;

    stopTimer (coastTimer);
    stopTimer (scrollTimer);
    setViewPosition (getViewPosition());
    moved = false;
    // Events may come from nested children, so points are converted to the scroller's own
    // coordinates.
    lastPoint = e.getEventRelativeTo (this).getPosition();
    lastEventTime = e.eventTime.toMilliseconds();
}

void SxScroller::mouseDrag (const juce::MouseEvent& e)
{
    // Nor are the drag steps of a slider's drag: the slider moves, the content stays.
    if (! dragToScroll || SxPressConsumed::isGestureConsumed (e))
        return;

    moved = false;
    const auto p = e.getEventRelativeTo (this).getPosition();
    // Measured from lastPoint, which stays put inside the dead zone, so the first move catches up.
    // Pressed at 100 and dragged to 95, nothing moves; at 90 the distance is 10 and the content
    // moves by all 10 pixels.
    const int step = horizontal ? lastPoint.x - p.x : lastPoint.y - p.y;
    direction = step < 0 ? -1 : 1;

    auto dt = e.eventTime.toMilliseconds() - lastEventTime;

    // Two events can share a millisecond; 1 avoids a division by zero.
    if (dt == 0)
        dt = 1;

    lastEventTime = e.eventTime.toMilliseconds();
    velocity = std::abs ((float) step / (float) dt);

    const int distance = horizontal ? e.getDistanceFromDragStartX() : e.getDistanceFromDragStartY();

    if (std::abs (distance) > deadZonePixels)
    {
        moveAlongAxis ((float) step);

        if (horizontal)
            lastPoint.x = p.x;
        else
            lastPoint.y = p.y;

        moved = true;
    }

    // A child dragged over must not take the release as a click.
    if (moved && e.eventComponent != this)
        setInterceptsMouseClicks (false, false);
}

void SxScroller::mouseUp (const juce::MouseEvent& e)
{
    if (! dragToScroll || SxPressConsumed::isGestureConsumed (e))
        return;

    // Takes back the block set in mouseDrag. It does not depend on moved, which is false again if
    // the drag returned to the dead zone.
    if (e.eventComponent != this)
        setInterceptsMouseClicks (true, true);

    if (moved)
    {
        lastPoint = e.getEventRelativeTo (this).getPosition();

        // The speed is that of the last drag step, not an average over the drag.
        if (velocity > coastThreshold)
            startTimer (coastTimer, tickMs);
    }
}

void SxScroller::visibleAreaChanged (const juce::Rectangle<int>& newVisibleArea)
{
    if (callback != nullptr)
        callback->scrollerMoved (this, newVisibleArea);
}

bool SxScroller::scrollTo (juce::Point<int> target, bool keepX, bool keepY)
{
    stopTimer (coastTimer);
    const auto current = getViewPosition();

    // A kept axis stays where it is now.
    startX = (float) current.x;
    distanceX = keepX ? 0.0f : (float) (target.x - current.x);
    startY = (float) current.y;
    distanceY = keepY ? 0.0f : (float) (target.y - current.y);

    // Only this test is clamped; the distances keep the raw target. With x at 650 and a limit of
    // 700, a target of 900 starts a scroll, but from 700 the same target returns false.
    const auto end = clampedViewPosition ({ (int) (startX + distanceX), (int) (startY + distanceY) });

    if (clampedViewPosition (current) == end)
        return false;

    // 0 means not started: the first tick stores the clock time, so the wait before it does not
    // count.
    animationStartTime = 0;
    animationElapsed = 0;
    animationDuration = scrollDurationMs;
    startTimer (scrollTimer, tickMs);
    return true;
}

void SxScroller::timerCallback (int timerId)
{
    stopTimer (timerId);

    if (timerId == coastTimer)
        coastStep();
    else if (timerId == scrollTimer)
        scrollStep();
}

void SxScroller::coastStep()
{
    // A speed of 0.5 drops by 0.035 to 0.465, which makes this tick's offset 13.95 pixels.
    // Reaching the end of the content does not stop the coast; the speed runs down there as well.
    velocity -= juce::jmax (velocity * coastDecay, coastMinimumDecay);

    if (velocity < 0.0f)
        velocity = 0.0f;

    const float offset = velocity * (float) tickMs * (direction == -1 ? -1.0f : 1.0f);
    moveAlongAxis (offset);

    if (velocity > 0.0f)
        startTimer (coastTimer, tickMs);
}

void SxScroller::scrollStep()
{
    const auto now = KitClock::get().getMillisecondCounter();

    if (animationStartTime == 0)
        animationStartTime = now;

    // The running sum of the times since the first tick (0, 30, 90, 180, 300, 400):
    // the scroll ends after about six ticks.
    animationElapsed = juce::jmin (animationDuration, animationElapsed + (int) (now - animationStartTime));

    const auto t = (float) animationElapsed, d = (float) animationDuration;
    // An axis with no distance is written back to its start value on each tick.
    const int x = (int) (distanceX != 0.0f ? ease (sineOut, t, startX, distanceX, d) : startX);
    const int y = (int) (distanceY != 0.0f ? ease (sineOut, t, startY, distanceY, d) : startY);
    setViewPosition (x, y);
    repaint();

    // The elapsed time is capped at the duration, so the last tick lands on the end of the curve
    // and no further one is started.
    if (animationElapsed < animationDuration)
        startTimer (scrollTimer, tickMs);
}
