// The window is never smaller than its first size counts it, and a window the
// user dragged to its smallest size starts again at that size.
#include "../AppTestHelpers.h"
#include "ProgramRun.h"

namespace
{
using apptest::FreshHome;
using apptest::pumpUntil;
using apptest::startedComponent;
using apptest::storedWindowState;

/** The stored width (the third number of the state). */
int storedWidth (QeltMainWindow& window)
{
    return juce::StringArray::fromTokens (storedWindowState (window), " ", {})[2].getIntValue();
}

bool frameKnown (QeltMainWindow& window)
{
    auto* peer = window.getPeer();
    return peer != nullptr && window.isShowing() && static_cast<bool> (peer->getFrameSizeIfPresent());
}

/** Asks the window manager for a size, as dragging the window's edge does: the
    window manager keeps to the limits the window gave it. */
void askWindowManagerForSize (QeltMainWindow& window, int width, int height)
{
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto id = juce::String ((juce::pointer_sized_uint) peer->getNativeHandle());
    const auto run = testsupport::runProgram ({ "xdotool", "windowsize", id, juce::String (width), juce::String (height) },
                                              20000, testsupport::Streams::outputAndErrors);
    ASSERT_TRUE (run.started && run.exitCode == 0) << run.text();
}
} // namespace

TEST (QeltMainWindow, AWindowDraggedToItsSmallestSizeStartsAgainAtThatSize)
{
    FreshHome home;
    constexpr int smallestWidth = QeltMainWindow::minimumWidth, smallestHeight = QeltMainWindow::minimumHeight;
    {
        QeltMainWindow first (startedComponent());
        ASSERT_TRUE (pumpUntil ([&] { return frameKnown (first); }));
        // The test display is 1600 wide: the first size is the smallest width.
        pumpUntil ([&] { return storedWidth (first) != 0; }, 5000);
        EXPECT_EQ (first.getWidth(), smallestWidth) << first.getBounds().toString();

        // The window manager is asked for less than the smallest size; what it
        // gives is kept to the window's limits, and that is what is stored.
        askWindowManagerForSize (first, 600, 400);
        pumpUntil ([&] { return storedWidth (first) != 0 && storedWidth (first) < smallestWidth; }, 4000);
        pumpUntil ([] { return false; }, 1000); // the window manager's last answer
        EXPECT_EQ (first.getWidth(), smallestWidth) << first.getBounds().toString();
        EXPECT_GE (first.getHeight(), smallestHeight) << first.getBounds().toString();
        // Nothing is stored where the window manager kept the window as it was.
        EXPECT_TRUE (storedWidth (first) == 0 || storedWidth (first) == smallestWidth) << storedWindowState (first);
    }
    for (int start = 2; start <= 3; ++start)
    {
        SCOPED_TRACE (testing::Message() << "start " << start);
        QeltMainWindow again (startedComponent());
        ASSERT_TRUE (pumpUntil ([&] { return frameKnown (again); }));
        pumpUntil ([] { return false; }, 1000);
        EXPECT_EQ (again.getWidth(), smallestWidth) << again.getBounds().toString();
        EXPECT_GE (again.getHeight(), smallestHeight) << again.getBounds().toString();
        EXPECT_TRUE (storedWidth (again) == 0 || storedWidth (again) == smallestWidth) << storedWindowState (again);
    }
}

// A size an older run stored below the smallest one grows to it once the
// window's frame is known.
TEST (QeltMainWindow, AStoredSizeBelowTheSmallestGrowsToIt)
{
    FreshHome home;
    {
        QeltMainWindow first (startedComponent());
        ASSERT_TRUE (pumpUntil ([&] { return frameKnown (first); }));
        auto& user = first.getMainComponent()->getUserSettings();
        user.setValue ("windowSavedState", "100 80 1022 640");
        user.saveIfNeeded();
    }
    QeltMainWindow again (startedComponent());
    ASSERT_TRUE (pumpUntil ([&] { return frameKnown (again); }));
    pumpUntil ([&] { return again.getWidth() >= QeltMainWindow::minimumWidth; }, 4000);
    EXPECT_EQ (again.getWidth(), QeltMainWindow::minimumWidth) << again.getBounds().toString();
    EXPECT_GE (again.getHeight(), QeltMainWindow::minimumHeight) << again.getBounds().toString();
}
