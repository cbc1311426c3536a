/*
 * Lays out a bar of borrowed tool buttons and swaps the options panel of the tool in use into an
 * area beside them. buildTabs tears the bar down and makes it anew from what the source reports,
 * then picks a current tool and activates it through the source. Placing a button also makes the
 * bar that tool's callback, so later activations arrive in toolActivated, which changes the panel
 * without a rebuild.
 */
#include "kit/tabs/SxToolTabController.h"

#include "kit/looks/KitImages.h"
#include "kit/layout/SxBounds.h"
#include "kit/buttons/SxImageComponent.h"

SxToolTabController::SxToolTabController (SxToolBarSource* source) : layerManager (source) {}

SxToolTabController::~SxToolTabController()
{
    releaseBorrowed();
}

void SxToolTabController::emptyOptionsArea()
{
    if (optionsArea != nullptr)
        optionsArea->removeAllChildren();
}

void SxToolTabController::releaseBorrowed()
{
    emptyOptionsArea();

    for (auto* tool : borrowedTools)
        removeChildComponent (tool);

    borrowedTools.clear();
}

void SxToolTabController::buildTabs (bool includeLayerTools, bool showOptions)
{
    constexpr int toolTop = 3, toolSize = 24, dividerGap = 3, optionsGap = 20;

    // The tools are taken out, never deleted; what the bar made itself goes.
    releaseBorrowed();

    // Counts down because each removal shifts the later indexes. The options area and the blocker
    // are held by unique_ptr, so deleting them here would free them twice.
    for (int i = getNumChildComponents(); --i >= 0;)
    {
        auto* child = getChildComponent (i);
        removeChildComponent (child);

        if (child != optionsArea.get() && child != blockingComponent.get())
            delete child;
    }

    if (blockingComponent != nullptr)
        addAndMakeVisible (blockingComponent.get(), -1);

    if (layerManager == nullptr)
        return;

    const auto documentTools = layerManager->getDocumentTools();
    SxToolLayer* layer = layerManager->getNumSelectedLayers() == 1 ? layerManager->getSelectedLayer() : nullptr;
    const auto layerTools = layer != nullptr ? layer->getTools() : juce::Array<SxToolBarItem*>();

    if (documentTools.isEmpty() && layerTools.isEmpty())
    {
        optionsArea = nullptr;
        return;
    }

    // The lists are searched by address only, so a pointer to a tool that is no longer listed is
    // dropped before isActive is called on it below.
    if (currentTool != nullptr && ! documentTools.contains (currentTool) && ! layerTools.contains (currentTool))
        currentTool = nullptr;

    // A current tool that is still active wins over the layer's choice; otherwise the order is the
    // layer's tool, the default tool, then the layer's first.
    if (layer != nullptr && layer->getCurrentTool() != nullptr && (currentTool == nullptr || ! currentTool->isActive()))
        currentTool = layer->getCurrentTool();

    if (currentTool == nullptr)
        currentTool = layerManager->getDefaultTool();

    if (currentTool == nullptr && ! layerTools.isEmpty())
        currentTool = layerTools.getFirst();

    int x = 0;
    const auto place = [this, &x] (SxToolBarItem* tool)
    {
        auto& c = tool->getToolComponent();
        addAndMakeVisible (c, -1);
        borrowedTools.add (&c);
        tool->toolCallback = this;
        SxBounds::set (c, juce::String (x) + ", " + juce::String (toolTop) + ", left + " + juce::String (toolSize)
                              + ", top + " + juce::String (toolSize));
        x += toolStep;
    };

    for (auto* tool : documentTools)
        place (tool);

    if (includeLayerTools)
        for (auto* tool : layerTools)
            place (tool);

    // With three tools at 0, 39 and 78, x is 117 here, so the divider lands at 120 and the options
    // area at 140.
    x += dividerGap;
    auto* divider = new SxImageComponent ({});
    divider->setImage (kitimages::get ("icon_vert_divider"), juce::RectanglePlacement::stretchToFit);
    addAndMakeVisible (divider);
    SxBounds::set (*divider, juce::String (x) + ", 3, left + 2, top + 23");

    optionsArea = std::make_unique<SxComponent> ("toolInsideUIComponent");
    addChildComponent (optionsArea.get());
    SxBounds::set (*optionsArea, juce::String (x + optionsGap) + ", 0, left + parent.width, top + 24 + 3");
    optionsArea->setVisible (showOptions);

    // The buttons were added after the blocker and would otherwise lie above it and take clicks.
    if (blockingComponent != nullptr)
        blockingComponent->toFront (false);

    if (currentTool != nullptr)
    {
        auto* tool = currentTool;
        layerManager->setActiveTool (tool);

        // If setActiveTool led to toolActivated, the panel is already in place; if it did not, the
        // panel is added here.
        if (auto* options = tool->getToolUIComponent(); options != nullptr && optionsArea != nullptr
                                                         && options->getParentComponent() != optionsArea.get())
            optionsArea->addAndMakeVisible (options, -1);
    }
}

void SxToolTabController::toolActivated (SxToolBarItem* tool, bool active)
{
    // Deactivating a tool empties the area too, so in a switch the old tool's deactivation must
    // come before the new tool's activation.
    emptyOptionsArea();

    if (! active || tool == nullptr || optionsArea == nullptr)
        return;

    // Only document tools are remembered here; a layer's choice is read back from the layer on the
    // next rebuild.
    if (layerManager != nullptr && layerManager->getDocumentTools().contains (tool))
        currentTool = tool;

    if (auto* options = tool->getToolUIComponent())
        optionsArea->addAndMakeVisible (options, -1);
}

void SxToolTabController::enablementChanged()
{
    // Dropping the old blocker first keeps a repeated disable from stacking two. isEnabled also
    // counts the parents' state, so disabling a parent brings the blocker up as well.
    blockingComponent = nullptr;

    if (! isEnabled())
    {
        blockingComponent = std::make_unique<SxComponent> ("blockingComponent");
        addAndMakeVisible (blockingComponent.get(), -1);
        SxBounds::set (*blockingComponent, "0, 0, left + parent.width, top + parent.height");
    }
}
