/*
 * Finds the crash reports in a shared folder, trims them by count and size, and starts crash
 * handling for the run. Both the listing and the trimming recognise a report by its file name
 * alone, so the other files there stay out of the count. At start-up the folder is created first,
 * then trimmed, and only then is the handler installed, because the handler opens that folder
 * while installing.
 */
#include "platform/CrashDumps.h"

#include "platform/CrashHandler.h"
#include "platform/FolderListing.h"
#include "platform/SpecialFolders.h"

#include <algorithm>
#include <ctime>
#include <unistd.h>

namespace platform
{
namespace
{
// The reports of a run that still crashes and the largest a report can grow
// (the memory map is capped, the rest is a few kilobytes).
constexpr juce::int64 largestReport = (juce::int64) CrashHandler::maxMapsBytes + 64 * 1024;
} // namespace

juce::File CrashDumps::commonFolder()
{
    return SpecialFolders::child (SpecialFolders::applicationData(), "\\VantoroCommon\\");
}

juce::File CrashDumps::folder()
{
    return SpecialFolders::child (SpecialFolders::applicationData(), "\\VantoroCommon\\CrashDumps\\");
}

std::vector<juce::File> CrashDumps::listDumps (const juce::File& dumpFolder)
{
    std::vector<juce::File> dumps;
    for (const auto& file : listFiles (dumpFolder, {}))
        if (CrashHandler::isDumpName (file.getFileName().toStdString()))
            dumps.push_back (file);
    std::sort (dumps.begin(), dumps.end(),
               [] (const juce::File& a, const juce::File& b) { return a.getFileName() < b.getFileName(); });
    return dumps;
}

int CrashDumps::enforceCap (const juce::File& dumpFolder, int maxCount, juce::int64 maxBytes)
{
    struct Entry
    {
        juce::File file;
        juce::Time modified;
        juce::int64 size;
    };
    std::vector<Entry> entries;
    juce::int64 total = 0;
    for (const auto& file : listDumps (dumpFolder))
    {
        // Time and size are read once here, so the sort and the running total work on fixed values
        // even if a file changes meanwhile.
        entries.push_back ({ file, file.getLastModificationTime(), file.getSize() });
        total += entries.back().size;
    }
    // Newest first: the oldest are taken from the back.
    std::sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b) {
        return a.modified != b.modified ? a.modified > b.modified : a.file.getFileName() > b.file.getFileName();
    });

    int removed = 0;
    // A negative maxCount counts as 0, and a total exactly equal to maxBytes is still allowed.
    while (! entries.empty() && ((int) entries.size() > std::max (0, maxCount) || total > maxBytes))
    {
        const auto& oldest = entries.back();
        if (oldest.file.deleteFile())
            ++removed;
        // The entry leaves the tally even when its delete failed, so the loop ends; such a file is
        // not counted as removed.
        total -= oldest.size;
        entries.pop_back();
    }
    return removed;
}

bool CrashDumps::installHandler()
{
    const auto dumpFolder = folder();
    if (! dumpFolder.createDirectory())
        return false;
    // Leaves room for this run's own report: at most 9 older ones, taking 16 MiB less 1 MiB and 64
    // KiB, which is 15663104 bytes.
    enforceCap (dumpFolder, maxDumps - 1, maxTotalBytes - largestReport);

    const auto name = CrashHandler::makeDumpName (SpecialFolders::runningExecutable().getFileNameWithoutExtension().toStdString(),
                                                  (long) ::getpid(), (long long) std::time (nullptr));
    return CrashHandler::install (dumpFolder.getFullPathName().toStdString(), name);
}
} // namespace platform
