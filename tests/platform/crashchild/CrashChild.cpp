// Installs the crash handler into a folder and then does what its first
// argument names: "normal" ends cleanly, the others die of a fault.
//   crash_child <mode> <dump folder> [<dump name>]

#include "platform/CrashHandler.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>
#include <unistd.h>

using platform::CrashHandler;

extern "C" __attribute__ ((noinline)) void crashByNullWrite()
{
    volatile int* volatile nowhere = nullptr;
    *nowhere = 42;
}

extern "C" __attribute__ ((noinline)) int crashByDivision (int divisor)
{
    volatile int by = divisor;
    return 1000 / by;
}

// Never cleared: the compiler cannot tell that the recursion has no end.
volatile bool keepRecursing = true;

// Each level keeps a buffer the compiler cannot drop, so the stack runs out fast.
extern "C" __attribute__ ((noinline)) int recurseForever (int depth)
{
    if (! keepRecursing)
        return depth;
    volatile char pad[1024];
    pad[0] = (char) depth;
    return recurseForever (depth + 1) + pad[0];
}

namespace
{
void runInThread (void (*body)())
{
    std::thread worker ([body] {
        const CrashHandler::ThreadStack stack;
        if (! stack.isActive())
            std::_Exit (3);
        body();
    });
    worker.join();
}

void overflow() { std::printf ("%d\n", recurseForever (0)); }
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 3 && argc != 4)
    {
        std::fprintf (stderr, "usage: crash_child <mode> <folder> [<dump name>]\n");
        return 2;
    }
    const std::string mode = argv[1];
    const auto name = argc == 4 ? std::string (argv[3])
                                : CrashHandler::makeDumpName ("crash_child", (long) getpid(), (long long) std::time (nullptr));
    if (! CrashHandler::install (argv[2], name))
    {
        std::fprintf (stderr, "crash_child: the handler did not install\n");
        return 4;
    }

    if (mode == "normal")
        return 0;
    if (mode == "null")
        crashByNullWrite();
    else if (mode == "nested")
    {
        CrashHandler::faultInsideHandlerForTesting();
        crashByNullWrite();
    }
    else if (mode == "abort")
        std::abort();
    else if (mode == "divide")
        std::printf ("%d\n", crashByDivision (0));
    else if (mode == "overflow")
        overflow();
    else if (mode == "thread-overflow")
        runInThread (overflow);
    else if (mode == "two-threads")
    {
        // Both threads fault at nearly the same moment: one report, written whole.
        std::thread other ([] { crashByNullWrite(); });
        crashByNullWrite();
        other.join();
    }
    else if (mode == "kill")
        raise (SIGBUS);
    else
        return 2;
    return 1;
}
