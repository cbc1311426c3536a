// Asks the X window manager about a window's maximised state, requests that state, and judges by
// size alone whether a window fills its display. isMaximised reads the state list held on the
// window, while maximise only sends a request, so a read straight afterwards can still give the
// old answer. Both give up when there is no X window, and hold the X lock while they use the
// connection.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "app/ui/WindowMaximise.h"
#include "app/ui/X11WindowHandles.h"

namespace windowmaximise
{
bool isMaximised (juce::Component& window)
{
    const auto [d, w] = x11window::of (window);
    if (d == nullptr || w == 0)
        return false;

    auto* x = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    // True looks the atoms up without creating them: if one does not exist, no program on this
    // display has named that state, so the window cannot be in it.
    const auto stateAtom = x->xInternAtom (d, "_NET_WM_STATE", True);
    const auto horizontal = x->xInternAtom (d, "_NET_WM_STATE_MAXIMIZED_HORZ", True);
    const auto vertical = x->xInternAtom (d, "_NET_WM_STATE_MAXIMIZED_VERT", True);
    if (stateAtom == None || horizontal == None || vertical == None)
        return false;

    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    // The state list is a handful of atoms; 64 is far more than any window manager sets.
    constexpr long longestList = 64;
    if (x->xGetWindowProperty (d, w, stateAtom, 0, longestList, False, XA_ATOM, &type, &format, &count, &remaining, &data)
            != Success
        || data == nullptr)
        return false;

    bool h = false, v = false;
    if (type == XA_ATOM && format == 32)
    {
        // Xlib hands over format 32 items as longs, 8 bytes each on 64-bit Linux, so the list is
        // read as Atom and not as 32-bit integers.
        const auto* atoms = reinterpret_cast<const Atom*> (data);
        for (unsigned long i = 0; i < count; ++i)
        {
            h = h || atoms[i] == horizontal;
            v = v || atoms[i] == vertical;
        }
    }
    x->xFree (data);
    // A window stretched only vertically sets v but not h, and does not count.
    return h && v;
}

void maximise (juce::Component& window, bool again)
{
    const auto [d, w] = x11window::of (window);
    if (d == nullptr || w == 0)
        return;

    auto* x = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    const auto root = x->xRootWindow (d, x->xDefaultScreen (d));
    constexpr long remove = 0, add = 1, normalSource = 1;
    // With again set, two messages go out, remove and then add; otherwise add goes alone.
    for (const long action : { remove, add })
    {
        if (action == remove && ! again)
            continue;
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = w;
        event.xclient.format = 32;
        event.xclient.message_type = x->xInternAtom (d, "_NET_WM_STATE", False);
        event.xclient.data.l[0] = action;
        event.xclient.data.l[1] = (long) x->xInternAtom (d, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
        event.xclient.data.l[2] = (long) x->xInternAtom (d, "_NET_WM_STATE_MAXIMIZED_VERT", False);
        event.xclient.data.l[3] = normalSource;
        // Window managers listen for state requests on the root window, through these two masks.
        x->xSendEvent (d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    }
    x->xFlush (d);
}

bool fillsDisplay (juce::Component& window)
{
    const auto* shown = juce::Desktop::getInstance().getDisplays().getDisplayForRect (window.getScreenBounds());
    if (shown == nullptr)
        return false;
    // A frame and a title bar take at most this much of the display's width and height.
    constexpr int frameAllowance = 64;
    // On a user area of 1920 by 1040 the window needs at least 1856 by 976; its position is not
    // compared.
    return window.getWidth() >= shown->userArea.getWidth() - frameAllowance
           && window.getHeight() >= shown->userArea.getHeight() - frameAllowance;
}
} // namespace windowmaximise
