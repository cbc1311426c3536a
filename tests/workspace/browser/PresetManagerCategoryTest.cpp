/*
 * Drives a PresetManagerCategory, whose tabs are the sub-folders of EffectPresets in the fake
 * application data folder. A test first writes its style files and then calls makeBrowser, which
 * builds the panel over whatever is on disk at that moment. From there it selects tabs directly,
 * through segmentClicked or with real button clicks, and compares the tab row, the image list and
 * the strings gathered by the callback. Clicks made with triggerClick arrive as messages, so the
 * message queue has to be pumped before their effect is checked.
 */
#include "RecordingKitShell.h"
#include "SteppedKitClock.h"
#include "SyntheticMouse.h"
#include "StyleBrowserTestSupport.h"
#include "kit/buttons/SxRoundRectangleButton.h"
#include "kit/layout/SxBounds.h"
#include "kit/looks/KitImages.h"
#include "layers/stack/LayerShell.h"
#include "workspace/browser/PresetImageListCategory.h"
#include "workspace/browser/PresetManagerCategory.h"
#include "workspace/browser/PresetSegmentController.h"

#include <gtest/gtest.h>

using namespace browsertest;

namespace
{
// Keeps the reports as strings in call order, so one comparison covers kind, arguments, order and
// number. Choosing a preset is not recorded here, so an empty list says nothing about that.
struct RecordingCallback final : PresetManagerCallback
{
    void layerTypeChosen (int index) override { calls.add ("layerType " + juce::String (index)); }
    juce::StringArray getCategoryNames() override { return categories; }
    void setCurrentCategory (int index, int layerType, bool flag) override
    {
        calls.add ("category " + juce::String (index) + " " + juce::String (layerType) + " " + (flag ? "true" : "false"));
    }
    void refreshPreviews() override { calls.add ("refresh"); }
    juce::StringArray categories;
    juce::StringArray calls;
};

// Searches depth first and includes the root itself, so the first match in child order wins. A
// missing ID gives nullptr, which is why callers assert the result before using it.
juce::Component* findById (juce::Component& root, const juce::String& id)
{
    if (root.getComponentID() == id)
        return &root;
    for (auto* child : root.getChildren())
        if (auto* found = findById (*child, id))
            return found;
    return nullptr;
}

class CategoryBrowserTest : public ::testing::Test
{
protected:
    juce::File root() const { return app.getAppDataFolder().getChildFile ("EffectPresets"); }

    // One call yields both a tab and a style in it: addStyle ("Autumn", "Leaves") writes
    // EffectPresets/Autumn/Leaves.pre. Call it before makeBrowser, because the tests expect the
    // folders to be found while the panel is built.
    void addStyle (const juce::String& folder, const juce::String& name)
    {
        writeFile (root().getChildFile (folder).getChildFile (name + ".pre"), ver2Style (samplePairs()));
    }

    // The order matters: the categories and the callback must be in place before buildPanel, which
    // chooses its controls by them. The browser also gets its parent before its bounds, since
    // bounds expressions may refer to the parent's size.
    PresetManagerCategory& makeBrowser (const juce::StringArray& categories = {})
    {
        callback.categories = categories;
        browser = std::make_unique<PresetManagerCategory> (&services);
        browser->callback = &callback;
        browser->setComponentID ("presetControlComponent");
        shell.mainComponent.addAndMakeVisible (*browser);
        SxBounds::set (*browser, browser->closedBoundsExpression());
        browser->buildPanel();
        return *browser;
    }

    // Keeps the order of the image list, so comparing the result checks the sorting of the styles
    // as well as their presence.
    juce::StringArray listedNames() const
    {
        juce::StringArray names;
        for (const auto& f : browser->getImageList()->getPresetFiles())
            names.add (f.getFileNameWithoutExtension());
        return names;
    }

    // Members are destroyed in reverse order, so the browser goes first, while the callback,
    // services and shell it was given still exist. Keep it declared last.
    testsupport::SteppedKitClock clock;
    testsupport::RecordingKitShell shell;
    testsupport::FakeAppServices app;
    RecordingStyleBrowserServices services;
    RecordingCallback callback;
    std::unique_ptr<PresetManagerCategory> browser;
};
} // namespace

