/*
 * These tests build real windows for different hosts and settings and check where the widgets lie,
 * which are visible and what they do. UiWindow takes the host's path and a function that prepares
 * the main component before the panels are built; widgets are then looked up by name. The split
 * between layer list and adjust area is followed through its whole path, from stored setting to
 * layout and from a drag back to the setting. Sizes are compared only after the window has
 * settled, since it still grows after the first layout.
 */
#include "UiTestHelpers.h"
#include "kit/buttons/SxMainMenuButton.h"
#include "kit/buttons/SxRoundRectangleButton.h"
#include "kit/looks/SxColorComponent.h"
#include "workspace/browser/PresetManager.h"
#include "workspace/layerlist/LayerController.h"
#include "workspace/tools/SxPanTool.h"

using uitest::UiWindow;

namespace
{
// Gives an empty string for a null component too, so a missing widget shows up as a wrong tooltip,
// not a crash.
juce::String tooltipOf (juce::Component* c)
{
    auto* client = dynamic_cast<juce::SettableTooltipClient*> (c);
    return client != nullptr ? client->getTooltip() : juce::String();
}
} // namespace

TEST (MainLayout, TheFileButtonsAndTheSaveButtonsShapeFollowTheHost)
{
    struct Case
    {
        const char* parent;
        bool fileButtons;
        bool roundSave;
        // Compared only when the save button is a round one, so the -1 of the first row is never
        // looked at.
        int corner;
        const char* saveTooltip; // the build's, before the final tooltips replace it
    };
    const Case cases[] = {
        { "/usr/bin/bash", true, false, -1, "Save your image or project to your hard drive" },
        { "/opt/Adobe Photoshop/photoshop", false, true, 0, "Save your image or project to your hard drive" },
        { "/opt/Adobe Lightroom/lightroom", false, true, 1, "Save your image or project to your hard drive" },
    };
    for (const auto& c : cases)
    {
        UiWindow w (c.parent);
        SCOPED_TRACE (c.parent);
        ASSERT_NE (w.widget ("getPhotoButton"), nullptr) << "made in every host kind";
        // Under the two hosts that take the photo back, the file buttons exist but are hidden, so
        // a lookup by name succeeds for every host.
        EXPECT_EQ (w.widget ("getPhotoButton")->isVisible(), c.fileButtons);
        EXPECT_EQ (w.widget ("cropButton")->isVisible(), c.fileButtons);
        auto* save = w.widget ("savePhotoButton");
        ASSERT_NE (save, nullptr);
        EXPECT_TRUE (save->isVisible());
        // The type of the button tells the two shapes apart: the cast gives null for the ordinary
        // save button.
        auto* round = dynamic_cast<SxRoundRectangleButton*> (save);
        EXPECT_EQ (round != nullptr, c.roundSave);
        if (round != nullptr)
        {
            EXPECT_EQ (round->cornerSize, c.corner);
            EXPECT_EQ (round->caption, "Apply to Photo");
            EXPECT_EQ (round->getBounds(), juce::Rectangle<int> (15, 5, 130, 24));
        }
        EXPECT_EQ (tooltipOf (save), c.saveTooltip);
        EXPECT_FALSE (w.widget ("newsButton")->isVisible());
        EXPECT_FALSE (w.widget ("randomizeButton")->isVisible());
    }
}

TEST (MainLayout, HostsApplyWithTheirOwnTooltipBeforeTheFinalOnes)
{
    UiWindow w ("/opt/Adobe Lightroom/lightroom", [] (uitest::CountingComponent&) {});
    // The layered component's final tooltips replace the build's; the plain
    // component keeps the host's own text, which the build set.
    auto* save = dynamic_cast<SxRoundRectangleButton*> (w.widget ("savePhotoButton"));
    ASSERT_NE (save, nullptr);
    // Cleared first, so that the text read below can only have come from setTopBarTooltips.
    save->setTooltip ({});
    w.main->setTopBarTooltips();
    EXPECT_EQ (save->getTooltip(), "Save your image or project to your hard drive");
    EXPECT_EQ (tooltipOf (w.widget ("panTool")), "Move your image within the app (spacebar)");
    EXPECT_EQ (tooltipOf (w.widget ("leftArrowButton")), "Click to hide/show layers and settings");
    EXPECT_EQ (tooltipOf (w.widget ("undoButton")), "Undo the last edit") << "not in the final table";
}

TEST (MainLayout, TheStyleBrowserIsTallerWithSeveralGroupsExceptUnderHandOverHosts)
{
    // One group gives 140 and several give 170, but the second argument keeps 140 even for three
    // groups.
    EXPECT_EQ (MainLayout::browserHeight (1, false), 140);
    EXPECT_EQ (MainLayout::browserHeight (2, false), 170);
    EXPECT_EQ (MainLayout::browserHeight (3, true), 140);

    UiWindow one;
    auto* browser = one.widget ("presetControlComponent");
    ASSERT_NE (browser, nullptr);
    EXPECT_EQ (browser->getHeight(), 140);
    EXPECT_EQ (browser->getY(), one.main->getHeight()) << "starts hidden below the bottom edge";
}

