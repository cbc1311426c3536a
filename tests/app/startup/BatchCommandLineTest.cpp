/*
 * Checks how a start's command line becomes a batch job, an opened image or an opened project. The
 * parser cases run tables of lines through CommandLine::parseBatch against a temporary caller's
 * folder and compare the resulting paths or the error text. The start-up cases build a component
 * in a fresh home and read what it recorded. Those that resolve relative names through a component
 * change the process's working folder first, so the order of set-up matters there. The last case
 * writes seed files for the fuzz target instead of checking a parse.
 */
#include "AppTestHelpers.h"
#include "app/startup/CommandLine.h"
#include "platform/WorkingFolder.h"

#include <optional>

using apptest::FreshHome;
using apptest::startedComponent;
using testsupport::TempFolder;

namespace
{
/** A caller's folder with an input photograph (contents do not matter here). */
struct CallerFolder
{
    // The entries cover different needs: a plain name, a name with a blank, and a folder that is a
    // step in a relative path in one case and a refused input in another.
    CallerFolder()
    {
        folder.file ("in.jpg").replaceWithText ("x");
        folder.file ("my photo.jpg").replaceWithText ("x");
        folder.file ("sub").createDirectory();
        folder.file ("sub/in.jpg").replaceWithText ("x");
    }
    // The entry need not exist. Expected values such as work/Old.CVY are built here although
    // nothing creates them.
    juce::String path (const char* relative) const { return folder.file (relative).getFullPathName(); }
    TempFolder folder;
};
} // namespace

TEST (BatchCommandLine, QuotedUnquotedAndRelativeFormsGiveAbsolutePaths)
{
    CallerFolder caller;
    const auto abs = caller.path ("in.jpg");
    struct Case { juce::String commandLine; const char* input; const char* output; };
    // Blanks inside an unquoted name are kept, so "my photo.jpg" needs no quotes, and the blank
    // after -r may be missing. In the last case the text is cut into "in.jpg" and
    // "out.png,more.png"; the second part still ends in .png and so passes as an output. The
    // ../elsewhere folder is not created by the test, so parsing must not depend on it.
    const Case cases[] = {
        { "-r in.jpg,out.png", "in.jpg", "out.png" },
        { "-r \"in.jpg,out.png\"", "in.jpg", "out.png" },
        { "-r   in.jpg, out.png  ", "in.jpg", "out.png" },       // blanks after the comma and at the end go
        { "-rin.jpg,out.PNG", "in.jpg", "out.PNG" },
        { "-r my photo.jpg,my result.tif", "my photo.jpg", "my result.tif" },
        { "-r sub/in.jpg,../elsewhere/out.jpeg", "sub/in.jpg", "../elsewhere/out.jpeg" },
        { "-r \"" + abs + ",/tmp/x/out.tiff\"", "in.jpg", "/tmp/x/out.tiff" },
        { "-r in.jpg,out.png,more.png", "in.jpg", "out.png,more.png" }, // only the first comma splits
    };
    for (const auto& c : cases)
    {
        CommandLine::Batch batch;
        const auto result = CommandLine::parseBatch (c.commandLine, caller.folder.path(), batch);
        // Stops the whole test on a refused line, because the two comparisons below only mean
        // something for a batch that was filled in.
        ASSERT_TRUE (result.wasOk()) << c.commandLine << ": " << result.getErrorMessage();
        EXPECT_EQ (batch.input.getFullPathName(), caller.path (c.input)) << c.commandLine;
        // JUCE's getChildFile returns an absolute argument unchanged and resolves leading ../
        // steps, so one expression gives the expected file for both the relative rows and the
        // /tmp/x/out.tiff row.
        EXPECT_EQ (batch.output, caller.folder.path().getChildFile (c.output)) << c.commandLine;
    }
}

