#include "core/PlatformQueries.h"
#include "imaging/SxParallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

namespace
{
/** Runs rows 0..n-1 through sxParallelRows, counting how often each row was given out. */
std::vector<int> timesEachRowRan (int numRows, int minRowsPerBand, bool nested)
{
    std::vector<std::atomic<int>> counts ((size_t) numRows);
    sxParallelRows (numRows, minRowsPerBand, [&] (int first, int end)
    {
        for (int y = first; y < end; ++y)
        {
            if (! nested)
            {
                ++counts[(size_t) y];
                continue;
            }
            // A band that splits its own work again, as a filter inside a banded render does.
            std::atomic<int> inner { 0 };
            sxParallelRows (64, 4, [&] (int a, int b) { inner += b - a; });
            counts[(size_t) y] += inner == 64 ? 1 : 100;
        }
    });
    std::vector<int> result;
    for (auto& c : counts)
        result.push_back (c.load());
    return result;
}
} // namespace

TEST (SxParallelRows, EveryRowRunsOnceForAnyProcessorCountNestedOrFromSeveralThreads)
{
    for (int cpus : { 1, 2, 4, 16 })
    {
        setCpuCountSourceForTesting ([cpus] { return cpus; });
        for (int rows : { 1, 7, 100, 1001 })
            for (bool nested : { false, true })
                EXPECT_EQ (timesEachRowRan (rows, 3, nested), std::vector<int> ((size_t) rows, 1))
                    << cpus << " cpus, " << rows << " rows" << (nested ? ", nested" : "");
    }

    // Callers on several threads at once share the workers and each gets its own rows back.
    setCpuCountSourceForTesting ([] { return 4; });
    std::vector<std::thread> callers;
    std::atomic<int> wrong { 0 };
    for (int t = 0; t < 6; ++t)
        callers.emplace_back ([&]
        {
            for (int i = 0; i < 50; ++i)
                if (timesEachRowRan (200, 10, i % 5 == 0) != std::vector<int> (200, 1))
                    ++wrong;
        });
    for (auto& caller : callers)
        caller.join();
    EXPECT_EQ (wrong.load(), 0);
    setCpuCountSourceForTesting (nullptr);
}

// The work is borrowed, never copied: a callable of any size (a brush move's box,
// images and blend settings captured by value) and a named std::function both run
// on the caller's object, which keeps what the bands did to it.
TEST (SxParallelRows, RunsTheCallersOwnCallableOfAnySize)
{
    setCpuCountSourceForTesting ([] { return 4; });
    struct Wide
    {
        double padding[12] {};
        std::atomic<int> rows { 0 };
        void operator() (int first, int end) { rows += end - first; }
    } wide;
    sxParallelRows (400, 10, wide);
    EXPECT_EQ (wide.rows.load(), 400);

    std::atomic<int> counted { 0 };
    const std::function<void (int, int)> named = [&] (int first, int end) { counted += end - first; };
    sxParallelRows (90, 10, named);
    EXPECT_EQ (counted.load(), 90);
    setCpuCountSourceForTesting (nullptr);
}

// A brush move's box (330 x 330 at the working size) must not be cut into as many bands
// as there are processors: each band holds enough pixels to pay for its hand-over, and
// narrow or empty rows never make a band of zero or a huge number of rows.
TEST (SxParallelRows, BandsOfABoxAreSizedByTheirPixels)
{
    struct Case
    {
        int rowPixels, minPixels, minRows, rows;
    };
    for (const auto& c : { Case { 330, 40000, 32, 122 }, Case { 4000, 40000, 32, 32 }, Case { 1, 40000, 32, 40000 },
                           Case { 0, 40000, 32, 40000 }, Case { -5, 40000, 32, 40000 }, Case { 200, 0, 32, 32 },
                           Case { 200, 100, 0, 1 }, Case { 1, std::numeric_limits<int>::max(), 1, std::numeric_limits<int>::max() } })
        EXPECT_EQ (sxRowsPerBand (c.rowPixels, c.minPixels, c.minRows), c.rows) << c.rowPixels << " " << c.minPixels << " " << c.minRows;

    // Eight processors split a 330-row box of that width into at most three bands.
    setCpuCountSourceForTesting ([] { return 8; });
    std::atomic<int> bands { 0 };
    sxParallelRows (330, sxRowsPerBand (330, sxBoxPixelsPerBand, 32), [&] (int, int) { ++bands; });
    EXPECT_LE (bands.load(), 3);
    EXPECT_GE (bands.load(), 2);
    setCpuCountSourceForTesting (nullptr);
}
