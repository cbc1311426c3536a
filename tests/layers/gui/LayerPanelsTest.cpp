/*
 * Checks how a layer's panel is built and taken down: the pages that createControls makes, the
 * removal of shown controls when a layer is deleted or a document is restored, and the way a combo
 * box choice travels to a layer's add-ons. showControls puts the pages and the add-on container
 * into the fake shell's container, and the tests count that container's children to see what is
 * left.
 */
#include "../LayerTestSupport.h"

#include "kit/selectors/SxComboBox.h"
#include "kit/SxComponent.h"
#include "kit/tabs/SxMainTabController.h"

#include <gtest/gtest.h>

using namespace layertest;

namespace
{
// Lets a test choose the tab count and the header flag that createControls works from.
class TabbedLayer final : public StandInLayer
{
public:
    TabbedLayer (int count, bool header) : StandInLayer ("CorvellaPaintLayer", "Paint", 0), tabCount (count), tabHeader (header) {}
    int getTabCount() const override { return tabCount; }
    bool usesTabHeader() const override { return tabHeader; }

    const int tabCount;
    const bool tabHeader;
};

/** Shows the layer's panel the way the main component does: the pages and the
    add-on container become children of the shell's control container. */
void showControls (Layer& layer, juce::Component& container)
{
    layer.createControls();
    for (auto* tab : layer.getTabs())
        container.addAndMakeVisible (tab);
    // The add-on container joins the shell before its controls are made, so they are created
    // inside a panel that already has its parent.
    container.addAndMakeVisible (layer.getAddonContainer());
    layer.createAddonControls();
}
} // namespace

TEST (LayerPanels, CreateTabsMakesNamedPagesWithOnlyTheFirstVisible)
{
    // A layer without tabs still gets one page named "0", the same as a layer with one tab.
    const struct { int count; bool header; juce::StringArray names; } cases[] = {
        { 0, false, { "0" } },
        { 1, true, { "0" } },
        { 3, true, { "0", "1", "2" } },
    };

    for (auto& c : cases)
    {
        TabbedLayer layer (c.count, c.header);
        layer.createControls();
        auto tabs = layer.getTabs();
        // Stops here on a wrong count, because the loop below indexes c.names by page.
        ASSERT_EQ (tabs.size(), c.names.size()) << c.count;

        for (int i = 0; i < tabs.size(); ++i)
        {
            EXPECT_EQ (tabs[i]->getName(), c.names[i]);
            EXPECT_EQ (tabs[i]->getBounds(), juce::Rectangle<int> (0, 0, 256, 1000));
            EXPECT_EQ (tabs[i]->isVisible(), i == 0);
        }

        layer.removeControls();
        EXPECT_EQ (layer.getTabs().size(), 0);
    }
}

TEST (LayerPanels, DeletingALayerTakesItsShownControlsDown)
{
    FakeLayerShell shell;
    StandInPrototypes prototypes;
    Stack stack (nullptr, &shell);
    juce::StringArray log;
    auto* layer = stack.add ("CorvellaPaintLayer");
    layer->adoptAddon (std::make_unique<RecordingAddon> (layer, "brush", log));
    showControls (*layer, shell.controlContainer);
    // One page and the add-on container make two children.
    ASSERT_EQ (shell.controlContainer.getNumChildComponents(), 2);

    // The layer pointer is dead after this call, so the checks read only the container and the
    // log.
    stack.manager.deleteLayer (layer);
    EXPECT_EQ (shell.controlContainer.getNumChildComponents(), 0);
    EXPECT_TRUE (log.contains ("brush:remove"));
}

TEST (LayerPanels, OpeningADocumentOverShownControlsLeavesNoneBehind)
{
    FakeLayerShell shell;
    StandInPrototypes prototypes;
    Stack stack (nullptr, &shell);
    auto* layer = stack.add ("CorvellaPaintLayer");
    showControls (*layer, shell.controlContainer);
    stack.manager.selectLayer (layer, true);

    SxPropertySet document;
    stack.manager.saveDocument (document, nullptr);
    stack.manager.restoreDocument (document, nullptr, nullptr);
    EXPECT_EQ (shell.controlContainer.getNumChildComponents(), 0);
    EXPECT_EQ (stack.manager.getNumLayers(), 2);

    // Removing again after the panel went is harmless.
    stack.manager.getLayer (1)->removeControls();
    stack.manager.getLayer (1)->removeControls();
}

TEST (LayerPanels, ComboBoxChoiceReachesTheLayerAndItsAddOns)
{
    juce::StringArray log;
    StandInLayer layer ("CorvellaPaintLayer", "Paint", 0);
    RecordingAddon addon (&layer, "brush", log);
    SxComboBox box ("blendComboBox", 120, false);
    box.addItem ("Color", 1);
    box.addItem ("Tint", 2);
    box.comboBoxCallback = &layer.getWidgetListener();

    // The argument is an item id, not a zero-based index: 2 picks "Tint".
    box.chooseItem (2);
    EXPECT_EQ (box.getSelectedId(), 2);
    // The whole log is compared, so a second report from the same choice would fail here.
    EXPECT_EQ (log.joinIntoString (" "), "brush:changed");
}
