#pragma once

#include <ctime>
#include <functional>

namespace testsupport
{
/** The processor time the whole process spends on the work, helper threads
    included: a machine busy with other work does not make linear work look
    like a runaway one, and work handed to other threads is still counted. */
inline double processSecondsFor (const std::function<void()>& work)
{
    const auto now = [] {
        timespec t {};
        clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
        return (double) t.tv_sec + (double) t.tv_nsec / 1e9;
    };
    const auto start = now();
    work();
    return now() - start;
}
} // namespace testsupport
