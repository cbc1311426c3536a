/*
 * Checks folder listings against real files and folders made on disk, then the answers of the
 * message boxes. Names that aren't valid UTF-8 can't be made through juce::File, so those entries
 * are created by direct system calls. The listings are compared by sorted name, while the message
 * box test goes through the shared MessageBox::get() and reads back what the recorder kept.
 */
#include "TestSupport.h"
#include "platform/FolderListing.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::TempFolder;

namespace
{
juce::StringArray namesOf (const std::vector<juce::File>& files)
{
    juce::StringArray names;
    for (const auto& f : files)
        names.add (f.getFileName());
    // Sorting makes the comparison independent of the listing's order. It ignores case, so "a.cvz"
    // comes before "B.CVZ", which plain byte order would turn round.
    names.sort (true);
    return names;
}

// Creates a file whose name is raw bytes, bypassing juce::File (which cannot hold such names).
bool createRawName (const juce::File& folder, const std::string& rawName)
{
    const auto path = folder.getFullPathName().toStdString() + "/" + rawName;
    const int fd = ::open (path.c_str(), O_CREAT | O_WRONLY, 0600);
    if (fd < 0)
        return false;
    ::close (fd);
    return true;
}
} // namespace

TEST (FolderListing, MatchesExtensionsIgnoringCaseAndSkipsFolders)
{
    TempFolder folder;
    folder.file ("a.cvz").create();
    folder.file ("B.CVZ").create();
    folder.file ("c.jpg").create();
    folder.file ("d.cvz.tmp").create();
    folder.file ("sub.cvz").createDirectory();

    // The extension is passed without its dot and must be the last one, so "d.cvz.tmp" is left
    // out.
    EXPECT_EQ (namesOf (platform::listFiles (folder.path(), { "cvz" })), juce::StringArray ({ "a.cvz", "B.CVZ" }));
    // An empty extension list lets all four files through, but still not the folder "sub.cvz".
    EXPECT_EQ (platform::listFiles (folder.path(), {}).size(), 4u);
    EXPECT_TRUE (platform::listFiles (folder.file ("missing"), { "cvz" }).empty());
}

TEST (FolderListing, SkipsNamesThatAreNotValidUtf8)
{
    TempFolder folder;
    folder.file ("good.cvz").create();
    // An overlong NUL (C0 80), a lone continuation byte and an encoded surrogate.
    for (const std::string& bad : { std::string ("x\xC0\x80.cvz"), std::string ("\x80.cvz"), std::string ("\xED\xA0\x80.cvz") })
        ASSERT_TRUE (createRawName (folder.path(), bad));

    EXPECT_EQ (namesOf (platform::listFiles (folder.path(), { "cvz" })), juce::StringArray ({ "good.cvz" }));
}

TEST (FolderListing, FoldersAloneWithoutDotEntriesOrNamesThatAreNotValidUtf8)
{
    TempFolder folder;
    folder.file ("Autumn").createDirectory();
    folder.file ("B.W").createDirectory();
    folder.file ("loose.pre").create();
    const auto bad = folder.path().getFullPathName().toStdString() + "/x\xC0\x80";
    ASSERT_EQ (::mkdir (bad.c_str(), 0700), 0);

    EXPECT_EQ (namesOf (platform::listFolders (folder.path())), juce::StringArray ({ "Autumn", "B.W" }));
    EXPECT_TRUE (platform::listFolders (folder.file ("missing")).empty());
    // A plain file given as the folder yields an empty list, just as a missing folder does.
    EXPECT_TRUE (platform::listFolders (folder.file ("loose.pre")).empty());
}

TEST (MessageBoxQuestion, StderrDefaultAnswersCancelAndRecorderFollowsItsScript)
{
    platform::StderrMessageBox stderrBox;
    EXPECT_FALSE (stderrBox.askOkCancel (platform::MessageBox::Icon::warning, "Title", "Message"));

    testsupport::RecordingMessageBox recorder;
    // The script holds one answer: the first question uses it up and the second falls back to
    // false, yet both are recorded.
    recorder.answers = { true };
    EXPECT_TRUE (platform::MessageBox::get().askOkCancel (platform::MessageBox::Icon::warning, "Q", "one"));
    EXPECT_FALSE (platform::MessageBox::get().askOkCancel (platform::MessageBox::Icon::warning, "Q", "two"));
    ASSERT_EQ (recorder.shown.size(), 2u);
    EXPECT_EQ (recorder.shown[1].message, "two");
}
