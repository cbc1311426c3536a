#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <sys/types.h>

namespace platform
{
/** Facts about running processes, read from /proc. */
struct Processes
{
    static pid_t currentId();

    /** The parent of a process (0 when it cannot be read). */
    static pid_t parentOf (pid_t pid);

    /** The executable a process runs (empty when it has gone or cannot be read). */
    static juce::File executableOf (pid_t pid);

    /** The executable's file name, like a process image name on other systems. */
    static juce::String imageNameOf (pid_t pid);

    static bool isRunning (pid_t pid);

    /** The first executable file of that name in the folders of PATH (none
        when PATH is unset or empty, or no folder holds one). */
    static juce::File findOnPath (const juce::String& name);
};

/** A program started by us from an argument list (never through a shell),
    watched and ended by its process id. The handle reaps the child when it
    finishes; destroying the handle neither waits for nor ends the child.
*/
class StartedProcess final
{
public:
    StartedProcess() = default;
    ~StartedProcess() = default;
    StartedProcess (StartedProcess&&) noexcept;
    StartedProcess& operator= (StartedProcess&&) noexcept;

    /** Where the child's standard streams go. */
    enum class Streams
    {
        inherited, ///< ours
        discarded  ///< input from, output and errors to /dev/null
    };

    /** Starts program with the given arguments (argv[1..]); true on success. */
    bool start (const juce::File& program, const juce::StringArray& arguments, Streams streams = Streams::inherited);

    pid_t pid() const noexcept { return processId; }

    /** True while the child runs; reaps it (and records its status) once it has ended. */
    bool isRunning();

    /** The exit status once the child has ended normally; empty while it runs or
        when it was ended by a signal. */
    std::optional<int> exitStatus();

    /** The signal that ended the child, when one did. */
    std::optional<int> terminatingSignal();

    /** Blocks until the child has ended or the time has passed; true when it ended. */
    bool waitForExit (int timeoutMs);

    /** Asks the child to end (SIGTERM), and kills it (SIGKILL) when it is still
        running after the grace period. Only this pid is signalled. */
    void terminate (int graceMs = 2000);

private:
    void poll (bool block);

    pid_t processId = 0;
    bool finished = false;
    int rawStatus = 0;

    JUCE_DECLARE_NON_COPYABLE (StartedProcess)
};
} // namespace platform
