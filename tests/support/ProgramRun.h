#pragma once

#include <juce_core/juce_core.h>

namespace testsupport
{
/** What a program run by `runProgram` left: its output and how it ended. */
struct ProgramRun
{
    bool started = false;
    bool timedOut = false; // killed at the deadline; the output is what came before
    int exitCode = -1;     // -1 unless it exited by itself
    juce::MemoryBlock output;

    juce::String text() const { return output.toString(); }
    bool succeeded() const { return started && ! timedOut && exitCode == 0; }
};

/** Which of the program's streams reach `ProgramRun::output`; the others go to /dev/null. */
enum class Streams
{
    output,
    errors,
    outputAndErrors
};

/** Runs a program from an argument list (the first is looked up on PATH like a
    shell would, but no shell is involved) and reads what it writes until it
    ends, killing it once `timeoutMs` has passed.

    Unlike juce::ChildProcess, which forks and then allocates in the child, the
    program is started with posix_spawn: a test that runs commands from one
    thread while another allocates (the plug-in's watch loop, a window's message
    loop) cannot leave a child stuck on an allocator lock taken at the fork, nor
    a reader waiting for ever on that child's pipe. */
ProgramRun runProgram (const juce::StringArray& command, int timeoutMs, Streams streams = Streams::output);
} // namespace testsupport
