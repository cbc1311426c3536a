#pragma once

#include <ctime>
#include <functional>

namespace testsupport
{
/** Where the processor-time clock (CLOCK_THREAD_CPUTIME_ID or
    CLOCK_PROCESS_CPUTIME_ID) stands now, in seconds: the one clock every time
    bound and growth row in the tests reads. */
inline double processorSecondsNow (clockid_t clock)
{
    timespec t {};
    clock_gettime (clock, &t);
    return (double) t.tv_sec + (double) t.tv_nsec / 1e9;
}

/** The time the clock (a processor-time clock) advances while the work runs. */
inline double clockSecondsFor (clockid_t clock, const std::function<void()>& work)
{
    const auto start = processorSecondsNow (clock);
    work();
    return processorSecondsNow (clock) - start;
}

/** The processor time the calling thread spends on the work. A reader that
    runs on the calling thread is measured by it alone, so a machine busy with
    other work does not make a linear read look like a runaway one. */
inline double threadSecondsFor (const std::function<void()>& work)
{
    return clockSecondsFor (CLOCK_THREAD_CPUTIME_ID, work);
}

/** The processor time the calling thread has spent since the clock was made:
    threadSecondsFor for work whose results the test keeps in its own scope. */
class ThreadProcessorClock
{
public:
    ThreadProcessorClock() : started (processorSecondsNow (CLOCK_THREAD_CPUTIME_ID)) {}
    double seconds() const { return processorSecondsNow (CLOCK_THREAD_CPUTIME_ID) - started; }

private:
    double started;
};

/** The processor time the whole process spends on the work, helper threads
    included, so work handed to other threads is still counted. It is not the
    same on a busy machine: beside compile jobs (shared caches, memory
    bandwidth, sibling hardware threads) the same work costs 5-9 times its
    quiet figure. A cost is decided by a count of the work; a bound on this is
    a backstop for a runaway only, at least 50 times the quiet figure. */
inline double processSecondsFor (const std::function<void()>& work)
{
    return clockSecondsFor (CLOCK_PROCESS_CPUTIME_ID, work);
}
} // namespace testsupport
