#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
/** The per-user and per-machine folders the application keeps its files in.

    These follow the XDG base-directory variables and HOME at every call, so
    tests can point them at a temporary home. Nothing here creates a folder.
    JUCE's userApplicationDataDirectory ignores XDG_CONFIG_HOME on Linux, so
    every part of the program asks here instead.
*/
struct SpecialFolders
{
    /** Roaming application data: $XDG_CONFIG_HOME, else ~/.config. */
    static juce::File applicationData();

    /** Local application data (hand-over files): $XDG_DATA_HOME, else ~/.local/share. */
    static juce::File localApplicationData();

    /** The user's pictures: $XDG_PICTURES_DIR, else ~/Pictures. */
    static juce::File pictures();

    /** The user's documents: $XDG_DOCUMENTS_DIR, else ~/Documents when it
        exists, else the home folder (the suggested place of a new project). */
    static juce::File documents();

    /** Where installed programs live: $CORVELLA_PROGRAM_FILES, else the install prefix. */
    static juce::File programFiles();

    /** The running executable. */
    static juce::File runningExecutable();

    /** The user's home folder ($HOME, else the password database). */
    static juce::File home();

    /** Resolves a Windows-style sub-path such as "\\A\\B\\" (or "/A/B/") below base. */
    static juce::File child (const juce::File& base, const juce::String& subPath);
};
} // namespace platform
