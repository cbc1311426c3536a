#pragma once

#include "kit/KitClock.h"
#include "kit/animation/EaseComponentAnimator.h"

#include <functional>

class GenericAppDocument;
class LayerManager;
class MainLayout;
class SettingsStore;
class SxTool;

/** Slides the right-hand panel out and in with the arrow buttons, toggles both
    side panels (the "Hide Panels" command), and handles the key states the
    main component sees: Tab and the space bar, which borrows the pan tool while
    it is held. Message thread only. */
class SidePanels : private KitMultiTimer
{
public:
    /** What the panels and the key handling need of the main component. */
    struct Host
    {
        /** The main component: a panel beyond its edge is hidden. */
        juce::Component& window;
        std::function<SettingsStore&()> getUserSettings;
        std::function<bool()> areControlsEnabled;
        std::function<GenericAppDocument*()> getDocument;
        std::function<LayerManager*()> getLayerManager;
        /** The active canvas tool, and making another one active. */
        std::function<SxTool*()> getCurrentTool;
        std::function<void (SxTool*)> setActiveTool;
        /** True while a threaded or full-resolution render runs. */
        std::function<bool()> isBusyRendering;
    };

    SidePanels (Host host, MainLayout& layout);
    ~SidePanels() override;

    /** "arrowRightButton": slides the panel out beyond the right edge. Ignored while it moves. */
    void hidePanel();
    /** "leftArrowButton": slides the panel back in. Ignored while it moves. */
    void showPanel();
    /** Both hidden: show both; else hide whichever shows. */
    void togglePanels();
    /** At start: slides open the style browser and the right-hand panel that
        the settings say were open when the program last ran (both by default). */
    void restoreOpenPanels();

    bool isPanelMoving() const;
    bool isPanelHidden() const;
    bool isBrowserHidden() const;

    /** The main component's key-state handling; the result is keyStateChanged's. */
    bool keyStateChanged (bool isKeyDown);

    /** The pan tool is borrowed while the space bar is held. */
    bool isPanBorrowed() const noexcept { return panBorrowed; }

    EaseComponentAnimatorLinkedBottomToTopComponent& getAnimator() noexcept { return animator; }

    /** Which keys are down now; tests replace the windowing system's answer. */
    std::function<bool (int keyCode)> isKeyDown = [] (int keyCode) { return juce::KeyPress::isKeyCurrentlyDown (keyCode); };

    /** Timer identifiers: the panel has slid out, has slid in. */
    static constexpr int panelHiddenTimer = 100, panelShownTimer = 101;
    /** A panel's slide is short enough not to hold up work; the arrow fades in
        after it, slower, so the eye follows the panel first. */
    static constexpr int slideMs = 150, arrowFadeInMs = 300;
    static constexpr const char* openedSetting = "effectControlComponentOpened";

private:
    void timerCallback (int timerId) override;

    Host host;
    MainLayout& layout;
    EaseComponentAnimatorLinkedBottomToTopComponent animator;
    SxTool* toolBeforePan = nullptr;
    bool panBorrowed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SidePanels)
};
