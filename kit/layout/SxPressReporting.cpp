#include "kit/layout/SxPressReporting.h"

#include "kit/KitShell.h"

void SxPressReporting::report (juce::Component& control)
{
    if (auto* shell = KitShell::get())
        shell->getMainControlCallback().controlChanged (&control);
}

void SxPressReporting::pressStarted (juce::Component& control, bool& pressed)
{
    if (! control.isEnabled())
        return;

    pressed = true;
    report (control);
}

void SxPressReporting::pointerLeft (juce::Component& control, bool& pressed)
{
    if (! pressed || ! control.isEnabled())
        return;

    pressed = false;
    report (control);
}
