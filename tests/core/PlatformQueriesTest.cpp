#include "core/DebugTiming.h"
#include "core/PlatformQueries.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (PlatformQueries, CpuCountIsAskedOnceAndCached)
{
    int asked = 0;
    setCpuCountSourceForTesting ([&asked] { ++asked; return 3; });
    EXPECT_EQ (getNumCpusCached(), 3);
    EXPECT_EQ (getNumCpusCached(), 3);
    EXPECT_EQ (asked, 1);

    setCpuCountSourceForTesting (nullptr);
    EXPECT_EQ (getNumCpusCached(), juce::SystemStats::getNumCpus());
}

TEST (PlatformQueries, ConstantsAndMemory)
{
    EXPECT_GT (getTotalMemoryMegabytes(), 0);
    EXPECT_FALSE (prefersSmallRenderSize());
    EXPECT_FALSE (prefersMediumRenderSize());
    EXPECT_FALSE (allowsAllOrientations());
    EXPECT_EQ (absFloat (-2.5f), 2.5f);
    EXPECT_EQ (absFloat (3.0f), 3.0f);
    EXPECT_FALSE (std::signbit (absFloat (-0.0f)));
}

namespace
{
class CapturingLogger final : public juce::Logger
{
public:
    void logMessage (const juce::String& message) override { lines.add (message); }
    juce::StringArray lines;
};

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
    EXPECT_TRUE (lines.contains ("load:0.25"));
    EXPECT_TRUE (lines.contains ("done:2.25"));
    writeDebugLogElapsed ("after"); // no log open: nothing happens
    EXPECT_FALSE (file.loadFileAsString().contains ("after"));
    file.deleteFile();
}
