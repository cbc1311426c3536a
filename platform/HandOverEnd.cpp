#include "platform/HandOverEnd.h"

#include <unistd.h>

namespace platform
{
namespace
{
void endHandOverRun (int)
{
    // Only async-signal-safe work: the status is all the plug-in waits for.
    ::_exit (HandOverEnd::endedStatus);
}
} // namespace

void HandOverEnd::installInApplication()
{
    struct sigaction action {};
    action.sa_handler = endHandOverRun;
    sigemptyset (&action.sa_mask);
    ::sigaction (endSignal, &action, nullptr);
}
} // namespace platform