TEST (MainLayout, TheCentreRowStaysCentredLeftOfThePanelAndThePanelStartsHidden)
{
    UiWindow w;
    auto& main = *w.main;
    // The same whole-number arithmetic as the expected layout: at a width of 1000 the row starts
    // at 307 - 23 = 284, and its seven buttons follow at steps of 62, the last at 656.
    const int start = (main.getWidth() - 386) / 2 - 23;
    const char* row[] = { "cropButton", "undoButton", "zoomInButton", "panTool", "zoomOutButton", "redoButton",
                          "originalButton" };
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (w.widget (row[i])->getX(), start + 62 * i) << row[i];

    auto* panel = main.getLayout()->outerPanel;
    // The x of a hidden panel is the full width of its parent, so none of it shows.
    EXPECT_EQ (panel->getX(), main.getWidth()) << "hidden beyond the right edge";
    EXPECT_EQ (panel->getWidth(), 256);
    EXPECT_EQ (panel->getBottom(), w.widget ("presetControlComponent")->getY());

    w.window->setSize (w.window->getWidth() + 200, w.window->getHeight() + 100);
    const int moved = (main.getWidth() - 386) / 2 - 23;
    // The start moves by half of what the main component gains in width, while the hidden panel
    // moves by all of it.
    EXPECT_EQ (w.widget ("cropButton")->getX(), moved);
    EXPECT_EQ (panel->getX(), main.getWidth());
    EXPECT_EQ (main.getCurrentTool(), w.widget ("panTool")) << "the pan tool is active from the start";

    // Its button turns it off and on again.
    auto* pan = dynamic_cast<juce::Button*> (w.widget ("panTool"));
    ASSERT_NE (pan, nullptr);
    // JUCE posts a triggered click as a message, so the tool changes only once messages have been
    // pumped.
    pan->triggerClick();
    testsupport::pumpMessages (50);
    EXPECT_EQ (main.getCurrentTool(), nullptr);
    pan->triggerClick();
    testsupport::pumpMessages (50);
    EXPECT_EQ (main.getCurrentTool(), w.widget ("panTool"));
}

TEST (MainLayout, TheSplitStartsAtAQuarterKeepsWithinEightyPercentAndIsStored)
{
    {
        UiWindow w;
        auto* layout = w.main->getLayout();
        auto& settings = w.main->getUserSettings();
        // The window grows to its smallest size once the window manager's frame
        // is known, after the panels were first laid out: the split is looked at
        // as the window settles, laid out by that growth alone.
        ASSERT_TRUE (testsupport::waitUntilSettled (*w.window));
        ASSERT_TRUE (apptest::pumpUntil ([&] { return w.window->getHeight() >= QeltMainWindow::minimumHeight; }))
            << w.window->getBounds().toString();
        // Taken only now, because a height read before the window had grown would make every share
        // below wrong.
        const int panelHeight = layout->outerPanel->getHeight();
        // Nothing stored yet when the panels were built: a quarter of the panel
        // (the layout manager counts the bar in the whole) for the layer list.
        EXPECT_NEAR (layout->layerList->getHeight(), panelHeight * 0.25, 0.5) << "the split follows the window's growth";
        // Laying out again at an unchanged height must leave the split where it was.
        w.main->resized();
        ASSERT_EQ (layout->outerPanel->getHeight(), panelHeight);
        EXPECT_NEAR (layout->layerList->getHeight(), panelHeight * 0.25, 0.5);
        EXPECT_EQ (layout->resizerBar->getHeight(), 8);
        EXPECT_EQ (layout->adjustArea->getBottom(), panelHeight);
        // Shares are stored as negative numbers, the way JUCE's StretchableLayoutManager marks a
        // proportion: a list of 150 in a panel of 600 is -0.25. The tolerance leaves room for the
        // 8 pixels of the bar and for rounding.
        EXPECT_NEAR (settings.getDoubleValue ("layerSplitterBarSize"), -0.25, 0.02);
        EXPECT_NEAR (settings.getDoubleValue ("controlSplitterBarSize"), -0.75, 0.02);

        // Dragging the bar lays the split out again and stores it.
        layout->getSplit().setItemPosition (1, panelHeight / 2);
        layout->resizerBar->hasBeenMoved();
        EXPECT_NEAR (settings.getDoubleValue ("layerSplitterBarSize"), -0.5, 0.03);
    }
    {
        UiWindow w ("/usr/bin/bash", [] (uitest::CountingComponent& c)
                    {
                        // Written before the window builds the panels.
                        c.initialise();
                        // Asks for more than the limit: in a panel of 600 the list would get 540,
                        // but may have 480 at most.
                        c.getUserSettings().setValue ("layerSplitterBarSize", -0.9);
                        c.getUserSettings().setValue ("controlSplitterBarSize", -0.1);
                    });
        auto* layout = w.main->getLayout();
        ASSERT_TRUE (testsupport::waitUntilSettled (*w.window));
        ASSERT_TRUE (apptest::pumpUntil ([&] { return w.window->getHeight() >= QeltMainWindow::minimumHeight; }));
        const int panelHeight = layout->outerPanel->getHeight();
        EXPECT_LE (layout->layerList->getHeight(), (int) (panelHeight * 0.8) + 1) << "limited to 80 % as the window settles";
        w.main->resized();
        EXPECT_LE (layout->layerList->getHeight(), (int) (panelHeight * 0.8) + 1) << "limited to 80 %";
        // The other side of the same limit: the adjust area keeps a fifth of the panel, less one
        // pixel for rounding.
        EXPECT_GE (layout->adjustArea->getHeight(), (int) (panelHeight * 0.2) - 1);
    }
}

