/*
 * Measures elapsed wall-clock milliseconds and writes them as seconds to the JUCE logger. The
 * plain timer and the log file have separate start times but share now(), so a replaced clock
 * affects both. The shared state has no lock.
 */
#include "core/DebugTiming.h"

#include <memory>

namespace
{
std::int64_t debugStartTime = 0;
std::int64_t debugLogStartTime = 0;
std::unique_ptr<juce::FileLogger> debugLogger;
std::function<std::int64_t()> debugClock;

constexpr juce::int64 debugLogSizeLimit = 128 * 1024;

std::int64_t now()
{
    return debugClock ? debugClock() : juce::Time::getCurrentTime().toMilliseconds();
}

juce::String secondsSince (std::int64_t start)
{
    return juce::String ((double) (now() - start) / 1000.0);
}

void closeDebugLog()
{
    if (debugLogger == nullptr)
        return;
    // JUCE does not own its current logger, so the pointer is cleared before the FileLogger is
    // deleted; a logger installed by other code stays.
    if (juce::Logger::getCurrentLogger() == debugLogger.get())
        juce::Logger::setCurrentLogger (nullptr);
    debugLogger.reset();
}
} // namespace

void startDebugTimer() { debugStartTime = now(); }

void printDebugElapsed (const juce::String& label)
{
    juce::Logger::writeToLog (label + "Total : " + secondsSince (debugStartTime));
}

void startDebugLog (const juce::File& file)
{
    closeDebugLog();
    debugLogger = std::make_unique<juce::FileLogger> (file, juce::String(), debugLogSizeLimit);
    debugLogStartTime = now();
}

void writeDebugLogElapsed (const juce::String& label)
{
    if (debugLogger == nullptr)
        return;
    // Stays installed after this call, so later printDebugElapsed() lines go to this file too
    // until closeDebugLog().
    juce::Logger::setCurrentLogger (debugLogger.get());
    juce::Logger::writeToLog (label + ":" + secondsSince (debugLogStartTime));
}

void endDebugLog (const juce::String& label)
{
    writeDebugLogElapsed (label);
    closeDebugLog();
}

void readDebugTime (const juce::String&) { (void) now(); }

void setDebugClockForTesting (std::function<std::int64_t()> clock) { debugClock = std::move (clock); }
