#include "platform/Processes.h"

#include "platform/StrictUtf8.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace platform
{
namespace
{
// /proc texts hold process names and paths as the system stores them (any
// bytes), so they are decoded by the strict reader, never by JUCE's.
juce::String procText (pid_t pid, const char* entry)
{
    // Read to the end: /proc files report a size of zero.
    juce::FileInputStream in (juce::File ("/proc/" + juce::String (pid) + "/" + entry));
    juce::MemoryBlock bytes;
    if (in.failedToOpen() || in.readIntoMemoryBlock (bytes) == 0)
        return {};
    return stringFromUtf8OrLatin1 (static_cast<const char*> (bytes.getData()), bytes.getSize());
}
} // namespace

pid_t Processes::currentId() { return getpid(); }

pid_t Processes::parentOf (pid_t pid)
{
    // /proc/<pid>/stat: "pid (name) state ppid ..."; the name may hold spaces
    // and parentheses, so read from after the last ')'.
    const auto stat = procText (pid, "stat");
    const int close = stat.lastIndexOfChar (')');
    if (close < 0)
        return 0;
    const auto fields = juce::StringArray::fromTokens (stat.substring (close + 1).trim(), " ", {});
    return fields.size() >= 2 ? (pid_t) fields[1].getIntValue() : 0;
}

juce::File Processes::executableOf (pid_t pid)
{
    char buffer[4096];
    const auto path = "/proc/" + std::to_string (pid) + "/exe";
    const auto length = readlink (path.c_str(), buffer, sizeof (buffer) - 1);
    if (length <= 0)
        return {};
    auto text = stringFromUtf8OrLatin1 (buffer, (size_t) length);
    // A replaced or deleted executable is shown with this suffix.
    if (text.endsWith (" (deleted)"))
        text = text.dropLastCharacters (10);
    return juce::File (text);
}

juce::String Processes::imageNameOf (pid_t pid)
{
    if (const auto exe = executableOf (pid); exe != juce::File())
        return exe.getFileName();
    // Without access to the link (another user's process) fall back to the short name.
    return procText (pid, "comm").trim();
}

bool Processes::isRunning (pid_t pid)
{
    if (pid <= 0)
        return false;
    if (kill (pid, 0) != 0 && errno == ESRCH)
        return false;
    // A zombie has ended; only its parent has not collected it yet.
    const auto stat = procText (pid, "stat");
    const int close = stat.lastIndexOfChar (')');
    return close < 0 || stat.substring (close + 1).trimStart()[0] != 'Z';
}

juce::File Processes::findOnPath (const juce::String& name)
{
    if (name.isEmpty() || name.containsChar ('/'))
        return {};
    const char* path = std::getenv ("PATH");
    if (path == nullptr)
        return {};
    for (const auto& folder : juce::StringArray::fromTokens (stringFromUtf8OrLatin1 (path, std::strlen (path)), ":", {}))
    {
        // An empty entry or a relative one names the working folder, which a
        // desktop program must not run things from.
        if (! juce::File::isAbsolutePath (folder))
            continue;
        const auto candidate = juce::File (folder).getChildFile (name);
        if (candidate.existsAsFile() && access (candidate.getFullPathName().toRawUTF8(), X_OK) == 0)
            return candidate;
    }
    return {};
}

StartedProcess::StartedProcess (StartedProcess&& other) noexcept
    : processId (std::exchange (other.processId, 0)), finished (other.finished), rawStatus (other.rawStatus)
{
}

StartedProcess& StartedProcess::operator= (StartedProcess&& other) noexcept
{
    processId = std::exchange (other.processId, 0);
    finished = other.finished;
    rawStatus = other.rawStatus;
    return *this;
}

bool StartedProcess::start (const juce::File& program, const juce::StringArray& arguments, Streams streams)
{
    if (processId != 0 && ! finished)
        return false;

    std::vector<std::string> storage;
    storage.push_back (program.getFullPathName().toStdString());
    for (const auto& argument : arguments)
        storage.push_back (argument.toStdString());

    std::vector<char*> argv;
    for (auto& s : storage)
        argv.push_back (s.data());
    argv.push_back (nullptr);

    // The child starts clean whatever the caller (a host application, say) set
    // up: no blocked signals, default handling of the ones that end or reap a
    // program, and none of the caller's open descriptors beyond the standard three.
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_init (&attributes);
    posix_spawn_file_actions_init (&actions);
    sigset_t none, defaults;
    sigemptyset (&none);
    sigemptyset (&defaults);
    for (const int signal : { SIGTERM, SIGCHLD, SIGPIPE, SIGINT, SIGHUP })
        sigaddset (&defaults, signal);
    posix_spawnattr_setsigmask (&attributes, &none);
    posix_spawnattr_setsigdefault (&attributes, &defaults);
    posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_addclosefrom_np (&actions, 3);
    if (streams == Streams::discarded)
    {
        posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2 (&actions, 1, 2);
    }

    pid_t child = 0;
    const auto failed = posix_spawn (&child, storage.front().c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);
    posix_spawnattr_destroy (&attributes);
    if (failed != 0)
        return false;

    processId = child;
    finished = false;
    rawStatus = 0;
    return true;
}

void StartedProcess::poll (bool block)
{
    if (processId == 0 || finished)
        return;
    int status = 0;
    const auto result = waitpid (processId, &status, block ? 0 : WNOHANG);
    if (result == processId)
    {
        finished = true;
        rawStatus = status;
    }
    else if (result < 0 && errno == ECHILD)
    {
        finished = true; // collected elsewhere; its status is unknown
        rawStatus = -1;
    }
}

bool StartedProcess::isRunning()
{
    poll (false);
    return processId != 0 && ! finished;
}

std::optional<int> StartedProcess::exitStatus()
{
    poll (false);
    if (finished && rawStatus != -1 && WIFEXITED (rawStatus))
        return WEXITSTATUS (rawStatus);
    return std::nullopt;
}

std::optional<int> StartedProcess::terminatingSignal()
{
    poll (false);
    if (finished && rawStatus != -1 && WIFSIGNALED (rawStatus))
        return WTERMSIG (rawStatus);
    return std::nullopt;
}

bool StartedProcess::waitForExit (int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMs);
    while (isRunning())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
        juce::Thread::sleep (5);
    }
    return processId != 0;
}

void StartedProcess::terminate (int graceMs)
{
    if (! isRunning())
        return;
    kill (processId, SIGTERM);
    if (! waitForExit (graceMs))
    {
        kill (processId, SIGKILL);
        poll (true);
    }
}
} // namespace platform
