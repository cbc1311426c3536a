#include "app/QeltMainWindow.h"

#include "app/GenericAppComponent.h"
#include "app/commands/MainCommands.h"
#include "app/ui/QueuedEventsWake.h"
#include "app/ui/WindowMaximise.h"

namespace
{
const juce::Colour windowBackground (0xffd3d3d3);
constexpr int titleBarPixels = 22;
constexpr double widthShare = 0.3, heightToWidth = 0.65;
constexpr int largestInitialWidth = 1920, smallestInitialHeight = 601;
// A stored state that starts so was maximised; the rest is the size it had before.
const juce::String maximisedPrefix = "fs ";
// The window manager has mapped and placed the new window before it is asked
// to maximise it, and has had as long again before its size is checked.
constexpr int maximiseDelayMs = 300, maximisedCheckMs = 300;
// How many checks after a maximise look at the window's size.
constexpr int maximiseChecks = 10;
// A change of state this soon after the window manager was asked again is its answer.
constexpr juce::uint32 askedAgainSettleMs = 2000;
} // namespace

juce::Point<int> QeltMainWindow::initialContentSize (int totalWidth)
{
    const int a = (int) (totalWidth * widthShare);
    const int width = juce::jmax (minimumWidth, juce::jmin (largestInitialWidth, a));
    const int height = juce::jmax (smallestInitialHeight, (int) (a * heightToWidth));
    return { width, height };
}

QeltMainWindow::QeltMainWindow (std::unique_ptr<GenericAppComponent> component)
    : juce::DocumentWindow ("QeltMainWindow", windowBackground, juce::DocumentWindow::allButtons, true)
{
    setResizable (true, false);
    setResizeLimits (minimumWidth, minimumHeight, maximumSide, maximumSide);
    setTitleBarHeight (titleBarPixels);

    mainComponent = component.get();
    mainComponent->initialise();
    mainComponent->buildUserInterface();
    mainComponent->setTopBarTooltips();

    const auto total = juce::Desktop::getInstance().getDisplays().getTotalBounds (true);
    const auto size = initialContentSize (total.getWidth());
    mainComponent->setSize (size.x, size.y);

    // A replay for the filter plug-in, or a run that start-up ended, shows
    // nothing: off the desktop, since the framework maps a desktop window as
    // soon as it recreates it for the native title bar.
    if (! mainComponent->showsMainWindow())
        removeFromDesktop();

    // The native title bar comes first, so that the window fits the content
    // without the frame the framework draws for its own title bar.
    setUsingNativeTitleBar (true);
    setContentOwned (component.release(), true);
    centreWithSize (getWidth(), getHeight());

    windowLookAndFeel = std::make_unique<SxMainWindowLookAndFeel>();
    setLookAndFeel (windowLookAndFeel.get());

    if (auto* commands = mainComponent->getCommands())
    {
        setMenuBar (commands);
        commands->attachKeysTo (*this);
    }

    if (auto* settings = mainComponent->getSettings())
    {
        auto& user = settings->getUserSettings();
        const auto state = user.getValue ("windowSavedState", {});
        restoreMaximised = state.startsWith (maximisedPrefix);
        normalState = restoreMaximised ? state.substring (maximisedPrefix.length()) : state;
        storedMaximised = restoreMaximised;
        // The size before maximising comes back first, so un-maximising returns to it.
        if (normalState.isNotEmpty())
            restoreWindowStateFromString (normalState);
        user.setValue ("freshProject", true);
    }

    if (mainComponent->showsMainWindow())
        setVisible (true);
    if (restoreMaximised && mainComponent->showsMainWindow())
    {
        // Asked once the window manager has mapped and placed the window: a
        // request that comes with the mapping can be undone by the placement.
        juce::Component::SafePointer<QeltMainWindow> self (this);
        juce::Timer::callAfterDelay (maximiseDelayMs, [self]
        {
            if (self != nullptr)
            {
                windowmaximise::maximise (*self);
                self->maximiseChecksLeft = maximiseChecks;
            }
        });
    }
    windowStateRestored = mainComponent->getSettings() != nullptr;
    if (windowStateRestored)
        startTimer (maximisedCheckMs);
}

