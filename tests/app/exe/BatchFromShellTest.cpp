// Starts the test tree's corvella-pro through the same launch script run.sh
// uses, with no display set, as a shell user starts a batch run.

#include "TestSupport.h"
#include "platform/Processes.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using testsupport::ScopedEnvironment;
using testsupport::TempFolder;

namespace
{
const juce::File program (CORVELLA_PRO_EXECUTABLE);
const juce::File launchScript (CORVELLA_LAUNCH_SCRIPT);
// A virtual display and a sanitizer build start slowly; a run takes a few seconds.
constexpr int runTimeoutMs = 120000;

struct Launched
{
    int status = -1;
    juce::String out, err;
};

/** Runs the launch script on the program from folder with DISPLAY unset. */
Launched launch (const juce::File& folder, const juce::StringArray& arguments)
{
    TempFolder streams;
    const auto outFile = streams.file ("stdout"), errFile = streams.file ("stderr");
    juce::StringArray shellArguments { "-c", "cd \"$1\" && out=$2 && err=$3 && shift 3 && exec env -u DISPLAY \"$@\" >\"$out\" 2>\"$err\"",
                                       "sh", folder.getFullPathName(), outFile.getFullPathName(), errFile.getFullPathName(),
                                       launchScript.getFullPathName(), program.getFullPathName() };
    shellArguments.addArray (arguments);
    platform::StartedProcess shell;
    Launched result;
    if (! shell.start (juce::File ("/bin/sh"), shellArguments))
        return result;
    if (! shell.waitForExit (runTimeoutMs))
    {
        shell.terminate();
        result.status = -2;
        return result;
    }
    result.status = shell.exitStatus().value_or (-3);
    result.out = outFile.loadFileAsString();
    result.err = errFile.loadFileAsString();
    return result;
}

/** Our own lines on standard error; debug builds of the framework add a version banner. */
juce::StringArray ownLines (const juce::String& err)
{
    juce::StringArray lines;
    for (const auto& line : juce::StringArray::fromLines (err.trimEnd()))
        if (! line.startsWith ("JUCE v") && line.isNotEmpty())
            lines.add (line);
    return lines;
}

/** A home, settings and data folder of the program's own. */
struct ProgramEnvironment
{
    ProgramEnvironment()
        : h ("HOME", home.path().getFullPathName()),
          c ("XDG_CONFIG_HOME", home.file (".config").getFullPathName()),
          d ("XDG_DATA_HOME", home.file (".local/share").getFullPathName()),
          r ("XDG_RUNTIME_DIR", runtime.path().getFullPathName())
    {
        ::chmod (runtime.path().getFullPathName().toRawUTF8(), 0700);
    }
    TempFolder home, runtime;
    ScopedEnvironment h, c, d, r;
};
} // namespace

TEST (BatchFromShell, ALineThatCannotRunIsAUsageErrorWithOneStderrLine)
{
    ProgramEnvironment environment;
    TempFolder caller;
    ASSERT_TRUE (caller.file ("in.jpg").replaceWithText ("x"));
    struct Case { juce::StringArray arguments; const char* mentions; };
    const Case cases[] = {
        { { "-r", "missing.jpg,out.png" }, "missing.jpg" },
        { { "-r", "in.jpg" }, "no output" },
        { { "-r", "in.jpg,out.bmp" }, "extension" },
        { { "-r" }, "no input" },
    };
    for (const auto& c : cases)
    {
        const auto run = launch (caller.path(), c.arguments);
        EXPECT_EQ (run.status, 2) << c.arguments.joinIntoString (" ") << "\n" << run.err;
        const auto lines = ownLines (run.err);
        ASSERT_EQ (lines.size(), 1) << run.err;
        EXPECT_TRUE (lines[0].contains (c.mentions)) << lines[0];
        EXPECT_EQ (run.out, "");
    }
    EXPECT_FALSE (environment.home.file (".config").exists()); // no settings written
}

TEST (BatchFromShell, APluginStartWithoutItsFilesEndsWith174AndSaysWhy)
{
    ProgramEnvironment environment;
    TempFolder caller;
    const auto run = launch (caller.path(), { "photoshop " });
    EXPECT_EQ (run.status, 174) << run.err;
    const auto lines = ownLines (run.err);
    ASSERT_EQ (lines.size(), 1) << run.err;
    EXPECT_TRUE (lines[0].contains (".QeltFlag.dat")) << lines[0];
}
