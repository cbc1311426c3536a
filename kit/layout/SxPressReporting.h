#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Press-and-hold reporting, shared by the buttons whose owner watches them
    while they are held (it tells press from release by its own state and the
    button's pressed flag). Each report goes to the callback the owner set where
    it made the button; a disabled control reports nothing. */
struct SxPressReporting
{
    /** A press: when control is enabled, sets pressed and reports. */
    static void pressStarted (juce::Component& control, bool& pressed, const std::function<void()>& report);

    /** The mouse left control: when pressed is set and control is enabled,
        clears pressed and reports, so a second leave reports nothing. */
    static void pointerLeft (juce::Component& control, bool& pressed, const std::function<void()>& report);
};
