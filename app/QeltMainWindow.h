#pragma once

#include "kit/looks/SxMainWindowLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class GenericAppComponent;

/** The program's only top-level window. Its constructor runs the second half
    of start-up: the main component initialises itself and builds its
    interface, is sized from the displays, and the saved position comes back.
    Every move and resize after that is written to the settings file at once;
    the close button asks the application to quit. */
class QeltMainWindow : public juce::DocumentWindow,
                       private juce::Timer
{
public:
    explicit QeltMainWindow (std::unique_ptr<GenericAppComponent> mainComponent);
    ~QeltMainWindow() override;

    GenericAppComponent* getMainComponent() const noexcept { return mainComponent; }

    /** The main component's first size for displays whose user areas span
        totalWidth pixels: 30 % of it within 1024 to 1920 wide, 65 % of that
        30 % (before the limits) and at least 601 high. */
    static juce::Point<int> initialContentSize (int totalWidth);

    static constexpr int minimumWidth = 1024, minimumHeight = 660, maximumSide = 15000;

    void moved() override;
    void resized() override;
    void closeButtonPressed() override;

private:
    void storeWindowState();
    /** The framework counts the size limits with the window manager's frame,
        the window's own size without it: once the frame is known the limits
        grow by it, so the smallest window is as wide as the first one counts. */
    void fitLimitsToFrame();
    /** The window manager was asked to maximise the window again a moment ago. */
    bool askedAgainLately (juce::uint32 now) const;
    /** The window manager can maximise or restore without a resize reaching
        the window first: its state is looked at now and then as well, and
        events the display sent but nobody read yet are delivered. */
    void timerCallback() override;

    GenericAppComponent* mainComponent = nullptr; // owned as the window's content
    std::unique_ptr<SxMainWindowLookAndFeel> windowLookAndFeel;
    /** Set once the saved state is restored; before that, moves are not recorded. */
    bool windowStateRestored = false;
    /** The last stored state while the window was not maximised, and the one
        before it (a resize can arrive before the window manager marks the
        window maximised, and is then taken back). */
    juce::String normalState, olderNormalState;
    bool storedMaximised = false;
    int maximiseChecksLeft = 0;
    /** What the last check saw, and when the window manager was last asked again. */
    bool maximisedAtLastCheck = false;
    juce::uint32 askedAgainAtMs = 0;
    /** The stored state was maximised; cleared once the window manager has maximised it. */
    bool restoreMaximised = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QeltMainWindow)
};
