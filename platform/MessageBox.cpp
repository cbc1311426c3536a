/*
 * Keeps one process-wide pointer to the message box in use and supplies a stderr box while none is
 * installed. Its questions print through the same show as plain messages and return Cancel at
 * once, without reading an answer.
 */
#include "platform/MessageBox.h"

#include <atomic>
#include <cstdio>

namespace platform
{
namespace
{
StderrMessageBox& fallback()
{
    // Built on first use, so a message shown during another file's static initialisation still
    // finds a complete object.
    static StderrMessageBox instance;
    return instance;
}

std::atomic<MessageBox*> installed { nullptr };
} // namespace

MessageBox& MessageBox::get()
{
    if (auto* instance = installed.load())
        return *instance;
    return fallback();
}

void MessageBox::install (MessageBox* instance) { installed.store (instance); }

void StderrMessageBox::show (Icon icon, const juce::String& title, const juce::String& message)
{
    const char* kind = icon == Icon::error ? "error" : icon == Icon::warning ? "warning" : "info";
    // One line per message: a reader of the log counts lines.
    const auto text = message.replaceCharacters ("\r\n", "  ");
    std::fprintf (stderr, "[%s] %s: %s\n", kind, title.toRawUTF8(), text.toRawUTF8());
}

bool StderrMessageBox::askOkCancel (Icon icon, const juce::String& title, const juce::String& message)
{
    show (icon, title, message + " [Cancel]");
    return false;
}

MessageBox::Answer StderrMessageBox::askYesNoCancel (Icon icon, const juce::String& title, const juce::String& message)
{
    show (icon, title, message + " [Cancel]");
    return Answer::cancel;
}
} // namespace platform
