/*
 * Holds an eventfd in the run loop that arm() makes readable for good; if it could not be created,
 * arming and destruction do nothing.
 */
#include "app/startup/QuitWake.h"

#include <sys/eventfd.h>
#include <unistd.h>

QuitWake::QuitWake() : descriptor (::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    jassert (descriptor >= 0);
    if (descriptor >= 0)
        // Never read: once armed, the descriptor stays readable until it goes.
        juce::LinuxEventLoop::registerFdCallback (descriptor, [] (int) {});
}

QuitWake::~QuitWake()
{
    if (descriptor < 0)
        return;
    // Unregistered before closing, so the loop never polls a closed descriptor.
    juce::LinuxEventLoop::unregisterFdCallback (descriptor);
    ::close (descriptor);
}

void QuitWake::arm()
{
    if (armed || descriptor < 0)
        return;
    armed = true;
    const eventfd_t one = 1;
    [[maybe_unused]] const auto written = ::write (descriptor, &one, sizeof (one));
}
