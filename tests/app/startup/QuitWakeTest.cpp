// A quit must end the outermost event loop whether it came before, during or
// after a nested loop of ours. A quit cannot be taken back, so each case runs
// in a child process of its own (a death test) that starts the outer loop the
// way the application's main does.

#include "app/render/ThreadedActivityWindow.h"
#include "app/startup/QuitWake.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace
{
// Only a backstop against a hang of some other kind: a case's verdict comes from
// the loop's state, and a loaded machine may be slow to reach it.
constexpr int backstopMs = 120000;
constexpr int endedStatus = 0, hungStatus = 3;
constexpr int workerMs = 100;
// A nested wait with nothing to handle: its last look finds nothing, the state
// in which the framework loses a later quit. (Whether the activity window's own
// last look finds something depends on timing.)
constexpr int idleMs = 30;

enum class QuitAt
{
    justBefore, // before our nested loop starts
    during,     // from a message handled inside our nested loop
    after       // in the same handler, once our nested loop has returned
};

struct SleepingJob final : ThreadedActivityWindow
{
    explicit SleepingJob (bool quitFromInside) : ThreadedActivityWindow ("Working", 10000), quitInside (quitFromInside) {}
    ~SleepingJob() override { waitForWorker(); }
    void run() override
    {
        if (quitInside)
            juce::MessageManager::callAsync ([q = quit] { q(); });
        juce::Thread::sleep (workerMs);
    }
    std::function<void()> quit;
    bool quitInside;
};

/** True while the thread is asleep in poll() (or ppoll()), as /proc shows it. */
bool sleepsInPoll (pid_t thread)
{
    const auto task = "/proc/self/task/" + std::to_string (thread);
    std::ifstream statFile (task + "/stat");
    const std::string stat ((std::istreambuf_iterator<char> (statFile)), std::istreambuf_iterator<char>());
    const auto nameEnd = stat.rfind (')');
    if (nameEnd == std::string::npos || nameEnd + 2 >= stat.size() || stat[nameEnd + 2] != 'S')
        return false;
    std::ifstream syscallFile (task + "/syscall");
    long number = -1;
    if (! (syscallFile >> number))
        return false; // "running"
    return number == SYS_poll || number == SYS_ppoll;
}

/** Runs in the child: the outer loop handles one message whose handler runs
    our nested loop and then a short idle one, and a quit comes at the case's
    time. Never returns. */
[[noreturn]] void runOuterLoop (QuitAt when, bool guarded)
{
    // The loop is hung when, after the quit, the message thread sleeps in poll():
    // with the quit posted, only a readable descriptor could wake it, and the
    // framework refuses every later message. (Armed, the wake keeps its
    // descriptor readable, so from then on poll() returns at once.)
    const auto loopThread = gettid();
    std::thread ([loopThread]
    {
        constexpr int pollMs = 20, sleepingChecksNeeded = 10;
        int sleeping = 0;
        for (int waited = 0; waited < backstopMs && sleeping < sleepingChecksNeeded; waited += pollMs)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (pollMs));
            const bool quitPosted = juce::MessageManager::getInstance()->hasStopMessageBeenSent();
            sleeping = quitPosted && sleepsInPoll (loopThread) ? sleeping + 1 : 0;
        }
        std::_Exit (hungStatus);
    }).detach();

    auto wake = guarded ? std::make_unique<QuitWake>() : nullptr;
    auto quit = [&wake]
    {
        juce::JUCEApplicationBase::quit();
        if (wake != nullptr)
            wake->arm();
    };
    juce::MessageManager::callAsync ([when, quit]
    {
        if (when == QuitAt::justBefore)
            quit();
        {
            SleepingJob job (when == QuitAt::during);
            job.quit = quit;
            job.runThread();
        }
        juce::MessageManager::getInstance()->runDispatchLoopUntil (idleMs);
        if (when == QuitAt::after)
            quit();
    });
    juce::MessageManager::getInstance()->runDispatchLoop();
    std::_Exit (endedStatus);
}
} // namespace

TEST (QuitWake, AQuitAroundANestedLoopEndsTheOuterLoop)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    struct Case { const char* name; QuitAt when; bool guarded; int status; };
    const Case cases[] = {
        // The framework's own fault: the handler's nested loop leaves the outer
        // dispatch believing nothing happened, the quit message is handled
        // within the same handler, and the outer loop waits in poll() for good.
        { "after, unguarded", QuitAt::after, false, hungStatus },
        { "after", QuitAt::after, true, endedStatus },
        { "during", QuitAt::during, true, endedStatus },
        { "just before", QuitAt::justBefore, true, endedStatus },
    };
    for (const auto& c : cases)
        EXPECT_EXIT (runOuterLoop (c.when, c.guarded), testing::ExitedWithCode (c.status), "") << c.name;
}

TEST (QuitWake, UntilArmedItLeavesTheLoopAsleep)
{
    // A wake that woke the loop before any quit would keep a core busy for as
    // long as the program runs. Counted, not timed: how often the loop thread
    // went to sleep over a stretch of the loop. An idle loop sleeps between its
    // looks (about once a millisecond); a woken one never does. Its processor
    // time could not tell them apart on a busy machine, which gives a spinning
    // loop only a share of a core.
    const auto sleeps = []
    {
        rusage usage {};
        getrusage (RUSAGE_THREAD, &usage);
        return (long) usage.ru_nvcsw;
    };
    constexpr int loopMs = 200;
    const auto sleepsDuringLoop = [&sleeps]
    {
        const auto before = sleeps();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (loopMs);
        return sleeps() - before;
    };
    QuitWake wake;
    EXPECT_FALSE (wake.isArmed());
    const auto asleep = sleepsDuringLoop();
    long woken = 0;
    {
        // Armed without a quit, the loop runs its whole stretch awake: what the
        // test would see of a wake that woke too early.
        QuitWake armed;
        armed.arm();
        woken = sleepsDuringLoop();
    }
    // At least once in ten milliseconds, and far more often than the woken loop.
    EXPECT_GE (asleep, loopMs / 10) << "the idle loop slept " << asleep << " times in " << loopMs << " ms";
    EXPECT_LT (woken * 5, asleep) << "the woken loop slept " << woken << " times, the idle one " << asleep;
}
