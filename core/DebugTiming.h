#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>

/** Debug timing: elapsed seconds written to the framework's log or to a log file.
    Meant for one thread at a time. */

/** Starts the debug timer. */
void startDebugTimer();

/** Writes label + "Total : " + the seconds since startDebugTimer to the current logger. */
void printDebugElapsed (const juce::String& label);

/** Opens (replacing any open one) a debug log file, cut to its last 128 KB, and
    starts its clock. */
void startDebugLog (const juce::File& file);

/** Writes label + ":" + the seconds since startDebugLog to the open debug log. */
void writeDebugLogElapsed (const juce::String& label);

/** Writes the elapsed line, then closes the debug log. */
void endDebugLog (const juce::String& label);

/** Reads the clock and discards the reading. */
void readDebugTime (const juce::String& label);

/** Test seam: the millisecond clock behind the timers (null restores the real one). */
void setDebugClockForTesting (std::function<std::int64_t()> clock);
