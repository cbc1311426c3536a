#pragma once

#include "AllocationCount.h"
#include "TimeBound.h"

#include <algorithm>
#include <ctime>
#include <functional>
#include <limits>

namespace testsupport
{
/** How a reader's work grows with its input, for an input of n units and for
    one of 4n: the bytes it asks of the allocator (counted, the same on any
    load), and the processor time of the calling thread, each the least of a
    few runs taken in turn in the same process. A reader whose work follows its
    input does about 4 times as much at 4n; one that copies or searches what
    came before 16 times. The least of several turns keeps a burst of other
    work on the machine out of either side, but not the slower memory a busy
    machine gives a larger input (up to 5.7 times seen at load 60). */
struct Growth
{
    double secondsAtN = 0.0;
    double secondsAt4N = 0.0;
    long long bytesAtN = 0;
    long long bytesAt4N = 0;

    /** The counted growth, held to growthRatioAllowed. */
    double ratio() const { return (double) bytesAt4N / (double) std::max (bytesAtN, 1LL); }
    /** The timed growth, held to timeRatioBackstop. */
    double timeRatio() const { return secondsAt4N / std::max (secondsAtN, 1e-9); }
};

/** The work at 4n within this many times the work at n: a linear reader's 4
    with room, far under a quadratic one's 16. */
constexpr double growthRatioAllowed = 5.0;
/** A backstop for what the allocator does not see (a search, a move in place):
    under a quadratic reader's 16, with room over the 5.7 a linear one showed
    on a machine at load 60. */
constexpr double timeRatioBackstop = 10.0;

/** prepare makes the input of the given size outside the measured part and
    returns the work to measure on it (the work runs once per turn, so it must
    leave the input as it found it). Hold a row to both: EXPECT_LINEAR_GROWTH.
    A row whose timed growth is still above the counted allowance after its
    turns takes more, up to three times as many: beside busy work a small row's
    least time at 4n came out 6-7 times its least at n over three turns, while
    more turns only bring both sides nearer their own cost, which for a reader
    that searches what came before stays near 16 times. */
inline Growth measureGrowth (const std::function<std::function<void()> (int)>& prepare, int n, int turns = 3)
{
    const auto seconds = [] {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec + (double) t.tv_nsec / 1e9;
    };
    const auto small = prepare (n);
    const auto large = prepare (4 * n);
    Growth growth { std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                    std::numeric_limits<long long>::max(), std::numeric_limits<long long>::max() };
    const auto measure = [&] (const std::function<void()>& work, double& least, long long& leastBytes)
    {
        const auto bytesBefore = bytesAllocatedOnThisThread();
        const auto started = seconds();
        work();
        least = std::min (least, seconds() - started);
        leastBytes = std::min (leastBytes, bytesAllocatedOnThisThread() - bytesBefore);
    };
    // One untimed run of each first: the first run of a size pays for pages the
    // allocator takes fresh from the system, cold caches and lazily made tables,
    // which fall on one side only and weigh most on the small one.
    small();
    large();
    for (int turn = 0; turn < turns || (turn < 3 * turns && growth.timeRatio() > growthRatioAllowed); ++turn)
    {
        measure (small, growth.secondsAtN, growth.bytesAtN);
        measure (large, growth.secondsAt4N, growth.bytesAt4N);
    }
    return growth;
}

/** The counted growth within growthRatioAllowed, and the timed one within its backstop. */
#define EXPECT_LINEAR_GROWTH(growth) \
    EXPECT_LT ((growth).ratio(), testsupport::growthRatioAllowed) \
        << (growth).bytesAtN << " bytes allocated, then " << (growth).bytesAt4N << " at four times the units"; \
    EXPECT_TIME_RATIO_LT ((growth).timeRatio(), testsupport::timeRatioBackstop) \
        << (growth).secondsAtN << " s, then " << (growth).secondsAt4N << " s at four times the units"
} // namespace testsupport
