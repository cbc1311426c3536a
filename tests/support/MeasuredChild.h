#pragma once

#include "CpuTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <ctime>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

/** Runs work in a forked child and reports what it cost there: the units of
    work the work counted itself (entries visited, bytes inflated or allocated,
    positions decoded, nodes read), the peak resident memory above the child's
    own start, and processor time.

    The rule for a cost test: counts decide. A row asserts the units its claim
    is about, where the work is done, against the input's size or a plain input
    of the same size read in the same run, and each counter also has a row where
    it must reach what a plain input makes it do, so a counter that stops
    counting fails too. The clock only stops a runaway: processor time is not a
    measure of work on a shared machine (beside compile jobs, which take caches,
    memory bandwidth and the core's other hardware thread, the same row costs
    5-9x its quiet figure), so the child's own limits below end a reader that
    never returns, and a time a row still asserts sits at least 50x above its
    quiet figure. The promise that a hostile file is refused or opened within a
    second is held by a benchmark in bench/ on the release build, not here.

    A reader that allocates what a hostile header declares shows it here without
    taking the test process (or the machine) with it; a child that cannot set its
    limits fails the test that ran it, and a child ended by its limits, or
    killed, is reported by name on a line of its own ("[ did not finish ]"). */
namespace measuredchild
{
/** Units of work the child counted, in whatever units the test names. */
struct Counts
{
    static constexpr int size = 14;
    int64_t units[size] {};
};

struct Outcome
{
    bool finished = false;       // the child ran work to its end and reported
    int result = -1;             // what work returned
    double seconds = 0.0;        // processor time, every thread of the child
    int64_t peakBytesAboveStart = 0;
    Counts counts;               // what work counted, when it was given them
    std::string endedBy;         // when not finished: what ended the child, by name
};

namespace detail
{
/** A field of /proc/self/status in bytes (the kernel states kB), or -1. */
inline int64_t statusBytes (const char* field)
{
    std::ifstream status ("/proc/self/status");
    std::string line;
    const auto length = std::strlen (field);
    while (std::getline (status, line))
        if (line.compare (0, length, field) == 0 && line.size() > length && line[length] == ':')
            return std::stoll (line.substr (length + 1)) * 1024;
    return -1;
}

inline double processSeconds()
{
    return testsupport::processorSecondsNow (CLOCK_PROCESS_CPUTIME_ID);
}

struct Report
{
    int result;
    double seconds;
    int64_t peak;
    Counts counts;
};
} // namespace detail

/** The processor time a child may spend before the kernel ends it (SIGXCPU,
    then SIGKILL a few seconds on), far above any row's cost: the backstop for a
    reader that never returns while it works. */
constexpr rlim_t processorSecondsLimit = 60;
/** The wall-clock time after which a child that waits rather than works is
    ended (SIGALRM): twice the processor limit, so a child that works is ended by
    that limit first even when it gets half a processor. */
constexpr unsigned hangSeconds = 2 * processorSecondsLimit;
/** What all the children of one test program that were ended by a limit may
    have waited, together: half of the 1,200 s each suite gets, so that hung
    children leave the suite time to report the rest of its rows. Once it is
    spent, each later child gets a short wall-clock limit. */
constexpr unsigned suiteHangSeconds = 600;
constexpr unsigned hangSecondsOnceSpent = 10;

namespace detail
{
/** The child's exit status when it could not set its limits. */
constexpr int limitsNotSetStatus = 125;

inline double& secondsWaitedOnEndedChildren()
{
    static double waited = 0.0;
    return waited;
}

inline unsigned wallSecondsForNextChild()
{
    const double left = (double) suiteHangSeconds - secondsWaitedOnEndedChildren();
    return left >= (double) hangSeconds ? hangSeconds : std::max (hangSecondsOnceSpent, (unsigned) std::max (0.0, left));
}

/** The processor limit as the child sets it: ours, or the hard limit it was
    started under when that is tighter (no process may raise it). */
inline bool setProcessorLimit()
{
    rlimit current {};
    if (getrlimit (RLIMIT_CPU, &current) != 0)
        return false;
    rlimit wanted { processorSecondsLimit, processorSecondsLimit + 5 };
    if (current.rlim_max != RLIM_INFINITY && current.rlim_max < wanted.rlim_max)
        wanted = { std::min (wanted.rlim_cur, current.rlim_max), current.rlim_max };
    if (setrlimit (RLIMIT_CPU, &wanted) != 0)
        return false;
    rlimit set {};
    return getrlimit (RLIMIT_CPU, &set) == 0 && set.rlim_cur != RLIM_INFINITY && set.rlim_cur <= processorSecondsLimit;
}

/** What ended a child that did not report, by name. */
inline std::string endedBy (int status, unsigned wallSeconds)
{
    if (WIFSIGNALED (status))
    {
        switch (WTERMSIG (status))
        {
            case SIGXCPU: return "its processor limit (RLIMIT_CPU, " + std::to_string (processorSecondsLimit) + " s of processor time)";
            case SIGALRM: return "its wall-clock limit (" + std::to_string (wallSeconds) + " s)";
            case SIGKILL: return "SIGKILL (the hard processor limit, " + std::to_string (processorSecondsLimit + 5)
                                 + " s, or the kernel out of memory)";
            default: return std::string ("signal ") + std::to_string (WTERMSIG (status)) + " (" + strsignal (WTERMSIG (status)) + ")";
        }
    }
    if (WIFEXITED (status) && WEXITSTATUS (status) == limitsNotSetStatus)
        return "its own start: it could not set its processor limit (setrlimit RLIMIT_CPU failed)";
    if (WIFEXITED (status))
        return "exit status " + std::to_string (WEXITSTATUS (status)) + " before it reported (a sanitizer's report above?)";
    return "an unknown end";
}

/** One line in the log for a child that did not finish, so a run's log names
    each one even when the suite is later stopped. */
inline void reportNotFinished (const std::string& why)
{
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::printf ("[ did not finish ] %s.%s: the measured child was ended by %s\n", test != nullptr ? test->test_suite_name() : "?",
                 test != nullptr ? test->name() : "?", why.c_str());
    std::fflush (stdout);
}
} // namespace detail

/** As run() below, with work filling in the units it counted. Set-up that is
    not to be measured (making the input, writing its file) is done before the
    call: the child starts with a copy of it. */
inline Outcome runCounting (const std::function<int (Counts&)>& work)
{
    int fds[2];
    if (pipe (fds) != 0)
    {
        ADD_FAILURE() << "measured child: pipe failed: " << std::strerror (errno);
        return {};
    }
    const unsigned wallSeconds = detail::wallSecondsForNextChild();
    const auto forked = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0)
    {
        close (fds[0]);
        // The child's high-water mark starts at what fork copied; reset it to now.
        if (std::FILE* clear = std::fopen ("/proc/self/clear_refs", "w"))
        {
            std::fputs ("5", clear);
            std::fclose (clear);
        }
        // A reader that never returns is ended and reported as not finished. The
        // backstop is processor time, which other work on the machine does not
        // use up; the wall clock, twice as long, catches a child that waits.
        if (! detail::setProcessorLimit())
        {
            std::fprintf (stderr, "measured child: setrlimit (RLIMIT_CPU) failed: %s\n", std::strerror (errno));
            _exit (detail::limitsNotSetStatus);
        }
        alarm (wallSeconds);
        const auto startRss = detail::statusBytes ("VmRSS");
        const auto started = detail::processSeconds();
        detail::Report report {};
        report.result = work (report.counts);
        report.seconds = detail::processSeconds() - started;
        report.peak = detail::statusBytes ("VmHWM") - startRss;
        const bool written = write (fds[1], &report, sizeof (report)) == (ssize_t) sizeof (report);
        close (fds[1]);
        _exit (written ? 0 : 1);
    }
    close (fds[1]);
    Outcome outcome;
    detail::Report report {};
    if (pid > 0 && read (fds[0], &report, sizeof (report)) == (ssize_t) sizeof (report))
    {
        outcome.finished = true;
        outcome.result = report.result;
        outcome.seconds = report.seconds;
        outcome.peakBytesAboveStart = report.peak;
        outcome.counts = report.counts;
    }
    close (fds[0]);
    if (pid < 0)
    {
        ADD_FAILURE() << "measured child: fork failed: " << std::strerror (errno);
        return outcome;
    }
    int status = 0;
    while (waitpid (pid, &status, 0) < 0 && errno == EINTR) {}
    const bool exitedWell = WIFEXITED (status) && WEXITSTATUS (status) == 0;
    if (outcome.finished && exitedWell)
        return outcome;
    outcome.finished = false;
    outcome.endedBy = detail::endedBy (status, wallSeconds);
    if (WIFSIGNALED (status))
        detail::secondsWaitedOnEndedChildren() += std::chrono::duration<double> (std::chrono::steady_clock::now() - forked).count();
    detail::reportNotFinished (outcome.endedBy);
    // A limit that could not be set fails the test whatever its row asserts.
    if (WIFEXITED (status) && WEXITSTATUS (status) == detail::limitsNotSetStatus)
        ADD_FAILURE() << "the measured child could not set its processor limit";
    return outcome;
}

inline Outcome run (const std::function<int()>& work)
{
    return runCounting ([&work] (Counts&) { return work(); });
}

/** The budget every hostile input must keep: refused (or opened) in under a
    second with under 300 MB more resident memory. The second is the shipped
    program's promise, measured by the hostile-shape benchmark in bench/; a test
    holds the memory, the counts and, against a runaway, the child's limits:
    a time it still asserts is the child's processor limit. */
constexpr double runawaySeconds = (double) processorSecondsLimit;
constexpr int64_t maxPeakBytes = int64_t (300) * 1024 * 1024;
} // namespace measuredchild
