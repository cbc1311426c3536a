#pragma once

#include "kit/animation/EaseComponentAnimator.h"
#include "kit/KitClock.h"

class SlidingPanelController;

/** The holder of a sliding panel, which the controller tells when a slide ends
    and when to report. */
class SlidingPanelOwner
{
public:
    virtual ~SlidingPanelOwner() = default;

    /** The opening slide has ended: the panel takes its lasting place. */
    virtual void slideInEnded() = 0;
    /** The closing slide has ended: the panel leaves the window and its overlay ends. */
    virtual void slideOutEnded() = 0;
    /** The one report of a choice, never from inside the click that made it. */
    virtual void reportChoice() {}
    /** Escape reached the panel. */
    virtual void escapePressed() {}
    /** Something outside asked the panel to go (a command message to its container). */
    virtual void panelDismissed() {}
};

/** The open, slide, report cycle of a panel that slides in from the main
    window's right edge: closed -> opening -> open -> closing -> closed.

    A slide in either direction is refused while the panel still moves. A slide
    ends with one call to the owner once its time is up; a new slide in cancels
    the follow-up of a closing slide that has not yet come, so a quick reopen is
    never taken away again. A report asked for after a closing slide comes once,
    reportDelayMs later; asked for again before it came, it still comes once.
*/
class SlidingPanelController final : public juce::KeyListener,
                                     private KitMultiTimer,
                                     private juce::AsyncUpdater
{
public:
    explicit SlidingPanelController (SlidingPanelOwner& owner);
    ~SlidingPanelController() override;

    bool isOpen() const noexcept { return open; }
    /** For panels that open or close without a slide (a call-out, a docked strip). */
    void setOpen (bool isOpen) noexcept { open = isOpen; }
    bool isSliding (const juce::Component* panel) const noexcept { return animator.isAnimating (panel); }

    /** Slides panel to target over durationMs (back-out easing) and marks the panel
        open; false, doing nothing, while panel still moves. */
    bool slideIn (juce::Component& panel, juce::Rectangle<int> target, int durationMs);
    /** Slides panel to target (back-in easing) and marks it closed; false while panel still moves. */
    bool slideOut (juce::Component& panel, juce::Rectangle<int> target, int durationMs);

    /** Reports once the closing slide has had time to finish. */
    void reportAfterSlide() { startTimer (reportTimer, reportDelayMs); }
    /** Reports as soon as messages run. */
    void reportSoon() { triggerAsyncUpdate(); }

    /** Escape pressed while panel has the keyboard focus goes to the owner. */
    void listenForEscape (juce::Component& panel);
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;

    /** Tells the owner the panel was asked to go. */
    void dismiss() { owner.panelDismissed(); }

    /** Ends a slide where it is; what follows a slide and pending reports stay. */
    void cancelSlide() { animator.cancelAllAnimations (false); }
    /** Stops every slide, follow-up and pending report; nothing reaches the owner after it. */
    void stop();

    static constexpr int slideMs = 300, reportDelayMs = 350;
    static constexpr int slideInTimer = 100, slideOutTimer = 101, reportTimer = 102;

private:
    bool slide (juce::Component& panel, juce::Rectangle<int> target, int durationMs, bool in);
    void timerCallback (int timerId) override;
    void handleAsyncUpdate() override { owner.reportChoice(); }

    SlidingPanelOwner& owner;
    EaseComponentAnimator animator;
    juce::Component::SafePointer<juce::Component> keyedPanel;
    bool open = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SlidingPanelController)
};

/** The container of a sliding panel: it deletes what it holds, and a command
    message sent to it dismisses the panel through its controller. */
class SlidingPanelContainer : public juce::Component
{
public:
    SlidingPanelContainer (const juce::String& name, SlidingPanelController* controller);
    ~SlidingPanelContainer() override;
    void handleCommandMessage (int commandId) override;

private:
    SlidingPanelController* const controller;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SlidingPanelContainer)
};
