/*
 * Tests two kinds of tab bar. In the first, a segment bar and a page controller point at each
 * other: a click on the bar selects a page, records its index in the layer's store and floats the
 * page's name above the tab. In the second, a tool bar gathers tools from a source and shows the
 * buttons of all of them but the options of only the current one. Pages and tools are borrowed by
 * the controllers and stay owned by the tests, so several tests check who is still alive or
 * attached after something is destroyed.
 */
#include "KitTestHelpers.h"
#include "RecordingKitShell.h"
#include "SteppedKitClock.h"
#include "kit/looks/KitImages.h"
#include "kit/tabs/SxMainTabController.h"
#include "kit/tabs/SxToolTabController.h"

#include <gtest/gtest.h>

namespace
{
// Keeps every index in order, so an empty list proves that nothing was stored.
struct RecordingLayer final : public SxTabIndexStore
{
    void setCurrentTabIndex (int index) override { recorded.push_back (index); }
    std::vector<int> recorded;
};

/** The floating caption's label anywhere under parent, or null. */
const juce::Label* findCaption (const juce::Component& parent)
{
    // Searches depth first: a child is checked before its own children, and the first match ends
    // the search.
    for (auto* child : parent.getChildren())
    {
        if (auto* label = dynamic_cast<const juce::Label*> (child); label != nullptr && label->getName() == "SxTabControllerMessageLabel")
            return label;
        if (auto* found = findCaption (*child))
            return found;
    }
    return nullptr;
}

// Two pages of one layer with 40 x 30 tab buttons (80 x 60 images), in a 300 x 200 panel.
struct TabFixture
{
    // Members are destroyed in reverse order, so the pages in owned go first, while the controller
    // that lists them still exists. The shell goes last.
    testsupport::RecordingKitShell shell;
    testsupport::SteppedKitClock clock;
    RecordingLayer layer;
    SxTabSegmentController bar;
    SxMainTabController pages;
    std::vector<std::unique_ptr<SxMainTabComponent>> owned;

    explicit TabFixture (int count)
    {
        // The images are in place before the first tab is added; the expected button size of 40 x
        // 30 is half of theirs.
        kitimages::setForTesting ("icon_tab_home", kittest::solidImage (80, 60, juce::Colours::grey));
        kitimages::setForTesting ("icon_tab_home_down", kittest::solidImage (80, 60, juce::Colours::cyan));
        bar.setBounds (0, 0, 300, 40);
        pages.setBounds (0, 40, 300, 200);
        shell.getMainComponent().addAndMakeVisible (bar);
        // Both links are set before any tab is added, since the tabs' buttons are held by the bar.
        bar.tabController = &pages;
        pages.tabBar = &bar;
        pages.layer = &layer;

        for (int i = 0; i < count; ++i)
        {
            owned.push_back (std::make_unique<SxMainTabComponent> (0, 0));
            // This name comes back as the button's caption and as the text that floats up after a
            // click.
            owned.back()->setName ("Page " + juce::String (i + 1));
            pages.addTab (owned.back().get());
        }

        pages.layoutTabBar();
    }

    ~TabFixture()
    {
        // The shell's main component must let go of the bar before the members are destroyed. The
        // images are cleared so that later tests do not find them.
        shell.getMainComponent().removeChildComponent (&bar);
        kitimages::clearForTesting();
    }
};
} // namespace

TEST (SxTabSegmentController, OneButtonHidesTheRowAndPaintsNoHighlight)
{
    TabFixture f (1);
    ASSERT_NE (f.bar.buttonRow, nullptr);
    // The row is still created for a single tab, only hidden, as there is nothing to choose
    // between.
    EXPECT_FALSE (f.bar.buttonRow->isVisible());
    EXPECT_TRUE (f.bar.getHighlightArea().isEmpty());
}

