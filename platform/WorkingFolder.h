#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace platform
{
/** The folder the process runs in, as a juce::File this process can open files
    through: its name when that is well-formed UTF-8, else "/proc/self/cwd",
    which the kernel resolves to the same folder whatever bytes name it. After
    settleWorkingFolder moved the process out of such a folder, the folder it
    was started in (held open, reached through "/proc/self/fd/<n>").

    JUCE's File::getCurrentWorkingDirectory hands the folder's bytes to
    String::fromUTF8 unchecked, which corrupts the heap on a name that is not
    UTF-8 (a folder named in Latin-1, say); every part of the program asks here. */
juce::File workingFolder();

/** Called first thing at start-up. The framework asks for the working folder
    itself (before starting a child process in a debug build, around its native
    file chooser), so when the folder's name is not UTF-8 the process keeps the
    folder open, moves to "/" and answers workingFolder() and
    workingFolderName() from the folder it was started in. Does nothing for a
    folder with a UTF-8 name. */
void settleWorkingFolder();

/** The folder's name as text for another process (which can't reach our
    /proc/self): UTF-8 when it is, else each byte read as Latin-1. A name read
    that way names a folder the other process will not find, so it reports the
    file as missing rather than opening some other one. */
juce::File workingFolderName();

/** What workingFolder() gives for the bytes getcwd returned. */
juce::File workingFolderFromBytes (const char* bytes, size_t size);

/** What workingFolderName() gives for the bytes getcwd returned. */
juce::File workingFolderNameFromBytes (const char* bytes, size_t size);

/** Puts the working folder back on destruction, whatever a call in between (a
    file chooser) changed it to. It holds the folder open rather than by name, so
    it returns to a folder no text can name too. */
class WorkingFolderKeeper
{
public:
    WorkingFolderKeeper();
    ~WorkingFolderKeeper();
    WorkingFolderKeeper (const WorkingFolderKeeper&) = delete;
    WorkingFolderKeeper& operator= (const WorkingFolderKeeper&) = delete;

private:
    int folder = -1;
};
} // namespace platform
