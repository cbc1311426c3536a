// A window the user maximised comes back maximised at the next start, and
// keeps the size it had before for when it is restored.
#include "../AppTestHelpers.h"
#include "app/ui/WindowMaximise.h"

namespace
{
using apptest::FreshHome;
using apptest::pumpUntil;
using apptest::startedComponent;

juce::String storedState (QeltMainWindow& window)
{
    return window.getMainComponent()->getUserSettings().getValue ("windowSavedState");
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
        pumpUntil ([&] { return storedState (first).contains ("1100 "); }, 3000);
        normal = storedState (first);
        normalWidth = first.getWidth();
        // The window manager answers the resize before it is asked to maximise:
        // a resize it handles afterwards would undo the maximised size. On a
        // loaded machine its answer can take well over a second.
        pumpUntil ([] { return false; }, 4000);
        ASSERT_FALSE (normal.startsWith ("fs ")) << normal;

        // As the title bar's maximise button does: the window manager is asked.
        windowmaximise::maximise (first);
        ASSERT_TRUE (pumpUntil ([&] { return windowmaximise::isMaximised (first); })) << "the window manager did not maximise";
        ASSERT_TRUE (pumpUntil ([&] { return storedState (first).startsWith ("fs "); })) << storedState (first);
        EXPECT_EQ (storedState (first), "fs " + normal) << "the size from before is kept";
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
        pumpUntil ([&] { return storedState (again) == "fs " + normal; }, 20000);
        EXPECT_EQ (storedState (again), "fs " + normal);
    }
}
