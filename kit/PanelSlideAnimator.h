#pragma once

#include "kit/KitClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A small stand-in for the kit's eased component animator, which is not in the
    kit base yet: it moves and fades components on the kit clock (so tests step
    it) and, like that animator, broadcasts a change asynchronously when a task
    starts and when one ends. The easing curve number and the speeds are accepted
    for the same call shape; every motion uses one smooth ease in-out.
    Replace its users' member with the kit's animator once it lands.
*/
class PanelSlideAnimator : public juce::ChangeBroadcaster,
                           private KitTimer
{
public:
    PanelSlideAnimator();
    ~PanelSlideAnimator() override;

    /** Drops the component's bounds expression, then moves and fades it to the
        final bounds and alpha; a running task of the same component is retargeted. */
    void animateComponent (juce::Component* component, juce::Rectangle<int> finalBounds, float finalAlpha,
                           int durationMs, bool useProxy, double startSpeed, double endSpeed, int easingCurve);

    /** Alpha 0, visible, then alpha to 1 (nothing when already visible at 1). */
    void fadeIn (juce::Component* component, int durationMs);

    /** Hides the component at once (no proxy image is drawn by this stand-in). */
    void fadeOut (juce::Component* component, int durationMs);

    bool isAnimating (const juce::Component* component) const;
    bool isAnimating() const { return ! tasks.empty(); }

    /** Ends every task, at the final state when asked. */
    void cancelAllAnimations (bool moveToFinalPositions);

private:
    struct Task
    {
        juce::Component::SafePointer<juce::Component> component;
        juce::Rectangle<int> startBounds, finalBounds;
        float startAlpha, finalAlpha;
        juce::uint32 startMs;
        int durationMs;
    };

    void timerCallback() override;
    std::vector<Task> tasks;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelSlideAnimator)
};
