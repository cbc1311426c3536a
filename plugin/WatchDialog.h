#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

namespace corvellaplugin
{
/** What the wait saw during one period. */
enum class WatchInput
{
    none,   // nothing from the user
    cancel, // the user asked to stop the application
    lost    // the window can no longer be shown (display gone); wait without it
};

/** The face of the wait while the application edits the picture: a window of
    our own, or the host's abort callback when there is none. */
class WatchView
{
public:
    virtual ~WatchView() = default;

    /** Waits for one period of the watch, answering the user meanwhile. */
    virtual WatchInput waitOnePeriod (std::chrono::milliseconds period) = 0;
};

/** The title the wait dialog carries. */
inline constexpr const char* watchDialogTitle = "Corvella 2 Plugin";

/** A rectangle in pixels, relative to the dialog's client area (the window's
    own rectangle is relative to nothing: only its size counts). */
struct PixelRect
{
    int x = 0, y = 0, width = 0, height = 0;
};

/** Where the dialog's parts go, in pixels. */
struct WatchDialogLayout
{
    PixelRect window, bar, button;
};

WatchDialogLayout watchDialogLayout();

/** The wait dialog on the display the environment names, transient for and
    centred on hostWindow (an X11 Window id; 0 or a window that does not exist:
    centred on the screen). Null when no display can be opened. While it lives,
    X errors on its own connection are swallowed and those of other connections
    go to the handler that was installed before; that handler is back once the
    dialog has gone. */
std::unique_ptr<WatchView> openWatchDialog (std::uint64_t hostWindow);
} // namespace corvellaplugin
