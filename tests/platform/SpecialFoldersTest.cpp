/*
 * Points HOME, the XDG variables and the program folder override at temporary folders and checks
 * which path each lookup gives, so the results do not hang on the settings of whoever runs the
 * tests. Other tests check how child() joins stored sub-paths to a base folder, and one writes
 * such sub-paths out as fuzz seeds.
 */
#include "TestSupport.h"
#include "platform/SpecialFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>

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

TEST (SpecialFolders, MalformedUtf8InTheEnvironmentIsReadAsLatin1)
{
    ScopedEnvironment h ("HOME", "");
    // An overlong 'i': JUCE's own decoder would keep the raw bytes (and write
    // the path back one byte short); each byte becomes one character instead.
    ASSERT_EQ (::setenv ("HOME", "/tmp/a\xc1\xa9", 1), 0);

    const auto home = SpecialFolders::home().getFullPathName();
    // "/tmp/a" gives six characters and the two raw bytes one each, so 8; decoding the pair as a
    // single 'i' would give 7.
    ASSERT_EQ (home.length(), 8);
    EXPECT_EQ (home[6], (juce::juce_wchar) 0xc1);
    EXPECT_EQ (home[7], (juce::juce_wchar) 0xa9);
}

TEST (SpecialFolders, XdgOverridesWinButRelativeValuesAreIgnored)
{
    TempFolder home, config, data;
    ScopedEnvironment h ("HOME", home.path().getFullPathName());
    ScopedEnvironment c ("XDG_CONFIG_HOME", config.path().getFullPathName());
    ScopedEnvironment d ("XDG_DATA_HOME", data.path().getFullPathName());
    // A relative path would change its meaning with the working folder, so pictures() has to
    // return to its default below home.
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
    // The test asks only that the default be absolute, not which folder it is.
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
    // Backslashes separate folders, and those at either end add nothing.
    EXPECT_EQ (SpecialFolders::child (base, "\\VantoroCommon\\CrashDumps\\"), juce::File ("/data/base/VantoroCommon/CrashDumps"));
    // A leading slash does not make the sub-path absolute; it still lands below base.
    EXPECT_EQ (SpecialFolders::child (base, "/A/B"), juce::File ("/data/base/A/B"));
    // Parts named ".." are dropped, not followed: following them from /data/base would end at
    // /etc.
    EXPECT_EQ (SpecialFolders::child (base, "\\..\\..\\etc"), juce::File ("/data/base/etc"));
    EXPECT_EQ (SpecialFolders::child (base, ""), base);
    // juce::File reads a leading ~ as a home folder, so child() must keep it as a plain name, both
    // alone and as "~root".
    EXPECT_EQ (SpecialFolders::child (base, "~"), juce::File ("/data/base/~"));
    EXPECT_EQ (SpecialFolders::child (base, "\\~root\\x"), juce::File ("/data/base/~root/x"));
}

TEST (SpecialFolders, DocumentsFallBackToAnExistingFolderBelowHomeThenHome)
{
    TempFolder home, documents;
    ScopedEnvironment h ("HOME", home.path().getFullPathName());
    {
        ScopedEnvironment x ("XDG_DOCUMENTS_DIR", documents.path().getFullPathName());
        EXPECT_EQ (SpecialFolders::documents(), documents.path());
    }
    ScopedEnvironment x ("XDG_DOCUMENTS_DIR", "");
    // Home has no Documents folder yet, so home itself is the answer. Once the folder is made, the
    // same call must give it, so the result may not be remembered from the first call.
    EXPECT_EQ (SpecialFolders::documents(), home.path());
    ASSERT_TRUE (home.file ("Documents").createDirectory());
    EXPECT_EQ (SpecialFolders::documents(), home.file ("Documents"));
}

// The seed corpus of fuzz/SubPathFuzz: sub-paths as stored settings and hand-over records hold them.
TEST (SpecialFolders, WritesTheSubPathFuzzSeedCorpus)
{
    const auto folder = testsupport::fuzzSeedFolder ("SubPathFuzz");
    ASSERT_TRUE (folder.isDirectory());
    // Each pair is a seed's file name and its content; replaceWithText() lets a repeated run write
    // the same files again.
    const std::pair<const char*, const char*> seeds[] = {
        { "windows-style", "\\VantoroCommon\\CrashDumps\\" },
        { "plain", "Corvella Pro/Styles" },
        { "climbing", "..\\..\\etc" },
        { "home", "~/Pictures" },
    };
    for (const auto& [name, text] : seeds)
        ASSERT_TRUE (folder.getChildFile (name).replaceWithText (text));
}
