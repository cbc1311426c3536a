#pragma once

#include "AllocationCount.h"
#include "CpuTime.h"
#include "TimeBound.h"
#include "core/SafeXml.h"
#include "core/imageformats/TiffSupport.h"
#include "core/SxKeyHash.h"

#include <algorithm>
#include <functional>
#include <limits>

namespace testsupport
{
/** A growth row reads an input of n units and one of growthSpan times n. A
    reader whose work follows its input does about growthSpan times as much on
    the larger; one that copies or searches what came before growthSpan squared.
    The span is wide so that the time backstop can keep room both ways: at four
    times the units a quadratic reader's 16 sat too near a linear one's 7 on a
    busy machine. */
constexpr int growthSpan = 32;

/** The work of one side of a row: counted (the same on any load) and timed (the
    least of a few turns of the calling thread's processor time). */
struct GrowthSide
{
    long long bytes = std::numeric_limits<long long>::max();  // asked of the allocator
    long long blocks = std::numeric_limits<long long>::max(); // allocations
    long long nodes = std::numeric_limits<long long>::max();  // XML nodes read
    long long tiffBytes = std::numeric_limits<long long>::max(); // bytes libtiff read
    long long keys = std::numeric_limits<long long>::max();   // key comparisons (sxKeysEqual)
    double seconds = std::numeric_limits<double>::max();
};

struct Growth
{
    GrowthSide atN, atSpan;

    static double grown (long long small, long long large) { return (double) large / (double) std::max (small, 1LL); }
    /** The counted growths, each held to growthRatioAllowed. */
    double ratio() const { return grown (atN.bytes, atSpan.bytes); }
    double blocksRatio() const { return grown (atN.blocks, atSpan.blocks); }
    double nodesRatio() const { return grown (atN.nodes, atSpan.nodes); }
    double tiffBytesRatio() const { return grown (atN.tiffBytes, atSpan.tiffBytes); }
    double keysRatio() const { return grown (atN.keys, atSpan.keys); }
    /** The processor time at growthSpan times n over that at n: about
        growthSpan for a linear reader (21-48 seen, the most beside sixteen busy
        loops, whose slower memory weighs more on the larger side's larger
        working set), growthSpan squared for a quadratic one. Held to
        timeRatioBackstop. */
    double timeRatio() const { return atSpan.seconds / std::max (atN.seconds, 1e-9); }
};

/** Counted work at growthSpan times n within this many times that at n: a
    linear reader's growthSpan with a quarter more, far under a quadratic one's
    growthSpan squared. */
constexpr double growthRatioAllowed = 1.25 * growthSpan;
/** The clock only stops a runaway: the counts decide, and with key comparisons
    counted they see a search of the keys before too (a key index turned into
    such a search grew its comparisons 888-1016 times, where the time grew 22-1025
    times depending on the row). 5 times the busiest linear growth, 47.7 beside
    sixteen busy loops on 8 cores. */
constexpr double timeRatioBackstop = 240.0;

/** prepare makes the input of the given size outside the measured part and
    returns the work to measure on it (the work runs once per turn, so it must
    leave the input as it found it). Hold a row to all its counts and its time
    backstop: EXPECT_LINEAR_GROWTH. A row whose time growth is still above 1.5
    times growthSpan after its turns takes more, up to three times as many: more
    turns bring both sides nearer their own cost, which for a reader that
    searches what came before stays near growthSpan squared. */
inline Growth measureGrowth (const std::function<std::function<void()> (int)>& prepare, int n, int turns = 3)
{
    const auto small = prepare (n);
    const auto large = prepare (growthSpan * n);
    // One untimed run of each first: the first run of a size pays for pages the
    // allocator takes fresh from the system, cold caches and lazily made tables,
    // which fall on one side only and weigh most on the small one.
    small();
    large();
    Growth growth;
    const auto measure = [] (const std::function<void()>& work, GrowthSide& side)
    {
        const auto bytes = bytesAllocatedOnThisThread();
        const auto blocks = allocationsOnThisThread();
        const auto nodes = safexml::nodesReadOnThisThread();
        const auto tiffBytes = tiffsupport::readOnThisThread().bytes;
        const auto keys = sxKeyComparisonsOnThisThread();
        const auto started = processorSecondsNow (CLOCK_THREAD_CPUTIME_ID);
        work();
        side.seconds = std::min (side.seconds, processorSecondsNow (CLOCK_THREAD_CPUTIME_ID) - started);
        side.bytes = std::min (side.bytes, bytesAllocatedOnThisThread() - bytes);
        side.blocks = std::min (side.blocks, allocationsOnThisThread() - blocks);
        side.nodes = std::min (side.nodes, (long long) (safexml::nodesReadOnThisThread() - nodes));
        side.tiffBytes = std::min (side.tiffBytes, (long long) (tiffsupport::readOnThisThread().bytes - tiffBytes));
        side.keys = std::min (side.keys, (long long) (sxKeyComparisonsOnThisThread() - keys));
    };
    for (int turn = 0; turn < turns || (turn < 3 * turns && growth.timeRatio() > 1.5 * growthSpan); ++turn)
    {
        measure (small, growth.atN);
        measure (large, growth.atSpan);
    }
    return growth;
}

/** One line per row: its sides and its growths, counted and timed. */
inline void printGrowth (const char* row, const char* reader, const Growth& growth)
{
    std::printf ("  %-48s %-30s %8.4f s, %8.4f s at %dn (time %.2fx; bytes %.2fx, blocks %.2fx, nodes %.2fx, keys %.2fx, libtiff bytes %.2fx)\n",
                 row, reader, growth.atN.seconds, growth.atSpan.seconds, growthSpan, growth.timeRatio(), growth.ratio(), growth.blocksRatio(), growth.nodesRatio(),
                 growth.keysRatio(), growth.tiffBytesRatio());
}
} // namespace testsupport

/** The counted growths (bytes, allocations, XML nodes, key comparisons, bytes libtiff read) within
    growthRatioAllowed, and the timed one within its backstop. */
#define EXPECT_LINEAR_GROWTH(growth) \
    EXPECT_LT ((growth).ratio(), testsupport::growthRatioAllowed) \
        << (growth).atN.bytes << " bytes allocated, then " << (growth).atSpan.bytes << " at " << testsupport::growthSpan << " times the units"; \
    EXPECT_LT ((growth).blocksRatio(), testsupport::growthRatioAllowed) \
        << (growth).atN.blocks << " allocations, then " << (growth).atSpan.blocks << " at " << testsupport::growthSpan << " times the units"; \
    EXPECT_LT ((growth).nodesRatio(), testsupport::growthRatioAllowed) \
        << (growth).atN.nodes << " XML nodes read, then " << (growth).atSpan.nodes << " at " << testsupport::growthSpan << " times the units"; \
    EXPECT_LT ((growth).tiffBytesRatio(), testsupport::growthRatioAllowed) \
        << (growth).atN.tiffBytes << " bytes libtiff read, then " << (growth).atSpan.tiffBytes << " at " << testsupport::growthSpan << " times the units"; \
    EXPECT_LT ((growth).keysRatio(), testsupport::growthRatioAllowed) \
        << (growth).atN.keys << " key comparisons, then " << (growth).atSpan.keys << " at " << testsupport::growthSpan << " times the units"; \
    EXPECT_TIME_RATIO_LT ((growth).timeRatio(), testsupport::timeRatioBackstop) \
        << (growth).atN.seconds << " s, then " << (growth).atSpan.seconds << " s at " << testsupport::growthSpan << " times the units"
