/*
 * Rebuilds the adjust panel around one layer: ensureTabController makes and links the tab
 * controller, then the layer creates its controls and its tabs are added and selected. Selection,
 * effect switch and page rebuild are separate entries into these shared steps, differing in
 * whether old tabs are cleared first and how the tool row is treated. The layers own the pages and
 * add-ons, so this code only attaches and detaches them.
 */
#include "app/layers/AdjustPanel.h"

#include "kit/layout/SxBounds.h"
#include "kit/tabs/SxTabSegmentController.h"
#include "kit/tabs/SxToolTabController.h"
#include "layers/stack/Layer.h"
#include "layers/stack/LayerManager.h"

namespace
{
// The width is halved in whole numbers: 301 gives "((parent.width / 2) - 150), 0, left + 301,
// top+parent.height".
juce::String addonBounds (int width)
{
    // Centred in the container: half the width left of the middle.
    return juce::String::formatted ("((parent.width / 2) - %d), 0, left + %d, top+parent.height", width / 2, width);
}

juce::String toolRowBounds (const AdjustPanelParts& parts)
{
    // The row starts right under the arrow button, or at the top edge when there is none.
    const int arrowHeight = parts.leftArrowButton != nullptr ? parts.leftArrowButton->getHeight() : 0;
    return "0, " + juce::String (arrowHeight) + ", effectControlComponent.left, top+30";
}
} // namespace

AdjustPanel::~AdjustPanel() = default;

juce::String AdjustPanel::captionFor (const Layer& layer, bool layerSelection)
{
    return layerSelection ? "ADJUST : " + layer.getTypeName() : layer.getTypeName();
}

// Starts at index 1 because layer 0 is the base, whose controls stay.
void AdjustPanel::clearLayerControls (LayerManager& manager)
{
    for (int i = 1; i < manager.getNumLayers(); ++i)
        if (auto* layer = manager.getLayer (i))
            layer->removeControls();
    if (tabController != nullptr)
        tabController->clearTabs();
}

void AdjustPanel::clearTabs()
{
    if (tabController != nullptr)
        tabController->clearTabs();
}

// The controller itself survives with its parent gone, so the next ensureTabController adds it to
// whichever panel is passed then.
void AdjustPanel::detachTabController()
{
    if (tabController == nullptr)
        return;
    tabController->clearTabs();
    if (auto* parent = tabController->getParentComponent())
        parent->removeChildComponent (tabController.get());
}

void AdjustPanel::ensureTabController (const AdjustPanelParts& parts)
{
    if (tabController == nullptr)
    {
        tabController = std::make_unique<SxMainTabController>();
        tabController->setName ("tabController");
    }
    // Comparing parents keeps repeated calls from adding the controller again, yet moves it when
    // the interface was rebuilt with another panel.
    if (parts.effectControlComponent != nullptr && tabController->getParentComponent() != parts.effectControlComponent)
    {
        parts.effectControlComponent->addAndMakeVisible (*tabController);
        SxBounds::set (*tabController, "0, 30, left + parent.width, top + parent.height");
    }
    if (parts.segmentController != nullptr)
    {
        // Each side points at the other, and both links are renewed on every call because the
        // segment controller may be a new one.
        tabController->tabBar = parts.segmentController;
        parts.segmentController->tabController = tabController.get();
    }
}

void AdjustPanel::fillPages (Layer& layer, const AdjustPanelParts& parts, bool layerSelection)
{
    if (parts.caption != nullptr)
        parts.caption->setText (captionFor (layer, layerSelection), juce::dontSendNotification);
    // The controls must exist before addPages asks the layer for its tabs.
    layer.createControls();
    if (tabController != nullptr)
        addPages (layer);
}

// Needs an existing tab controller and clears nothing itself, so tabs of an earlier layer have to
// be removed beforehand. The tab opened is the one at the layer's order number.
void AdjustPanel::addPages (Layer& layer)
{
    for (auto* tab : layer.getTabs())
        tabController->addTab (tab);
    tabController->layoutTabBar();
    tabController->selectTab (layer.getOrderNumber(), false);
    tabController->layer = &layer;
}

void AdjustPanel::showRebuiltPages (Layer& layer, const AdjustPanelParts& parts)
{
    ensureTabController (parts);
    tabController->clearTabs();
    addPages (layer);
}

bool AdjustPanel::placeAddonControls (Layer& layer, juce::Component& container)
{
    // A null add-on leaves the container untouched. Otherwise the width the add-on was created
    // with decides its centred position.
    auto* addon = layer.createAddonControls();
    if (addon == nullptr)
        return false;
    container.addAndMakeVisible (addon);
    SxBounds::set (*addon, addonBounds (addon->getWidth()));
    return true;
}

void AdjustPanel::showSelectedLayer (Layer* layer, const AdjustPanelParts& parts, bool layerSelection,
                                     bool touchInterface)
{
    if (layer == nullptr)
    {
        // With no layer only the tool tabs are rebuilt; caption, pages and add-on controls stay as
        // they were.
        if (parts.toolTabBar != nullptr)
            parts.toolTabBar->buildTabs (true, true);
        return;
    }
    // The first layer the user picks may come before any effect switch made the controller.
    ensureTabController (parts);
    // Old tabs are not cleared on this path, unlike in showSwitchedLayer; clearLayerControls or
    // clearTabs does that.
    fillPages (*layer, parts, layerSelection);

    if (touchInterface)
    {
        // In the touch interface the add-on is created but not put into the container here, so the
        // result is unused. Creating it comes before the tool tabs are rebuilt.
        layer->createAddonControls();
        if (parts.toolTabBar != nullptr)
            parts.toolTabBar->buildTabs (true, true);
    }
    else if (parts.addonContainer != nullptr)
    {
        // removeAllChildren detaches without deleting, which matters as the previous add-on
        // belongs to its layer.
        parts.addonContainer->removeAllChildren();
        placeAddonControls (*layer, *parts.addonContainer);
    }
    if (! layerSelection && parts.caption != nullptr)
        parts.caption->setText (layer->getTypeName(), juce::dontSendNotification);
}

void AdjustPanel::showSwitchedLayer (Layer& layer, const AdjustPanelParts& parts, bool layerSelection,
                                     bool touchInterface)
{
    ensureTabController (parts);
    tabController->layer = &layer;
    tabController->clearTabs();
    fillPages (layer, parts, layerSelection);

    if (touchInterface)
    {
        layer.createAddonControls();
        if (parts.toolRow != nullptr)
        {
            SxBounds::set (*parts.toolRow, toolRowBounds (parts));
            parts.toolRow->setVisible (true);
        }
        if (parts.addonContainer != nullptr)
            parts.addonContainer->setVisible (true);
        if (parts.toolTabBar != nullptr)
            parts.toolTabBar->buildTabs (true, true);
        return;
    }
    // Without a container there is nowhere for an add-on, so the tool row keeps its place and
    // visibility too.
    if (parts.addonContainer == nullptr)
        return;
    parts.addonContainer->removeAllChildren();
    const bool hasAddon = placeAddonControls (layer, *parts.addonContainer);
    if (parts.toolRow != nullptr)
    {
        // A layer without an add-on still gets its row placed, 30 pixels above the top bar's
        // bottom, but hidden along with the container.
        SxBounds::set (*parts.toolRow, hasAddon ? toolRowBounds (parts)
                                                : juce::String ("0, topBar.bottom - 30, effectControlComponent.left, top+30"));
        parts.toolRow->setVisible (hasAddon);
    }
    parts.addonContainer->setVisible (hasAddon);
}
