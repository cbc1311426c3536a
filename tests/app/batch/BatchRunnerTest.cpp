/*
 * Runs BatchRunner over a scripted document and checks what a caller can observe: the status, both
 * output streams, the files on disk and the order of the document's calls. FakeDocument takes its
 * outcomes from fields that a test sets before the run, while its successful writes go through a
 * real PendingWrite into a temporary folder. runBatch() makes a new runner with new streams each
 * time, so the texts of two runs cannot mix. A successful run opens, renders and writes; an output
 * folder that does not exist stops it before the render.
 */
#include "TestSupport.h"
#include "app/batch/BatchRunner.h"
#include "platform/FileReplace.h"

#include <gtest/gtest.h>

#include <sstream>

using testsupport::TempFolder;

namespace
{
/** A document that opens, renders and writes as told, and records the calls. */
struct FakeDocument final : BatchDocument
{
    juce::Result openForBatch (const juce::File& input) override
    {
        calls.add ("open " + input.getFileName());
        if (showWhileOpening.isNotEmpty())
        {
            // Both boxes go through the global MessageBox, so they reach whichever one is
            // installed while the run is opening its input.
            platform::MessageBox::get().show (platform::MessageBox::Icon::error, "Open Image", showWhileOpening);
            questionAnswer = platform::MessageBox::get().askYesNoCancel (platform::MessageBox::Icon::none,
                                                                         "Save Image?", "Save?");
        }
        return openResult;
    }
    SxRef<SxImageRgbaBytes> renderFullResolution() override
    {
        calls.add ("render");
        // A zero width still gives an image object, so "no render" and "empty render" are two
        // different results for the runner to handle.
        return renders ? makeSxRef<SxImageRgbaBytes> (width, height) : nullptr;
    }
    juce::Result writeImage (SxImageRgbaBytes& render, platform::PendingWrite& target) override
    {
        // Records the name that was asked for. A number added to avoid an existing file does not
        // show here, only on disk and in the report.
        calls.add ("write " + target.getTarget().getFileName() + " " + juce::String (render.width) + "x" + juce::String (render.height));
        // Leaves before the target is touched, so a refused write puts no content in the file.
        if (writeResult.failed())
            return writeResult;
        // Plain text without a byte order mark or line-ending changes, so the file reads back as
        // exactly "image".
        return target.writeWith ([] (juce::OutputStream& out) { return out.writeText ("image", false, false, nullptr); });
    }
    int getResolutionDpi() const override { return dpi; }

    juce::Result openResult = juce::Result::ok(), writeResult = juce::Result::ok();
    bool renders = true;
    int width = 24, height = 16, dpi = 300;
    juce::String showWhileOpening;
    // Starts as yes, so finding cancel after a run proves that the question was asked and
    // answered.
    platform::MessageBox::Answer questionAnswer = platform::MessageBox::Answer::yes;
    juce::StringArray calls;
};

struct Run
{
    BatchRunner::Status status;
    std::string out, err;
};

Run runBatch (FakeDocument& document, const juce::File& input, const juce::File& output)
{
    std::ostringstream out, err;
    BatchRunner runner (document, out, err);
    const auto status = runner.run (input, output);
    return { status, out.str(), err.str() };
}

// The final line break is trimmed first: "a\n" counts as one line, "a\nb\n" as two and an empty
// text as none, so silence fails a check for one line too.
int lineCount (const std::string& text) { return juce::StringArray::fromLines (juce::String (text).trimEnd()).size(); }
} // namespace

TEST (BatchRunner, OpensRendersWritesAndReportsOneLineThenRerunsBesideIt)
{
    TempFolder folder;
    FakeDocument document;
    const auto input = folder.file ("in.jpg"), output = folder.file ("out.png");

    auto run = runBatch (document, input, output);
    EXPECT_EQ (run.status, BatchRunner::written);
    EXPECT_EQ (document.calls, juce::StringArray ({ "open in.jpg", "render", "write out.png 24x16" }));
    EXPECT_EQ (run.out, "wrote " + output.getFullPathName().toStdString() + " (24\u00d716, 300 dpi)\n");
    EXPECT_EQ (run.err, "");

    // A different width makes the second report distinguishable from the first: 5 by 16 instead of
    // 24 by 16.
    document.width = 5;
    document.calls.clear();
    run = runBatch (document, input, output);
    EXPECT_EQ (document.calls[2], "write out.png 5x16") << "the numbered name is the writer's to claim";
    EXPECT_EQ (run.out, "wrote " + folder.file ("out (1).png").getFullPathName().toStdString() + " (5\u00d716, 300 dpi)\n");
    // Both earlier names are taken by now, so this run has to move on to number 2.
    run = runBatch (document, input, output);
    EXPECT_TRUE (folder.file ("out (2).png").existsAsFile());
    EXPECT_EQ (folder.file ("out.png").loadFileAsString(), "image");
}