// With no sub-folder the row still needs a tab, so "User Presets" stands in for it. That name
// appears as caption and folder name, but getLayerTypeNames stays empty because no folder was
// found.
TEST_F (CategoryBrowserTest, WithoutSubFoldersTheOnlyTabIsUserPresets)
{
    root().createDirectory();
    writeFile (root().getChildFile ("loose.pre"), ver2Style (samplePairs()));   // a file is not a category

    auto& b = makeBrowser();
    EXPECT_TRUE (b.getLayerTypeNames().isEmpty());
    EXPECT_EQ (b.getLayerTypeBar()->getCaptions(), juce::StringArray ("User Presets"));
    EXPECT_EQ (b.getImageList()->folderName, "User Presets");
    EXPECT_NE (dynamic_cast<PresetImageListCategory*> (b.getImageList()), nullptr);
    EXPECT_EQ (b.getEffectPresetFolder(), root().getChildFile ("User Presets"));
    EXPECT_EQ (b.getImageList()->getEffectPresetFolder ({}), root().getChildFile ("User Presets"));
    EXPECT_TRUE (listedNames().isEmpty()) << "the loose file in the root is not listed";

    // Any index selects the one tab: the index is kept within the tabs.
    for (int index : { 0, 3, -2 })
    {
        // With a single tab, 3 lies past the end and -2 before the start, and both land on index 0
        // instead of being ignored.
        b.selectLayerType (index);
        EXPECT_EQ (b.getLayerTypeBar()->getSelectedIndex(), 0) << index;
        EXPECT_EQ (b.getImageList()->folderName, "User Presets") << index;
    }
}

// Natural order ignores case and compares digits as numbers, so "sepia 2" comes before "Sepia 10"
// although the character 1 sorts before 2.
TEST_F (CategoryBrowserTest, SubFoldersAreTabsInNaturalOrderAndChoosingOneShowsItsStyles)
{
    // Each folder holds a style named after it, so the listed names tell which folder is being
    // shown.
    for (const char* folder : { "Sepia 10", "sepia 2", "Autumn", "B.W" })
        addStyle (folder, juce::String ("In ") + folder);
    addStyle ("Autumn", "Leaves");

    auto& b = makeBrowser();
    const juce::StringArray expected ({ "Autumn", "B.W", "sepia 2", "Sepia 10" });
    EXPECT_EQ (b.getLayerTypeNames(), expected);
    EXPECT_EQ (b.getLayerTypeBar()->getCaptions(), expected);
    EXPECT_EQ (b.getLayerTypeContent()->getWidth(), b.getLayerTypeBar()->buttonWidth * 4);
    EXPECT_EQ (b.getImageList()->folderName, "Autumn");
    EXPECT_EQ (listedNames(), juce::StringArray ({ "In Autumn", "Leaves" }));

    // Selecting by index reports nothing: the single "refresh" found further down comes from the
    // tab click.
    b.selectLayerType (1);
    EXPECT_EQ (b.getImageList()->folderName, "B.W") << "a dot in a folder name is kept";
    EXPECT_EQ (listedNames(), juce::StringArray ("In B.W"));
    EXPECT_EQ (b.getEffectPresetFolder(), root().getChildFile ("B.W"));

    // A tab click switches at once and asks for the previews again.
    b.segmentClicked (3, b.getLayerTypeBar(), b.getLayerTypeBar()->getButtons()[3]);
    // segmentClicked was called directly, so the row handled no click of its own. The browser
    // therefore has to move the row's selection itself, and does so without the clock being
    // advanced.
    EXPECT_EQ (b.getImageList()->folderName, "Sepia 10");
    EXPECT_EQ (b.getLayerTypeBar()->getSelectedIndex(), 3);
    EXPECT_EQ (callback.calls, juce::StringArray ("refresh"));

    b.setBrowserEnabled (false);
    b.segmentClicked (0, b.getLayerTypeBar(), b.getLayerTypeBar()->getButtons()[0]);
    EXPECT_EQ (b.getImageList()->folderName, "Sepia 10") << "ignored while disabled";
    EXPECT_EQ (callback.calls.size(), 1);
}

