#include "app/QeltMainWindow.h"

#include "app/GenericAppComponent.h"
#include "app/commands/MainCommands.h"
#include "app/ui/WindowMaximise.h"

namespace
{
const juce::Colour windowBackground (0xffd3d3d3);
constexpr int titleBarPixels = 22;
constexpr double widthShare = 0.3, heightToWidth = 0.65;
constexpr int largestInitialWidth = 1920, smallestInitialHeight = 601;
// A stored state that starts so was maximised; the rest is the size it had before.
const juce::String maximisedPrefix = "fs ";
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
        // The size before maximising comes back first, so un-maximising returns to it.
        if (normalState.isNotEmpty())
            restoreWindowStateFromString (normalState);
        user.setValue ("freshProject", true);
    }

    setVisible (true);
    if (restoreMaximised)
        windowmaximise::maximise (*this);
    windowStateRestored = mainComponent->getSettings() != nullptr;
}

QeltMainWindow::~QeltMainWindow()
{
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
        // maximise asked for at start counts until the window manager has done it.
        const bool nowMaximised = windowmaximise::isMaximised (*this);
        if (nowMaximised)
            restoreMaximised = false;
        const bool maximised = nowMaximised || restoreMaximised;
        if (! maximised)
            normalState = getWindowStateAsString();
        auto& user = settings->getUserSettings();
        user.setValue ("windowSavedState", maximised ? maximisedPrefix + normalState : normalState);
        user.saveIfNeeded();
    }
}

void QeltMainWindow::moved()
{
    storeWindowState();
    juce::DocumentWindow::moved();
}

void QeltMainWindow::resized()
{
    storeWindowState();
    juce::DocumentWindow::resized();
}

void QeltMainWindow::closeButtonPressed()
{
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}