TEST (MainLayout, TheRightHandPanelResizedLaysTheSplitOutAgainWithoutStoringIt)
{
    UiWindow w;
    auto* layout = w.main->getLayout();
    auto& settings = w.main->getUserSettings();
    w.main->resized();
    // Written straight to the settings and different from the split on screen, so a resize that
    // stored the split would overwrite it and be noticed.
    settings.setValue ("layerSplitterBarSize", -0.42);

    auto* panel = layout->outerPanel;
    // Resizes the panel itself, not the window, so the panel has to lay out its own children.
    panel->setSize (panel->getWidth(), panel->getHeight() + 100);
    EXPECT_EQ (layout->adjustArea->getBottom(), panel->getHeight()) << "the split follows the panel";
    EXPECT_EQ (layout->resizerBar->getHeight(), 8);
    EXPECT_DOUBLE_EQ (settings.getDoubleValue ("layerSplitterBarSize"), -0.42) << "a resize is not the user's choice";

    // Moving the panel alone changes nothing.
    const auto listBounds = layout->layerList->getBounds();
    // The list's bounds are relative to the panel, so a move without a change of size must leave
    // them equal.
    panel->setTopLeftPosition (panel->getX() + 5, panel->getY());
    EXPECT_EQ (layout->layerList->getBounds(), listBounds);
}

TEST (MainLayout, RandomizingTheSettingsIsOfferedOnlyWithSeveralLayerTypes)
{
    UiWindow three;
    EXPECT_TRUE (three.widget ("randomizeEffectButton")->isVisible());
    // The number of layer types is set before the panels are built, which is when it decides on
    // the button.
    UiWindow one ("/usr/bin/bash", [] (uitest::CountingComponent& c) { c.groups.currentLayerTypes = 1; });
    EXPECT_FALSE (one.widget ("randomizeEffectButton")->isVisible());
}

TEST (MainLayout, BothPanelsBearOneNameAndExpressionsFindTheOuterOne)
{
    UiWindow w;
    auto* layout = w.main->getLayout();
    // With one name on both, a search by name could stop at either; code that needs the full panel
    // relies on getting the outer one.
    EXPECT_EQ (layout->outerPanel->getName(), "effectControlComponent");
    EXPECT_EQ (layout->adjustArea->getName(), "effectControlComponent");
    EXPECT_EQ (w.main->getEffectControlComponent(), layout->outerPanel);
    // The view ends where the outer panel starts.
    EXPECT_EQ (w.main->getDocument()->getRight(), layout->outerPanel->getX() + 1);
}

TEST (MainLayout, TheWindowsButtonsRunTheirActionsWhenClicked)
{
    UiWindow w;
    w.giveImage();
    auto& main = *w.main;

    apptest::click (w.widget ("undoButton"));
    apptest::click (w.widget ("undoButton"));
    apptest::click (w.widget ("redoButton"));
    EXPECT_EQ (main.undos, 2);
    EXPECT_EQ (main.redos, 1);

    // Buttons whose work happens elsewhere have their actions too.
    for (const char* name : { "getPhotoButton", "savePhotoButton", "cropButton", "infoButton", "productsButton",
                              "newsButton", "arrowRightButton", "leftArrowButton", "randomizeEffectButton" })
    {
        // These are only checked for having an action, not clicked, so no dialog or page opens
        // during the test.
        auto* button = dynamic_cast<juce::Button*> (w.widget (name));
        ASSERT_NE (button, nullptr) << name;
        EXPECT_TRUE (button->onClick != nullptr) << name;
    }

    // An action the main component leaves empty makes its button do nothing.
    main.getLayout()->actions.undo = nullptr;
    // The action was cleared after the button was built, so the button must look it up at each
    // click and cope with an empty one; the count stays at 2.
    apptest::click (w.widget ("undoButton"));
    EXPECT_EQ (main.undos, 2);
}
