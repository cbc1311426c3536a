#include "TestSupport.h"
#include "platform/WorkingFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <functional>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using testsupport::TempFolder;

namespace
{
// "Photos à retoucher" with the à as one Latin-1 byte: not UTF-8.
const std::string latin1Name ("Photos \xe0 retoucher");

/** A folder whose name is raw bytes, made and removed without juce::File (whose
    listing of a parent would meet the name). Holds at most the files it is told of. */
struct RawFolder
{
    RawFolder (const juce::File& parent, const std::string& name)
        : path (parent.getFullPathName().toStdString() + "/" + name)
    {
        made = ::mkdir (path.c_str(), 0700) == 0;
    }
    ~RawFolder()
    {
        for (const auto& f : files)
            ::unlink ((path + "/" + f).c_str());
        ::rmdir (path.c_str());
    }
    bool addFile (const std::string& name)
    {
        const int fd = ::open ((path + "/" + name).c_str(), O_CREAT | O_WRONLY, 0600);
        if (fd < 0)
            return false;
        ::close (fd);
        files.push_back (name);
        return true;
    }
    std::string path;
    std::vector<std::string> files;
    bool made = false;
};

bool sameFolder (const juce::File& a, const char* b)
{
    struct stat x {}, y {};
    return ::stat (a.getFullPathName().toRawUTF8(), &x) == 0 && ::stat (b, &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}
} // namespace

TEST (WorkingFolder, ALatin1NamedFolderIsReachedAndNamedWithoutCorruptingTheHeap)
{
    TempFolder parent;
    RawFolder folder (parent.path(), latin1Name);
    ASSERT_TRUE (folder.made);
    ASSERT_TRUE (folder.addFile ("in.png"));
    {
        const platform::WorkingFolderKeeper keep;
        ASSERT_EQ (::chdir (folder.path.c_str()), 0);

        // The folder this process reaches files through is the real one.
        const auto here = platform::workingFolder();
        EXPECT_TRUE (sameFolder (here, "."));
        EXPECT_TRUE (here.getChildFile ("in.png").existsAsFile());

        // Another process gets the name with its byte read as Latin-1.
        EXPECT_EQ (platform::workingFolderName(), parent.path().getChildFile (juce::String (juce::CharPointer_UTF8 ("Photos \xc3\xa0 retoucher"))));
    }
    // The keeper went back to where the test started.
    EXPECT_FALSE (sameFolder (parent.path(), "."));
}

TEST (WorkingFolder, AUtf8NamedFolderIsGivenByItsName)
{
    TempFolder parent;
    const auto named = parent.path().getChildFile (juce::String (juce::CharPointer_UTF8 ("Fotos gr\xc3\xbcn \xe2\x82\xac")));
    ASSERT_TRUE (named.createDirectory());
    const platform::WorkingFolderKeeper keep;
    ASSERT_TRUE (named.setAsCurrentWorkingDirectory());
    EXPECT_EQ (platform::workingFolder(), named);
    EXPECT_EQ (platform::workingFolderName(), named);
}

TEST (WorkingFolder, TheKeeperReturnsToAFolderNoTextNames)
{
    TempFolder parent;
    RawFolder folder (parent.path(), latin1Name);
    ASSERT_TRUE (folder.made);
    ASSERT_TRUE (folder.addFile ("marker"));
    const platform::WorkingFolderKeeper outer;
    ASSERT_EQ (::chdir (folder.path.c_str()), 0);
    {
        const platform::WorkingFolderKeeper keep;
        ASSERT_TRUE (parent.path().setAsCurrentWorkingDirectory()); // as a file chooser may
    }
    struct stat info {};
    EXPECT_EQ (::stat ("marker", &info), 0);
}

namespace
{
/** Runs body in a child process (settling changes the process for good) and
    gives its exit status: 0 when every check in it held, else the failed one's number. */
int inChildProcess (const std::function<int()>& body)
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit (body());
    int status = -1;
    if (child < 0 || ::waitpid (child, &status, 0) != child)
        return -1;
    return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
}
} // namespace

