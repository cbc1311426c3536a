/*
 * Checks what a question is answered when no person is there: StderrMessageBox writes it to
 * standard error and cancels, while RecordingMessageBox answers from a script and keeps what it
 * was asked. CapturedStderr points descriptor 2 at a temporary file, so it must exist before the
 * question is put, and text() ends the capture before reading.
 */
#include "TestSupport.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace
{
using Answer = platform::MessageBox::Answer;
using Icon = platform::MessageBox::Icon;

/** Standard error sent to a file while it lives; text() reads what was written. */
struct CapturedStderr
{
    CapturedStderr()
    {
        std::fflush (stderr);
        saved = ::dup (2);
        std::FILE* f = std::fopen (file.getFullPathName().toRawUTF8(), "w");
        ::dup2 (::fileno (f), 2);
        std::fclose (f);
    }
    ~CapturedStderr() { restore(); }
    void restore()
    {
        // Both text() and the destructor come here; saved is -1 after the first restore, so the
        // second does nothing.
        if (saved < 0)
            return;
        std::fflush (stderr);
        ::dup2 (saved, 2);
        ::close (saved);
        saved = -1;
    }
    juce::String text()
    {
        restore();
        return file.loadFileAsString();
    }

    // Must stay declared before file, whose initialiser uses it.
    testsupport::TempFolder folder;
    juce::File file = folder.file ("stderr.txt");
    int saved = -1;
};
} // namespace

TEST (MessageBoxYesNoCancel, WithoutAPersonTheQuestionIsOneStderrLineAnsweredCancel)
{
    platform::StderrMessageBox box;
    CapturedStderr captured;
    EXPECT_EQ (box.askYesNoCancel (Icon::none, "Save Image?", "You have unsaved changes.\nWould you like to save?"),
               Answer::cancel);
    const auto text = captured.text();
    // The message holds a line break, yet the output must stay on one line.
    EXPECT_EQ (juce::StringArray::fromLines (text.trimEnd()).size(), 1) << text;
    EXPECT_TRUE (text.contains ("Save Image?")) << text;
}

TEST (MessageBoxYesNoCancel, TheRecorderAnswersFromItsScriptThenCancel)
{
    testsupport::RecordingMessageBox recorder;
    recorder.choices = { Answer::no, Answer::yes };
    auto& box = platform::MessageBox::get();
    EXPECT_EQ (box.askYesNoCancel (Icon::none, "Save Image?", "first"), Answer::no);
    EXPECT_EQ (box.askYesNoCancel (Icon::none, "Save Image?", "second"), Answer::yes);
    EXPECT_EQ (box.askYesNoCancel (Icon::none, "Save Image?", "third"), Answer::cancel);
    // The two scripts are separate: an OK/Cancel question does not use up a choice.
    recorder.choices = { Answer::yes };
    EXPECT_FALSE (box.askOkCancel (Icon::warning, "Q", "ok?"));
    EXPECT_EQ (box.askYesNoCancel (Icon::none, "Save Image?", "fourth"), Answer::yes);
    // Four three-way questions and one OK/Cancel make five entries, so index 2 is "third".
    ASSERT_EQ (recorder.shown.size(), 5u);
    EXPECT_EQ (recorder.shown[2].message, "third");
    EXPECT_EQ (recorder.shown[0].icon, Icon::none);
}
