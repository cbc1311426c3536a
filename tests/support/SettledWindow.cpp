#include "SettledWindow.h"

namespace testsupport
{
namespace
{
/** Polls until placed() has held for several polls in a row; prepare runs before each look. */
bool settle (juce::Component& window, int timeoutMs, const std::function<void()>& prepare,
             const std::function<bool()>& placed)
{
    // Settled means unchanged over several polls: the window manager may move
    // or resize the window more than once after it first maps it.
    constexpr int stableChecksNeeded = 5, pollMs = 20;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    juce::Rectangle<int> last;
    int stable = 0;

    while (stable < stableChecksNeeded)
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (pollMs);
        if (prepare != nullptr)
            prepare();

        auto* peer = window.getPeer();
        const auto now = peer != nullptr ? window.getScreenBounds() : juce::Rectangle<int>();
        // Component::contains asks the display too, as the delivery of a mouse event does.
        const bool shown = peer != nullptr && window.isOnDesktop() && window.isShowing()
                           && peer->getBounds() == now && ! now.isEmpty()
                           && window.contains (window.getLocalBounds().getCentre())
                           && window.contains (window.getLocalBounds().getBottomRight() - juce::Point<int> (1, 1));
        stable = shown && placed() && now == last ? stable + 1 : 0;
        last = now;
    }
    return true;
}
} // namespace

bool waitUntilSettled (juce::Component& window, int timeoutMs)
{
    return settle (window, timeoutMs, {}, [] { return true; });
}

bool showSettled (juce::DocumentWindow& window, juce::Component& content, int width, int height, int timeoutMs)
{
    window.setVisible (true);
    window.toFront (false);

    return settle (
        window, timeoutMs,
        [&]
        {
            // The window manager sometimes answers the first mapping with a default size.
            if (window.getPeer() != nullptr && content.getLocalBounds() != juce::Rectangle<int> (width, height))
                window.setContentComponentSize (width, height);
        },
        [&]
        {
            const auto shownContent = content.getScreenBounds();
            return content.isShowing() && shownContent.getWidth() == width && shownContent.getHeight() == height;
        });
}

MouseArrivals::MouseArrivals (juce::Component& watched) : component (&watched)
{
    watched.addMouseListener (this, true);
}

MouseArrivals::~MouseArrivals()
{
    if (auto* c = component.getComponent())
        c->removeMouseListener (this);
}
} // namespace testsupport
