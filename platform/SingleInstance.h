#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <sys/types.h>

namespace platform
{
/** One running copy of the application per user, and the hand-over of a later
    start's command line to it.

    JUCE 7's own check on Linux is one lock file per machine, and its message to
    the running copy does nothing there; this one is a lock file and a Unix
    socket in a folder only the user can enter. The first start holds the lock
    and listens; a later start sends its text and ends once the first confirms.
    A socket left by a crashed run is removed by the next first start (the lock
    dies with its process, the socket file does not). A peer running as another
    user is refused on both sides, and text that is not strict UTF-8 or longer
    than maximumTextBytes is dropped unconfirmed.
*/
class SingleInstance final : private juce::Thread
{
public:
    /** name is the stem of the lock and socket files; folder holds them. */
    SingleInstance (const juce::String& name, const juce::File& folder);
    ~SingleInstance() override;

    /** $XDG_RUNTIME_DIR when it is an absolute folder of ours that nobody else
        may enter; else a folder "<name>-<uid>" below the system's temporary
        folder, created with mode 0700 and used only when it is still ours and
        private. Empty when neither is safe. */
    static juce::File privateFolder (const juce::String& name);

    enum class Role
    {
        first,      // the lock is ours and the socket listens
        other,      // another run holds the lock: hand over with sendToFirst
        unavailable // no lock could be taken (folder missing, path too long)
    };

    /** Takes the lock; for the first run also removes a stale socket and listens. */
    Role claim();

    /** Sends text to the first run and waits up to timeoutMs for its confirmation;
        true once it confirmed. False when it runs as another user or did not answer. */
    bool sendToFirst (const juce::String& text, int timeoutMs);

    /** Starts answering later runs (first run only). receiver is called on the
        listening thread, once per confirmed text. */
    void startServing (std::function<void (const juce::String&)> receiver);

    juce::File getSocketFile() const { return folder.getChildFile (name + ".socket"); }
    juce::File getLockFile() const { return folder.getChildFile (name + ".lock"); }

    /** The user a peer must run as (this process's own user; tests change it,
        also while the listening thread runs). */
    std::atomic<uid_t> expectedPeerUid;

    static constexpr int maximumTextBytes = 64 * 1024;

private:
    void run() override;
    void answer (int connection);

    const juce::String name;
    const juce::File folder;
    int lockFd = -1, listenFd = -1;
    std::function<void (const juce::String&)> receiver;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SingleInstance)
};
} // namespace platform
