#pragma once

#include "CpuTime.h"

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

/** Runs work in a forked child and reports what it cost there: processor time,
    the peak resident memory above the child's own start, and any units of work
    the work counted itself (entries visited, bytes inflated, positions decoded).
    Processor time is not steady on a shared machine: other work beside the
    child (shared caches, sibling hardware threads) makes the same work cost
    30-130 % more of it, so a bound on seconds needs 5x margin above the busiest
    measure and 5x below the unguarded cost; where those are closer, assert on
    the counted units against the input's size instead. A reader that allocates
    what a hostile header declares shows it here without taking the test process
    (or the machine) with it, and a child the kernel kills is reported as such. */
namespace measuredchild
{
/** Units of work the child counted, in whatever units the test names. */
struct Counts
{
    static constexpr int size = 8;
    int64_t units[size] {};
};

struct Outcome
{
    bool finished = false;       // the child ran work to its end and reported
    int result = -1;             // what work returned
    double seconds = 0.0;        // processor time, every thread of the child
    int64_t peakBytesAboveStart = 0;
    Counts counts;               // what work counted, when it was given them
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

/** The processor time a child may spend before the kernel ends it, far above
    any row's cost, and the wall-clock time after which a child that waits
    rather than works is ended. */
constexpr rlim_t processorSecondsLimit = 60;
constexpr unsigned hangSeconds = 5 * processorSecondsLimit;

/** As run() below, with work filling in the units it counted. Set-up that is
    not to be measured (making the input, writing its file) is done before the
    call: the child starts with a copy of it. */
inline Outcome runCounting (const std::function<int (Counts&)>& work)
{
    int fds[2];
    if (pipe (fds) != 0)
        return {};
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
        // use up; the wall clock, many times longer, catches only a child that
        // waits forever.
        const rlimit processorLimit { processorSecondsLimit, processorSecondsLimit + 5 };
        setrlimit (RLIMIT_CPU, &processorLimit);
        alarm (hangSeconds);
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
    if (pid > 0)
    {
        int status = 0;
        waitpid (pid, &status, 0);
        outcome.finished = outcome.finished && WIFEXITED (status) && WEXITSTATUS (status) == 0;
    }
    return outcome;
}

inline Outcome run (const std::function<int()>& work)
{
    return runCounting ([&work] (Counts&) { return work(); });
}

/** The budget every hostile input must keep: refused (or opened) in under a
    second with under 300 MB more resident memory. */
constexpr double maxSeconds = 1.0;
constexpr int64_t maxPeakBytes = int64_t (300) * 1024 * 1024;
} // namespace measuredchild
