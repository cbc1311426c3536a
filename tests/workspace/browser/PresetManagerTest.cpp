/*
 * Drives a PresetManager through its life as a sliding panel with a row of layer types, an
 * optional row of categories and a list of styles. A test sets the layer types in the fake
 * services, lets makeBrowser build the panel, and then clicks buttons or tabs. Slides, fades and
 * the delayed layer type report run on a stepped clock, so nothing moves on until the test
 * advances it. The results are read from the recorded callback strings, the services, the stored
 * settings and the positions of the components.
 */
#include "RecordingKitShell.h"
#include "SteppedKitClock.h"
#include "StyleBrowserTestSupport.h"
#include "SyntheticMouse.h"
#include "layers/stack/LayerShell.h"
#include "kit/layout/SxBounds.h"
#include "kit/looks/KitImages.h"
#include "workspace/browser/PresetImageListButton.h"
#include "workspace/browser/PresetManager.h"

#include <gtest/gtest.h>

using namespace browsertest;

namespace
{
// Records every callback it overrides except getCategoryNames, which answers from a list the test
// fills. Order and number of calls can thus be checked with one comparison.
struct RecordingCallback final : PresetManagerCallback
{
    void presetChosen (const juce::String& path) override { calls.add ("chosen " + path); }
    void presetsChanged() override { calls.add ("changed"); }
    void randomizeSettings() override { calls.add ("randomize"); }
    void layerTypeChosen (int index) override { calls.add ("layerType " + juce::String (index)); }
    juce::StringArray getCategoryNames() override { return categories; }
    // Writes the arguments in order, so index 1, layer type 0 and a set flag become "category 1 0
    // true".
    void setCurrentCategory (int index, int layerType, bool flag) override
    {
        calls.add ("category " + juce::String (index) + " " + juce::String (layerType) + " " + (flag ? "true" : "false"));
    }
    juce::StringArray categories;
    juce::StringArray calls;
};

// A shell that does nothing but answer isHostMode, which is true for the one kind stored in
// hostKind. A test can change hostKind while the panel exists to see which answers follow it.
struct HostShell final : LayerShell
{
    HostShell() {}
    int getMaxLayerCount() const override { return -1; }
    bool showsRenderIndicator() const override { return false; }
    void renderRegion (const SxRectF*, bool) override {}
    juce::Component* getControlContainer() override { return nullptr; }
    void setActiveTool (SxTool*, bool) override {}
    void forgetTool (SxTool*) override {}
    bool isHostMode (int kind) const override { return kind == hostKind; }
    int hostKind = 0;
};

class PresetManagerTest : public ::testing::Test
{
protected:
    // Set layerShell and the layer types before calling this, since the constructor takes the one
    // and buildPanel reads the other. The browser joins its parent before it gets its closed
    // bounds, which place it relative to that parent.
    PresetManager& makeBrowser (const juce::StringArray& categories = {})
    {
        callback.categories = categories;
        // A second call destroys the previous browser, so pointers to its rows, buttons or list
        // must not be used afterwards.
        browser = std::make_unique<PresetManager> (&services, layerShell);
        browser->callback = &callback;
        browser->setComponentID ("presetControlComponent");
        shell.mainComponent.addAndMakeVisible (*browser);
        SxBounds::set (*browser, browser->closedBoundsExpression());
        browser->buildPanel();
        return *browser;
    }

    // Asks for the row anew on each call, because selecting a category replaces it.
    juce::Button* tab (int i) { return browser->getLayerTypeBar()->getButtons()[i]; }

    // The browser is destroyed before the members declared above it, so what it points to outlives
    // it. Keep the clock, shell, services and callback ahead of it.
    testsupport::SteppedKitClock clock;
    testsupport::RecordingKitShell shell;
    testsupport::FakeAppServices app;
    RecordingStyleBrowserServices services;
    RecordingCallback callback;
    std::unique_ptr<PresetManager> browser;
    // Not owned by the fixture. It stays null unless a test sets it before makeBrowser.
    LayerShell* layerShell = nullptr;
};
} // namespace

