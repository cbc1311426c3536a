#pragma once

#include "platform/Processes.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <vector>

/** Shows a folder in the desktop's file browser through the desktop's opener
    (xdg-open, else gio), started from an argument list with its output thrown
    away, so nothing of its search reaches the terminal. Where no opener is
    installed, or the one there reports within a few seconds that it could not
    show the folder, the user is told the folder's path instead. Message thread only. */
class FolderRevealer : private juce::Timer
{
public:
    /** Tells the user where the folder is; the default shows one alert. */
    using TellPath = std::function<void (const juce::File& folder)>;

    FolderRevealer();
    ~FolderRevealer() override;

    void reveal (const juce::File& folder);

    /** An opener still running after this long is taken to show the folder
        (a browser that opens it keeps running until closed). */
    static constexpr int watchMs = 10000;

    TellPath tellPath;

    /** The alert that names a folder nothing could show. */
    static void showPathAlert (const juce::File& folder);

private:
    struct Watch
    {
        platform::StartedProcess opener;
        juce::File folder;
        size_t nextOpener = 0;
        juce::uint32 startedAt = 0;
    };

    /** Starts the first installed opener from index on; false when none started. */
    bool startOpener (Watch& watch);
    void timerCallback() override;

    std::vector<Watch> watches;

    JUCE_DECLARE_NON_COPYABLE (FolderRevealer)
};
