/*
 * Checks the easing curves as plain numbers, then runs component animators through moves, fades
 * and a linked move on a clock that the tests step by hand. A test starts an animation, advances
 * the clock part of the way or past the duration, and reads the component's bounds, alpha or
 * visibility in between. Stage bundles the clock, a small component tree, an animator and a change
 * counter for most of the animator tests. Change messages reach the counter when they are
 * dispatched, so the expected counts are running totals.
 */
#include "SteppedKitClock.h"
#include "kit/animation/Ease.h"
#include "kit/animation/EaseComponentAnimator.h"
#include "kit/layout/SxBounds.h"

#include <gtest/gtest.h>

namespace
{
struct ChangeCounter final : public juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }
    int changes = 0;
};

// The member order matters: the clock is built before the animator and destroyed after it. The
// counter is the last member and so the first to be destroyed, which is why the destructor body
// detaches it while both objects still exist.
struct Stage
{
    Stage()
    {
        parent.setSize (400, 300);
        parent.addAndMakeVisible (moving);
        moving.setBounds (0, 0, 50, 20);
        animator.addChangeListener (&counter);
    }
    ~Stage() { animator.removeChangeListener (&counter); }

    // Change messages are asynchronous, so pending ones are delivered here before the count is
    // read. The result is the total since the Stage was built: 1 after an animation is added, 2
    // once it has also ended.
    int messages()
    {
        animator.dispatchPendingMessages();
        return counter.changes;
    }

    testsupport::SteppedKitClock clock;
    juce::Component parent, moving;
    EaseComponentAnimator animator;
    ChangeCounter counter;
};
} // namespace