TEST (BatchCommandLine, ALineThatCannotRunIsAOneLineUsageError)
{
    CallerFolder caller;
    struct Case { const char* commandLine; const char* mentions; };
    // Each row is expected to fail for the one reason in its second field. The last row splits
    // into input "a" and output "b.jpg,out.png", whose extension is fine, so the complaint is
    // about the input. The slash and the closing quote in the expected text pin the complete file
    // name: a message about "a,b.jpg" would not match.
    const Case cases[] = {
        { "-r", "no input" },
        { "-r ,out.png", "no input" },
        { "-r missing.jpg,out.png", "missing.jpg" },
        { "-r in.jpg", "no output" },                 // no comma
        { "-r in.jpg,", "no output" },
        { "-r in.jpg,   ", "no output" },
        { "-r in.jpg,out", "extension" },             // would write a file no viewer recognises
        { "-r in.jpg,out.bmp", "extension" },
        { "-r in.jpg,out.png.", "extension" },
        { "-r sub,out.png", "folder" },
        { "-r a,b.jpg,out.png", "/a\" does not exist" }, // the input is cut at its comma
    };
    for (const auto& c : cases)
    {
        CommandLine::Batch batch;
        const auto result = CommandLine::parseBatch (c.commandLine, caller.folder.path(), batch);
        EXPECT_TRUE (result.failed()) << c.commandLine;
        const auto message = result.getErrorMessage();
        EXPECT_TRUE (message.contains (c.mentions)) << c.commandLine << ": " << message;
        EXPECT_TRUE (message.contains ("usage:")) << message;
        // Both line-break characters are checked, so the reason and the usage text have to share
        // one line.
        EXPECT_FALSE (message.containsAnyOf ("\r\n")) << message;
    }
}

// The extension is compared with its dot, so "png" alone is refused. The project test looks at the
// path text only: neither /a/X.CVP nor x.cvy is created here, and one wrong letter, as in .cvz, is
// enough to fail.
TEST (BatchCommandLine, KnownExtensionsAndProjectPathsIgnoreCase)
{
    for (const auto* e : { ".png", ".PNG", ".jpg", ".Jpeg", ".tif", ".TIFF" })
        EXPECT_TRUE (CommandLine::isImageExtension (e)) << e;
    for (const auto* e : { "", ".", ".bmp", ".gif", "png", ".cvp" })
        EXPECT_FALSE (CommandLine::isImageExtension (e)) << e;
    EXPECT_TRUE (CommandLine::isProjectPath ("/a/X.CVP"));
    EXPECT_TRUE (CommandLine::isProjectPath ("x.cvy"));
    EXPECT_FALSE (CommandLine::isProjectPath ("x.cvz"));
}

TEST (FirstStart, ARelativePathOpensTheImageOrProjectFromTheCallersFolder)
{
    FreshHome home;
    CallerFolder caller;
    // Held in an optional so that the keeper can be ended before the checks. It is declared after
    // the caller's folder, so it is also destroyed first if the test leaves early, while that
    // folder still exists.
    std::optional<platform::WorkingFolderKeeper> previous;
    previous.emplace();
    caller.folder.path().setAsCurrentWorkingDirectory();

    auto c = startedComponent();
    c->handleCommandLine ("my photo.jpg");
    c->handleCommandLine ("\"sub/in.jpg\"");
    c->handleCommandLine ("missing.jpg");  // nothing
    c->handleCommandLine ("sub");          // a folder: nothing
    c->handleCommandLine ("photoshop ");   // the plug-in's start names no file
    c->handleCommandLine ("work/Old.CVY"); // the project opener reports a missing project
    previous.reset();

    // Comparing the complete lists also proves that the missing file, the folder and the plug-in
    // text added nothing, and that the quotes around sub/in.jpg were removed.
    EXPECT_EQ (c->openedImages, juce::StringArray (caller.path ("my photo.jpg"), caller.path ("sub/in.jpg")));
    EXPECT_EQ (c->openedProjects, juce::StringArray (caller.path ("work/Old.CVY")));
    EXPECT_FALSE (c->batchMode);
}

TEST (FirstStart, ABatchLineSetsTheBatchRunAndOpensNothing)
{
    FreshHome home;
    CallerFolder caller;
    std::optional<platform::WorkingFolderKeeper> previous;
    previous.emplace();
    caller.folder.path().setAsCurrentWorkingDirectory();
    auto c = startedComponent ("-r in.jpg,out.png");
    // The same line goes in twice, once as the start's command line and once through
    // handleCommandLine, while the caller's folder is still current so that in.jpg can be found.
    c->handleCommandLine ("-r in.jpg,out.png");
    auto refused = startedComponent ("-r missing.jpg,out.png");
    refused->handleCommandLine ("-r missing.jpg,out.png");
    previous.reset();

    EXPECT_TRUE (c->batchMode);
    EXPECT_EQ (c->batchInputPath, caller.path ("in.jpg"));
    EXPECT_EQ (c->batchOutputPath, caller.path ("out.png"));
    EXPECT_TRUE (c->openedImages.isEmpty());
    // A batch line that fails to parse must not leave the component marked as a batch run.
    EXPECT_FALSE (refused->batchMode);
}

