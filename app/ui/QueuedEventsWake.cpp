#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "app/ui/QueuedEventsWake.h"

namespace queuedevents
{
bool wakeReader (juce::Component& window)
{
    auto* peer = window.isOnDesktop() ? window.getPeer() : nullptr;
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = system != nullptr ? system->getDisplay() : nullptr;
    if (peer == nullptr || display == nullptr)
        return false;

    auto* x = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    if (x->xEventsQueued (display, QueuedAlready) == 0)
        return false;

    // Sent with no event mask, the message goes to the window's own client;
    // the framework ignores client messages of a type it does not know.
    const auto handle = (::Window) (juce::pointer_sized_uint) peer->getNativeHandle();
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = handle;
    event.xclient.format = 32;
    event.xclient.message_type = x->xInternAtom (display, "CORVELLA_WAKE", False);
    x->xSendEvent (display, handle, False, NoEventMask, &event);
    x->xFlush (display);
    return true;
}
} // namespace queuedevents