// One category needs no row and gives a height of 140, while two add a row of 30 and give 170. The
// check on the add button's image compares the shared pixel data, so it asks for the very same
// image, not an equal copy.
TEST_F (PresetManagerTest, HeightAndCategoryRowFollowTheCategoriesAndHostKind)
{
    HostShell host;
    layerShell = &host;
    services.setLayerTypes ({ "Colourise" });
    EXPECT_EQ (makeBrowser ({ "Only" }).getPanelHeight(), 140);
    EXPECT_EQ (browser->getHeight(), 140);
    EXPECT_EQ (browser->getCategoryBar(), nullptr);
    EXPECT_EQ (SxBounds::get (*browser->getHideButton()), "0, -1, left + 41, top + 30");

    makeBrowser ({ "Photo", "Paint" });
    EXPECT_EQ (browser->getHeight(), 170);
    ASSERT_NE (browser->getCategoryBar(), nullptr);
    EXPECT_EQ (browser->getCategoryBar()->getCaptions(), juce::StringArray ({ "Photo", "Paint" }));
    // Over the category strip the tool buttons rest on their pressed images.
    EXPECT_TRUE (browser->getAddPresetButton()->getNormalImage().getPixelData() == kitimages::get ("tool_save-preset-down").getPixelData());

    // Host kind 9 suppresses the category row although two categories remain. Both answers are
    // worked out when asked, so they change here without the panel being built again.
    host.hostKind = 9;
    EXPECT_FALSE (browser->showsCategoryBar());
    EXPECT_EQ (browser->getPanelHeight(), 140);
}

// A tab that needs no sliding is reported at once. One that makes the row slide is reported 400 ms
// after the click, and a newer click replaces a report still waiting.
TEST_F (PresetManagerTest, CentredTabReportsAtOnceSlidingTabAfter400msAndOnlyTheLastOfQuickClicks)
{
    services.setLayerTypes ({ "A", "B", "C", "D", "E", "F", "G", "H", "I", "J" });
    makeBrowser();
    // Without more tabs than fit in the view nothing would slide, and the delayed case would not
    // be tested.
    ASSERT_GT (browser->getLayerTypeContent()->getWidth(), browser->getPresetScroller()->getViewWidth());

    tab (1)->triggerClick();
    testsupport::pumpMessages();
    EXPECT_EQ (callback.calls, juce::StringArray ({ "layerType 1" }));

    callback.calls.clear();
    // Tab 9 is clicked at 0 ms and tab 7 at 100 ms. At 499 ms nothing has been reported, though
    // the time of tab 9 ran out at 400, so its report was dropped. At 500 ms tab 7 is reported,
    // 400 ms after its own click.
    tab (9)->triggerClick();
    testsupport::pumpMessages();
    EXPECT_TRUE (callback.calls.isEmpty());
    clock.advance (100);
    tab (7)->triggerClick();
    testsupport::pumpMessages();
    clock.advance (399);
    EXPECT_TRUE (callback.calls.isEmpty());
    clock.advance (1);
    EXPECT_EQ (callback.calls, juce::StringArray ({ "layerType 7" }));

    // Disabled: tab clicks are dropped, the panel and its strip stay enabled.
    callback.calls.clear();
    // setBrowserEnabled is separate from the enabled state of the component, which stays true.
    // Advancing by 500 ms goes past the 400 ms delay, so a report that was merely postponed would
    // show up too.
    browser->setBrowserEnabled (false);
    browser->segmentClicked (2, browser->getLayerTypeBar(), tab (2));
    clock.advance (500);
    EXPECT_TRUE (callback.calls.isEmpty());
    EXPECT_TRUE (browser->isEnabled());
    EXPECT_TRUE (browser->getImageList()->isEnabled());
}

// The waiting report belongs to the old category's tabs, so a category click must cancel it. After
// 1000 ms, well past the delay, just the category has been reported, with layer type 0 and not the
// 9 clicked before.
TEST_F (PresetManagerTest, CategoryClickDropsAPendingLayerTypeChoice)
{
    services.setLayerTypes ({ "A", "B", "C", "D", "E", "F", "G", "H", "I", "J" });
    makeBrowser ({ "One", "Two" });
    browser->segmentClicked (9, browser->getLayerTypeBar(), tab (9));
    browser->segmentClicked (1, browser->getCategoryBar(), browser->getCategoryBar()->getButtons()[1]);
    clock.advance (1000);
    EXPECT_EQ (callback.calls, juce::StringArray ({ "category 1 0 true" }));
}

