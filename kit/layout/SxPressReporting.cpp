/*
 * Changes a button's held flag before calling its owner back, so the callback already sees the new
 * state; an empty callback is skipped.
 */
#include "kit/layout/SxPressReporting.h"

void SxPressReporting::pressStarted (juce::Component& control, bool& pressed, const std::function<void()>& report)
{
    if (! control.isEnabled())
        return;

    pressed = true;
    if (report != nullptr)
        report();
}

void SxPressReporting::pointerLeft (juce::Component& control, bool& pressed, const std::function<void()>& report)
{
    if (! pressed || ! control.isEnabled())
        return;

    pressed = false;
    if (report != nullptr)
        report();
}
