/*
 * Plays both roles of SingleInstance inside one process: the object that claims the folder's lock
 * serves a Unix socket, and others send it their text and wait for confirmation. Received text
 * arrives through a callback, so a test waits for arrived before it compares texts. Further tests
 * cover leftovers of a dead run, peers with another uid, malformed messages and the choice of a
 * private folder.
 */
#include "TestSupport.h"
#include "platform/SingleInstance.h"

#include <gtest/gtest.h>

#include <mutex>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using platform::SingleInstance;
using testsupport::ScopedEnvironment;
using testsupport::TempFolder;

namespace
{
// Collects what the listener hands over. The callback captures this, so the object must outlive
// the instance that serves with it.
struct Received
{
    std::mutex lock;
    juce::StringArray texts;
    juce::WaitableEvent arrived;

    auto receiver()
    {
        return [this] (const juce::String& text)
        {
            {
                const std::lock_guard<std::mutex> g (lock);
                texts.add (text);
            }
            // Signalled after the text is stored, so a woken waiter finds it in texts.
            arrived.signal();
        };
    }
};

class SingleInstanceTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ (::chmod (folder.path().getFullPathName().toRawUTF8(), 0700), 0); }

    /** The first run, holding the lock and answering into received. */
    SingleInstance& startFirst()
    {
        // claim() comes before startServing(), as the role decides who serves. The check is an
        // EXPECT because gtest's ASSERT macros need a function that returns void.
        first = std::make_unique<SingleInstance> ("app", folder.path());
        EXPECT_EQ (first->claim(), SingleInstance::Role::first);
        first->startServing (received.receiver());
        return *first;
    }

    TempFolder folder;
    Received received;
    // Declared last and so destroyed first, while the folder and the receiver it uses still exist.
    std::unique_ptr<SingleInstance> first;
};