TEST (BatchRunner, EachFailureIsOneStderrLineAndStatusOneWithNothingWritten)
{
    TempFolder folder;
    const auto input = folder.file ("in.jpg"), output = folder.file ("out.tif");
    struct Case { const char* name; std::function<void (FakeDocument&)> setUp; const char* mentions; };
    // Each case breaks one step and names a piece of text the error line must contain. The first
    // reason has a line break in it, which the runner must not pass on, as the report has to stay
    // on one line.
    const Case cases[] = {
        { "open", [] (FakeDocument& d) { d.openResult = juce::Result::fail ("Not a JPEG\nfile"); }, "Not a JPEG" },
        { "open, reason shown only", [] (FakeDocument& d)
          {
              // The result carries no reason, so the only source for the text is the message shown
              // while opening.
              d.openResult = juce::Result::fail ({});
              d.showWhileOpening = "The file is damaged.";
          }, "damaged" },
        { "render", [] (FakeDocument& d) { d.renders = false; }, "render" },
        { "empty render", [] (FakeDocument& d) { d.width = 0; }, "render" },
        { "write", [] (FakeDocument& d) { d.writeResult = juce::Result::fail ("Permission denied"); }, "Permission denied" },
        { "write, the reason naming the file", [output] (FakeDocument& d)
          {
              // This reason already says "Could not write" and names the file, so a runner that
              // simply put its own prefix before it would say it twice.
              d.writeResult = juce::Result::fail ("Could not write \"" + output.getFullPathName() + "\": No space left on device");
          }, "No space left on device" },
    };
    for (const auto& c : cases)
    {
        FakeDocument document;
        c.setUp (document);
        const auto run = runBatch (document, input, output);
        EXPECT_EQ (run.status, BatchRunner::failed) << c.name;
        EXPECT_EQ (run.out, "") << c.name;
        EXPECT_EQ (lineCount (run.err), 1) << c.name << ": " << run.err;
        EXPECT_NE (run.err.find (c.mentions), std::string::npos) << c.name << ": " << run.err;
        // Each thing is said once: "could not write X: Could not write X" reads as two failures.
        const auto line = juce::String (run.err);
        // The first and last positions agree when the phrase occurs once, and also when it is
        // absent, since both are then -1.
        EXPECT_EQ (line.indexOfIgnoreCase ("could not"), line.lastIndexOfIgnoreCase ("could not")) << c.name << ": " << run.err;
        // The cases share one folder and one output name, so a file left by one case would fail
        // the later ones as well.
        EXPECT_FALSE (output.exists()) << c.name;
    }
}

TEST (BatchRunner, QuestionsAreAnsweredCancelAndMessagesReachStderr)
{
    TempFolder folder;
    testsupport::RecordingMessageBox person; // would answer Yes, but the run must not ask it
    person.choices = { platform::MessageBox::Answer::yes };
    FakeDocument document;
    document.showWhileOpening = "Orientation was corrected.";
    const auto run = runBatch (document, folder.file ("in.jpg"), folder.file ("out.jpeg"));
    // A message shown while opening does not fail the run; only the returned result counts.
    EXPECT_EQ (run.status, BatchRunner::written);
    EXPECT_EQ (document.questionAnswer, platform::MessageBox::Answer::cancel);
    EXPECT_TRUE (person.shown.empty());
    EXPECT_NE (run.err.find ("Orientation was corrected."), std::string::npos) << run.err;
    // The person's box is back once the run is over.
    EXPECT_EQ (&platform::MessageBox::get(), &person);
}

TEST (BatchRunner, AnOutputFolderThatCannotTakeTheFileIsOneLineBeforeTheRender)
{
    TempFolder folder;
    ASSERT_TRUE (folder.file ("plain").replaceWithText ("not a folder"));
    // One folder was never made and the other is a plain file. Both are expected to give the same
    // "does not exist" message.
    for (const auto& outputFolder : { folder.file ("gone"), folder.file ("plain") })
    {
        FakeDocument document;
        const auto output = outputFolder.getChildFile ("out.jpg");
        const auto run = runBatch (document, folder.file ("in.jpg"), output);
        EXPECT_EQ (run.status, BatchRunner::failed);
        // The input is opened even so, but the run ends before the render, so no rendering time is
        // spent on a file that could not be stored.
        EXPECT_EQ (document.calls, juce::StringArray ({ "open in.jpg" })) << "nothing rendered or written";
        EXPECT_EQ (run.err, "Corvella Pro: Could not write \"" + output.getFullPathName().toStdString() + "\": the folder \""
                                + outputFolder.getFullPathName().toStdString() + "\" does not exist.\n");
        EXPECT_EQ (run.out, "");
    }
}
