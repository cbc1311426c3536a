// Builds a pointer move by hand and sends it to the window through the X server, holding the X
// lock until the queue has been checked. The define must come before the JUCE include, which then
// brings in the X headers too.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "ReadAheadMove.h"
#include "app/ui/X11WindowHandles.h"

namespace uitest
{
bool sendMoveReadAhead (juce::Component& window, juce::Point<int> local)
{
    const auto [display, handle] = x11window::of (window);
    if (display == nullptr || handle == 0)
        return false;

    auto* x = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    const auto onScreen = window.localPointToGlobal (local);
    XEvent event {};
    event.xmotion.type = MotionNotify;
    event.xmotion.window = handle;
    event.xmotion.root = x->xRootWindow (display, x->xDefaultScreen (display));
    event.xmotion.x = local.x;
    event.xmotion.y = local.y;
    event.xmotion.x_root = onScreen.x;
    event.xmotion.y_root = onScreen.y;
    event.xmotion.same_screen = True;
    x->xSendEvent (display, handle, False, NoEventMask, &event);
    x->xSync (display, False);
    // QueuedAlready counts without reading the socket, so the result shows what the sync itself
    // brought in.
    return x->xEventsQueued (display, QueuedAlready) > 0;
}
} // namespace uitest
