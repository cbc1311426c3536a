/*
 * Starts real children through StartedProcess and checks how they receive their arguments, how
 * they end and what they inherit, along with the facts Processes reports about a pid. The children
 * are /bin/sh and /bin/sleep, and several checks read /proc, so the tests need a Linux system with
 * all three.
 */
#include "TestSupport.h"
#include "platform/Processes.h"
#include "platform/SpecialFolders.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

using platform::Processes;
using platform::StartedProcess;

namespace
{
const juce::File shell ("/bin/sh");
const juce::File sleeper ("/bin/sleep");

/** True once the process ignores SIGTERM, as its status in /proc shows. */
bool ignoresTerm (pid_t pid)
{
    // SigIgn is a hexadecimal mask in which signal n has bit n - 1: SIGTERM is 15, so its bit is
    // 0x4000. A process that is gone leaves no file to read, hence no such line and the answer
    // false.
    const auto status = juce::File ("/proc/" + juce::String (pid) + "/status").loadFileAsString();
    for (const auto& line : juce::StringArray::fromLines (status))
        if (line.startsWith ("SigIgn:"))
            return (line.fromFirstOccurrenceOf (":", false, false).trim().getHexValue64() & (1ull << (SIGTERM - 1))) != 0;
    return false;
}
} // namespace

TEST (Processes, CurrentProcessFactsComeFromProc)
{
    EXPECT_EQ (Processes::currentId(), getpid());
    EXPECT_EQ (Processes::executableOf (getpid()), platform::SpecialFolders::runningExecutable());
    EXPECT_EQ (Processes::imageNameOf (getpid()), "platform_tests");
    EXPECT_EQ (Processes::parentOf (getpid()), getppid());
    // Far above the highest pid Linux hands out, so it names no process: the answers are 0 and an
    // empty File.
    EXPECT_EQ (Processes::parentOf (999999999), 0);
    EXPECT_EQ (Processes::executableOf (999999999), juce::File());
}

TEST (Processes, SpawnedChildsParentIsThisProcess)
{
    StartedProcess child;
    ASSERT_TRUE (child.start (sleeper, { "5" }));
    EXPECT_TRUE (child.isRunning());
    EXPECT_EQ (Processes::parentOf (child.pid()), getpid());
    EXPECT_EQ (Processes::imageNameOf (child.pid()), "sleep");
    child.terminate (1000);
    EXPECT_FALSE (child.isRunning());
}

TEST (Processes, ArgumentsWithBlanksAndQuotesArriveIntact)
{
    testsupport::TempFolder folder;
    const auto out = folder.file ("args.txt");
    const juce::String tricky = "a b  'single' \"double\" $HOME `x` ; | *";

    StartedProcess child;
    // After the script, sh takes "sh" as $0, tricky as $1 and the path as $2. The script quotes
    // both, so the shell does not alter them, and a changed text points to how start() passes its
    // arguments.
    ASSERT_TRUE (child.start (shell, { "-c", "printf '%s' \"$1\" > \"$2\"", "sh", tricky, out.getFullPathName() }));
    ASSERT_TRUE (child.waitForExit (10000));
    EXPECT_EQ (child.exitStatus(), 0);
    EXPECT_EQ (out.loadFileAsString(), tricky);
}

TEST (Processes, ExitStatusIsRead)
{
    StartedProcess child;
    ASSERT_TRUE (child.start (shell, { "-c", "exit 174" }));
    ASSERT_TRUE (child.waitForExit (10000));
    EXPECT_EQ (child.exitStatus(), 174);
    // A normal exit leaves no signal, unlike the killed child further down.
    EXPECT_FALSE (child.terminatingSignal().has_value());
}

TEST (Processes, StartingAMissingProgramFails)
{
    StartedProcess child;
    // The failure must show in start() itself, not as a child that starts and then exits at once.
    EXPECT_FALSE (child.start (juce::File ("/nonexistent/program"), {}));
    EXPECT_EQ (child.pid(), 0);
    EXPECT_FALSE (child.isRunning());
}

