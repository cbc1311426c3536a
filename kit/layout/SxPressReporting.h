#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Press-and-hold reporting to the main component, shared by the buttons that
    the main component watches while they are held (it tells press from release
    by its own state and the button's pressed flag). A disabled control reports
    nothing. */
struct SxPressReporting
{
    /** Tells the main component (KitShell's control callback) about control. */
    static void report (juce::Component& control);

    /** A press: when control is enabled, sets pressed and reports. */
    static void pressStarted (juce::Component& control, bool& pressed);

    /** The mouse left control: when pressed is set and control is enabled,
        clears pressed and reports, so a second leave reports nothing. */
    static void pointerLeft (juce::Component& control, bool& pressed);
};
