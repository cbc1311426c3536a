/*
 * Moves a panel with the animator while a timer of the same length runs beside it; that timer, not
 * the animator, tells the owner that the slide has ended. Delayed reports pass through a third
 * timer and then the async update that immediate reports use, so requests that are pending
 * together merge into one call.
 */
#include "kit/lists/SlidingPanelController.h"

namespace
{
constexpr int easeBackIn = 9, easeBackOut = 10;
constexpr double slideSpeed = 0.5;
} // namespace

SlidingPanelController::SlidingPanelController (SlidingPanelOwner& o)
    : owner (o)
{
}

SlidingPanelController::~SlidingPanelController()
{
    // Comes first so that no timer or async update can reach the owner during destruction. The
    // panel may already be gone, in which case the safe pointer is null.
    stop();
    if (keyedPanel != nullptr)
        keyedPanel->removeKeyListener (this);
}

bool SlidingPanelController::slideIn (juce::Component& panel, juce::Rectangle<int> target, int durationMs)
{
    return slide (panel, target, durationMs, true);
}

bool SlidingPanelController::slideOut (juce::Component& panel, juce::Rectangle<int> target, int durationMs)
{
    return slide (panel, target, durationMs, false);
}

bool SlidingPanelController::slide (juce::Component& panel, juce::Rectangle<int> target, int durationMs, bool in)
{
    // A refusal leaves the running slide's timer and the open flag as they were.
    if (animator.isAnimating (&panel))
        return false;

    animator.animateComponent (&panel, target, 1.0f, durationMs, false, slideSpeed, slideSpeed, in ? easeBackOut : easeBackIn);
    // Each slide cancels the other direction's follow-up, so only the last one's arrives.
    startTimer (in ? slideInTimer : slideOutTimer, juce::jmax (1, durationMs));
    stopTimer (in ? slideOutTimer : slideInTimer);
    // Changes when the slide starts, so isOpen() already gives the new state while the panel is
    // moving.
    open = in;
    return true;
}

void SlidingPanelController::listenForEscape (juce::Component& panel)
{
    if (keyedPanel == &panel)
        return;
    if (keyedPanel != nullptr)
        keyedPanel->removeKeyListener (this);
    keyedPanel = &panel;
    panel.addKeyListener (this);
}

bool SlidingPanelController::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (key != juce::KeyPress::escapeKey)
        return false;
    owner.escapePressed();
    return true;
}

void SlidingPanelController::stop()
{
    for (int id : { slideInTimer, slideOutTimer, reportTimer })
        stopTimer (id);
    // A report whose timer has already fired waits here, out of reach of stopTimer.
    cancelPendingUpdate();
    animator.cancelAllAnimations (false);
}

void SlidingPanelController::timerCallback (int timerId)
{
    // Makes the repeating timer fire once. It must precede the owner's call, or a slide started
    // from that call would lose its fresh timer.
    stopTimer (timerId);
    switch (timerId)
    {
        case slideInTimer:  owner.slideInEnded(); break;
        case slideOutTimer: owner.slideOutEnded(); break;
        case reportTimer:   triggerAsyncUpdate(); break;
        default:            break;
    }
}

//==============================================================================
SlidingPanelContainer::SlidingPanelContainer (const juce::String& name, SlidingPanelController* c)
    : juce::Component (name), controller (c)
{
}

SlidingPanelContainer::~SlidingPanelContainer()
{
    // A juce::Component does not delete its children by itself.
    deleteAllChildren();
}

void SlidingPanelContainer::handleCommandMessage (int)
{
    if (controller != nullptr)
        controller->dismiss();
}
