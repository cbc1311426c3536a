#include "app/ui/FolderRevealer.h"

#include "platform/MessageBox.h"

namespace
{
struct Opener
{
    const char* program;
    const char* firstArgument; // before the folder; null for none
};
// Tried in this order: the desktop's own choice, then GLib's.
constexpr Opener openers[] = { { "xdg-open", nullptr }, { "gio", "open" } };
constexpr int pollMs = 200;
} // namespace

FolderRevealer::FolderRevealer()
    : tellPath (&FolderRevealer::showPathAlert)
{
}

FolderRevealer::~FolderRevealer()
{
    stopTimer();
}

void FolderRevealer::showPathAlert (const juce::File& folder)
{
    platform::MessageBox::get().show (platform::MessageBox::Icon::information, "Reveal Preset Folder",
                                      "Nothing on this computer can show the folder. Your presets are in:\n\n"
                                          + folder.getFullPathName());
}

bool FolderRevealer::startOpener (Watch& watch)
{
    for (; watch.nextOpener < std::size (openers); ++watch.nextOpener)
    {
        const auto& opener = openers[watch.nextOpener];
        const auto program = platform::Processes::findOnPath (opener.program);
        if (program == juce::File())
            continue;
        juce::StringArray arguments;
        if (opener.firstArgument != nullptr)
            arguments.add (opener.firstArgument);
        arguments.add (watch.folder.getFullPathName());
        if (watch.opener.start (program, arguments, platform::StartedProcess::Streams::discarded))
        {
            ++watch.nextOpener;
            watch.startedAt = juce::Time::getMillisecondCounter();
            return true;
        }
    }
    return false;
}

void FolderRevealer::reveal (const juce::File& folder)
{
    Watch watch;
    watch.folder = folder;
    if (! startOpener (watch))
    {
        if (tellPath != nullptr)
            tellPath (folder);
        return;
    }
    watches.push_back (std::move (watch));
    startTimer (pollMs);
}

void FolderRevealer::timerCallback()
{
    const auto now = juce::Time::getMillisecondCounter();
    std::vector<juce::File> nothingShows;
    for (auto it = watches.begin(); it != watches.end();)
    {
        if (it->opener.isRunning())
        {
            ++it;
            continue;
        }
        // Ended: a failure while it was watched moves on to the next opener.
        // After the watch the opener was a browser the user has closed.
        const bool watched = now - it->startedAt <= (juce::uint32) watchMs;
        if (watched && it->opener.exitStatus() != std::optional<int> (0))
        {
            if (startOpener (*it))
            {
                ++it;
                continue;
            }
            nothingShows.push_back (it->folder);
        }
        it = watches.erase (it);
    }
    if (watches.empty())
        stopTimer();
    // The alert waits for the user; nothing above runs again meanwhile.
    for (const auto& folder : nothingShows)
        if (tellPath != nullptr)
            tellPath (folder);
}
