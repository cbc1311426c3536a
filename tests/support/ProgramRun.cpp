/*
 * Starts a child program with posix_spawnp, gathers what it writes through one pipe, and turns its
 * end into a ProgramRun. Control passes from spawning, to a poll-and-read loop that lasts until
 * end of file or the deadline, to reap, which collects the exit status. One deadline covers both
 * reading and reaping, and the timedOut flag carries over between them so that a child already
 * killed is not killed again.
 */
#include "ProgramRun.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testsupport
{
namespace
{
using Clock = std::chrono::steady_clock;

int millisecondsLeft (Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - Clock::now()).count();
    // A negative timeout would make poll wait without limit, so a deadline passed 30 ms ago gives
    // 0 here, not -30.
    return (int) std::max<long long> (0, left);
}

/** Reaps the child, killing it first when the deadline passes; its exit code, or -1. */
int reap (pid_t child, Clock::time_point deadline, bool& timedOut)
{
    for (;;)
    {
        int status = 0;
        // WNOHANG returns 0 while the child still runs, which lets this loop watch the deadline as
        // well.
        const auto result = waitpid (child, &status, WNOHANG);
        if (result == child)
            return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
        if (result < 0 && errno != EINTR)
            return -1;
        // A child can close its output and keep running, so the deadline still has to be enforced
        // after reading has ended.
        if (Clock::now() >= deadline && ! timedOut)
        {
            timedOut = true;
            kill (child, SIGKILL);
            deadline = Clock::now() + std::chrono::seconds (10);
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
}
} // namespace

ProgramRun runProgram (const juce::StringArray& command, int timeoutMs, Streams streams)
{
    ProgramRun run;
    if (command.isEmpty())
        return run;

    std::vector<std::string> storage;
    for (const auto& argument : command)
        storage.push_back (argument.toStdString());
    // Pointers are taken once storage is complete: a later push_back could move the strings and
    // leave argv dangling.
    std::vector<char*> argv;
    for (auto& s : storage)
        argv.push_back (s.data());
    argv.push_back (nullptr);

    int pipeEnds[2];
    // Close-on-exec keeps these ends out of programs that other threads start meanwhile; the
    // copies made by dup2 below lose the flag and stay open.
    if (pipe2 (pipeEnds, O_CLOEXEC) != 0)
        return run;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    const bool wantOutput = streams != Streams::errors, wantErrors = streams != Streams::output;
    if (wantOutput)
        posix_spawn_file_actions_adddup2 (&actions, pipeEnds[1], STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (wantErrors)
        posix_spawn_file_actions_adddup2 (&actions, pipeEnds[1], STDERR_FILENO);
    else
        posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // File actions run in the order added, so this comes after the dup2 steps, which still need
    // the pipe's descriptor.
    posix_spawn_file_actions_addclosefrom_np (&actions, 3);

    pid_t child = 0;
    const auto failed = posix_spawnp (&child, storage.front().c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);
    // While the parent held its own write end, read would never report end of file.
    close (pipeEnds[1]);
    if (failed != 0)
    {
        close (pipeEnds[0]);
        return run;
    }
    run.started = true;

    const auto deadline = Clock::now() + std::chrono::milliseconds (std::max (0, timeoutMs));
    char buffer[8192];
    for (;;)
    {
        pollfd readable { pipeEnds[0], POLLIN, 0 };
        const auto ready = poll (&readable, 1, millisecondsLeft (deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        // Leaves without draining the pipe, since a grandchild that inherited it could keep it
        // open after the child is dead.
        if (ready <= 0)
        {
            run.timedOut = true;
            kill (child, SIGKILL);
            break;
        }
        const auto n = read (pipeEnds[0], buffer, sizeof (buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // every writer has closed its end
        run.output.append (buffer, (size_t) n);
    }
    close (pipeEnds[0]);
    run.exitCode = reap (child, deadline, run.timedOut);
    // The child may have exited by itself just before the kill; a timed-out run reports -1 even
    // then.
    if (run.timedOut)
        run.exitCode = -1;
    return run;
}
} // namespace testsupport