// Sends raw bytes with a length prefix, as a sender would, and returns the reply byte (0: none).
char sendRaw (const juce::File& socketFile, const std::string& bytes)
{
    const int fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strcpy (address.sun_path, socketFile.getFullPathName().toRawUTF8());
    if (::connect (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0)
    {
        ::close (fd);
        return 0;
    }
    // A message is a four-byte length in the machine's own byte order, then the bytes.
    // MSG_NOSIGNAL keeps a listener that hangs up midway, as it may on an oversized text, from
    // ending the test with SIGPIPE.
    const auto size = (juce::uint32) bytes.size();
    ::send (fd, &size, 4, MSG_NOSIGNAL);
    ::send (fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    char reply = 0;
    // A refused message brings no byte, so recv() ends when the listener closes or after two
    // seconds, and the result is 0.
    timeval wait { 2, 0 };
    ::setsockopt (fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof (wait));
    if (::recv (fd, &reply, 1, 0) != 1)
        reply = 0;
    ::close (fd);
    return reply;
}
} // namespace

TEST_F (SingleInstanceTest, ASecondRunHandsItsTextToTheFirstAndIsConfirmed)
{
    startFirst();

    SingleInstance second ("app", folder.path());
    // Both objects live in one process, so the lock has to hold between objects, not just between
    // processes.
    ASSERT_EQ (second.claim(), SingleInstance::Role::other);
    EXPECT_TRUE (second.sendToFirst (juce::String::fromUTF8 ("/home/u/Bilder/caf\xc3\xa9.jpg"), 3000));
    ASSERT_TRUE (received.arrived.wait (3000));
    EXPECT_EQ (received.texts, juce::StringArray (juce::String::fromUTF8 ("/home/u/Bilder/caf\xc3\xa9.jpg")));
}

TEST_F (SingleInstanceTest, AStaleSocketOfADeadRunDoesNotBlockTheNextFirstRun)
{
    {
        // A socket file nobody listens on, and no lock holder: what a crash leaves.
        const int fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strcpy (address.sun_path, folder.file ("app.socket").getFullPathName().toRawUTF8());
        // bind() creates the file and close() leaves it behind.
        ASSERT_EQ (::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);
        ::close (fd);
    }
    startFirst();

    SingleInstance second ("app", folder.path());
    ASSERT_EQ (second.claim(), SingleInstance::Role::other);
    // bind() fails on a path that exists, so a confirmation shows the first run got past the
    // leftover file and really listens.
    EXPECT_TRUE (second.sendToFirst ("x", 3000));
}

TEST_F (SingleInstanceTest, TheLockDiesWithItsHolder)
{
    {
        SingleInstance first ("app", folder.path());
        ASSERT_EQ (first.claim(), SingleInstance::Role::first);
    }
    SingleInstance next ("app", folder.path());
    EXPECT_EQ (next.claim(), SingleInstance::Role::first);
}

TEST_F (SingleInstanceTest, PeersOfAnotherUserAreRefusedOnBothSides)
{
    auto& running = startFirst();

    // The sender finds the listener running as someone else: it sends nothing.
    SingleInstance sender ("app", folder.path());
    // Both ends run under the same uid, so a mismatch is made by expecting another: under uid 1000
    // the sender looks for 1001.
    sender.expectedPeerUid = getuid() + 1;
    EXPECT_FALSE (sender.sendToFirst ("/tmp/a.jpg", 1000));

    // The listener finds the sender running as someone else: no text, no confirmation.
    running.expectedPeerUid = getuid() + 1;
    SingleInstance other ("app", folder.path());
    EXPECT_FALSE (other.sendToFirst ("/tmp/b.jpg", 1000));
    EXPECT_TRUE (received.texts.isEmpty());
}

TEST_F (SingleInstanceTest, MalformedOrOversizedTextIsDroppedUnconfirmed)
{
    auto& running = startFirst();

    EXPECT_EQ (sendRaw (running.getSocketFile(), "/tmp/a\xc1\xa9.jpg"), 0); // overlong form
    EXPECT_EQ (sendRaw (running.getSocketFile(), "/tmp/\xff.jpg"), 0);
    // Plain ASCII, one byte over the limit, so its length is the only ground for refusal.
    EXPECT_EQ (sendRaw (running.getSocketFile(), std::string (SingleInstance::maximumTextBytes + 1, 'a')), 0);
    // The listener must still serve after three refused messages; 'K' is its confirmation.
    EXPECT_EQ (sendRaw (running.getSocketFile(), "/tmp/ok.jpg"), 'K');
    ASSERT_TRUE (received.arrived.wait (3000));
    EXPECT_EQ (received.texts, juce::StringArray ("/tmp/ok.jpg"));
}

TEST_F (SingleInstanceTest, WithoutAListenerTheSenderGivesUpAtItsTimeOut)
{
    SingleInstance sender ("app", folder.path());
    const auto start = juce::Time::getMillisecondCounter();
    EXPECT_FALSE (sender.sendToFirst ("x", 300));
    // The unsigned difference stays right when the counter wraps, and 2000 leaves a slow machine
    // room beyond the 300 ms asked for.
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 2000u);
}

TEST (SingleInstanceFolder, RuntimeFolderIsUsedOnlyWhenPrivate)
{
    TempFolder runtime;
    ASSERT_EQ (::chmod (runtime.path().getFullPathName().toRawUTF8(), 0700), 0);
    {
        ScopedEnvironment x ("XDG_RUNTIME_DIR", runtime.path().getFullPathName());
        EXPECT_EQ (SingleInstance::privateFolder ("corvella-test"), runtime.path());
    }
    // Now others may enter and write, so the folder no longer counts as private although the
    // variable still names it.
    ASSERT_EQ (::chmod (runtime.path().getFullPathName().toRawUTF8(), 0777), 0);
    ScopedEnvironment x ("XDG_RUNTIME_DIR", runtime.path().getFullPathName());
    const auto fallback = SingleInstance::privateFolder ("corvella-test");
    EXPECT_NE (fallback, runtime.path());
    // For uid 1000 the name is "corvella-test-1000", which keeps users apart.
    EXPECT_EQ (fallback.getFileName(), "corvella-test-" + juce::String ((int) getuid()));
    struct stat info {};
    ASSERT_EQ (::stat (fallback.getFullPathName().toRawUTF8(), &info), 0);
    // st_mode also holds the file type, so only the permission bits are compared.
    EXPECT_EQ (info.st_mode & 0777, 0700u);
    // No TempFolder owns the fallback, so the test removes it itself.
    fallback.deleteRecursively();
}