TEST (SxTabSegmentController, WithTwoButtonsTheHighlightIsWiderByHalfTheSpacingEachSide)
{
    TabFixture f (2);
    ASSERT_TRUE (f.bar.buttonRow->isVisible());
    // Row width 2 x 40 + 2 x 14 = 108, centred.
    EXPECT_EQ (f.bar.buttonRow->getBounds(), juce::Rectangle<int> (96, 0, 108, 40));
    auto* first = f.bar.getButton (0);
    // The left margin of 7 is half of the 14 pixel spacing, and y is (40 - 30) / 2 = 5.
    EXPECT_EQ (first->getPosition(), juce::Point<int> (7, 5));
    EXPECT_EQ (f.bar.getButton (1)->getX(), 7 + 40 + 14);
    // In the bar's coordinates the first button starts at 96 + 7 = 103. Half the spacing on each
    // side gives a highlight from 96 that is 54 wide, over the full height of the bar.
    EXPECT_EQ (f.bar.getHighlightArea(), juce::Rectangle<int> (96 + 7 - 7, 0, 40 + 14, 40));
}

TEST (SxTabSegmentController, LayingOutTwiceMakesOneRowAndClearingAllowsANewOne)
{
    TabFixture f (2);
    auto* row = f.bar.buttonRow.get();
    f.bar.layoutButtons();
    // The same pointer shows that the second layout reused the row and did not replace it.
    EXPECT_EQ (f.bar.buttonRow.get(), row);
    EXPECT_EQ (f.bar.getNumChildComponents(), 1);

    // Clearing goes through the page controller, yet it must empty the bar as well: both the row
    // and the buttons go.
    f.pages.clearTabs();
    EXPECT_EQ (f.bar.buttonRow, nullptr);
    EXPECT_EQ (f.bar.getNumButtons(), 0);

    // The pages come back with fresh buttons (the bar deleted the old ones).
    for (auto& p : f.owned)
        f.pages.addTab (p.get());
    f.pages.layoutTabBar();
    EXPECT_EQ (f.bar.getNumChildComponents(), 1);
    EXPECT_EQ (f.bar.getNumButtons(), 2);
    EXPECT_EQ (f.bar.getButton (1)->caption, "Page 2");
}

TEST (SxMainTabController, AClickRecordsTheSelectionAndSelectTabWithoutStoreNever)
{
    TabFixture f (3);
    // Laying out showed the first page without recording it.
    EXPECT_EQ (f.pages.selectedIndex, 0);
    EXPECT_TRUE (f.layer.recorded.empty());
    EXPECT_EQ (f.owned[0]->getAlpha(), 1.0f);
    EXPECT_EQ (f.owned[1]->getAlpha(), 0.0f);

    // The false means do not store: page and highlighted button change, but the layer hears
    // nothing.
    f.pages.selectTab (2, false);
    EXPECT_TRUE (f.layer.recorded.empty());
    EXPECT_EQ (f.owned[2]->getAlpha(), 1.0f);
    EXPECT_EQ (f.owned[0]->getAlpha(), 0.0f);
    EXPECT_EQ (f.bar.selectedButton, f.bar.getButton (2));

    // Goes the way of a real click, so this time the index is stored, exactly once.
    f.bar.buttonClicked (f.bar.getButton (1));
    EXPECT_EQ (f.layer.recorded, std::vector<int> ({ 1 }));
    EXPECT_EQ (f.pages.selectedIndex, 1);

    // The selected tab is not clickable, and a click on it changes nothing.
    bool self = true, children = true;
    // Both flags start as true, so a false can only have been written by the button.
    f.bar.getButton (1)->getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    f.bar.buttonClicked (f.bar.getButton (1));
    EXPECT_EQ (f.layer.recorded.size(), 1u);

    // The click floated the page's caption over the main component, above the tab.
    const auto* caption = findCaption (f.shell.getMainComponent());
    ASSERT_NE (caption, nullptr);
    EXPECT_EQ (caption->getText(), "Page 2");
    const auto* backdrop = caption->getParentComponent();
    EXPECT_TRUE (backdrop->isVisible());
    auto* tab = f.bar.getButton (1);
    // The tab and the backdrop have different parents, so the tab's area is converted to the main
    // component's coordinates before the two are compared.
    const auto tabInMain = f.shell.getMainComponent().getLocalArea (tab, tab->getLocalBounds());
    EXPECT_EQ (backdrop->getBottom(), tabInMain.getY() - 5 - 4); // the caption's offset and gap

    // It fades in, stays, fades out and goes (about 1.65 s).
    f.clock.advance (2000);
    // Delivers what is still queued once the clock has run the fades, before the label is looked
    // for again.
    kittest::pumpMessages();
    EXPECT_EQ (findCaption (f.shell.getMainComponent()), nullptr);
}

