#include "platform/gui/JuceMessageBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace platform
{
namespace
{
juce::MessageBoxIconType iconType (MessageBox::Icon icon)
{
    return icon == MessageBox::Icon::information ? juce::MessageBoxIconType::InfoIcon
                                                 : juce::MessageBoxIconType::WarningIcon;
}
} // namespace

void JuceMessageBox::show (Icon icon, const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBox (iconType (icon), title, message);
}

bool JuceMessageBox::askOkCancel (Icon icon, const juce::String& title, const juce::String& message)
{
    return juce::AlertWindow::showOkCancelBox (iconType (icon), title, message, "OK", "Cancel", nullptr, nullptr);
}
} // namespace platform
