#pragma once

#include "kit/tabs/SxMainTabController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class Layer;
class LayerManager;
class SxTabSegmentController;
class SxToolTabController;

/** The panels the adjust panel fills; each may be missing until the main
    interface builds it, and whatever is missing is skipped. */
struct AdjustPanelParts
{
    juce::Component* effectControlComponent = nullptr;
    juce::Label* caption = nullptr;
    juce::Component* addonContainer = nullptr;
    SxToolTabController* toolTabBar = nullptr;
    juce::Component* toolRow = nullptr;
    SxTabSegmentController* segmentController = nullptr;
    juce::Component* leftArrowButton = nullptr;
};

/** Fills the adjust panel with the pages of the chosen layer: the caption
    "ADJUST : <type>", the layer's tabs in the main tab controller, and its
    add-on controls beside the tool row. Owns the tab controller, which it
    makes on first use. Message thread only. */
class AdjustPanel
{
public:
    AdjustPanel() = default;
    ~AdjustPanel();

    /** Every layer above the base removes its controls and the tabs are cleared. */
    void clearLayerControls (LayerManager& manager);

    /** The panel after the selection in the layer list changed (null: none). */
    void showSelectedLayer (Layer* layer, const AdjustPanelParts& parts, bool layerSelection, bool touchInterface);

    /** The panel after the effect was switched to a new layer: makes the tab
        controller when needed, then the caption, pages and add-on controls. */
    void showSwitchedLayer (Layer& layer, const AdjustPanelParts& parts, bool layerSelection, bool touchInterface);

    /** The layer made its pages again while they were shown: they take the
        place of the old ones (gone with the layer's old controls); the caption
        and the add-on controls stay as they are. */
    void showRebuiltPages (Layer& layer, const AdjustPanelParts& parts);

    /** The caption text for the layer's type. */
    static juce::String captionFor (const Layer& layer, bool layerSelection);

    /** Takes every page out of the tab controller (the layers own them). */
    void clearTabs();

    /** Empties the tab controller and takes it out of the panel it sits in: the
        panel deletes its children when it goes, and the controller is ours. */
    void detachTabController();

    SxMainTabController* getTabController() const noexcept { return tabController.get(); }

private:
    void ensureTabController (const AdjustPanelParts& parts);
    void addPages (Layer& layer);
    void fillPages (Layer& layer, const AdjustPanelParts& parts, bool layerSelection);
    /** Puts the layer's add-on component into the container; false when it makes none. */
    static bool placeAddonControls (Layer& layer, juce::Component& container);

    std::unique_ptr<SxMainTabController> tabController;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AdjustPanel)
};
