#pragma once

#include "platform/MessageBox.h"

namespace platform
{
/** The message box drawn by JUCE; must be shown from the message thread. */
class JuceMessageBox final : public MessageBox
{
public:
    void show (Icon icon, const juce::String& title, const juce::String& message) override;
    bool askOkCancel (Icon icon, const juce::String& title, const juce::String& message) override;
    Answer askYesNoCancel (Icon icon, const juce::String& title, const juce::String& message) override;
};
} // namespace platform