TEST (SxMainTabController, SelectTabIgnoresBadIndicesAndAMissingTabBar)
{
    TabFixture f (2);
    // With two pages only 0 and 1 are valid, so 2 tests the first index past the end.
    for (int bad : { -1, 2, 99 })
        f.pages.selectTab (bad, true);
    EXPECT_EQ (f.pages.selectedIndex, 0);

    f.pages.tabBar = nullptr;
    f.pages.selectTab (1, true);
    // Index 1 is valid here, so it is the missing bar alone that stops the selection and the
    // recording.
    EXPECT_EQ (f.pages.selectedIndex, 0);
    EXPECT_TRUE (f.layer.recorded.empty());
    // Restores the link, so the fixture is torn down in the state it was set up in.
    f.pages.tabBar = &f.bar;
}

TEST (SxMainTabController, PagesOutliveTheControllerAndAPageDeletedFirstIsForgotten)
{
    TabFixture f (2);
    // Deletes a page the controller still lists, so the controller must not keep using the old
    // pointer.
    f.owned[1].reset();
    f.pages.selectTab (1, true); // the page is gone: only the bar and the index follow
    {
        SxMainTabController other;
        // The page moves from the fixture's controller to this one. When this one is destroyed the
        // page must survive and end up with no parent.
        other.addTab (f.owned[0].get());
    }
    EXPECT_EQ (f.owned[0]->getParentComponent(), nullptr);
}

//==============================================================================
namespace
{
using kittest::FakeTool;

// The first tool in the list stands for the current one; an empty list gives null.
struct FakeLayer final : public SxToolLayer
{
    juce::Array<SxToolBarItem*> getTools() override { return tools; }
    SxToolBarItem* getCurrentTool() override { return tools.isEmpty() ? nullptr : tools.getFirst(); }
    juce::Array<SxToolBarItem*> tools;
};

struct FakeSource final : public SxToolBarSource
{
    int getNumSelectedLayers() override { return layer != nullptr ? 1 : 0; }
    SxToolLayer* getSelectedLayer() override { return layer; }
    juce::Array<SxToolBarItem*> getDocumentTools() override { return documentTools; }
    SxToolBarItem* getDefaultTool() override { return documentTools.isEmpty() ? nullptr : documentTools.getFirst(); }
    // Setting the tool that is already active does nothing. Otherwise the old tool is switched off
    // before the new one is switched on, so two are never active at once, and null just switches
    // the old one off. This source holds no pointer to the bar, so the bar has to learn of the
    // change through the tools.
    void setActiveTool (SxToolBarItem* tool) override
    {
        if (active == tool)
            return;
        if (active != nullptr)
            active->setActive (false);
        active = tool;
        if (tool != nullptr)
            tool->setActive (true);
    }

    FakeLayer* layer = nullptr;
    juce::Array<SxToolBarItem*> documentTools;
    SxToolBarItem* active = nullptr;
};
} // namespace