TEST (Processes, TerminatingEndsOnlyThatProcess)
{
    StartedProcess first, second;
    // Both would sleep far longer than the test takes, so one that has stopped was ended by
    // terminate().
    ASSERT_TRUE (first.start (sleeper, { "30" }));
    ASSERT_TRUE (second.start (sleeper, { "30" }));

    first.terminate (2000);
    EXPECT_FALSE (first.isRunning());
    EXPECT_FALSE (Processes::isRunning (first.pid()));
    EXPECT_TRUE (second.isRunning());
    EXPECT_TRUE (Processes::isRunning (second.pid()));

    second.terminate (2000);
}

TEST (Processes, TerminateKillsAChildThatIgnoresTheRequest)
{
    StartedProcess stubborn;
    // An empty trap makes the shell ignore SIGTERM, and the endless loop keeps it alive until
    // something stronger ends it.
    ASSERT_TRUE (stubborn.start (shell, { "-c", "trap '' TERM; echo ready; while :; do sleep 0.05; done" }));
    // The shell installs its trap after it has started; a request sent before
    // that would end it at once and prove nothing.
    const auto deadline = juce::Time::getMillisecondCounter() + 30000;
    while (! ignoresTerm (stubborn.pid()) && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (5);
    ASSERT_TRUE (ignoresTerm (stubborn.pid())) << "the shell never installed its trap";
    stubborn.terminate (300);
    EXPECT_FALSE (stubborn.isRunning());
    EXPECT_EQ (stubborn.terminatingSignal(), SIGKILL);
}

TEST (Processes, ChildStartsWithoutTheCallersSignalSetupOrDescriptors)
{
    // What a host application might have set up before it loads our code.
    sigset_t blocked, previousMask;
    // A blocked mask and ignored signals both survive exec, so the child would begin with them
    // unless start() resets them.
    sigemptyset (&blocked);
    sigaddset (&blocked, SIGTERM);
    sigaddset (&blocked, SIGCHLD);
    ASSERT_EQ (pthread_sigmask (SIG_BLOCK, &blocked, &previousMask), 0);
    const auto previousPipe = signal (SIGPIPE, SIG_IGN);
    const auto previousTerm = signal (SIGTERM, SIG_IGN);
    const int opened = ::open ("/dev/null", O_RDONLY);
    const int leaked = fcntl (opened, F_DUPFD, 50); // no close-on-exec, clear of the shell's own
    ::close (opened);

    testsupport::TempFolder folder;
    const auto out = folder.file ("status.txt");
    StartedProcess child;
    // The result is kept and asserted only after the signal setup is put back: a failing ASSERT
    // leaves the test at once, and later tests would run with SIGTERM blocked. In the script,
    // /proc/self is grep and then ls, which inherit their state from the shell.
    const bool started = child.start (shell, { "-c", "grep -E '^Sig(Blk|Ign)' /proc/self/status > \"$1\"; ls /proc/self/fd >> \"$1\"",
                                               "sh", out.getFullPathName() });

    ::close (leaked);
    signal (SIGTERM, previousTerm);
    signal (SIGPIPE, previousPipe);
    pthread_sigmask (SIG_SETMASK, &previousMask, nullptr);

    ASSERT_TRUE (started);
    ASSERT_TRUE (child.waitForExit (10000));
    const auto lines = juce::StringArray::fromLines (out.loadFileAsString().trim());
    ASSERT_GE (lines.size(), 2);
    // The kernel lists SigBlk before SigIgn, so these are the first two lines.
    EXPECT_EQ (lines[0], "SigBlk:\t0000000000000000");
    const auto ignored = lines[1].fromFirstOccurrenceOf ("\t", false, false).getHexValue64();
    EXPECT_EQ (ignored & (1 << (SIGPIPE - 1)), 0);
    EXPECT_EQ (ignored & (1 << (SIGTERM - 1)), 0);
    // ls writes one descriptor number to a line when its output is a file, so a whole-line match
    // finds the leaked one.
    EXPECT_FALSE (lines.contains (juce::String (leaked))) << out.loadFileAsString();
}