// Selection by name has no effect in this browser, whether the name matches a tab exactly, differs
// in case, is the current one, is unknown or is empty. PresetManager does act on such names.
TEST_F (CategoryBrowserTest, SelectingByNameChangesNothing)
{
    for (const char* folder : { "Alpha", "Beta" })
        addStyle (folder, folder);
    services.setLayerTypes ({ "Beta" });

    auto& b = makeBrowser();
    // Starts from the second tab, so that a fall back to index 0 would be noticed as well as a
    // jump to "Alpha".
    b.selectLayerType (1);
    const auto filesBefore = b.getImageList()->getPresetFiles();

    for (const char* name : { "Alpha", "alpha", "Beta", "User Presets", "" })
    {
        b.selectLayerTypeByName (name);
        EXPECT_EQ (b.getLayerTypeBar()->getSelectedIndex(), 1) << name;
        EXPECT_EQ (b.getImageList()->folderName, "Beta") << name;
        EXPECT_EQ (b.getImageList()->getPresetFiles(), filesBefore) << name;
    }
    EXPECT_TRUE (callback.calls.isEmpty());
}

// The expression starts the scroller at 60 and takes 270 off the parent's width. In a parent 1000
// wide it would run from 60 to 790, leaving 210 free on the right.
TEST_F (CategoryBrowserTest, PanelDiffersFromTheLayerTypeBrowserWhereItShould)
{
    addStyle ("One", "x");
    auto& b = makeBrowser();

    auto* scrollerParent = findById (b, "scrollerParent");
    ASSERT_NE (scrollerParent, nullptr);
    EXPECT_EQ (SxBounds::get (*scrollerParent), "60, 0, left + parent.width-60-210, top + 28");
    EXPECT_TRUE (scrollerParent->isVisible()) << "no PRESETS label in its place";
    EXPECT_FALSE (b.getRandomizeButton()->isVisible());
    EXPECT_FALSE (b.getLeftArrowButton()->isVisible());
    EXPECT_EQ (b.getLeftArrowButton()->getOverImage().getWidth(), kitimages::get ("tool_arrowL-hover").getWidth());
    EXPECT_EQ (b.getChangeAppButton(), nullptr) << "no categories, no change-app button";
}

// Two categories replace the category row with one button, and the scroller grows to leave 30 on
// either side. In a parent 1000 wide it would run from 30 to 970.
TEST_F (CategoryBrowserTest, WithSeveralCategoriesAChangeAppButtonTakesTheCategoryRowsPlace)
{
    addStyle ("One", "x");
    auto& b = makeBrowser ({ "Colour", "Mono" });

    EXPECT_EQ (b.getCategoryBar(), nullptr);
    auto* button = b.getChangeAppButton();
    ASSERT_NE (button, nullptr);
    EXPECT_EQ (button->getName(), "changeAppButton");
    EXPECT_EQ (button->caption, "Change App");
    EXPECT_EQ (button->getTooltip(), "Choose which application you would like to use.");
    EXPECT_EQ (SxBounds::get (*button), "50, 3, left + 120, top + 22");
    EXPECT_FALSE (button->isEnabled()) << "starts disabled";

    // A JUCE component signals a change of its enabled state only when the state really changes.
    // The panel has to be switched off first, or setEnabled (true) would pass unnoticed and the
    // button would stay disabled.
    b.setEnabled (false);
    b.setEnabled (true);
    EXPECT_TRUE (button->isEnabled()) << "follows the panel";

    auto* scrollerParent = findById (b, "scrollerParent");
    ASSERT_NE (scrollerParent, nullptr);
    EXPECT_EQ (SxBounds::get (*scrollerParent), "30, 0, left + parent.width-60, top + 28");
}

// The handler must recognise its button by identity, not by name, so a button with the same name
// from elsewhere opens nothing.
TEST_F (CategoryBrowserTest, TheChangeAppButtonOpensTheCategoryMenuOnARealClickAForeignOneOfItsNameDoesNot)
{
    addStyle ("One", "x");
    auto& b = makeBrowser ({ "Colour", "Mono" });
    b.setEnabled (false);
    b.setEnabled (true);

    SxRoundRectangleButton foreign ("changeAppButton", "Change App", {}, 0, 0, 0, 0, 0);
    b.buttonClicked (&foreign);
    testsupport::pumpMessages (5);
    // dismissAllActiveMenus returns whether a menu was open, so it serves here as the test for one
    // and also closes it.
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());

    b.getChangeAppButton()->triggerClick();
    testsupport::pumpMessages (5);
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    // Lets the closed menu deliver its result. Nothing was picked, so no category may be reported.
    testsupport::pumpMessages (5);
    EXPECT_TRUE (callback.calls.isEmpty());
}
