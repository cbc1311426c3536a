#include "platform/FileReplace.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
int filesIn (const juce::File& folder)
{
    return folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*");
}
} // namespace

TEST (FileReplace, AWriterThatFailsLeavesTheOldFileAndNoTemporaryOne)
{
    testsupport::TempFolder folder;
    const auto target = folder.file ("picture.tif");
    ASSERT_TRUE (target.replaceWithText ("old"));

    juce::File used;
    const auto result = platform::replaceFileByWriting (target, [&] (const juce::File& temp)
    {
        used = temp;
        temp.replaceWithText ("half written");
        return juce::Result::fail ("disk full");
    });
    EXPECT_EQ (result.getErrorMessage(), "disk full");
    EXPECT_EQ (target.loadFileAsString(), "old");
    EXPECT_EQ (used.getParentDirectory(), folder.path()); // beside the target, so the rename can't cross disks
    EXPECT_EQ (filesIn (folder.path()), 1);
}

TEST (FileReplace, AWriterThatSucceedsReplacesTheTarget)
{
    testsupport::TempFolder folder;
    for (bool existed : { false, true })
    {
        const auto target = folder.file ("out.png");
        if (existed)
        {
            ASSERT_TRUE (target.replaceWithText ("old"));
        }
        const auto result = platform::replaceFileByWriting (target, [] (const juce::File& temp)
        {
            return temp.replaceWithText ("new") ? juce::Result::ok() : juce::Result::fail ("no");
        });
        EXPECT_TRUE (result.wasOk());
        EXPECT_EQ (target.loadFileAsString(), "new");
        EXPECT_EQ (filesIn (folder.path()), 1);
    }
    // A folder that isn't there: nothing to write into.
    EXPECT_TRUE (platform::replaceFileWithData (folder.file ("gone").getChildFile ("x.bin"), "abc", 3).failed());
}
