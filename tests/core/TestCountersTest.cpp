#include "AllocationCount.h"
#include "InflateCount.h"
#include "MeasuredChild.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <csignal>
#include <cstdlib>
#include <vector>

#include <sys/resource.h>

#include <zlib.h>

// The counters the cost tests decide by must see the work they stand for: a
// counter that stops counting would pass every bound from above.

namespace
{
// Through a pointer the compiler cannot see through, so the block is really asked for.
void* (*volatile cMalloc) (size_t) = std::malloc;
} // namespace

TEST (TestCounters, AllocationsFromCLibrariesAndHeapBlocksAreCounted)
{
    constexpr size_t blockBytes = 100000;
    auto before = testsupport::bytesAllocatedOnThisThread();
    void* block = cMalloc (blockBytes);
    const auto mallocBytes = testsupport::bytesAllocatedOnThisThread() - before;
    std::free (block);
    if (! testsupport::allocationsAreCountedFromEveryLibrary())
    {
        // Outside the sanitizer builds no hook sees malloc; operator new is still counted exactly (below).
        EXPECT_EQ (mallocBytes, 0) << "malloc, where no hook sees it";
    }
    else
    {
        EXPECT_GE (mallocBytes, (long long) blockBytes) << "malloc";

        before = testsupport::bytesAllocatedOnThisThread();
        {
            juce::HeapBlock<char> heapBlock (blockBytes);
            EXPECT_GE (testsupport::bytesAllocatedOnThisThread() - before, (long long) blockBytes) << "juce::HeapBlock";
        }

        // zlib's deflate state (its window and hash tables, over 200 KB at level 9) is its own malloc.
        before = testsupport::bytesAllocatedOnThisThread();
        z_stream z {};
        ASSERT_EQ (deflateInit (&z, Z_BEST_COMPRESSION), Z_OK);
        deflateEnd (&z);
        EXPECT_GE (testsupport::bytesAllocatedOnThisThread() - before, 200 * 1024) << "zlib";
    }

    // operator new is counted once, not twice.
    before = testsupport::bytesAllocatedOnThisThread();
    const auto blocksBefore = testsupport::allocationsOnThisThread();
    {
        std::vector<char> v (blockBytes);
        EXPECT_EQ (testsupport::bytesAllocatedOnThisThread() - before, (long long) blockBytes) << "operator new";
        EXPECT_EQ (testsupport::allocationsOnThisThread() - blocksBefore, 1) << "operator new";
    }
}

TEST (TestCounters, EveryByteZlibInflatesIsCounted)
{
    std::vector<Bytef> plain (300000);
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = (Bytef) (i * 7 % 251);
    std::vector<Bytef> packed (compressBound (plain.size()));
    uLongf packedSize = packed.size();
    ASSERT_EQ (compress (packed.data(), &packedSize, plain.data(), plain.size()), Z_OK);

    // In small steps, as libpng inflates a row at a time.
    z_stream z {};
    ASSERT_EQ (inflateInit (&z), Z_OK);
    std::vector<Bytef> out (plain.size());
    z.next_in = packed.data();
    z.avail_in = (uInt) packedSize;
    z.next_out = out.data();
    const auto before = testsupport::bytesInflatedOnThisThread();
    int result = Z_OK;
    while (result == Z_OK)
    {
        z.avail_out = (uInt) std::min<size_t> (4096, out.size() - z.total_out);
        result = inflate (&z, Z_NO_FLUSH);
    }
    inflateEnd (&z);
    EXPECT_EQ (result, Z_STREAM_END);
    EXPECT_EQ (testsupport::bytesInflatedOnThisThread() - before, (long long) plain.size());
    EXPECT_EQ (out, plain);
}

// A child the kernel ends is named in the outcome (and on a "[ did not finish ]"
// line), never taken for a reader that refused its input. Each signal is the
// one the child's own limit sends.
TEST (TestCounters, AMeasuredChildEndedByItsLimitsIsNamed)
{
    struct Case { int signal; const char* named; };
    const Case cases[] = {
        { SIGXCPU, "RLIMIT_CPU" },
        { SIGALRM, "wall-clock limit" },
        { SIGKILL, "SIGKILL" },
    };
    for (const auto& c : cases)
    {
        const auto outcome = measuredchild::run ([&] { raise (c.signal); return 1; });
        EXPECT_FALSE (outcome.finished) << c.named;
        EXPECT_NE (outcome.endedBy.find (c.named), std::string::npos) << outcome.endedBy;
    }
    const auto finished = measuredchild::run ([] { return 7; });
    EXPECT_TRUE (finished.finished);
    EXPECT_EQ (finished.result, 7);
    EXPECT_TRUE (finished.endedBy.empty()) << finished.endedBy;
}

// The limits are set in every child: its processor limit is there to read.
TEST (TestCounters, AMeasuredChildRunsUnderItsProcessorLimit)
{
    const auto outcome = measuredchild::run ([]
    {
        rlimit limit {};
        return getrlimit (RLIMIT_CPU, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY ? (int) limit.rlim_cur : -1;
    });
    ASSERT_TRUE (outcome.finished) << outcome.endedBy;
    EXPECT_GT (outcome.result, 0);
    EXPECT_LE (outcome.result, (int) measuredchild::processorSecondsLimit);
}
