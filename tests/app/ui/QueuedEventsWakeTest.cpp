// An event the display sent before the reply to some other request is read off
// the socket with that reply; the window still delivers it, without waiting
// for the next input.
#include "ReadAheadMove.h"
#include "UiTestHelpers.h"

namespace
{
struct Moves final : juce::MouseListener
{
    explicit Moves (juce::Component& w) : window (w) {}
    void mouseMove (const juce::MouseEvent& e) override { points.add (e.getEventRelativeTo (&window).getPosition()); }

    juce::Component& window;
    juce::Array<juce::Point<int>> points;
};
} // namespace

TEST (QueuedEventsWake, AMoveReadAheadWithAnotherReplyStillReachesTheWindow)
{
    uitest::UiWindow w;
    ASSERT_TRUE (testsupport::waitUntilSettled (*w.window));
    Moves moves (*w.window);
    w.main->addMouseListener (&moves, true);

    // Away from the display's centre, where the pointer of a fresh display rests.
    const juce::Point<int> aim (100, 120);
    ASSERT_TRUE (uitest::sendMoveReadAhead (*w.window, aim));
    // The pointer's own place (the display's centre) may arrive as well.
    EXPECT_TRUE (apptest::pumpUntil ([&] { return moves.points.contains (aim); }, 10000))
        << "the move still waits in the library's queue; arrived: " << moves.points.size();
    w.main->removeMouseListener (&moves);
}