TEST (FirstStart, ABatchRunLeavesTheSettingsFileAsItFoundIt)
{
    FreshHome home;
    {
        auto gui = startedComponent();
        gui->getUserSettings().setValue ("freshProject", false);
    }
    // Read only after the inner scope has ended, so that what the first component writes on its
    // way out is part of the reference text.
    const auto before = home.settingsFile().loadFileAsString();
    ASSERT_TRUE (before.contains ("freshProject"));
    {
        auto batch = startedComponent ("-r in.jpg,out.png");
        // One value reverses a stored setting and the next adds a new one, so a write of either
        // kind would show up in the comparison with the earlier text.
        batch->getUserSettings().setValue ("freshProject", true);
        batch->getUserSettings().setValue ("ImagePath", "/somewhere/else.jpg");
        // What the file held is still read.
        EXPECT_EQ (batch->lastVersionNumber, GenericAppComponent::currentVersionNumber);
    }
    EXPECT_EQ (home.settingsFile().loadFileAsString(), before);

    // An unreadable file is neither moved aside nor replaced by a batch run.
    ASSERT_TRUE (home.settingsFile().replaceWithText ("<?xml version=\"1.0\"?><PROPERTIES>broken"));
    // The component is destroyed at once, which exercises both the reading at start and the
    // closing at the end against the broken file.
    startedComponent ("-r in.jpg,out.png").reset();
    EXPECT_EQ (home.settingsFile().loadFileAsString(), "<?xml version=\"1.0\"?><PROPERTIES>broken");
    EXPECT_EQ (home.settingsFile().getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.damaged").size(), 0);
}

TEST (SaveImageQuestion, TheMainComponentAsksYesNoOrCancelWithoutAnIcon)
{
    FreshHome home;
    auto c = startedComponent();
    testsupport::RecordingMessageBox person;
    using A = platform::MessageBox::Answer;
    person.choices = { A::yes, A::no, A::cancel };
    EXPECT_EQ (c->askToSaveChanges(), DocumentHost::SaveChangesAnswer::yes);
    EXPECT_EQ (c->askToSaveChanges(), DocumentHost::SaveChangesAnswer::no);
    EXPECT_EQ (c->askToSaveChanges(), DocumentHost::SaveChangesAnswer::cancel);
    EXPECT_EQ (c->askToSaveChanges(), DocumentHost::SaveChangesAnswer::cancel); // script ran out: nobody agreed
    // The count includes the question asked after the three scripted answers were used up. It is
    // an ASSERT because the lines below index into the list.
    ASSERT_EQ (person.shown.size(), 4u);
    EXPECT_EQ (person.shown[0].title, "Save Image?");
    EXPECT_EQ (person.shown[0].message, "You have unsaved changes. Would you like to save?");
    EXPECT_EQ (person.shown[0].icon, platform::MessageBox::Icon::none);
}

// The seed corpus of fuzz/CommandLineFuzz: the first byte 0 for arguments split
// at zero bytes, 1 for a batch run's "input,output" pair.
TEST (BatchCommandLine, WritesTheFuzzSeedCorpus)
{
    const auto folder = testsupport::fuzzSeedFolder ("CommandLineFuzz");
    ASSERT_TRUE (folder.isDirectory());
    // The first three seeds pass an explicit length because a plain C string would end at the
    // leading zero byte. For the first one that is 1 + 2 + 1 + 14 = 18 bytes; change the number
    // together with the text. The pair seeds contain no zero byte and need no length.
    const std::pair<const char*, std::string> seeds[] = {
        { "batch-arguments", std::string ("\0-r\0in.png,out.png", 18) },
        { "plugin-start", std::string ("\0photoshop ", 11) },
        { "latin1-path", std::string ("\0Photos \xe0 retoucher/in.png", 26) },
        { "pair", "\x01in.png,out.jpg" },
        { "pair-folder", "\x01in.png,sub/out (1).tiff" },
    };
    for (const auto& [name, bytes] : seeds)
        EXPECT_TRUE (folder.getChildFile (name).replaceWithData (bytes.data(), bytes.size()));
}