TEST (WorkingFolder, SettlingLeavesALatin1FolderForRootAndStillReachesIt)
{
    TempFolder parent;
    RawFolder folder (parent.path(), latin1Name);
    ASSERT_TRUE (folder.made);
    ASSERT_TRUE (folder.addFile ("in.png"));
    const auto expectedName = parent.path().getChildFile (juce::String (juce::CharPointer_UTF8 ("Photos \xc3\xa0 retoucher")));
    EXPECT_EQ (inChildProcess ([&]
    {
        if (::chdir (folder.path.c_str()) != 0)
            return 1;
        platform::settleWorkingFolder();
        char here[PATH_MAX];
        if (::getcwd (here, sizeof (here)) == nullptr || std::string (here) != "/")
            return 2; // the framework may now ask for the working folder safely
        if (! platform::workingFolder().getChildFile ("in.png").existsAsFile())
            return 3;
        if (platform::workingFolderName() != expectedName)
            return 4;
        return 0;
    }), 0);
}

TEST (WorkingFolder, SettlingLeavesAUtf8FolderAsItIs)
{
    TempFolder parent;
    const auto named = parent.path().getChildFile (juce::String (juce::CharPointer_UTF8 ("gr\xc3\xbcn")));
    ASSERT_TRUE (named.createDirectory());
    EXPECT_EQ (inChildProcess ([&]
    {
        if (! named.setAsCurrentWorkingDirectory())
            return 1;
        platform::settleWorkingFolder();
        return platform::workingFolder() == named && sameFolder (named, ".") ? 0 : 2;
    }), 0);
}

TEST (WorkingFolder, NamesFromBytes)
{
    struct Case
    {
        std::string bytes;
        const char* reached; // UTF-8 text of workingFolderFromBytes
        const char* named;   // UTF-8 text of workingFolderNameFromBytes
    };
    const Case cases[] = {
        { "/home/u/Photos", "/home/u/Photos", "/home/u/Photos" },
        { "/", "/", "/" },
        { "/tmp/Fotos gr\xc3\xbcn", "/tmp/Fotos gr\xc3\xbcn", "/tmp/Fotos gr\xc3\xbcn" },
        { "/tmp/Photos \xe0 retoucher", "/proc/self/cwd", "/tmp/Photos \xc3\xa0 retoucher" },
        { "/tmp/over\xc0\xaflong", "/proc/self/cwd", "/tmp/over\xc3\x80\xc2\xaflong" },
        { "/tmp/cut\xe2\x82", "/proc/self/cwd", "/tmp/cut\xc3\xa2\xc2\x82" },
        { std::string ("/tmp/zero\0\xe0", 11), "/tmp/zero", "/tmp/zero" }, // a name ends at a zero byte
        { "relative", "/proc/self/cwd", "/proc/self/cwd" },
        { "", "/proc/self/cwd", "/proc/self/cwd" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (platform::workingFolderFromBytes (c.bytes.data(), c.bytes.size()).getFullPathName(), juce::String (juce::CharPointer_UTF8 (c.reached)))
            << c.reached;
        EXPECT_EQ (platform::workingFolderNameFromBytes (c.bytes.data(), c.bytes.size()).getFullPathName(), juce::String (juce::CharPointer_UTF8 (c.named)))
            << c.named;
    }
}

// The seed corpus of fuzz/WorkingFolderFuzz: folder names as raw bytes.
TEST (WorkingFolder, WritesTheFuzzSeedCorpus)
{
    const auto folder = testsupport::fuzzSeedFolder ("WorkingFolderFuzz");
    ASSERT_TRUE (folder.isDirectory());
    const std::pair<const char*, std::string> seeds[] = {
        { "latin1", latin1Name },
        { "utf8", "Fotos gr\xc3\xbcn \xe2\x82\xac" },
        { "overlong", "over\xc0\xaflong" },
        { "absolute", "/home/u/Photos" },
        { "dots", "..." },
    };
    for (const auto& [name, bytes] : seeds)
        EXPECT_TRUE (folder.getChildFile (name).replaceWithData (bytes.data(), bytes.size()));
}