TEST (Ease, MatchesTheSampleValues)
{
    // The arguments are elapsed time, start value, change and duration. The third value is a
    // change and not an end value: start 5 with change 10 ends at 15.
    struct Case { int type; float t, b, c, d, expected, tolerance; };
    // The first rows are halfway through a change of 300: type 1 gives 300 * sin (45 degrees) =
    // 212.13 and type 0 gives 300 * (1 - cos (45 degrees)) = 87.87. The last three rows use types
    // outside the curves; they give 0, not the start value 5.
    const Case cases[] = {
        { 1, 200, 0, 300, 400, 212.13f, 0.01f },
        { 0, 200, 0, 300, 400, 87.87f, 0.01f },
        { 2, 200, 0, 300, 400, 150.0f, 0.001f },
        { 16, 400, 0, 1, 400, 1.0f, 1e-6f },
        { 15, 0, 0, 1, 400, 0.0f, 1e-6f },
        { 5, 0.5f, 0, 1, 1, 0.5f, 1e-6f },
        { 5, 1, 0, 1, 1, 1.0f, 1e-6f },
        { 8, 0.5f, 0, 1, 1, 0.5f, 1e-6f },
        { 12, 0, 5, 10, 300, 5.0f, 0.0f },
        { 13, 300, 5, 10, 300, 15.0f, 0.0f },
        { 14, 300, 5, 10, 300, 15.0f, 0.0f },
        { 18, 100, 5, 10, 300, 0.0f, 0.0f },
        { 99, 100, 5, 10, 300, 0.0f, 0.0f },
        { -1, 100, 5, 10, 300, 0.0f, 0.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (ease (c.type, c.t, c.b, c.c, c.d), c.expected, c.tolerance) << "type " << c.type;
}

TEST (Ease, EveryCurveStartsAtTheStartAndEndsAtTheEnd)
{
    for (int type = 0; type < numEaseTypes; ++type)
    {
        // The change of 90 added to the start of 10 must end at 100. The tolerance leaves room for
        // a curve that only comes close to its end points.
        EXPECT_NEAR (ease (type, 0, 10, 90, 400), 10.0f, 0.05f) << type;
        EXPECT_NEAR (ease (type, 400, 10, 90, 400), 100.0f, 0.05f) << type;
    }

    // ease-in-out quadratic is continuous at its middle
    EXPECT_NEAR (ease (5, 0.4999f, 0, 1, 1), ease (5, 0.5001f, 0, 1, 1), 1e-3f);
}

TEST (EaseComponentAnimator, ABackOutMoveOvershootsThenSettlesOnTheTarget)
{
    Stage s;
    s.animator.animateComponent (&s.moving, { 100, 0, 50, 20 }, 1.0f, 300, false, 0.5, 0.5, 10);
    EXPECT_TRUE (s.animator.isAnimating (&s.moving));
    EXPECT_EQ (s.messages(), 1); // added

    int furthest = 0;

    // 29 steps of 10 ms stop at 290 ms, just short of the 300 ms duration. The furthest x is kept
    // because the overshoot is temporary and would be missed by looking at the end alone.
    for (int t = 0; t < 290; t += 10)
    {
        s.clock.advance (10);
        furthest = juce::jmax (furthest, s.moving.getX());
    }

    EXPECT_GT (furthest, 100);
    // This reaches 310 ms, past the duration, so the task ends and the bounds must be exactly the
    // target despite the overshoot.
    s.clock.advance (20);
    EXPECT_FALSE (s.animator.isAnimating());
    EXPECT_EQ (s.moving.getBounds(), juce::Rectangle<int> (100, 0, 50, 20));
    EXPECT_EQ (s.messages(), 2); // finished
}

TEST (EaseComponentAnimator, AnimationDropsTheBoundsExpression)
{
    Stage s;
    // The expression ties the width to the parent, so a positioner left in place would fight the
    // animation.
    SxBounds::set (s.moving, "0, 0, left + parent.width, top + 20");
    s.animator.animateComponent (&s.moving, { 10, 10, 100, 20 }, 1.0f, 100, false, 0.5, 0.5, 9);
    EXPECT_EQ (s.moving.getPositioner(), nullptr);
    s.clock.advance (200);
    // With a live expression the width would become 500 here. It stays at 100 because the
    // positioner went when the animation began, although the expression text can still be read
    // back.
    s.parent.setSize (500, 500);
    EXPECT_EQ (s.moving.getBounds(), juce::Rectangle<int> (10, 10, 100, 20));
    EXPECT_EQ (SxBounds::get (s.moving), "0, 0, left + parent.width, top + 20");
}

TEST (EaseComponentAnimator, ASecondCallRestartsTheSameTaskAndCancelMovesToTheEnd)
{
    Stage s;
    s.animator.animateComponent (&s.moving, { 200, 0, 50, 20 }, 1.0f, 400, false, 0.5, 0.5, 3);
    s.clock.advance (200);
    const int midway = s.moving.getX();
    // Only a range is checked halfway through, because the exact position depends on the curve.
    EXPECT_GT (midway, 0);
    EXPECT_LT (midway, 200);

    s.animator.animateComponent (&s.moving, { 0, 100, 50, 20 }, 1.0f, 400, false, 0.5, 0.5, 3);
    // The count stays at 1 because the running task is given the new target instead of a second
    // task being added, and a retarget sends no message.
    EXPECT_EQ (s.messages(), 1); // one task only
    EXPECT_EQ (s.animator.getComponentDestination (&s.moving), juce::Rectangle<int> (0, 100, 50, 20));

    // Passing true jumps to the destination of the second call, (0, 100), and not to the x of 200
    // from the first.
    s.animator.cancelAllAnimations (true);
    EXPECT_FALSE (s.animator.isAnimating (&s.moving));
    EXPECT_EQ (s.moving.getBounds(), juce::Rectangle<int> (0, 100, 50, 20));
    EXPECT_EQ (s.messages(), 2); // cancelled
}

TEST (EaseComponentAnimator, FadeOutHidesAtOnceAndFadesASnapshot)
{
    Stage s;
    s.parent.setVisible (true);
    juce::Component hidden;
    s.parent.addChildComponent (hidden);
    // A component that is not showing has nothing to fade, so it is simply left hidden and no task
    // starts.
    s.animator.fadeOut (&hidden, 200);
    EXPECT_FALSE (hidden.isVisible());
    EXPECT_FALSE (s.animator.isAnimating());

    // isShowing needs a visible chain up to the desktop: put the parent on it.
    s.parent.addToDesktop (0);
    const int childrenBefore = s.parent.getNumChildComponents();
    s.animator.fadeOut (&s.moving, 200);
    EXPECT_FALSE (s.moving.isVisible());
    EXPECT_TRUE (s.animator.isAnimating (&s.moving));
    ASSERT_EQ (s.parent.getNumChildComponents(), childrenBefore + 1);
    auto* proxy = s.parent.getChildComponent (s.parent.getIndexOfChildComponent (&s.moving) - 1);
    EXPECT_TRUE (proxy->isVisible());

    s.clock.advance (100);
    EXPECT_LT (proxy->getAlpha(), 1.0f);
    EXPECT_GT (proxy->getAlpha(), 0.0f);
    s.clock.advance (120);
    EXPECT_FALSE (s.animator.isAnimating());
    EXPECT_EQ (s.parent.getNumChildComponents(), childrenBefore);
    EXPECT_FALSE (s.moving.isVisible());
    // The component itself keeps alpha 0 after the fade, so making it visible again is not enough
    // to see it.
    EXPECT_EQ (s.moving.getAlpha(), 0.0f);
    s.parent.removeFromDesktop();
}

// A parent that deletes all its children (as the kit's layouts do when they go)
// takes a fading component's stand-in with them; the animator that goes later
// must not delete it again.
TEST (EaseComponentAnimator, AStandInItsParentDeletedIsNotDeletedAgain)
{
    testsupport::SteppedKitClock clock;
    // Held by pointer so that the test can destroy the animator while the parent is still alive.
    auto animator = std::make_unique<EaseComponentAnimator>();
    juce::Component parent;
    parent.setSize (400, 300);
    // Allocated with new because deleteAllChildren deletes it later; a local object would be
    // deleted wrongly.
    auto* moving = new juce::Component();
    parent.addAndMakeVisible (moving);
    moving->setBounds (0, 0, 50, 20);
    parent.addToDesktop (0);
    parent.setVisible (true);

    animator->fadeOut (moving, 200);
    ASSERT_TRUE (animator->isAnimating (moving));
    ASSERT_EQ (parent.getNumChildComponents(), 2) << "the stand-in is the parent's child";
    clock.advance (50);

    parent.deleteAllChildren();
    clock.advance (50);   // the task finds its stand-in gone and ends
    animator.reset();
    parent.removeFromDesktop();
}

TEST (EaseComponentAnimator, FadeInRaisesAlphaUnlessAlreadyOpaque)
{
    Stage s;
    s.animator.fadeIn (&s.moving, 200);
    EXPECT_FALSE (s.animator.isAnimating()); // visible at alpha 1 already

    s.moving.setVisible (false);
    s.animator.fadeIn (&s.moving, 200);
    // The fade starts by making the component visible at alpha 0, so it does not flash at full
    // strength before the first step.
    EXPECT_TRUE (s.moving.isVisible());
    EXPECT_EQ (s.moving.getAlpha(), 0.0f);
    s.clock.advance (100);
    EXPECT_GT (s.moving.getAlpha(), 0.0f);
    s.clock.advance (110);
    EXPECT_EQ (s.moving.getAlpha(), 1.0f);
    EXPECT_FALSE (s.animator.isAnimating());
}

TEST (EaseComponentAnimatorLinkedBottomToTopComponent, KeepsTheBottomOnTheLinkedTop)
{
    testsupport::SteppedKitClock clock;
    juce::Component parent, panel, bar;
    parent.setSize (400, 400);
    parent.addAndMakeVisible (panel);
    parent.addAndMakeVisible (bar);
    panel.setBounds (0, 0, 100, 300);
    bar.setBounds (0, 300, 100, 100);

    EaseComponentAnimatorLinkedBottomToTopComponent animator;
    // The target's bottom, 100 + 200, equals the bar's top at the start. As the bar moves, its
    // current top replaces that fixed bottom.
    animator.animateComponentLinked (&panel, { 0, 100, 100, 200 }, 1.0f, 300, false, 0.5, 0.5, 2, &bar);

    for (int t = 0; t < 270; t += 30)
    {
        // The bar moves before the clock does, so the step that follows has to pick up the new
        // top. Nine steps of 30 ms end at 270 ms, within the 300 ms duration.
        bar.setTopLeftPosition (0, 300 - t / 10); // the linked component moves meanwhile
        clock.advance (30);
        ASSERT_TRUE (animator.isAnimating()) << t;
        EXPECT_EQ (panel.getBottom(), bar.getY()) << t;
    }

    clock.advance (50);
    EXPECT_FALSE (animator.isAnimating());
    // The top reaches its target of 100 while the bottom follows the bar to 300 - 24 = 276, so the
    // final height is 176 and not the 200 asked for.
    EXPECT_EQ (panel.getY(), 100);
    EXPECT_EQ (panel.getBottom(), bar.getY());
}
