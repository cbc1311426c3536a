/*
 * Shows a small X11 window with a moving marquee and a Cancel button on a display connection of
 * its own. openWatchDialog opens the connection, hands it to an X11WatchDialog and calls create;
 * the caller then calls waitOnePeriod repeatedly, which dispatches events, animates the bar and
 * reports the outcome. The handle method only repaints and sets flags, which waitOnePeriod turns
 * into results. The process-wide X error handlers are swapped in by the constructor and put back
 * by the destructor, and the ownDisplay globals tell those handlers which errors belong to this
 * connection.
 */
#include "plugin/WatchDialog.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstring>
#include <poll.h>

namespace corvellaplugin
{
namespace
{
// The dialog is laid out in dialog units: a horizontal unit is a quarter of the
// font's average character width, a vertical unit an eighth of its height. We
// draw with the X server's built-in "fixed" font, whose character cell is 6 × 13
// pixels, so the base unit is fixed at 6 × 13 on every server rather than
// measured: a horizontal unit is 1.5 pixels, a vertical one 1.625, each result
// rounded to the nearest pixel (halves up).
constexpr int baseUnitWidth = 6, baseUnitHeight = 13;

// Adding half the divisor before dividing rounds to nearest for units of zero or more: 221 units
// give (2652 + 4) / 8 = 332 pixels, where the exact value is 331.5.
constexpr int horizontalPixels (int units) { return (units * baseUnitWidth * 2 + 4) / 8; }
constexpr int verticalPixels (int units) { return (units * baseUnitHeight * 2 + 8) / 16; }

// Each value is rounded on its own. The button's 177, 6, 34, 14 becomes x 266, y 10, width 51,
// height 23.
constexpr PixelRect fromDialogUnits (int x, int y, int width, int height)
{
    return { horizontalPixels (x), verticalPixels (y), horizontalPixels (width), verticalPixels (height) };
}

// The dialog: 221 × 25 units; the marquee bar at 11, 6 (162 × 14); Cancel at
// 177, 6 (34 × 14).
constexpr WatchDialogLayout layoutInPixels { fromDialogUnits (0, 0, 221, 25), fromDialogUnits (11, 6, 162, 14),
                                             fromDialogUnits (177, 6, 34, 14) };

constexpr const char* buttonLabel = "Cancel";
// Only places the underline; the Alt+C test in handle names its key separately, so a new label or
// index needs a change there too.
constexpr int mnemonicIndex = 0; // the underlined C, as Alt+C presses the button

// The marquee: a block a quarter of the bar wide that sweeps across it, one step
// per frame.
constexpr auto frameInterval = std::chrono::milliseconds (30);
constexpr int marqueeStep = 6;

// Only one wait dialog exists at a time (a run holds the flag file's lock), but
// X error handlers are per process: these say which connection is ours and what
// to hand the others to.
Display* ownDisplay = nullptr;
// Set by onXIOError and read after calls that may touch the connection; once true, no further
// drawing or freeing requests should be made on it.
bool ownDisplayFailed = false;
XErrorHandler previousErrorHandler = nullptr;
XIOErrorHandler previousIOErrorHandler = nullptr;

// Xlib's default handler ends the process on any failed request, for example one naming a host
// window that no longer exists. Here such a request simply fails, and create sees that from its
// return value.
int onXError (Display* display, XErrorEvent* event)
{
    if (display == ownDisplay)
        return 0; // a failed request of ours changes nothing for the host
    return previousErrorHandler != nullptr ? previousErrorHandler (display, event) : 0;
}

int onXIOError (Display* display)
{
    if (display == ownDisplay)
    {
        ownDisplayFailed = true;
        return 0;
    }
    return previousIOErrorHandler != nullptr ? previousIOErrorHandler (display) : 0;
}

// Xlib ends the process after a lost connection unless the display has an exit
// handler of its own; losing our window must not end the host.
void stayAfterIOError (Display*, void*) {}

// The fields are server pixel values, not RGB. Their order matters, because create fills them by
// position.
struct Colours
{
    unsigned long face, light, shadow, darkShadow, field, marquee, text;
};

unsigned long colour (Display* display, Colormap map, unsigned short r, unsigned short g, unsigned short b, unsigned long fallback)
{
    XColor c {};
    // Multiplying by 257 repeats the byte in both halves of X's 16-bit channel: 0xd4 becomes
    // 0xd4d4 and 0xff becomes 0xffff, so full intensity stays full.
    c.red = (unsigned short) (r * 257), c.green = (unsigned short) (g * 257), c.blue = (unsigned short) (b * 257);
    c.flags = DoRed | DoGreen | DoBlue;
    return XAllocColor (display, map, &c) != 0 ? c.pixel : fallback;
}

// Owns the display connection it is given and closes it on destruction. At most one may exist,
// since the handlers work on globals.
class X11WatchDialog final : public WatchView
{
public:
    explicit X11WatchDialog (Display* d) : display (d)
    {
        // ownDisplay is set before the handlers go in, so they recognise this connection from
        // their first call.
        ownDisplay = display;
        ownDisplayFailed = false;
        previousErrorHandler = XSetErrorHandler (&onXError);
        previousIOErrorHandler = XSetIOErrorHandler (&onXIOError);
        XSetIOErrorExitHandler (display, &stayAfterIOError, nullptr);
    }

