/*
 * Decides by a file lock which run of a program is the first, and carries one text from a later
 * run to it over a Unix socket. claim must come first: it takes the lock and, for the winner,
 * opens the socket that startServing then serves from a thread. On the other side, sendToFirst
 * sends a length and UTF-8 bytes, then waits for the one-byte confirmation that answer writes.
 * Both ends check the peer's user id before any data is exchanged.
 */
#include "platform/SingleInstance.h"

#include "platform/CrashHandler.h"
#include "platform/StrictUtf8.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform
{
namespace
{
constexpr char confirmation = 'K';
// Applied separately to the length and to the text, so one slow peer can occupy the serving thread
// for about 4 seconds.
constexpr int peerReadTimeoutMs = 2000;
constexpr int acceptPollMs = 100;

// lstat does not follow links, so a symbolic link to a folder fails the S_ISDIR test. The mode
// must give nothing to group or others: 0700 passes, while 0750 leaves 050 after the mask and
// fails.
bool isPrivateFolderOfOurs (const juce::File& folder)
{
    struct stat info {};
    if (lstat (folder.getFullPathName().toRawUTF8(), &info) != 0)
        return false;
    return S_ISDIR (info.st_mode) && info.st_uid == getuid() && (info.st_mode & 077) == 0;
}

bool fillAddress (const juce::File& socketFile, sockaddr_un& address)
{
    std::memset (&address, 0, sizeof (address));
    address.sun_family = AF_UNIX;
    const auto* path = socketFile.getFullPathName().toRawUTF8();
    // The comparison is >= because the terminating zero needs a place in sun_path too; a longer
    // path is refused, not cut.
    if (std::strlen (path) >= sizeof (address.sun_path))
        return false;
    std::strcpy (address.sun_path, path);
    return true;
}

// The kernel supplies these credentials, so the answer does not depend on anything the peer sends.
bool peerIs (int socketFd, uid_t expected)
{
    ucred credentials {};
    socklen_t length = sizeof (credentials);
    return getsockopt (socketFd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0
        && length == sizeof (credentials) && credentials.uid == expected;
}

// Waits for the descriptor to become readable or writable; false on time-out.
bool waitFor (int fd, short events, int timeoutMs)
{
    pollfd p { fd, events, 0 };
    for (;;)
    {
        const int r = poll (&p, 1, timeoutMs);
        if (r < 0 && errno == EINTR)
            continue;
        // poll also returns a positive count for a hang-up or an error alone; testing the
        // requested events reports that as not ready.
        return r > 0 && (p.revents & events) != 0;
    }
}

bool readAll (int fd, void* target, size_t size, int timeoutMs)
{
    auto* bytes = static_cast<char*> (target);
    // One deadline covers the whole block, so a peer that sends a byte at a time cannot extend the
    // wait with each byte.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (size > 0)
    {
        const auto now = juce::Time::getMillisecondCounter();
        if (now >= deadline || ! waitFor (fd, POLLIN, (int) (deadline - now)))
            return false;
        const auto got = ::read (fd, bytes, size);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero means the peer closed its end before the block was complete, which counts as
        // failure.
        if (got <= 0)
            return false;
        bytes += got;
        size -= (size_t) got;
    }
    return true;
}

bool writeAll (int fd, const void* source, size_t size)
{
    const auto* bytes = static_cast<const char*> (source);
    while (size > 0)
    {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise
        // SIGPIPE could end the process. send may take only part of the data, hence the loop.
        const auto put = ::send (fd, bytes, size, MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        bytes += put;
        size -= (size_t) put;
    }
    return true;
}
} // namespace

SingleInstance::SingleInstance (const juce::String& n, const juce::File& f)
    : juce::Thread ("single instance"), expectedPeerUid (getuid()), name (n), folder (f)
{
}

SingleInstance::~SingleInstance()
{
    // The thread must be gone before listenFd is closed, since run polls and accepts on it. The
    // wait has no limit: a connection being answered is finished first.
    stopThread (-1);
    if (listenFd >= 0)
    {
        ::close (listenFd);
        // Only the lock holder's own socket is removed.
        ::unlink (getSocketFile().getFullPathName().toRawUTF8());
    }
    // Closing the descriptor releases the lock, so it comes after the unlink. In the reverse order
    // a new run could claim the lock and bind its socket, only to have it removed here.
    if (lockFd >= 0)
        ::close (lockFd);
}

juce::File SingleInstance::privateFolder (const juce::String& appName)
{
    const auto runtime = stringFromUtf8OrLatin1 (std::getenv ("XDG_RUNTIME_DIR"));
    if (juce::File::isAbsolutePath (runtime) && isPrivateFolderOfOurs (juce::File (runtime)))
        return juce::File (runtime);

    const auto fallback = juce::File ("/tmp").getChildFile (appName + "-" + juce::String ((int) getuid()));
    ::mkdir (fallback.getFullPathName().toRawUTF8(), 0700);
    // Someone else may have made it first (or put a link there): then it is not ours to use.
    if (isPrivateFolderOfOurs (fallback))
        return fallback;
    return {};
}

SingleInstance::Role SingleInstance::claim()
{
    if (folder == juce::File() || ! folder.isDirectory())
        return Role::unavailable;

    sockaddr_un address;
    if (! fillAddress (getSocketFile(), address))
        return Role::unavailable;

    // The lock belongs to the open file, so a child program that inherited the descriptor would
    // keep it held after this run ended; O_CLOEXEC prevents that.
    lockFd = ::open (getLockFile().getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd < 0)
        return Role::unavailable;

    if (flock (lockFd, LOCK_EX | LOCK_NB) != 0)
    {
        ::close (lockFd);
        lockFd = -1;
        return errno == EWOULDBLOCK ? Role::other : Role::unavailable;
    }

    // We hold the lock, so a socket file still there belongs to a run that died.
    ::unlink (address.sun_path);
    listenFd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Holding the lock already settles the role, so a failed socket setup still returns first.
    // listenFd is then -1, startServing does nothing and later runs cannot deliver their text.
    if (listenFd < 0)
        return Role::first;
    if (::bind (listenFd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0
        || ::chmod (address.sun_path, 0600) != 0 || ::listen (listenFd, 8) != 0)
    {
        ::close (listenFd);
        listenFd = -1;
    }
    return Role::first;
}

bool SingleInstance::sendToFirst (const juce::String& text, int timeoutMs)
{
    sockaddr_un address;
    if (! fillAddress (getSocketFile(), address))
        return false;

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    const auto* utf8 = text.toRawUTF8();
    // The limit counts UTF-8 bytes, not characters: "é" counts as 2.
    const auto length = std::strlen (utf8);
    if (length > (size_t) maximumTextBytes)
        return false;

    for (;;)
    {
        const int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        if (::connect (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0)
        {
            bool confirmed = false;
            if (peerIs (fd, expectedPeerUid))
            {
                // The length travels in little-endian order whatever the machine: 5 is sent as the
                // bytes 5, 0, 0, 0.
                const juce::uint32 size = juce::ByteOrder::swapIfBigEndian ((juce::uint32) length);
                char reply = 0;
                const auto now = juce::Time::getMillisecondCounter();
                confirmed = writeAll (fd, &size, sizeof (size)) && writeAll (fd, utf8, length)
                         && readAll (fd, &reply, 1, now < deadline ? (int) (deadline - now) : 0)
                         && reply == confirmation;
            }
            ::close (fd);
            // Only a failed connect is retried. After a connection, false does not prove that the
            // text went unhandled, because answer calls the receiver before it confirms.
            return confirmed;
        }
        ::close (fd);
        // The first run may hold the lock and not listen yet: try again until the time is up.
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;
        juce::Thread::sleep (20);
    }
}

void SingleInstance::startServing (std::function<void (const juce::String&)> r)
{
    // Needs a claim that opened the socket; a call while the thread runs is ignored and keeps the
    // earlier receiver.
    if (listenFd < 0 || isThreadRunning())
        return;
    // Set before the thread starts, so the thread reads it without a lock.
    receiver = std::move (r);
    startThread();
}

void SingleInstance::run()
{
    const platform::CrashHandler::ThreadStack crashStack;
    while (! threadShouldExit())
    {
        // The short wait brings the loop back to threadShouldExit about every 100 ms when nobody
        // connects.
        if (! waitFor (listenFd, POLLIN, acceptPollMs))
            continue;
        const int connection = ::accept4 (listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        answer (connection);
        ::close (connection);
    }
}

void SingleInstance::answer (int connection)
{
    if (! peerIs (connection, expectedPeerUid))
        return;

    juce::uint32 size = 0;
    if (! readAll (connection, &size, sizeof (size), peerReadTimeoutMs))
        return;
    size = juce::ByteOrder::swapIfBigEndian (size);
    // Checked before the allocation, so the peer's number cannot request more than the limit.
    if (size > (juce::uint32) maximumTextBytes)
        return;

    // The extra zeroed byte keeps the text terminated and gives a valid block even for size 0.
    juce::HeapBlock<char> bytes (size + 1, true);
    if (size > 0 && ! readAll (connection, bytes.get(), size, peerReadTimeoutMs))
        return;
    const auto text = strictUtf8Text (bytes.get(), size);
    if (! text)
        return;

    // Runs on the serving thread, and the confirmation waits for it: a slow receiver uses up the
    // sender's timeoutMs and delays the next connection.
    if (receiver)
        receiver (*text);
    writeAll (connection, &confirmation, 1);
}
} // namespace platform
