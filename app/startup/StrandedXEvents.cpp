// Polls Xlib's in-memory event queue from a timer that runs for the object's whole life, and sends
// a client message to the first of the application's windows when something is waiting there. The
// answer from the server makes the connection's socket readable again.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "app/startup/StrandedXEvents.h"

StrandedXEvents::StrandedXEvents()
{
    startTimer (checkIntervalMs);
}

StrandedXEvents::~StrandedXEvents()
{
    stopTimer();
}

void StrandedXEvents::timerCallback()
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = system != nullptr ? system->getDisplay() : nullptr;
    if (display == nullptr)
        return;

    // Any window of ours receives the message; JUCE ignores its unknown type.
    ::Window target = 0;
    for (int i = 0; i < juce::ComponentPeer::getNumPeers() && target == 0; ++i)
        target = (::Window) (juce::pointer_sized_uint) juce::ComponentPeer::getPeer (i)->getNativeHandle();
    if (target == 0)
        return;

    XLockDisplay (display);
    // QueuedAlready counts only what Xlib has already read and does not touch the socket, so the
    // check itself pulls in nothing new.
    if (XEventsQueued (display, QueuedAlready) > 0)
    {
        XEvent wake {};
        wake.xclient.type = ClientMessage;
        wake.xclient.window = target;
        wake.xclient.message_type = XInternAtom (display, "CORVELLA_WAKE", False);
        wake.xclient.format = 32;
        XSendEvent (display, target, False, NoEventMask, &wake);
        // XSendEvent only buffers the request; unflushed, it could stay in the output buffer and
        // wake nothing.
        XFlush (display);
    }
    XUnlockDisplay (display);
}
