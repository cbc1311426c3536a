/*
 * Checks the processor count, memory size and float helpers against the system's own answers, and
 * the debug timer and log against a clock the test moves by hand. The processor count source, the
 * debug clock and the current logger are shared by the whole process, so a test that replaces one
 * puts it back before the objects it refers to are gone.
 */
#include "core/DebugTiming.h"
#include "core/PlatformQueries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include <sched.h>
#include <unistd.h>

TEST (PlatformQueries, CpuCountIsAskedOnceAndCached)
{
    int asked = 0;
    setCpuCountSourceForTesting ([&asked] { ++asked; return 3; });
    EXPECT_EQ (getNumCpusCached(), 3);
    EXPECT_EQ (getNumCpusCached(), 3);
    EXPECT_EQ (asked, 1);

    // Drops the source that refers to the local counter, and the cached 3 with it, before an
    // assertion can leave the test.
    setCpuCountSourceForTesting (nullptr);
    cpu_set_t allowed;
    CPU_ZERO (&allowed);
    ASSERT_EQ (sched_getaffinity (0, sizeof (allowed), &allowed), 0);
    EXPECT_EQ (getNumCpusCached(), std::min (CPU_COUNT (&allowed), juce::SystemStats::getNumCpus()));
}

TEST (PlatformQueries, CpuCountIsWhatTheAffinityMaskAllows)
{
    // Pinned to one processor (as taskset or a container's CPU set would), the count is 1,
    // so work is not split for processors the process may not use.
    cpu_set_t before;
    CPU_ZERO (&before);
    ASSERT_EQ (sched_getaffinity (0, sizeof (before), &before), 0);
    int first = 0;
    // Ends without a bound check because a mask the system has just returned holds at least one
    // processor.
    while (! CPU_ISSET (first, &before))
        ++first;
    cpu_set_t one;
    CPU_ZERO (&one);
    CPU_SET (first, &one);
    ASSERT_EQ (sched_setaffinity (0, sizeof (one), &one), 0);

    setCpuCountSourceForTesting (nullptr); // forgets the cached count
    const int pinned = getNumCpusCached();
    // The mask and the cached count go back before the checks, so a failure cannot leave later
    // tests pinned to one processor.
    sched_setaffinity (0, sizeof (before), &before);
    setCpuCountSourceForTesting (nullptr);

    EXPECT_EQ (pinned, 1);
    EXPECT_EQ (getNumCpusCached(), std::min (CPU_COUNT (&before), juce::SystemStats::getNumCpus()));
}

TEST (PlatformQueries, TotalMemoryIsThePhysicalMemoryInMegabytes)
{
    const auto pages = (std::int64_t) sysconf (_SC_PHYS_PAGES), pageSize = (std::int64_t) sysconf (_SC_PAGESIZE);
    ASSERT_GT (pages, 0);
    const auto megabytes = pages * pageSize / (1024 * 1024);
    // Allows one megabyte for the truncated divisions plus one percent: 161 either way for 16000.
    EXPECT_NEAR ((double) getTotalMemoryMegabytes(), (double) megabytes, 1.0 + 0.01 * (double) megabytes);
}

TEST (PlatformQueries, AbsFloatClearsOnlyTheSignBit)
{
    const float infinity = std::numeric_limits<float>::infinity();
    struct Case { float in, out; };
    for (auto c : { Case { -2.5f, 2.5f }, Case { 3.0f, 3.0f }, Case { -infinity, infinity },
                    Case { -std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::denorm_min() } })
        EXPECT_EQ (absFloat (c.in), c.out) << c.in;
    // -0.0f compares equal to 0.0f and NaN equals nothing, so these cases look at the sign bit
    // itself.
    EXPECT_FALSE (std::signbit (absFloat (-0.0f)));
    const float negativeNan = -std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE (std::isnan (absFloat (negativeNan)));
    EXPECT_FALSE (std::signbit (absFloat (negativeNan)));
}

namespace
{
class CapturingLogger final : public juce::Logger
{
public:
    void logMessage (const juce::String& message) override { lines.add (message); }
    juce::StringArray lines;
};

// The clock source captures this object's address, so it must stay where it was built while
// installed. The count is in milliseconds: 1500 more prints as 1.5.
struct FakeClock
{
    FakeClock() { setDebugClockForTesting ([this] { return now; }); }
    ~FakeClock() { setDebugClockForTesting (nullptr); }
    std::int64_t now = 1'000'000;
};
} // namespace

TEST (DebugTiming, PrintsLabelTotalAndSeconds)
{
    FakeClock clock;
    CapturingLogger logger;
    juce::Logger::setCurrentLogger (&logger);

    startDebugTimer();
    clock.now += 1500;
    printDebugElapsed ("render");

    // Unset before the assertion, which may return early, and before the local logger is
    // destroyed.
    juce::Logger::setCurrentLogger (nullptr);
    ASSERT_EQ (logger.lines.size(), 1);
    EXPECT_EQ (logger.lines[0], "renderTotal : 1.5");
}

TEST (DebugTiming, LogFileGetsElapsedLinesAndIsClosedAtTheEnd)
{
    FakeClock clock;
    const auto file = juce::File::createTempFile ("log");
    startDebugLog (file);
    clock.now += 250;
    writeDebugLogElapsed ("load");
    clock.now += 2000;
    endDebugLog ("done");
    EXPECT_EQ (juce::Logger::getCurrentLogger(), nullptr);

    const auto lines = juce::StringArray::fromLines (file.loadFileAsString().trim());
    // Both times run from startDebugLog, not from the previous line: 250, then 250 + 2000.
    EXPECT_TRUE (lines.contains ("load:0.25"));
    EXPECT_TRUE (lines.contains ("done:2.25"));
    writeDebugLogElapsed ("after"); // no log open: nothing happens
    EXPECT_FALSE (file.loadFileAsString().contains ("after"));
    file.deleteFile();
}
