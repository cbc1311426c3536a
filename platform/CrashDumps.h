#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace platform
{
/** The folder the crash reports live in, what of it is ours, and how much of
    it is kept. The folder is shared by the maker's programs, so only files
    whose names have the form of our reports (CrashHandler::isDumpName) are
    ever counted or removed. */
struct CrashDumps
{
    /** "VantoroCommon" under the application-data folder. */
    static juce::File commonFolder();

    /** "VantoroCommon/CrashDumps" under the application-data folder. */
    static juce::File folder();

    /** The folder keeps at most this many reports, taking at most
        maxTotalBytes together, the report a run may still write included. */
    static constexpr int maxDumps = 10;
    static constexpr juce::int64 maxTotalBytes = 16 * 1024 * 1024;

    /** The reports in folder (plain files with report names), sorted by name. */
    static std::vector<juce::File> listDumps (const juce::File& folder);

    /** Removes the oldest reports (by modification time, then name) until at
        most maxCount remain and they take at most maxBytes together; other
        files are never touched. Answers how many were removed. */
    static int enforceCap (const juce::File& folder, int maxCount, juce::int64 maxBytes);

    /** The start-up step: creates the folder, makes room in it for one more
        report and installs the crash handler with a name made of the running
        program's name, its pid and the time now. False, with nothing
        installed, when the folder cannot be made. */
    static bool installHandler();
};
} // namespace platform
