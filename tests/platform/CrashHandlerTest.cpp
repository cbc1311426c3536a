/*
 * Checks crash reporting from the outside and from within. Faults are raised in a separate child
 * program, which is told how to fail and where to write; the tests then look at the signal that
 * ended it and the files it left. Name building, name checking, number formatting and refused
 * installs need no crash and run directly in the test process. Further tests cover the folder for
 * reports and the limits on their number and size, and the last one feeds a real report to the
 * symbol script. Temporary folders keep the runs apart.
 */
#include "TestSupport.h"
#include "platform/CrashDumps.h"
#include "platform/CrashHandler.h"
#include "platform/Processes.h"

#include <gtest/gtest.h>

#include <csignal>
#include <climits>
#include <sys/stat.h>

using platform::CrashDumps;
using platform::CrashHandler;

namespace
{
const juce::File crashChild (CRASH_CHILD);
// Upper limit for one wait, 30 seconds, used for the child and for the symbol script, so a hang
// fails the test instead of blocking the run.
constexpr int childTimeoutMs = 30000;

// What is left of one child run. If the child could not start or ran out of time, all the members
// stay empty, so a test has to check for a signal or an exit status before it trusts an empty dump
// list.
struct ChildRun
{
    std::optional<int> signal, exitStatus;
    std::vector<juce::File> dumps;
};

// Starts the child with a mode and a folder, waits for it and collects the result. The dump name
// is passed as a third argument only if one is given.
ChildRun runChild (const juce::String& mode, const juce::File& folder, const juce::String& dumpName = {})
{
    ChildRun run;
    platform::StartedProcess child;
    juce::StringArray arguments { mode, folder.getFullPathName() };
    if (dumpName.isNotEmpty())
        arguments.add (dumpName);
    if (! child.start (crashChild, arguments))
        return run;
    if (! child.waitForExit (childTimeoutMs))
    {
        // A child that hangs is stopped and the blank result returned, so the signal sent here is
        // not mistaken for the crash under test.
        child.terminate (100);
        return run;
    }
    run.signal = child.terminatingSignal();
    run.exitStatus = child.exitStatus();
    // Every file directly in the folder counts, whatever its name, so a stray file would also
    // break the checks for exactly one report.
    for (const auto& entry : folder.findChildFiles (juce::File::findFiles, false))
        run.dumps.push_back (entry);
    return run;
}

/** The report's lines between "frames:" and "maps:". */
juce::StringArray framesOf (const juce::String& report)
{
    // A report without the frames heading gives an empty list. If the maps heading is absent, the
    // rest of the report is returned.
    return juce::StringArray::fromLines (report.fromFirstOccurrenceOf ("\nframes:\n", false, false)
                                             .upToFirstOccurrenceOf ("\nmaps:\n", false, false));
}
} // namespace

