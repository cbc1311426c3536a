/*
 * Checks a page that stacks rows in a controller, inside an inner component that a scroller shows.
 * Rows go in through addRow or addRowPointer, and layoutRows then sets the heights of the
 * controller and the inner component. The same calls register rows for update, a list that
 * outlives clearRows. Shrinking runs as an animation on the SteppedKitClock, so it moves on when a
 * test advances the clock.
 */
#include "SteppedKitClock.h"
#include "kit/layout/SxLayoutComponent.h"

#include <gtest/gtest.h>

namespace
{
// Counts its update calls, which shows how many registrations of the row the page still holds.
class CountingRow final : public SxComponent
{
public:
    CountingRow (const juce::String& name, int height) : SxComponent (name) { setSize (100, height); }
    void update() override { ++updates; }
    int updates = 0;
};

// The clock is declared before the page so that it is built first and destroyed last.
struct Page
{
    Page (bool fullWidth, bool scrollable) : page (fullWidth, scrollable) { page.setSize (300, 400); }
    testsupport::SteppedKitClock clock;
    SxLayoutComponent page;
};
} // namespace

TEST (SxLayoutComponent, InnerWidthLeavesRoomForTheScrollBarUnlessFullWidth)
{
    struct Case { bool fullWidth; int innerWidth, controllerX, controllerRight; };
    // At a page width of 300, the first case leaves 8 pixels beside the inner component (292), and
    // the controller runs from 5 to 284 within it. Full width uses all 300.
    const Case cases[] = { { false, 292, 5, 284 }, { true, 300, 0, 300 } };

    for (const auto& c : cases)
    {
        Page p (c.fullWidth, true);
        p.page.addRow (new CountingRow ("row", 45), false);
        p.page.layoutRows();

        auto* scroller = p.page.getScroller();
        EXPECT_EQ (scroller->getName(), "SxLayoutComponentScroller");
        EXPECT_EQ (scroller->getBounds(), p.page.getLocalBounds());
        EXPECT_EQ (p.page.getInner()->getName(), "SxLayoutComponentScrollerInsideComponent");
        EXPECT_EQ (p.page.getInner()->getWidth(), c.innerWidth);
        // Top margin 10, the row's 45, a spacing of 10 after it and 5 more at the end: 70.
        EXPECT_EQ (p.page.getInner()->getHeight(), 10 + 45 + 10 + 5);
        EXPECT_EQ (p.page.getController()->getX(), c.controllerX);
        EXPECT_EQ (p.page.getController()->getRight(), c.controllerRight);
    }
}

TEST (SxLayoutComponent, APageThatDoesNotScrollShowsNoBarButIsStillSized)
{
    Page p (true, false);
    for (int i = 0; i < 12; ++i)
        p.page.addRow (new CountingRow ("row" + juce::String (i), 45), false);
    p.page.layoutRows();

    auto* scroller = p.page.getScroller();
    EXPECT_FALSE (scroller->isVerticalScrollBarShown());
    EXPECT_FALSE (scroller->isDragToScroll());
    EXPECT_FALSE (scroller->isHorizontal());
    // 10 + 12 * 55 + 5 = 675, well over the page's height of 400, so the bar is absent even though
    // the rows do not fit.
    EXPECT_EQ (p.page.getInner()->getHeight(), 10 + 12 * 55 + 5);

    Page scrolling (false, true);
    EXPECT_TRUE (scrolling.page.getScroller()->isVerticalScrollBarShown());
    EXPECT_FALSE (scrolling.page.getScroller()->isHorizontalScrollBarShown());
    EXPECT_EQ (scrolling.page.getScroller()->getScrollBarThickness(), 10);
}

TEST (SxLayoutComponent, UpdateReachesEveryRegistrationInOrder)
{
    Page p (true, false);
    auto* twice = new CountingRow ("twice", 30);
    auto* pointer = new CountingRow ("pointer", 0);
    p.page.addRow (twice, false);
    p.page.addRow (twice, false);
    p.page.addRowPointer (pointer, false);
    p.page.layoutRows();
    EXPECT_EQ (pointer->getHeight(), 45);

    p.page.update();
    // The row was added twice, so one update reaches it twice.
    EXPECT_EQ (twice->updates, 2);
    EXPECT_EQ (pointer->updates, 1);

    p.page.clearRows(); // registrations stay
    p.page.update();
    EXPECT_EQ (twice->updates, 4);

    // One call removes both registrations of this row: its count stays at 4 while the other row
    // goes on to 3.
    p.page.removeRow (twice);
    p.page.update();
    EXPECT_EQ (twice->updates, 4);
    EXPECT_EQ (pointer->updates, 3);

    // The arguments are the row spacing and then the top margin, as the last two checks read back.
    // Neither row pointer may be used after this.
    p.page.buildScroller (5, 0); // drops everything, the old rows with it
    EXPECT_TRUE (p.page.getUpdateRows().isEmpty());
    EXPECT_EQ (p.page.getController()->topMargin, 0);
    EXPECT_EQ (p.page.getController()->rowSpacing, 5);
}

TEST (SxLayoutComponent, ShrinkingContentIsAnimatedAndGrowingContentIsImmediate)
{
    Page p (true, true);
    auto* a = new CountingRow ("a", 45);
    auto* b = new CountingRow ("b", 45);
    p.page.addRow (a, false);
    p.page.addRow (b, false);
    p.page.layoutRows();
    ASSERT_EQ (p.page.getInner()->getHeight(), 125);

    p.page.getController()->requestRowVisibility (b, false);
    p.page.relayoutAnimated (100, 0);
    // Nothing has moved yet: hiding b will take its 45 + 10 off 125, but the height changes only
    // as the clock advances.
    EXPECT_EQ (p.page.getInner()->getHeight(), 125);

    p.clock.advance (490);
    // Still above the goal after 490 ms and exactly on it after 510.
    EXPECT_GT (p.page.getInner()->getHeight(), 70);
    p.clock.advance (20);
    EXPECT_EQ (p.page.getInner()->getHeight(), 70);
    EXPECT_EQ (p.page.getController()->getHeight(), 70);

    // Growing again: at once.
    p.clock.advance (1000);
    // The row was hidden, and a transparent row takes no space, so it is made opaque and visible
    // again before the relayout.
    b->setAlpha (1.0f);
    b->setVisible (true);
    p.page.relayoutAnimated (100, 0);
    EXPECT_EQ (p.page.getInner()->getHeight(), 125);
}

TEST (SxLayoutComponent, ANewAnimatedRelayoutFirstCompletesTheRunningOne)
{
    Page p (true, true);
    auto* a = new CountingRow ("a", 45);
    p.page.addRow (a, false);
    p.page.layoutRows();
    // With 400 against the 70 the content needs, the next relayout has something to shrink and so
    // starts an animation.
    p.page.getInner()->setSize (300, 400); // taller than the content

    p.page.relayoutAnimated (100, 0);
    ASSERT_TRUE (p.page.getAnimator().isAnimating (p.page.getInner()));
    // Part of the way only; the same call needs about 500 ms in the test above.
    p.clock.advance (100);
    p.page.relayoutAnimated (0, 0);
    EXPECT_FALSE (p.page.getAnimator().isAnimating());
    EXPECT_EQ (p.page.getInner()->getHeight(), 70);
}
