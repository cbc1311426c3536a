#include "TestSupport.h"
#include "platform/SpecialFolders.h"

#include <gtest/gtest.h>

using platform::SpecialFolders;
using testsupport::ScopedEnvironment;
using testsupport::TempFolder;

TEST (SpecialFolders, FollowHomeWhenNoXdgVariablesAreSet)
{
    TempFolder home;
    ScopedEnvironment h ("HOME", home.path().getFullPathName());
    ScopedEnvironment c ("XDG_CONFIG_HOME", "");
    ScopedEnvironment d ("XDG_DATA_HOME", "");
    ScopedEnvironment p ("XDG_PICTURES_DIR", "");

    EXPECT_EQ (SpecialFolders::home(), home.path());
    EXPECT_EQ (SpecialFolders::applicationData(), home.file (".config"));
    EXPECT_EQ (SpecialFolders::localApplicationData(), home.file (".local/share"));
    EXPECT_EQ (SpecialFolders::pictures(), home.file ("Pictures"));
}

TEST (SpecialFolders, XdgOverridesWinButRelativeValuesAreIgnored)
{
    TempFolder home, config, data;
    ScopedEnvironment h ("HOME", home.path().getFullPathName());
    ScopedEnvironment c ("XDG_CONFIG_HOME", config.path().getFullPathName());
    ScopedEnvironment d ("XDG_DATA_HOME", data.path().getFullPathName());
    ScopedEnvironment p ("XDG_PICTURES_DIR", "relative/pictures");

    EXPECT_EQ (SpecialFolders::applicationData(), config.path());
    EXPECT_EQ (SpecialFolders::localApplicationData(), data.path());
    EXPECT_EQ (SpecialFolders::pictures(), home.file ("Pictures"));
}

TEST (SpecialFolders, ProgramFilesCanBeOverridden)
{
    TempFolder programs;
    {
        ScopedEnvironment pf ("CORVELLA_PROGRAM_FILES", programs.path().getFullPathName());
        EXPECT_EQ (SpecialFolders::programFiles(), programs.path());
    }
    ScopedEnvironment pf ("CORVELLA_PROGRAM_FILES", "");
    EXPECT_TRUE (juce::File::isAbsolutePath (SpecialFolders::programFiles().getFullPathName()));
}

TEST (SpecialFolders, RunningExecutableIsThisTestBinary)
{
    const auto exe = SpecialFolders::runningExecutable();
    EXPECT_TRUE (exe.existsAsFile());
    EXPECT_EQ (exe.getFileName(), "platform_tests");
}

TEST (SpecialFolders, WindowsStyleSubPathsBecomeChildFoldersAndNeverClimbOut)
{
    const juce::File base ("/data/base");
    EXPECT_EQ (SpecialFolders::child (base, "\\VantoroCommon\\CrashDumps\\"), juce::File ("/data/base/VantoroCommon/CrashDumps"));
    EXPECT_EQ (SpecialFolders::child (base, "/A/B"), juce::File ("/data/base/A/B"));
    EXPECT_EQ (SpecialFolders::child (base, "\\..\\..\\etc"), juce::File ("/data/base/etc"));
    EXPECT_EQ (SpecialFolders::child (base, ""), base);
    EXPECT_EQ (SpecialFolders::child (base, "~"), juce::File ("/data/base/~"));
    EXPECT_EQ (SpecialFolders::child (base, "\\~root\\x"), juce::File ("/data/base/~root/x"));
}
