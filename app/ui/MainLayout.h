#pragma once

#include "core/SettingsStore.h"
#include "kit/KitClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class GenericAppDocument;
class LayerController;
class LayerShell;
class PresetManager;
class SxColorComponent;
class SxComponent;
class SxMainTabController;
class SxPanTool;
class SxTabSegmentController;

/** What the layout needs to know of the layer groups; the main component fills it in. */
struct LayerGroupSummary
{
    int numGroups = 1;
    int currentIndex = 0;
    juce::String currentName;
    /** Layer types in the current group: one type leaves nothing to randomise. */
    int currentLayerTypes = 0;
};

/** The resizer between the layer list and the adjustment area. A move lays out
    the split again through the main component (which also stores it), instead
    of the framework's resizing of the bar's parent. */
class SplitResizerBar final : public juce::StretchableLayoutResizerBar
{
public:
    SplitResizerBar (juce::StretchableLayoutManager& layout, juce::Component& owner);
    void paint (juce::Graphics& g) override;
    void hasBeenMoved() override;

private:
    juce::Component& owner;
};

/** Builds the main window's widget tree into the main component and keeps the
    one code-driven layout, the split of the right-hand panel between the layer
    list and the adjustment area. Everything else is placed by bounds
    expressions, so a window resize moves it without code.

    Owns every widget it makes (they are children of the main component or of
    the panels); it is destroyed before the document view. Message thread only. */
class MainLayout : private KitMultiTimer,
                   private juce::ComponentListener
{
public:
    /** What the layout needs of the main component. */
    struct Host
    {
        /** The main component: the widgets go in it, and a move of the split
            lays it out again (its resized). */
        juce::Component& window;
        /** The pan tool switches itself on and off through it, as a layer's tools do. */
        LayerShell& toolShell;
        std::function<SettingsStore&()> getUserSettings;
        std::function<void (bool shown)> showTooltips;
        std::function<bool (int kind)> isHostMode;
        /** The document view, the style browser and the layer list the main
            component owns; the layout only places them. */
        std::function<GenericAppDocument*()> getDocument;
        std::function<PresetManager*()> getStyleBrowser;
        std::function<LayerController*()> getLayerList;
        std::function<void()> focusDocumentView, disableControls;
    };

    explicit MainLayout (Host host);
    ~MainLayout() override;

    /** What the window's buttons do when clicked, each given its button. The
        main component sets them; one left empty makes its button do nothing. */
    struct ButtonActions
    {
        using Action = std::function<void (juce::Component& button)>;
        Action getPhoto, savePhoto, crop, undo, redo, info, products, news;
        /** The arrows that slide the right-hand panel out and back in. */
        Action hidePanel, showPanel;
        /** The adjust panel's button that randomises the current style's settings. */
        Action randomizeEffect;
        /** The original button's press, its release and the mouse leaving it while held. */
        Action original;
    };
    ButtonActions actions;

    /** Builds everything once; the layer groups decide the browser's height. */
    void build (const LayerGroupSummary& groups);
    bool isBuilt() const noexcept { return outerPanel != nullptr; }

    /** Lays the layer list, the bar and the adjustment area out inside the
        outer panel; with store the proportions go to the settings. */
    void layoutSplit (bool store);

    /** The style browser's height for the host kind and number of groups. */
    static int browserHeight (int numGroups, bool handOverHost);

    /** The stored proportions (negative, as the layout manager keeps them),
        passed through 32-bit floats. */
    static double storedLayerShare (SettingsStore& settings);
    static double storedControlShare (SettingsStore& settings);

    juce::StretchableLayoutManager& getSplit() noexcept { return split; }

    /** A positioner whose component leaves its parent evaluates "parent" in vain:
        a tree about to be taken apart keeps its pixel bounds instead. */
    static void dropAllPositioners (juce::Component& root);

    juce::Component* topBar = nullptr;
    SxColorComponent* outerPanel = nullptr;
    SxComponent* adjustArea = nullptr;
    LayerController* layerList = nullptr;
    PresetManager* styleBrowser = nullptr;
    SplitResizerBar* resizerBar = nullptr;
    SxTabSegmentController* tabBar = nullptr;
    SxPanTool* panTool = nullptr;
    juce::Button* arrowRightButton = nullptr;
    juce::Button* leftArrowButton = nullptr;
    juce::Button* randomizeEffectButton = nullptr;

    static constexpr int topBarHeight = 33;
    /** The document view takes the keyboard focus again once the window shows. */
    static constexpr int focusTimer = 9000, focusDelayMs = 600;
    static constexpr int panelWidth = 256;
    static constexpr int barHeight = 8;
    static constexpr double defaultLayerShare = -0.25, defaultControlShare = -0.75;
    static constexpr double smallestShare = -0.25, largestShare = -0.8;

private:
    void timerCallback (int timerId) override;
    /** The right-hand panel resized: the split follows without being stored. */
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void buildTopBar();
    void buildTopBarButtons();
    void buildStyleBrowser (const LayerGroupSummary& groups);
    void buildRightPanel (const LayerGroupSummary& groups);
    void buildArrows();
    void buildSubToolBar();
    void buildPanTool();
    /** The button runs action (read at the click) from actions. */
    void wire (juce::Button& button, ButtonActions::Action ButtonActions::* action);

    template <class T>
    T* own (std::unique_ptr<T> c)
    {
        auto* raw = c.get();
        owned.add (c.release());
        return raw;
    }

    Host host;
    /** The main component (host.window). */
    juce::Component& owner;
    juce::StretchableLayoutManager split;
    // Deleted newest first: children go before the panels that hold them.
    juce::OwnedArray<juce::Component> owned;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainLayout)
};