    ~X11WatchDialog() override
    {
        // After a lost connection there is no server to free these on, so only the client side is
        // closed below. A window already destroyed by the server has been set to 0 by handle and
        // is skipped.
        if (! ownDisplayFailed)
        {
            if (font != nullptr)
                XFreeFont (display, font);
            if (gc != nullptr)
                XFreeGC (display, gc);
            if (window != 0)
                XDestroyWindow (display, window);
        }
        // Closing syncs, so errors of the last requests still reach our handler.
        XCloseDisplay (display);
        XSetErrorHandler (previousErrorHandler);
        XSetIOErrorHandler (previousIOErrorHandler);
        // Cleared after the handlers are back, which lets openWatchDialog open another dialog.
        ownDisplay = nullptr;
        previousErrorHandler = nullptr;
        previousIOErrorHandler = nullptr;
    }

    // Returns false when the window could not be made or the connection failed; the caller then
    // destroys the object, which releases whatever was made so far.
    bool create (std::uint64_t hostWindow)
    {
        const int screen = XDefaultScreen (display);
        const Window root = XRootWindow (display, screen);
        const auto& layout = layoutInPixels;
        const int width = layout.window.width, height = layout.window.height;

        // Centred on the host's window where it has one, else on the screen; kept on the screen.
        const int screenWidth = XDisplayWidth (display, screen), screenHeight = XDisplayHeight (display, screen);
        int x = (screenWidth - width) / 2, y = (screenHeight - height) / 2;
        Window parent = (Window) hostWindow;
        XWindowAttributes attributes {};
        Window child = 0;
        int parentX = 0, parentY = 0;
        // Both calls return zero on failure, which also covers a stale window id. The translation
        // is needed because a window's own x and y are relative to its parent, often a window
        // manager frame, not to the root.
        if (parent != 0 && XGetWindowAttributes (display, parent, &attributes) != 0
            && XTranslateCoordinates (display, parent, root, 0, 0, &parentX, &parentY, &child) != 0)
        {
            x = parentX + (attributes.width - width) / 2;
            y = parentY + (attributes.height - height) / 2;
        }
        else
        {
            // Also turns off the transient and modal hints further down.
            parent = 0;
        }
        // The inner max keeps the upper limit from falling below 0 on a screen smaller than the
        // dialog, as std::clamp requires. With a host at x 1800, 200 wide, on a 1920 screen, x is
        // 1734 and is pulled back to 1588.
        x = std::clamp (x, 0, std::max (0, screenWidth - width));
        y = std::clamp (y, 0, std::max (0, screenHeight - height));

        const Colormap map = XDefaultColormap (display, screen);
        const auto black = XBlackPixel (display, screen), white = XWhitePixel (display, screen);
        colours = { colour (display, map, 0xd4, 0xd0, 0xc8, white), colour (display, map, 0xff, 0xff, 0xff, white),
                    colour (display, map, 0x80, 0x80, 0x80, black), colour (display, map, 0x40, 0x40, 0x40, black),
                    colour (display, map, 0xff, 0xff, 0xff, white), colour (display, map, 0x33, 0x66, 0xcc, black),
                    colour (display, map, 0x00, 0x00, 0x00, black) };

        XSetWindowAttributes set {};
        set.background_pixel = colours.face;
        set.border_pixel = black;
        // Has to cover the events handled in handle: StructureNotifyMask brings DestroyNotify,
        // while ClientMessage arrives without being selected.
        set.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | KeyPressMask | StructureNotifyMask;
        window = XCreateWindow (display, root, x, y, (unsigned) width, (unsigned) height, 0, CopyFromParent, InputOutput,
                                nullptr, CWBackPixel | CWBorderPixel | CWEventMask, &set);
        if (window == 0 || ownDisplayFailed)
            return false;

        XStoreName (display, window, watchDialogTitle);
        const auto atom = [this] (const char* name) { return XInternAtom (display, name, False); };
        const auto title = std::strlen (watchDialogTitle);
        // XStoreName sets the older WM_NAME; this is the UTF-8 title that current window managers
        // prefer. The length leaves out the terminating zero.
        XChangeProperty (display, window, atom ("_NET_WM_NAME"), atom ("UTF8_STRING"), 8, PropModeReplace,
                         reinterpret_cast<const unsigned char*> (watchDialogTitle), (int) title);
        XClassHint classHint { const_cast<char*> ("corvella-plugin"), const_cast<char*> ("Corvella Pro Plugin") };
        XSetClassHint (display, window, &classHint);

        // A fixed-size dialog where we put it; a modal one above the host's window.
        XSizeHints size {};
        size.flags = USPosition | PPosition | PSize | PMinSize | PMaxSize;
        size.x = x, size.y = y;
        size.width = size.min_width = size.max_width = width;
        size.height = size.min_height = size.max_height = height;
        XSetWMNormalHints (display, window, &size);
        XWMHints hints {};
        hints.flags = InputHint | StateHint;
        hints.input = True;
        hints.initial_state = NormalState;
        XSetWMHints (display, window, &hints);
        // Xlib takes format 32 properties as arrays of long, whatever the size of a long, so an
        // Atom can be passed directly but a 32-bit integer could not.
        const Atom dialogType = atom ("_NET_WM_WINDOW_TYPE_DIALOG");
        XChangeProperty (display, window, atom ("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                         reinterpret_cast<const unsigned char*> (&dialogType), 1);
        if (parent != 0)
        {
            XSetTransientForHint (display, window, parent);
            // Writing the state property directly works only before the window is mapped;
            // afterwards the window manager owns it and must be asked by a message.
            const Atom modal = atom ("_NET_WM_STATE_MODAL");
            XChangeProperty (display, window, atom ("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                             reinterpret_cast<const unsigned char*> (&modal), 1);
        }
        // A caption and a frame to move it by; no window menu, no close, no resizing.
        const long motif[5] = { 1 | 2, 4 /* move */, 2 | 8 /* border, title */, 0, 0 };
        // The five values are flags, functions, decorations, input mode and status. The flags 1 |
        // 2 mark the functions and decorations fields as the ones to honour.
        const Atom motifHints = atom ("_MOTIF_WM_HINTS");
        XChangeProperty (display, window, motifHints, motifHints, 32, PropModeReplace,
                         reinterpret_cast<const unsigned char*> (motif), 5);
        // Asks the window manager to send a message when the window is to close, instead of
        // cutting the connection; handle treats that message as Cancel.
        deleteWindow = atom ("WM_DELETE_WINDOW");
        XSetWMProtocols (display, window, &deleteWindow, 1);

        gc = XCreateGC (display, window, 0, nullptr);
        font = XLoadQueryFont (display, "fixed");
        if (gc != nullptr && font != nullptr)
            XSetFont (display, gc, font->fid);

        // Mapped last, because window managers read the hints and properties at this point. The
        // contents are painted only when waitOnePeriod dispatches the first Expose.
        XMapRaised (display, window);
        XFlush (display);
        return ! ownDisplayFailed;
    }

    // Loops over three steps: drain the event queue, advance the marquee if a frame is due, then
    // sleep until input, the next frame or the end of the period. Loss and cancel return early,
    // and loss wins if both are pending.
    WatchInput waitOnePeriod (std::chrono::milliseconds period) override
    {
        using Clock = std::chrono::steady_clock;
        const auto end = Clock::now() + period;
        for (;;)
        {
            if (ownDisplayFailed)
                return WatchInput::lost;
            // XPending also flushes queued requests and reads the socket, so a dead connection is
            // noticed here. The flag is tested again on each round because handling an event can
            // draw and fail too.
            while (! ownDisplayFailed && XPending (display) > 0)
            {
                XEvent event {};
                XNextEvent (display, &event);
                handle (event);
            }
            if (ownDisplayFailed || destroyed)
                return WatchInput::lost;
            if (cancelRequested)
            {
                // Cleared so that one press is reported once, not again in the next period.
                cancelRequested = false;
                return WatchInput::cancel;
            }

            const auto now = Clock::now();
            if (now >= nextFrame)
            {
                marqueeOffset += marqueeStep;
                drawBar();
                XFlush (display);
                // Counted from now rather than from the missed due time, so a long gap between
                // calls is followed by one frame and not a burst of them.
                nextFrame = now + frameInterval;
            }
            if (now >= end)
                return WatchInput::none;
            // With 50 ms left and a frame due in 30, the poll sleeps at most 30. Milliseconds are
            // truncated, so the floor of 1 keeps a remainder such as 0.4 ms from turning the loop
            // into a busy spin.
            const auto wait = std::min (end, nextFrame) - now;
            pollfd descriptor { XConnectionNumber (display), POLLIN, 0 };
            ::poll (&descriptor, 1, (int) std::max<long long> (1, std::chrono::duration_cast<std::chrono::milliseconds> (wait).count()));
        }
    }

private:
    bool insideButton (int x, int y) const
    {
        const auto& b = layoutInPixels.button;
        // The right and bottom limits are exclusive: with x 266 and width 51, pixel 316 is inside
        // and 317 is not.
        return x >= b.x && y >= b.y && x < b.x + b.width && y < b.y + b.height;
    }

    void handle (const XEvent& event)
    {
        switch (event.type)
        {
            case Expose:
                // A nonzero count means more Expose events follow for the same change, so the
                // dialog is repainted once, on the last.
                if (event.xexpose.count == 0)
                    drawAll();
                break;
            case ButtonPress:
                if (event.xbutton.button == Button1 && insideButton (event.xbutton.x, event.xbutton.y))
                {
                    // X keeps sending pointer events to this window until the button is released,
                    // even outside it, so the release that clears this flag still arrives.
                    buttonDown = true;
                    drawButton();
                }
                break;
            case ButtonRelease:
                // A push button fires when released over itself.
                if (event.xbutton.button == Button1 && buttonDown)
                {
                    // Cleared before drawButton, which picks the raised or sunken look from it.
                    buttonDown = false;
                    drawButton();
                    if (insideButton (event.xbutton.x, event.xbutton.y))
                        cancelRequested = true;
                }
                break;
            case KeyPress:
            {
                XKeyEvent key = event.xkey;
                // Index 0 gives the key without Shift or Caps Lock applied.
                const KeySym symbol = XLookupKeysym (&key, 0);
                // Escape and Enter answer a dialog as its Cancel button does; so does Alt+C.
                if (symbol == XK_Escape || symbol == XK_Return || symbol == XK_KP_Enter
                    || ((key.state & Mod1Mask) != 0 && (symbol == XK_c || symbol == XK_C)))
                    cancelRequested = true;
                break;
            }
            case ClientMessage:
                if (event.xclient.format == 32 && (Atom) event.xclient.data.l[0] == deleteWindow)
                    cancelRequested = true;
                break;
            case DestroyNotify:
                if (event.xdestroywindow.window == window)
                {
                    destroyed = true;
                    // Keeps the destructor from destroying the window a second time and makes
                    // drawBar and drawButton return at once.
                    window = 0;
                }
                break;
            default:
                break;
        }
    }

    void line (unsigned long pixel, int x0, int y0, int x1, int y1)
    {
        XSetForeground (display, gc, pixel);
        XDrawLine (display, window, gc, x0, y0, x1, y1);
    }

    void fill (unsigned long pixel, int x, int y, int width, int height)
    {
        // Empty pieces are normal in drawBar, and a negative size cast to unsigned would become a
        // huge rectangle.
        if (width <= 0 || height <= 0)
            return;
        XSetForeground (display, gc, pixel);
        XFillRectangle (display, window, gc, x, y, (unsigned) width, (unsigned) height);
    }

    // Two-pixel 3-D edge: raised (light above and left) or sunken (dark there).
    void edge (const PixelRect& r, bool raised)
    {
        // XDrawLine includes both end points, so these are the last pixels inside the rectangle:
        // 316 and 32 for the button.
        const int right = r.x + r.width - 1, bottom = r.y + r.height - 1;
        const auto outerLight = raised ? colours.light : colours.shadow;
        const auto outerDark = raised ? colours.darkShadow : colours.light;
        const auto innerLight = raised ? colours.face : colours.darkShadow;
        const auto innerDark = raised ? colours.shadow : colours.face;
        // The light lines stop one pixel short, leaving the top right and bottom left corners to
        // the dark lines. The inner ring repeats this one pixel further in.
        line (outerLight, r.x, r.y, right - 1, r.y);
        line (outerLight, r.x, r.y, r.x, bottom - 1);
        line (outerDark, r.x, bottom, right, bottom);
        line (outerDark, right, r.y, right, bottom);
        line (innerLight, r.x + 1, r.y + 1, right - 2, r.y + 1);
        line (innerLight, r.x + 1, r.y + 1, r.x + 1, bottom - 2);
        line (innerDark, r.x + 1, bottom - 1, right - 1, bottom - 1);
        line (innerDark, right - 1, r.y + 1, right - 1, bottom - 1);
    }

    void drawBar()
    {
        if (gc == nullptr || window == 0)
            return;
        const auto& bar = layoutInPixels.bar;
        edge (bar, false);
        const int innerX = bar.x + 2, innerY = bar.y + 2, innerWidth = bar.width - 4, innerHeight = bar.height - 4;
        // The bar is 243 wide, so innerWidth is 239, block 59 and travel 298. At offset 0 the
        // block starts at -40 and is wholly hidden; at 60 it covers 20 to 78; at 294 only its
        // first 4 pixels show at the right end.
        const int block = innerWidth / 4;
        const int travel = innerWidth + block;
        const int start = innerX - block + marqueeOffset % travel;
        const int from = std::max (innerX, start), to = std::min (innerX + innerWidth, start + block);
        // The five fills cover the inside without overlapping, so no area is cleared and then
        // painted over, which would flicker. The block keeps a one-pixel field row above and
        // below.
        fill (colours.field, innerX, innerY, from - innerX, innerHeight);
        fill (colours.marquee, from, innerY + 1, to - from, innerHeight - 2);
        fill (colours.field, from, innerY, to - from, 1);
        fill (colours.field, from, innerY + innerHeight - 1, to - from, 1);
        fill (colours.field, std::max (innerX, to), innerY, innerX + innerWidth - std::max (innerX, to), innerHeight);
    }

    void drawButton()
    {
        if (gc == nullptr || window == 0)
            return;
        const auto& b = layoutInPixels.button;
        // The whole face is repainted first, which erases the label from its other position, as
        // the pressed state shifts it by one pixel.
        fill (colours.face, b.x, b.y, b.width, b.height);
        edge (b, ! buttonDown);
        const int length = (int) std::strlen (buttonLabel);
        const int textWidth = font != nullptr ? XTextWidth (font, buttonLabel, length) : length * baseUnitWidth;
        // Without a font the numbers assume the 6 × 13 cell: the text is 36 wide, so it starts at
        // 266 + 7 = 273, with the baseline at 10 + 30 / 2 = 25.
        const int ascent = font != nullptr ? font->ascent : 10, descent = font != nullptr ? font->descent : 3;
        const int shift = buttonDown ? 1 : 0;
        const int textX = b.x + (b.width - textWidth) / 2 + shift;
        const int baseline = b.y + (b.height + ascent - descent) / 2 + shift;
        XSetForeground (display, gc, colours.text);
        XDrawString (display, window, gc, textX, baseline, buttonLabel, length);
        // The width of the text before the mnemonic, which is 0 for the first letter.
        const int underlineX = textX + (font != nullptr ? XTextWidth (font, buttonLabel, mnemonicIndex) : 0);
        const int underlineWidth = font != nullptr ? XTextWidth (font, buttonLabel + mnemonicIndex, 1) : baseUnitWidth;
        line (colours.text, underlineX, baseline + 1, underlineX + underlineWidth - 1, baseline + 1);
    }

    void drawAll()
    {
        // The bar and button are enough, since the server fills exposed areas with the window's
        // face-coloured background.
        drawBar();
        drawButton();
        XFlush (display);
    }

    Display* display;
    Window window = 0;
    GC gc = nullptr;
    XFontStruct* font = nullptr;
    Atom deleteWindow = 0;
    Colours colours {};
    int marqueeOffset = 0;
    std::chrono::steady_clock::time_point nextFrame {};
    // Set in handle. waitOnePeriod clears cancelRequested when it reports it, while destroyed
    // stays set for good.
    bool buttonDown = false, cancelRequested = false, destroyed = false;
};
} // namespace

WatchDialogLayout watchDialogLayout() { return layoutInPixels; }

std::unique_ptr<WatchView> openWatchDialog (std::uint64_t hostWindow)
{
    // A second dialog would save our own handler as the previous one, and onXError would then call
    // itself without end for other connections.
    if (ownDisplay != nullptr)
        return nullptr;
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return nullptr;
    auto dialog = std::make_unique<X11WatchDialog> (display);
    // On failure the unique_ptr runs the destructor, which closes the display and restores the
    // handlers.
    if (! dialog->create (hostWindow))
        return nullptr;
    return dialog;
}
} // namespace corvellaplugin
