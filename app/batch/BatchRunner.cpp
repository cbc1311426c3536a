#include "app/batch/BatchRunner.h"

#include "platform/MessageBox.h"

#include <ostream>

namespace
{
const char* const programName = "Corvella Pro";

juce::String oneLine (const juce::String& text)
{
    return text.replaceCharacters ("\r\n", "  ").trim();
}

/** Collects what the opening and saving code would show, while it is installed. */
class CollectingMessageBox final : public platform::MessageBox
{
public:
    explicit CollectingMessageBox (juce::StringArray& sink) : messages (sink), previous (&MessageBox::get())
    {
        install (this);
    }
    ~CollectingMessageBox() override { install (previous); }

    void show (Icon, const juce::String& title, const juce::String& message) override { add (title, message); }
    bool askOkCancel (Icon, const juce::String& title, const juce::String& message) override
    {
        add (title, message);
        return false;
    }
    Answer askYesNoCancel (Icon, const juce::String& title, const juce::String& message) override
    {
        add (title, message);
        return Answer::cancel;
    }

private:
    void add (const juce::String& title, const juce::String& message)
    {
        messages.add (oneLine (title.isEmpty() ? message : title + ": " + message));
    }

    juce::StringArray& messages;
    MessageBox* previous;
};
} // namespace

BatchRunner::BatchRunner (BatchDocument& d, std::ostream& o, std::ostream& e) : document (d), out (o), err (e) {}

BatchRunner::Status BatchRunner::fail (const juce::String& what, const juce::String& reason)
{
    // What the document showed is what a person would have read; else the reason it gave.
    auto why = messages.joinIntoString ("; ");
    if (why.isEmpty())
        why = oneLine (reason);
    err << programName << ": " << oneLine (what) << (why.isNotEmpty() ? ": " + why : juce::String()) << std::endl;
    return failed;
}

BatchRunner::Status BatchRunner::failToWrite (const juce::File& output, const juce::String& reason)
{
    // A writer's reason that says which file it could not write is the whole
    // message; put behind our own words it would say the failure twice.
    if (reason.startsWithIgnoreCase ("could not write") && messages.isEmpty())
    {
        err << programName << ": " << oneLine (reason) << std::endl;
        return failed;
    }
    return fail ("could not write \"" + output.getFullPathName() + "\"", reason);
}

BatchRunner::Status BatchRunner::run (const juce::File& input, const juce::File& output)
{
    messages.clear();
    CollectingMessageBox collecting (messages);

    if (auto opened = document.openForBatch (input); ! opened)
        return fail ("could not open \"" + input.getFullPathName() + "\"", opened.getErrorMessage());

    // A rerun, or a run beside it writing the same name, never replaces another
    // result. The file it fills is made before the render, so an output folder
    // that cannot take it is answered at once.
    platform::PendingWrite pending (output, platform::PendingWrite::Kind::create);
    if (pending.failed())
        return failToWrite (output, pending.getStatus().getErrorMessage());

    const auto render = document.renderFullResolution();
    if (render == nullptr || render->width <= 0 || render->height <= 0)
        return fail ("could not render \"" + input.getFullPathName() + "\"", {});

    if (auto saved = document.writeImage (*render, pending); ! saved)
        return failToWrite (output, saved.getErrorMessage());
    const auto& target = pending.getWritten();

    for (const auto& message : messages)
        err << programName << ": " << message << std::endl;
    out << "wrote " << target.getFullPathName() << " (" << render->width << "\u00d7" << render->height << ", "
        << document.getResolutionDpi() << " dpi)" << std::endl;
    return written;
}