QeltMainWindow::~QeltMainWindow()
{
    stopTimer();
    if (auto* commands = mainComponent != nullptr ? mainComponent->getCommands() : nullptr)
        commands->detachKeysFrom (*this);
    setMenuBar (nullptr);
    clearContentComponent();
    mainComponent = nullptr;
    setLookAndFeel (nullptr);
}

void QeltMainWindow::storeWindowState()
{
    if (mainComponent == nullptr || ! windowStateRestored)
        return;
    if (auto* settings = mainComponent->getSettings())
    {
        // While maximised the framework reports the maximised bounds as the
        // window's own: the size from before is kept, marked maximised. A
        // maximise asked for at start counts until the window manager has done
        // it, and so does one asked again (the window manager restores and
        // maximises the window, and the bounds between are neither size).
        const bool nowMaximised = windowmaximise::isMaximised (*this);
        if (nowMaximised)
            restoreMaximised = false;
        const bool maximised = nowMaximised || restoreMaximised || askedAgainLately (juce::Time::getMillisecondCounter());
        const auto current = getWindowStateAsString();
        if (! maximised && current != normalState)
        {
            olderNormalState = normalState;
            normalState = current;
        }
        else if (maximised && ! storedMaximised && current == normalState && olderNormalState.isNotEmpty())
        {
            // Recorded as the normal size a moment before the window manager
            // marked the window maximised: the size before is the older one.
            normalState = olderNormalState;
        }
        storedMaximised = maximised;
        auto& user = settings->getUserSettings();
        user.setValue ("windowSavedState", maximised ? maximisedPrefix + normalState : normalState);
        user.saveIfNeeded();
    }
}

bool QeltMainWindow::askedAgainLately (juce::uint32 now) const
{
    return askedAgainAtMs != 0 && now - askedAgainAtMs <= askedAgainSettleMs;
}

void QeltMainWindow::timerCallback()
{
    // The frame can become known without a move or resize of the window.
    fitLimitsToFrame();
    const bool maximised = windowmaximise::isMaximised (*this);
    const auto now = juce::Time::getMillisecondCounter();
    // A placement of the framework's that crosses the window manager's answer
    // leaves the window marked maximised at its old size: the framework sends the
    // window's bounds again at its first paint, and at the first paint after a few
    // idle seconds. Whoever maximised it (the start, or the user at the title
    // bar), the size is checked a few times and the window manager asked again.
    const bool becameMaximised = maximised && ! maximisedAtLastCheck;
    maximisedAtLastCheck = maximised;
    if (becameMaximised && maximiseChecksLeft == 0 && ! askedAgainLately (now))
        maximiseChecksLeft = maximiseChecks;
    if (maximised && maximiseChecksLeft > 0)
    {
        --maximiseChecksLeft;
        if (! windowmaximise::fillsDisplay (*this))
        {
            windowmaximise::maximise (*this, true);
            askedAgainAtMs = now;
        }
    }
    if (maximised != storedMaximised && ! restoreMaximised)
        storeWindowState();
    // The checks above wait for replies, and so may the framework: events that
    // came before a reply are delivered now, not at the next input.
    queuedevents::wakeReader (*this);
}

void QeltMainWindow::fitLimitsToFrame()
{
    auto* peer = getPeer();
    auto* limits = getConstrainer();
    if (peer == nullptr || limits == nullptr)
        return;
    const auto frame = peer->getFrameSizeIfPresent();
    if (! frame)
        return;
    const int sides = frame->getLeftAndRight(), ends = frame->getTopAndBottom();
    if (limits->getMinimumWidth() == minimumWidth + sides && limits->getMinimumHeight() == minimumHeight + ends)
        return;
    // A window below the new limits (a size stored by an older run) grows to them here.
    setResizeLimits (minimumWidth + sides, minimumHeight + ends, maximumSide + sides, maximumSide + ends);
}

void QeltMainWindow::moved()
{
    fitLimitsToFrame();
    storeWindowState();
    juce::DocumentWindow::moved();
}

void QeltMainWindow::resized()
{
    fitLimitsToFrame();
    storeWindowState();
    juce::DocumentWindow::resized();
}

void QeltMainWindow::closeButtonPressed()
{
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}
