/*
 * Checks how platform::ExclusiveFile makes a file that must not exist beforehand. Each test works
 * in its own temporary folder: it creates the file, by exact path or by a numbered base name,
 * writes through stream() and finishes with commit(). An object that goes out of scope uncommitted
 * takes its file with it, so the order create, write, commit decides whether anything stays on
 * disk. Results are then checked through juce::File or stat, not through the object alone.
 */
#include "platform/ExclusiveFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// writeString also stores a terminating zero byte, which the content and size checks below allow
// for. Its own result is dropped here, so a failure shows through the commit message; an empty
// string means success.
juce::String commitText (platform::ExclusiveFile& file, const juce::String& text)
{
    file.stream().writeString (text);
    return file.commit().getErrorMessage();
}
} // namespace

TEST (ExclusiveFile, TakenNamesAreNumberedWithoutABlankBeforeTheParenthesis)
{
    testsupport::TempFolder folder;
    juce::StringArray made;
    for (int i = 0; i < 3; ++i)
    {
        platform::ExclusiveFile file;
        ASSERT_TRUE (file.createNumbered (folder.path(), "photo", ".png").wasOk());
        EXPECT_EQ (commitText (file, "picture " + juce::String (i)), "");
        made.add (file.getFile().getFileName());
    }
    EXPECT_EQ (made, juce::StringArray ({ "photo.png", "photo(1).png", "photo(2).png" }));
    // Nothing already there was touched.
    EXPECT_EQ (folder.file ("photo.png").loadFileAsString(), juce::String ("picture 0") + juce::String::charToString (0));
}

TEST (ExclusiveFile, ALinkUnderTheNameIsNeitherFollowedNorReplaced)
{
    testsupport::TempFolder folder;
    const auto victim = folder.file ("victim.txt");
    ASSERT_TRUE (victim.replaceWithText ("keep me"));
    ASSERT_EQ (::symlink (victim.getFullPathName().toRawUTF8(), folder.file ("photo.png").getFullPathName().toRawUTF8()), 0);
    // A dangling link counts as taken too: creating through it would make a file elsewhere.
    ASSERT_EQ (::symlink (folder.file ("elsewhere").getFullPathName().toRawUTF8(),
                          folder.file ("photo(1).png").getFullPathName().toRawUTF8()), 0);

    platform::ExclusiveFile file;
    ASSERT_TRUE (file.createNumbered (folder.path(), "photo", ".png").wasOk());
    // Both links occupy their names, the live one photo.png and the dangling one photo(1).png, so
    // 2 is the first free number.
    EXPECT_EQ (file.getFile().getFileName(), "photo(2).png");
    EXPECT_EQ (commitText (file, "new"), "");
    EXPECT_EQ (victim.loadFileAsString(), "keep me");
    EXPECT_FALSE (folder.file ("elsewhere").exists());
}

TEST (ExclusiveFile, AnUncommittedFileIsRemovedAndACommittedOneStaysClosed)
{
    testsupport::TempFolder folder;
    {
        // The inner block ends this object's life without a commit, so the check after it sees
        // what the destructor did.
        platform::ExclusiveFile file;
        ASSERT_TRUE (file.create (folder.file ("half.png")).wasOk());
        file.stream().writeString ("half");
        EXPECT_TRUE (folder.file ("half.png").existsAsFile());
    }
    EXPECT_FALSE (folder.file ("half.png").exists());

    platform::ExclusiveFile file;
    ASSERT_TRUE (file.create (folder.file ("whole.png")).wasOk());
    const juce::MemoryBlock big (100000, true); // larger than the buffer
    EXPECT_TRUE (file.stream().write (big.getData(), big.getSize()));
    EXPECT_TRUE (file.stream().writeString ("end"));
    EXPECT_TRUE (file.commit().wasOk());
    EXPECT_FALSE (file.isOpen());
    EXPECT_FALSE (file.stream().writeString ("late"));
    EXPECT_TRUE (file.commit().failed());
    // 100000 bytes plus "end" and its zero byte make 100004; the late write must add nothing.
    EXPECT_EQ (folder.file ("whole.png").getSize(), (juce::int64) big.getSize() + 4);
}

TEST (ExclusiveFile, BadBaseNamesAndMissingFoldersFailWithAReason)
{
    testsupport::TempFolder folder;
    struct Case
    {
        juce::String base;
        juce::File parent;
    };
    // The first three cases fail on the base name, the last on its parent, since "photo" itself is
    // a usable base.
    for (const auto& c : { Case { "../up", folder.path() }, Case { "a/b", folder.path() }, Case { "..", folder.path() },
                           Case { "photo", folder.file ("missing") } })
    {
        platform::ExclusiveFile file;
        const auto result = file.createNumbered (c.parent, c.base, ".png");
        EXPECT_TRUE (result.failed()) << c.base;
        EXPECT_FALSE (result.getErrorMessage().isEmpty());
        EXPECT_FALSE (file.isOpen());
    }
    EXPECT_EQ (folder.path().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST (ExclusiveFile, ANewFileIsNotWritableByOthers)
{
    testsupport::TempFolder folder;
    platform::ExclusiveFile file;
    ASSERT_TRUE (file.create (folder.file ("p.png")).wasOk());
    ASSERT_TRUE (file.commit().wasOk());
    struct stat info {};
    ASSERT_EQ (::stat (folder.file ("p.png").getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & (S_IWGRP | S_IWOTH), 0u);
}