TEST (CrashHandler, NullWriteLeavesOneReportAndDiesOfTheSignal)
{
    testsupport::TempFolder folder;
    const auto run = runChild ("null", folder.path());

    ASSERT_TRUE (run.signal.has_value()) << "the child did not die of a signal";
    // The process must still end by the original signal after the report is written, so that its
    // parent sees a crash and not a normal exit.
    EXPECT_EQ (*run.signal, SIGSEGV);
    ASSERT_EQ (run.dumps.size(), 1u);
    const auto name = run.dumps.front().getFileName();
    EXPECT_TRUE (CrashHandler::isDumpName (name.toStdString())) << name;
    EXPECT_TRUE (name.startsWith ("crash_child-")) << name;

    const auto report = run.dumps.front().loadFileAsString();
    // The fixed opening is compared as a whole, which pins the order of the fields too. The null
    // address is written with all its 16 digits.
    EXPECT_TRUE (report.startsWith ("crash report\nsignal: 11 SIGSEGV\ncode: 1\naddress: 0x0000000000000000\n")) << report;
    EXPECT_TRUE (report.contains ("\nrip: 0x")) << report;
    EXPECT_TRUE (report.contains ("\nrsp: 0x")) << report;
    EXPECT_TRUE (report.contains ("\nrbp: 0x")) << report;
    // The frames name the function that faulted and the one that called it.
    const auto frames = framesOf (report);
    EXPECT_GE (frames.size(), 3);
    EXPECT_TRUE (frames.joinIntoString ("\n").contains ("crashByNullWrite")) << report;
    EXPECT_TRUE (frames.joinIntoString ("\n").contains ("main")) << report;
    // The memory map names the program itself, and the report is whole.
    EXPECT_TRUE (report.fromFirstOccurrenceOf ("\nmaps:\n", false, false).contains ("crash_child")) << report;
    EXPECT_TRUE (report.endsWith ("\nend\n"));
    // Only its owner reads it: it holds addresses and paths.
    struct stat info {};
    ASSERT_EQ (stat (run.dumps.front().getFullPathName().toRawUTF8(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for group or others.
    EXPECT_EQ (info.st_mode & 0777, 0600u);
}

TEST (CrashHandler, NormalRunLeavesNoReport)
{
    testsupport::TempFolder folder;
    const auto run = runChild ("normal", folder.path());
    EXPECT_FALSE (run.signal.has_value());
    // An exit status of 0 proves that the child really ran to its end. After a failed start or a
    // timeout there would be no signal and no dumps either.
    EXPECT_EQ (run.exitStatus, std::optional<int> (0));
    EXPECT_TRUE (run.dumps.empty());
}

TEST (CrashHandler, FaultInsideTheHandlerGivesUpAtOnce)
{
    testsupport::TempFolder folder;
    const auto run = runChild ("nested", folder.path());

    ASSERT_TRUE (run.signal.has_value());
    EXPECT_EQ (*run.signal, SIGSEGV);
    ASSERT_EQ (run.dumps.size(), 1u);
    // The report stops where the handler faulted: the second entry wrote nothing.
    const auto report = run.dumps.front().loadFileAsString();
    EXPECT_TRUE (report.startsWith ("crash report\nsignal: 11 SIGSEGV\n")) << report;
    // The first and the last place of this text are the same, so it occurs once: a second pass
    // through the handler would have added another header.
    EXPECT_EQ (report.indexOf ("signal:"), report.lastIndexOf ("signal:")) << report;
    EXPECT_TRUE (report.contains ("\nrip: 0x")) << report;
    // The registers are there but the frames heading is not, which places the second fault between
    // the two steps. The missing end line marks such a report as cut short.
    EXPECT_FALSE (report.contains ("frames:")) << report;
    EXPECT_FALSE (report.contains ("\nend\n")) << report;
}

TEST (CrashHandler, EachFaultIsReportedAndEndsTheProcessByItsSignal)
{
    struct Case
    {
        const char* mode;
        int signal;
        const char* header;
    };
    const Case cases[] = {
        { "abort", SIGABRT, "signal: 6 SIGABRT\n" },
        { "divide", SIGFPE, "signal: 8 SIGFPE\n" },
        { "kill", SIGBUS, "signal: 7 SIGBUS\n" },
        // A stack overflow reaches the handler through the alternate stack:
        // on the thread that installed it, and on a thread that made its own.
        { "overflow", SIGSEGV, "signal: 11 SIGSEGV\n" },
        { "thread-overflow", SIGSEGV, "signal: 11 SIGSEGV\n" },
        // Two threads faulting together: the second waits, one whole report.
        { "two-threads", SIGSEGV, "signal: 11 SIGSEGV\n" },
    };
    // Each mode gets its own folder, so the count of one report holds for that run alone. For
    // two-threads it also shows that the second thread did not write a file of its own.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        testsupport::TempFolder folder;
        const auto run = runChild (c.mode, folder.path());
        // Prints the exit status if the child left normally, or -1 if there is none, as after a
        // failed start or a timeout.
        ASSERT_TRUE (run.signal.has_value()) << (run.exitStatus ? *run.exitStatus : -1);
        EXPECT_EQ (*run.signal, c.signal);
        ASSERT_EQ (run.dumps.size(), 1u);
        const auto report = run.dumps.front().loadFileAsString();
        EXPECT_TRUE (report.contains (c.header)) << report.substring (0, 300);
        EXPECT_TRUE (report.endsWith ("\nend\n")) << report.substring (0, 300);
        EXPECT_GE (framesOf (report).size(), 2);
    }
}

TEST (CrashHandler, TakenNameGetsAnAlternative)
{
    testsupport::TempFolder folder;
    // The name is fixed by the test and handed to the child, so the clash is certain; a name made
    // from the child's own time and process number could not be foreseen.
    const juce::String name ("crash_child-20261214-211740-4242.crash");
    // A report left by an earlier run under the same name is kept as it is.
    ASSERT_TRUE (folder.file (name).replaceWithText ("earlier"));
    // The first alternative is taken as well, so the handler has to go on to -2.
    ASSERT_TRUE (folder.file ("crash_child-20261214-211740-4242-1.crash").replaceWithText ("earlier"));

    const auto run = runChild ("null", folder.path(), name);
    ASSERT_TRUE (run.signal.has_value());
    EXPECT_EQ (*run.signal, SIGSEGV);
    EXPECT_EQ (folder.file (name).loadFileAsString(), "earlier");
    const auto written = folder.file ("crash_child-20261214-211740-4242-2.crash");
    EXPECT_TRUE (written.loadFileAsString().startsWith ("crash report\nsignal: 11 SIGSEGV\n"));
    EXPECT_TRUE (CrashHandler::isDumpName (written.getFileName().toStdString()));
    // The extra number may have one digit only: -2 is accepted above, -10 is not.
    EXPECT_FALSE (CrashHandler::isDumpName ("crash_child-20261214-211740-4242-10.crash"));
}

TEST (CrashHandler, DumpNamesAreSafeAndRecognised)
{
    // A name is made of prefix, date, time and process number. Time 0 gives 19700101-000000, so
    // the stamp is in UTC and does not depend on the machine's time zone.
    EXPECT_EQ (CrashHandler::makeDumpName ("corvella-pro", 1234, 0), "corvella-pro-19700101-000000-1234.crash");
    // The space is dropped, not replaced. 1797283060 seconds come out as 14 December 2026,
    // 21:17:40.
    EXPECT_EQ (CrashHandler::makeDumpName ("Corvella Pro", 7, 1797283060), "CorvellaPro-20261214-211740-7.crash");
    // Nothing of a hostile program name reaches the file system.
    EXPECT_EQ (CrashHandler::makeDumpName ("../../etc/passwd", 1, 0), "etcpasswd-19700101-000000-1.crash");
    // Both accented letters are two bytes long outside ASCII, and all four bytes are dropped,
    // which leaves the t. When nothing is left, as with the empty name below, the prefix becomes
    // app.
    EXPECT_EQ (CrashHandler::makeDumpName ("\xc3\xa9t\xc3\xa9", 1, 0), "t-19700101-000000-1.crash");
    EXPECT_EQ (CrashHandler::makeDumpName ("", 1, 0), "app-19700101-000000-1.crash");
    EXPECT_EQ (CrashHandler::makeDumpName (std::string (100, 'a'), 1, 0),
               std::string (CrashHandler::maxPrefixLength, 'a') + "-19700101-000000-1.crash");

    // The accepted names show that the prefix may hold hyphens itself and that a one-digit number
    // may follow the process number. The refused ones break one part each, such as a seven-digit
    // date, a five-digit time, no process number or a space in the prefix.
    struct Case
    {
        const char* name;
        bool isDump;
    };
    const Case cases[] = {
        { "corvella-pro-20261214-211740-1234.crash", true },
        { "a-b-20261214-211740-5.crash", true },
        { "x-20261214-211740-5-3.crash", true },
        { "20261214-211740-5.crash", false },
        { "x-2026121-211740-5.crash", false },
        { "x-20261214-21174-5.crash", false },
        { "x-20261214-211740-.crash", false },
        { "x-20261214-211740-5.dmp", false },
        { "x y-20261214-211740-5.crash", false },
        { "Crashes.plist", false },
        { ".crash", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (CrashHandler::isDumpName (c.name), c.isDump) << c.name;
}

TEST (CrashHandler, NumbersAreFormattedByHand)
{
    struct Case
    {
        long long value;
        const char* text;
    };
    // LLONG_MIN is the hard case, as its positive value does not fit in a long long and a plain
    // negation would overflow.
    const Case decimals[] = { { 0, "0" }, { 7, "7" }, { 11, "11" }, { -6, "-6" }, { 1234567890123LL, "1234567890123" },
                              { LLONG_MAX, "9223372036854775807" }, { LLONG_MIN, "-9223372036854775808" } };
    for (const auto& c : decimals)
    {
        // The longest result is LLONG_MIN with 20 characters. The returned length sets the end of
        // the string, so the test does not rely on a terminating zero.
        char buffer[24];
        const auto length = CrashHandler::formatDecimal (buffer, c.value);
        EXPECT_EQ (std::string (buffer, length), c.text);
    }
    char buffer[24];
    // Hex has a fixed width: 0x and 16 digits, 18 characters for 0 as well as for the largest
    // value.
    EXPECT_EQ (std::string (buffer, CrashHandler::formatHex (buffer, 0)), "0x0000000000000000");
    EXPECT_EQ (std::string (buffer, CrashHandler::formatHex (buffer, 0xdeadbeefULL)), "0x00000000deadbeef");
    EXPECT_EQ (std::string (buffer, CrashHandler::formatHex (buffer, ~0ULL)), "0xffffffffffffffff");
}

// Each refusal must leave the process as it was, with no handler and no prepared name. This also
// matters for the tests that follow, since these calls are made in the test process itself.
TEST (CrashHandler, InstallRefusesAMissingFolderAndUnsafeNames)
{
    testsupport::TempFolder folder;
    const auto path = folder.path().getFullPathName().toStdString();
    EXPECT_FALSE (CrashHandler::install (path + "/missing", "app-20261214-211740-1.crash"));
    EXPECT_FALSE (CrashHandler::install (path, "../app-20261214-211740-1.crash"));
    EXPECT_FALSE (CrashHandler::install (path, ""));
    EXPECT_FALSE (CrashHandler::install (path, "app-20261214-211740-1.txt"));
    EXPECT_FALSE (CrashHandler::isInstalled());
    EXPECT_EQ (CrashHandler::preparedDumpName(), "");
    // Without a handler a thread gets no stack of ours.
    const CrashHandler::ThreadStack stack;
    EXPECT_FALSE (stack.isActive());
}

TEST (CrashDumps, FolderIsTheMakersCommonOne)
{
    testsupport::TempFolder home;
    // The variable points into a temporary folder, so the expected paths do not depend on the
    // settings of the user who runs the test.
    testsupport::ScopedEnvironment config ("XDG_CONFIG_HOME", home.path().getFullPathName());
    EXPECT_EQ (CrashDumps::folder(), home.path().getChildFile ("VantoroCommon/CrashDumps"));
    EXPECT_EQ (CrashDumps::commonFolder(), home.path().getChildFile ("VantoroCommon"));
}

TEST (CrashDumps, CapRemovesTheOldestReportsOnly)
{
    testsupport::TempFolder folder;
    const auto now = juce::Time::getCurrentTime();
    // Names sort in another order than their ages, so the age is what counts.
    for (int i = 0; i < 6; ++i)
    {
        const auto file = folder.file ("app-20261214-21174" + juce::String (i) + "-" + juce::String (100 - i) + ".crash");
        ASSERT_TRUE (file.replaceWithText (juce::String::repeatedString ("x", 100)));
        // With (i + 3) % 6 the ages for i = 0 to 5 are 3, 2, 1, 6, 5 and 4 hours. The oldest
        // report is therefore neither the first nor the last by name.
        ASSERT_TRUE (file.setLastModificationTime (now - juce::RelativeTime::hours (6 - (i + 3) % 6)));
    }
    // Files of other programs in the shared folder are not ours to remove.
    ASSERT_TRUE (folder.file ("other.dmp").replaceWithText (juce::String::repeatedString ("y", 5000)));
    // At 30 days and 5000 bytes this file would be the first to go by age and would break the byte
    // cap below, if it were counted.
    ASSERT_TRUE (folder.file ("other.dmp").setLastModificationTime (now - juce::RelativeTime::days (30)));

    // The byte limit is far out of reach here, so the count of 4 decides: six reports, two
    // removed. The result is the number of files removed.
    EXPECT_EQ (CrashDumps::enforceCap (folder.path(), 4, 1000000), 2);
    EXPECT_EQ (CrashDumps::listDumps (folder.path()).size(), 4u);
    // i = 3 and 4 were the oldest (ages 6 and 5 hours).
    EXPECT_FALSE (folder.file ("app-20261214-211743-97.crash").exists());
    EXPECT_FALSE (folder.file ("app-20261214-211744-96.crash").exists());
    EXPECT_TRUE (folder.file ("other.dmp").exists());

    // The byte cap: four reports of 100 bytes in 250 bytes leave the newest two.
    EXPECT_EQ (CrashDumps::enforceCap (folder.path(), 10, 250), 2);
    const auto left = CrashDumps::listDumps (folder.path());
    ASSERT_EQ (left.size(), 2u);
    EXPECT_EQ (left[0].getFileName(), "app-20261214-211741-99.crash");
    EXPECT_EQ (left[1].getFileName(), "app-20261214-211742-98.crash");
    EXPECT_TRUE (folder.file ("other.dmp").exists());

    // A folder that does not exist counts as nothing to remove.
    EXPECT_EQ (CrashDumps::enforceCap (folder.path().getChildFile ("missing"), 1, 1), 0);
}

TEST (CrashHandler, DevelopersScriptNamesTheFaultingFunctionAndLine)
{
    // The script's output gets a folder of its own, apart from the report it reads.
    testsupport::TempFolder folder, output;
    const auto run = runChild ("null", folder.path());
    ASSERT_EQ (run.dumps.size(), 1u);

    const auto text = output.file ("symbols.txt");
    platform::StartedProcess script;
    // The sh after the command text becomes $0, so the script, the report and the output file are
    // $1 to $3. Passed this way and quoted, paths with spaces stay whole.
    ASSERT_TRUE (script.start (juce::File ("/bin/sh"), { "-c", "bash \"$1\" \"$2\" > \"$3\"", "sh", CRASH_SYMBOLISER,
                                                         run.dumps.front().getFullPathName(), text.getFullPathName() }));
    ASSERT_TRUE (script.waitForExit (childTimeoutMs));
    EXPECT_EQ (script.exitStatus(), std::optional<int> (0));
    const auto symbols = text.loadFileAsString();
    // The faulting function is named on a line marked as the fault, with its source file, and main
    // must appear as a further frame.
    EXPECT_TRUE (symbols.contains ("fault  crashByNullWrite at ")) << symbols;
    EXPECT_TRUE (symbols.contains ("CrashChild.cpp:")) << symbols;
    EXPECT_TRUE (symbols.contains (" main at ")) << symbols;
}
