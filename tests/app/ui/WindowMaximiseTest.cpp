// A window the user maximised comes back maximised at the next start, and
// keeps the size it had before for when it is restored.
#include "../AppTestHelpers.h"
#include "app/ui/WindowMaximise.h"

namespace
{
using apptest::FreshHome;
using apptest::pumpUntil;
using apptest::startedComponent;
using apptest::storedWindowState;

/** The window's stored state once the window manager has framed and placed it
    1100 wide: until its answer arrives (seconds on a loaded machine) the state
    holds the place the program asked for, without the frame. */
juce::String framedStateAt1100 (QeltMainWindow& window)
{
    pumpUntil ([&] { const auto state = storedWindowState (window); return state.contains ("1100 ") && state.contains (" frame "); }, 20000);
    return storedWindowState (window);
}
} // namespace

TEST (QeltMainWindow, AMaximisedWindowComesBackMaximisedAndKeepsItsSizeFromBefore)
{
    FreshHome home;
    juce::String normal;
    int normalWidth = 0;
    {
        QeltMainWindow first (startedComponent());
        ASSERT_TRUE (pumpUntil ([&] { return first.getPeer() != nullptr && first.isShowing(); }));
        first.setSize (1100, 700);
        normalWidth = first.getWidth();
        // The window manager answers the resize before it is asked to maximise:
        // a resize it handles afterwards would undo the maximised size. On a
        // loaded machine its answer can take well over a second.
        pumpUntil ([] { return false; }, 4000);
        normal = framedStateAt1100 (first);
        ASSERT_TRUE (normal.contains (" frame ")) << "the window manager never framed the window: " << normal;
        ASSERT_FALSE (normal.startsWith ("fs ")) << normal;

        // As the title bar's maximise button does: the window manager is asked.
        windowmaximise::maximise (first);
        ASSERT_TRUE (pumpUntil ([&] { return windowmaximise::isMaximised (first); })) << "the window manager did not maximise";
        ASSERT_TRUE (pumpUntil ([&] { return storedWindowState (first).startsWith ("fs "); })) << storedWindowState (first);
        EXPECT_EQ (storedWindowState (first), "fs " + normal) << "the size from before is kept";
        // On a loaded machine the window manager can take seconds to answer; the
        // wait ends as soon as it does.
        pumpUntil ([&] { return first.getWidth() > normalWidth; }, 20000);
        EXPECT_GT (first.getWidth(), normalWidth) << first.getBounds().toString();
    }
    {
        QeltMainWindow again (startedComponent());
        EXPECT_TRUE (pumpUntil ([&] { return windowmaximise::isMaximised (again); })) << "not maximised at the next start";
        pumpUntil ([&] { return again.getWidth() > normalWidth; }, 20000);
        EXPECT_GT (again.getWidth(), normalWidth) << again.getBounds().toString();
        // The start asks again while the window manager's placement lags, so the
        // stored state settles once its last answer is in.
        pumpUntil ([&] { return storedWindowState (again) == "fs " + normal; }, 20000);
        EXPECT_EQ (storedWindowState (again), "fs " + normal);
    }
}

// The framework sends a window's bounds again at its first paint after a few
// idle seconds. Such a paint that comes after the user's maximise and before the
// window manager's answer leaves the window marked maximised at its old size
// until the window manager is asked again.
TEST (QeltMainWindow, AMaximiseCrossedByTheFrameworksOwnPlacementStillFillsTheDisplay)
{
    FreshHome home;
    QeltMainWindow window (startedComponent());
    ASSERT_TRUE (pumpUntil ([&] { return window.getPeer() != nullptr && window.isShowing(); }));
    window.setSize (1100, 700);
    // The framework lets its paint image go after three idle seconds.
    pumpUntil ([] { return false; }, 4000);
    ASSERT_FALSE (windowmaximise::fillsDisplay (window)) << window.getBounds().toString();
    const auto normal = framedStateAt1100 (window);
    ASSERT_TRUE (normal.contains ("1100 ")) << normal;
    ASSERT_TRUE (normal.contains (" frame ")) << "the window manager never framed the window: " << normal;

    windowmaximise::maximise (window);
    window.repaint();
    window.getPeer()->performAnyPendingRepaintsNow();
    ASSERT_TRUE (pumpUntil ([&] { return windowmaximise::isMaximised (window); })) << "the window manager did not maximise";
    pumpUntil ([&] { return windowmaximise::fillsDisplay (window); }, 20000);
    EXPECT_TRUE (windowmaximise::fillsDisplay (window)) << window.getBounds().toString();
    EXPECT_TRUE (windowmaximise::isMaximised (window));
    // Asking again keeps the size from before for when the window is restored.
    pumpUntil ([&] { return storedWindowState (window) == "fs " + normal; }, 20000);
    EXPECT_EQ (storedWindowState (window), "fs " + normal);
}