// A closed panel lies directly below the visible area, with its top at the parent's height.
// Opening moves it up by its own height of 140, and the setting is stored so that the state can be
// restored.
TEST_F (PresetManagerTest, ShowAndHideSlideStoreTheStateAndMoveTheUpArrow)
{
    services.setLayerTypes ({ "A" });
    makeBrowser();
    const int parentHeight = shell.mainComponent.getHeight();
    ASSERT_EQ (browser->getY(), parentHeight);

    SxImageButton stray ("upArrowButton");   // a foreign button of that name does nothing
    browser->buttonClicked (&stray);
    // Waits for the length of a whole slide, so a movement wrongly started by the foreign button
    // would be seen.
    clock.advance (PresetManager::slideMs);
    ASSERT_EQ (browser->getY(), parentHeight);
    browser->buttonClicked (browser->getUpArrowButton());
    // If this click were obeyed or queued, the panel would end up closed and the position check
    // below would fail.
    browser->buttonClicked (browser->getHideButton());   // ignored while the panel moves
    clock.advance (PresetManager::slideMs);
    EXPECT_EQ (browser->getY(), parentHeight - 140) << SxBounds::get (*browser) << " " << shell.settings->getValue (PresetManager::openedSetting);
    EXPECT_TRUE (shell.settings->getBoolValue (PresetManager::openedSetting, false));
    EXPECT_EQ (browser->getUpArrowButton()->getAlpha(), 0.0f);

    // Command 0 closes the panel just as the hide button would.
    browser->handleCommandMessage (0);
    clock.advance (PresetManager::slideMs);
    EXPECT_EQ (browser->getY(), parentHeight);
    // The closed state is stored as an empty string under an existing key. getValue also returns
    // an empty string for a missing key, so containsKey is needed to tell the two apart.
    EXPECT_TRUE (shell.settings->containsKey (PresetManager::openedSetting));
    EXPECT_EQ (shell.settings->getValue (PresetManager::openedSetting), "");
    // The arrow fades in after the slide has ended, so the clock needs this second step before its
    // alpha reaches 1.
    clock.advance (PresetManager::fadeMs);
    auto* up = browser->getUpArrowButton();
    EXPECT_EQ (up->getParentComponent(), &shell.mainComponent);
    EXPECT_EQ (up->getAlpha(), 1.0f);
    // The arrow sits on the main component, where it stays visible while the panel is below the
    // edge. With a height of 30 and its top 33 above the bottom, it leaves a gap of 3.
    EXPECT_EQ (up->getBounds(), juce::Rectangle<int> (0, parentHeight - 33, 41, 30));
}

TEST_F (PresetManagerTest, ButtonsAndNamedLayerTypes)
{
    services.setLayerTypes ({ "Colourise", "Paint" });
    makeBrowser();
    EXPECT_FALSE (browser->getRandomizeButton()->isVisible());   // the layered mode

    browser->buttonClicked (browser->getAddPresetButton());
    EXPECT_EQ (services.saveDialogs, 1);
    // The handler still works for the hidden button, because hiding it changes what the user sees
    // and not what buttonClicked accepts.
    browser->buttonClicked (browser->getRandomizeButton());
    EXPECT_EQ (callback.calls, juce::StringArray ({ "randomize" }));

    // Names match without regard to case, and an unknown name leaves the selection where it was.
    browser->selectLayerTypeByName ("PAINT");
    EXPECT_EQ (browser->getLayerTypeBar()->getSelectedIndex(), 1);
    browser->selectLayerTypeByName ("Nothing");
    EXPECT_EQ (browser->getLayerTypeBar()->getSelectedIndex(), 1);

    // A style in the folder; delete mode shows only the delete icons.
    writeFile (browser->getEffectPresetFolder().getChildFile ("Warm.pre"), ver2Style (samplePairs()));
    // The style was written after the first build, so the panel must be built again to list it.
    // The list pointer is fetched after this for the same reason.
    browser->buildPanel();
    browser->buttonClicked (browser->getRemovePresetButton());
    auto* list = browser->getImageList();
    EXPECT_TRUE (list->isEditing());
    EXPECT_TRUE (list->deleteOnly);
    // The favourite icons fade out instead of vanishing, so their alpha is 0 after a full fade.
    clock.advance (PresetImageList::fadeMs);
    EXPECT_EQ (list->getFavouriteIcons()[0]->getAlpha(), 0.0f);

    // A thumbnail click in the edit mode ends it and hands the path on.
    list->swallowRelease = false;
    list->buttonClicked (list->getButtons()[0]);
    EXPECT_FALSE (list->isEditing());
    // Entry 0 is still the earlier "randomize", so the chosen path is the second entry.
    EXPECT_EQ (callback.calls[1], "chosen " + list->getPresetFiles()[0].getFullPathName());
}

