#pragma once

#include "kit/KitClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

class SxScroller;

/** Told of every change of a scroller's visible area. */
class SxScrollerCallback
{
public:
    virtual void scrollerMoved (SxScroller* scroller, const juce::Rectangle<int>& visibleArea) {}

protected:
    ~SxScrollerCallback() = default;
};

/** The kit's scroll bar: no buttons, no track, a rounded shaded thumb. */
class SxScrollerLookAndFeel : public juce::LookAndFeel_V2
{
public:
    void drawScrollbarButton (juce::Graphics&, juce::ScrollBar&, int, int, int, bool, bool, bool) override {}
    int getDefaultScrollbarWidth() override { return 0; }
    int getMinimumScrollbarThumbSize (juce::ScrollBar& bar) override;
    void drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                        bool isMouseOver, bool isMouseDown) override;
};

/** The kit's viewport: touch-style scrolling by dragging the content along one
    axis (horizontal unless switched), with an 8-pixel dead zone and a coast
    after a fast release, an eased scroll to a position, and a report of every
    visible-area change. Owners register it as a mouse listener of the viewed
    component (nested children included) so it sees the content's drags.
    Coasting and the eased scroll run on kit timers (100 and 1000).
*/
class SxScroller : public juce::Viewport,
                   private KitMultiTimer
{
public:
    explicit SxScroller (const juce::String& name);
    ~SxScroller() override;

    SxScrollerCallback* callback = nullptr;

    void setHorizontal (bool shouldBeHorizontal) noexcept { horizontal = shouldBeHorizontal; }
    bool isHorizontal() const noexcept { return horizontal; }
    void setDragToScroll (bool shouldDrag) noexcept { dragToScroll = shouldDrag; }
    bool isDragToScroll() const noexcept { return dragToScroll; }

    /** Scrolls to target over 400 ms along a sine ease-out; a kept axis stays
        where it is. False (and nothing starts) when the clamped position would not change. */
    bool scrollTo (juce::Point<int> target, bool keepX, bool keepY);

    bool isCoasting() const { return isTimerRunning (coastTimer); }
    bool isScrollAnimating() const { return isTimerRunning (scrollTimer); }
    float getVelocity() const noexcept { return velocity; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void visibleAreaChanged (const juce::Rectangle<int>& newVisibleArea) override;

    static constexpr int coastTimer = 100, scrollTimer = 1000;

private:
    void timerCallback (int timerId) override;
    void coastStep();
    void scrollStep();
    juce::Point<int> clampedViewPosition (juce::Point<int> p) const;
    void moveAlongAxis (float offset);

    SxScrollerLookAndFeel look;
    bool horizontal = true, moved = false, dragToScroll = true;
    float velocity = 0.0f;
    juce::int64 lastEventTime = 0;
    int direction = 1;
    juce::Point<int> lastPoint;
    float startX = 0, distanceX = 0, startY = 0, distanceY = 0;
    juce::uint32 animationStartTime = 0;
    int animationElapsed = 0, animationDuration = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxScroller)
};
