#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "app/ui/QueuedEventsWake.h"
#include "app/ui/X11WindowHandles.h"

namespace queuedevents
{
bool wakeReader (juce::Component& window)
{
    const auto [display, handle] = x11window::of (window);
    if (display == nullptr || handle == 0)
        return false;

    auto* x = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    if (x->xEventsQueued (display, QueuedAlready) == 0)
        return false;

    // Sent with no event mask, the message goes to the window's own client;
    // the framework ignores client messages of a type it does not know.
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