// In layered mode the effect styles lie directly in EffectPresets, otherwise in a sub-folder, here
// "Sketch". The folder is worked out on each call, so changing the mode takes effect without
// building the panel again.
TEST_F (PresetManagerTest, FoldersFollowTheMode)
{
    NamedLayer first ("Sketch");
    services.firstUserLayer = &first;
    services.setLayerTypes ({ "Sketch" });
    makeBrowser();
    const auto root = app.getAppDataFolder().getChildFile ("EffectPresets");
    EXPECT_EQ (browser->getEffectPresetFolder(), root);
    EXPECT_EQ (browser->getLayerPresetFolder(), app.getAppDataFolder().getChildFile ("Layer_Presets"));
    services.layered = false;
    EXPECT_EQ (browser->getEffectPresetFolder(), root.getChildFile ("Sketch"));
}

// Selecting a category from outside builds a new layer type row from the services and starts it at
// index 0. It sends no callback, so the caller that made the choice is not told of it again.
TEST_F (PresetManagerTest, SelectingACategoryTitlesThePanelAndRebuildsTheLayerTypeRow)
{
    services.setLayerTypes ({ "Colourise", "Paint" });
    makeBrowser ({ "Photo", "Paint", "Sketch" });
    // Kept for comparing addresses only. The row is replaced by selectCategory, so this pointer
    // must not be followed afterwards.
    auto* oldRow = browser->getLayerTypeBar();
    // Moves the selection off 0, so that the return to 0 in the new row can be seen.
    browser->getLayerTypeBar()->setSelected (1);

    // The new types must be set before selectCategory, which reads them while it rebuilds the row.
    services.setLayerTypes ({ "Pencil" });
    browser->selectCategory (2);
    EXPECT_EQ (browser->getCategoryBar()->getSelectedIndex(), 2);
    EXPECT_EQ (browser->getPanelTitle(), "Sketch");
    EXPECT_NE (browser->getLayerTypeBar(), oldRow);
    EXPECT_EQ (browser->getLayerTypeBar()->getCaptions(), juce::StringArray ({ "Pencil" }));
    EXPECT_EQ (browser->getLayerTypeBar()->getSelectedIndex(), 0);
    EXPECT_TRUE (callback.calls.isEmpty());   // selecting from the main component reports nothing back
}

// Buttons must be recognised by identity: those with a matching name do nothing, and the panel's
// own act once per click. Exact counts matter here, since a click handled along two paths would
// give two save dialogs or two "randomize" entries.
TEST_F (PresetManagerTest, ItsOwnButtonsActOnceOnARealClickForeignButtonsOfTheSameNameDoNothing)
{
    services.setLayerTypes ({ "A" });
    makeBrowser();
    writeFile (browser->getEffectPresetFolder().getChildFile ("Warm.pre"), ver2Style (samplePairs()));
    browser->buildPanel();
    const int parentHeight = shell.mainComponent.getHeight();

    for (const char* name : { "addPresetButton", "removePresetButton", "randomizeEffectButton", "upArrowButton",
                              "presetArrowDownButton", "leftArrowButton", "rightArrowButton" })
    {
        SxImageButton foreign (name);
        browser->buttonClicked (&foreign);
        // Gives a slide wrongly started by one of the arrow names time to finish, so that it shows
        // in the position.
        clock.advance (PresetManager::slideMs);
        EXPECT_EQ (browser->getY(), parentHeight) << name;
    }
    EXPECT_EQ (services.saveDialogs, 0);
    EXPECT_TRUE (callback.calls.isEmpty());
    EXPECT_FALSE (browser->getImageList()->isEditing());

    // triggerClick takes the same path as a user's click and arrives as a message, hence the
    // pumping. Calling buttonClicked directly would not show whether the button is connected.
    browser->getAddPresetButton()->triggerClick();
    testsupport::pumpMessages (5);
    EXPECT_EQ (services.saveDialogs, 1);

    browser->getRandomizeButton()->triggerClick();
    testsupport::pumpMessages (5);
    EXPECT_EQ (callback.calls, juce::StringArray ({ "randomize" }));

    browser->getRemovePresetButton()->triggerClick();
    testsupport::pumpMessages (5);
    EXPECT_TRUE (browser->getImageList()->isEditing());
    EXPECT_TRUE (browser->getImageList()->deleteOnly);

    browser->getUpArrowButton()->triggerClick();
    testsupport::pumpMessages (5);
    clock.advance (PresetManager::slideMs);
    EXPECT_EQ (browser->getY(), parentHeight - browser->getPanelHeight());
}
