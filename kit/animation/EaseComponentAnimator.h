#pragma once

#include "kit/KitClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Moves, resizes and fades components along one of the eased curves of ease().
    One task per component, all driven by one 10 ms kit timer. It broadcasts an
    asynchronous change message when a task is added, finishes or is cancelled.
    Animating a component drops its bounds-expression positioner first, so its
    layout does not fight the animation.
*/
class EaseComponentAnimator : public juce::ChangeBroadcaster,
                              private KitTimer
{
public:
    EaseComponentAnimator();
    ~EaseComponentAnimator() override;

    /** Moves and fades component from its current state to finalBounds and
        finalAlpha over durationMs along curve easing. useProxy animates a snapshot
        of the component instead, the component itself being hidden. A running
        task of the same component is restarted from the component's present
        state. The two speeds are accepted for callers' sake and change nothing. */
    virtual void animateComponent (juce::Component* component, juce::Rectangle<int> finalBounds,
                                   float finalAlpha, int durationMs, bool useProxy,
                                   double startSpeed, double endSpeed, int easing);

    /** Hides the component at once; when it was showing and durationMs > 0 a snapshot fades out (sine out). */
    void fadeOut (juce::Component* component, int durationMs);

    /** Unless it is visible at alpha 1: alpha 0, visible, then fades to 1 (sine in). */
    void fadeIn (juce::Component* component, int durationMs);

    void cancelAnimation (juce::Component* component, bool moveToFinalPosition);
    void cancelAllAnimations (bool moveToFinalPositions);

    /** The destination of the component's task, else its current bounds. */
    juce::Rectangle<int> getComponentDestination (juce::Component* component);

    bool isAnimating (const juce::Component* component) const noexcept;
    bool isAnimating() const noexcept;

    class AnimationTask;

protected:
    /** Makes the task for a component that has none. */
    virtual std::unique_ptr<AnimationTask> createTask (juce::Component& component);

    AnimationTask* findTask (const juce::Component* component) const noexcept;

private:
    void timerCallback() override;

    juce::OwnedArray<AnimationTask> tasks;
    juce::uint32 lastTime = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EaseComponentAnimator)
};

/** An animator whose new tasks keep the moving component's bottom edge on the
    top edge of another component. */
class EaseComponentAnimatorLinkedBottomToTopComponent : public EaseComponentAnimator
{
public:
    EaseComponentAnimatorLinkedBottomToTopComponent() = default;

    virtual void animateComponentLinked (juce::Component* component, juce::Rectangle<int> finalBounds,
                                         float finalAlpha, int durationMs, bool useProxy,
                                         double startSpeed, double endSpeed, int easing,
                                         juce::Component* linked);

protected:
    std::unique_ptr<AnimationTask> createTask (juce::Component& component) override;

private:
    juce::Component::SafePointer<juce::Component> linkedComponent;
    bool linkingNewTask = false;
};

/** One component's animation. */
class EaseComponentAnimator::AnimationTask
{
public:
    explicit AnimationTask (juce::Component& component);
    virtual ~AnimationTask();

    virtual void restart (juce::Rectangle<int> finalBounds, float finalAlpha, int durationMs, bool useProxy,
                          double startSpeed, double endSpeed, int easing);

    /** Moves on by elapsedMs; false once the task has finished. */
    virtual bool advance (int elapsedMs);

    /** Puts the component at its destination. */
    virtual void finish();

    juce::Component* getComponent() const noexcept { return component.getComponent(); }
    juce::Rectangle<int> getDestination() const noexcept { return destination; }

    class ProxyComponent;

protected:
    /** The eased bounds at the current elapsed time. */
    virtual juce::Rectangle<int> easedBounds() const;

    juce::Component::SafePointer<juce::Component> component;
    // The stand-in is a child of the original's parent, and a parent that deletes
    // all its children deletes it too; the task deletes it only while it lives.
    juce::Component::SafePointer<juce::Component> proxy;
    bool usingProxy = false;
    juce::Rectangle<int> destination;
    float destinationAlpha = 1.0f;
    int elapsed = 0, duration = 1;
    double startLeft = 0, startTop = 0, startRight = 0, startBottom = 0, startAlpha = 1;
    bool moving = false, fading = false;
    int easing = 0;

private:
    void deleteProxy();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnimationTask)
};

/** A snapshot of the animated component that stands in for it while it fades out. */
class EaseComponentAnimator::AnimationTask::ProxyComponent final : public juce::Component
{
public:
    explicit ProxyComponent (juce::Component& original);
    void paint (juce::Graphics& g) override;

private:
    juce::Image snapshot;
};
