#pragma once

// Kills a child process with SIGKILL in the middle of a save, for tests that
// check a save dying half-way (a power cut, a kill) leaves the previous file.
// The test target defines SAVE_CHILD as the path of the save_child program.

#include <juce_core/juce_core.h>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace savechild
{
struct KilledSave
{
    /** The temporary file beside the target had grown when the kill came. */
    bool sawPartialWrite = false;
    /** The child ended by the signal, not by finishing first. */
    bool killedBySignal = false;
};

/** The hidden temporary files of saves of target, beside it
    (".<name>.<pid>-<hex>.partial", see platform/FileReplace.h). */
inline juce::Array<juce::File> temporariesBeside (const juce::File& target)
{
    return target.getParentDirectory().findChildFiles (juce::File::findFiles, false, "." + target.getFileName() + ".*.partial");
}

/** Starts `save_child <kind> <target>` and kills it once the temporary file
    the save writes beside the target holds bytes, or after a minute. */
inline KilledSave killSaveHalfWay (const char* kind, const juce::File& target)
{
    KilledSave outcome;
    pid_t child = 0;
    const auto path = target.getFullPathName().toStdString();
    char* const arguments[] = { const_cast<char*> (SAVE_CHILD), const_cast<char*> (kind), const_cast<char*> (path.c_str()), nullptr };
    if (posix_spawn (&child, SAVE_CHILD, nullptr, nullptr, arguments, environ) != 0)
        return outcome;

    const auto giveUp = juce::Time::getMillisecondCounter() + 60000;
    while (! outcome.sawPartialWrite && juce::Time::getMillisecondCounter() < giveUp)
    {
        for (const auto& entry : temporariesBeside (target))
            outcome.sawPartialWrite = outcome.sawPartialWrite || entry.getSize() > 0;
        if (! outcome.sawPartialWrite)
            usleep (200);
    }
    kill (child, SIGKILL);
    int status = 0;
    waitpid (child, &status, 0);
    outcome.killedBySignal = WIFSIGNALED (status) && WTERMSIG (status) == SIGKILL;
    return outcome;
}
} // namespace savechild
