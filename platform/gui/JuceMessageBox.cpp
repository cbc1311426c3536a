/*
 * Puts up modal boxes through JUCE's AlertWindow and turns its answers into the MessageBox types.
 */
#include "platform/gui/JuceMessageBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace platform
{
namespace
{
// Warning and error both leave the switch by break and share the warning icon, as would a value
// that matches no case.
juce::MessageBoxIconType iconType (MessageBox::Icon icon)
{
    switch (icon)
    {
        case MessageBox::Icon::none:        return juce::MessageBoxIconType::NoIcon;
        case MessageBox::Icon::information: return juce::MessageBoxIconType::InfoIcon;
        case MessageBox::Icon::warning:
        case MessageBox::Icon::error:       break;
    }
    return juce::MessageBoxIconType::WarningIcon;
}
} // namespace

void JuceMessageBox::show (Icon icon, const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBox (iconType (icon), title, message);
}

bool JuceMessageBox::askOkCancel (Icon icon, const juce::String& title, const juce::String& message)
{
    // The two null pointers are the parent component and the callback. With no callback JUCE runs
    // the box modally, so the call returns only once the user has answered.
    return juce::AlertWindow::showOkCancelBox (iconType (icon), title, message, "OK", "Cancel", nullptr, nullptr);
}

MessageBox::Answer JuceMessageBox::askYesNoCancel (Icon icon, const juce::String& title, const juce::String& message)
{
    // The framework answers 1 for the first button, 2 for the second and 0 for the last (and for Escape).
    switch (juce::AlertWindow::showYesNoCancelBox (iconType (icon), title, message, "Yes", "No", "Cancel", nullptr, nullptr))
    {
        case 1:  return Answer::yes;
        case 2:  return Answer::no;
        default: return Answer::cancel;
    }
}
} // namespace platform