TEST (SxToolTabController, StepsToolsBy39AndShowsTheCurrentToolsOptions)
{
    // The tools, the layer and the source are declared before the bar, so they are still alive
    // when it is destroyed.
    FakeTool pan ("panTool"), brush ("brush"), eraser ("eraser");
    FakeLayer layer;
    layer.tools = { &brush, &eraser };
    FakeSource source;
    source.documentTools = { &pan };
    source.layer = &layer;

    SxToolTabController bar (&source);
    bar.setBounds (0, 0, 600, 30);
    bar.buildTabs (true, true);

    // The document's tools come first and the layer's follow, each 39 pixels further on: 0, 39,
    // 78.
    EXPECT_EQ (pan.button.getX(), 0);
    EXPECT_EQ (brush.button.getX(), 39);
    EXPECT_EQ (eraser.button.getX(), 78);
    EXPECT_EQ (pan.button.getBounds().getHeight(), 24);
    EXPECT_EQ (bar.currentTool, &brush); // the layer's current tool
    EXPECT_EQ (brush.options.getParentComponent(), bar.optionsArea.get());
    // The options start after the last button: its x of 78 plus one step of 39, then 3 and 20,
    // which makes 140.
    EXPECT_EQ (bar.optionsArea->getX(), 78 + 39 + 3 + 20);

    source.setActiveTool (&pan);
    EXPECT_EQ (pan.options.getParentComponent(), bar.optionsArea.get());
    // The old tool's options must leave the area when the new ones enter, or both would be shown
    // in the same place.
    EXPECT_EQ (brush.options.getParentComponent(), nullptr);
    EXPECT_EQ (bar.currentTool, &pan);
}

TEST (SxToolTabController, WithoutAnyToolTheBarStaysEmpty)
{
    FakeSource source;
    SxToolTabController bar (&source);
    // There are no document tools and no selected layer, so not even an options area is created.
    bar.buildTabs (true, true);
    EXPECT_EQ (bar.getNumChildComponents(), 0);
    EXPECT_EQ (bar.currentTool, nullptr);
}

TEST (SxToolTabController, ADisabledBarIsCoveredAndEnablingUncoversIt)
{
    FakeTool pan ("panTool");
    FakeSource source;
    source.documentTools = { &pan };
    SxToolTabController bar (&source);
    bar.setBounds (0, 0, 400, 30);
    bar.buildTabs (true, true);

    bar.setEnabled (false);
    EXPECT_FALSE (bar.isEnabled());
    ASSERT_NE (bar.blockingComponent, nullptr);
    EXPECT_EQ (bar.blockingComponent->getBounds(), bar.getLocalBounds());
    // JUCE draws the last child on top, so the cover has to be last to lie over the tool buttons.
    EXPECT_EQ (bar.getChildComponent (bar.getNumChildComponents() - 1), bar.blockingComponent.get());

    bar.setEnabled (true);
    EXPECT_TRUE (bar.isEnabled());
    EXPECT_EQ (bar.blockingComponent, nullptr);
    // Looks through the children as well, since a null pointer alone would not show that the cover
    // has left the bar.
    EXPECT_EQ (kittest::findNamed (bar, "blockingComponent"), nullptr);
}

TEST (SxToolTabController, DestroyingTheBarLeavesTheBorrowedToolsAlive)
{
    FakeTool pan ("panTool"), brush ("brush");
    FakeLayer layer;
    layer.tools = { &brush };
    FakeSource source;
    source.documentTools = { &pan };
    source.layer = &layer;
    {
        // The inner scope destroys the bar while the tools live on, so their parents can be
        // checked afterwards.
        SxToolTabController bar (&source);
        bar.buildTabs (true, true);
        bar.buildTabs (true, true); // a rebuild takes the tools out and back
        EXPECT_EQ (pan.button.getParentComponent(), &bar);
    }
    EXPECT_EQ (pan.button.getParentComponent(), nullptr);
    EXPECT_EQ (brush.button.getParentComponent(), nullptr);
    EXPECT_EQ (brush.options.getParentComponent(), nullptr);
    EXPECT_EQ (pan.button.getName(), "panTool"); // still alive
}
