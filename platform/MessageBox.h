#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
/** A blocking message box with an OK button, as the operating system offers it.

    The application installs the JUCE-drawn implementation; code without a GUI
    (the plug-in, batch runs, tests) gets the default, which writes to stderr.
*/
class MessageBox
{
public:
    enum class Icon { none, information, warning, error };

    /** The answers of a Yes/No/Cancel question. */
    enum class Answer { yes, no, cancel };

    virtual ~MessageBox() = default;
    virtual void show (Icon icon, const juce::String& title, const juce::String& message) = 0;

    /** A blocking question with OK and Cancel buttons; true for OK. */
    virtual bool askOkCancel (Icon icon, const juce::String& title, const juce::String& message) = 0;

    /** A blocking question with Yes, No and Cancel buttons. */
    virtual Answer askYesNoCancel (Icon icon, const juce::String& title, const juce::String& message) = 0;

    /** The process-wide instance (never null). */
    static MessageBox& get();

    /** Installs an instance (not owned); null restores the default. */
    static void install (MessageBox* instance);
};

/** Writes the message to standard error, one line each; a question is
    answered Cancel, so that nothing is replaced, deleted or dropped without a
    person agreeing. */
class StderrMessageBox final : public MessageBox
{
public:
    void show (Icon icon, const juce::String& title, const juce::String& message) override;
    bool askOkCancel (Icon icon, const juce::String& title, const juce::String& message) override;
    Answer askYesNoCancel (Icon icon, const juce::String& title, const juce::String& message) override;
};
} // namespace platform
