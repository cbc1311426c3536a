#include "platform/gui/JuceMessageBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace platform
{
void JuceMessageBox::show (Icon icon, const juce::String& title, const juce::String& message)
{
    const auto type = icon == Icon::error     ? juce::MessageBoxIconType::WarningIcon
                      : icon == Icon::warning ? juce::MessageBoxIconType::WarningIcon
                                              : juce::MessageBoxIconType::InfoIcon;
    juce::AlertWindow::showMessageBox (type, title, message);
}
} // namespace platform
