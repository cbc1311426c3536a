#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "ReadAheadMove.h"

namespace uitest
{
bool sendMoveReadAhead (juce::Component& window, juce::Point<int> local)
{
    auto* peer = window.getPeer();
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = system != nullptr ? system->getDisplay() : nullptr;
    if (peer == nullptr || display == nullptr)
        return false;

    auto* x = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    const auto handle = (::Window) (juce::pointer_sized_uint) peer->getNativeHandle();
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
    return x->xEventsQueued (display, QueuedAlready) > 0;
}
} // namespace uitest
