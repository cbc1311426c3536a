/*
 * Drives the sliding side panels, the borrowed pan tool and the about box through a real main
 * window. The tests act on widgets found by name or on the main component, step the window's clock
 * by hand so that slides finish without real waiting, and pump messages where work is posted
 * rather than timed. Checking earlier than that would catch a panel halfway or a box not yet
 * deleted. User settings link one start to the next, so several tests check the stored value as
 * well as the visible position.
 */
#include "UiTestHelpers.h"
#include "app/ui/AboutBox.h"
#include "app/ui/SidePanels.h"
#include "kit/looks/SxColorComponent.h"
#include "workspace/browser/PresetManager.h"
#include "layers/tools/SxTool.h"

using uitest::UiWindow;

namespace
{
juce::Image blank() { return juce::Image (juce::Image::ARGB, 4, 4, true); }

// A minimal concrete tool with blank 4 by 4 images. The tests tell it from the window's own tools
// by its address.
struct Tool final : SxTool
{
    Tool() : SxTool ("brush", blank(), blank(), blank()) {}
};
} // namespace

TEST (SidePanels, TheArrowsSlideThePanelOnceEvenWhenClickedTwiceQuickly)
{
    UiWindow w;
    auto& main = *w.main;
    auto* panel = main.getLayout()->outerPanel;
    const int width = main.getWidth();
    // A closed panel has its left edge exactly at the component's width, just past the right
    // border. The moves below are measured from there.
    ASSERT_EQ (panel->getX(), width);

    apptest::click (w.widget ("leftArrowButton"));
    // 20 ms leaves the slide under way, so the next click lands in the middle of it. The 400 ms
    // step afterwards is long enough to finish it.
    w.clock.advance (20);
    apptest::click (w.widget ("leftArrowButton")); // while it moves: ignored
    w.clock.advance (400);
    EXPECT_EQ (panel->getX(), width - 256);
    // The fallback is the opposite of the expected value, so a key that was never written fails
    // here instead of passing by default.
    EXPECT_TRUE (main.getUserSettings().getBoolValue (SidePanels::openedSetting, false));
    EXPECT_EQ (w.widget ("arrowRightButton")->getAlpha(), 1.0f);
    EXPECT_TRUE (w.widget ("arrowRightButton")->isEnabled());

    apptest::click (w.widget ("arrowRightButton"));
    w.clock.advance (20);
    apptest::click (w.widget ("arrowRightButton"));
    w.clock.advance (400);
    EXPECT_EQ (panel->getX(), width) << "moved once, by its width";
    ASSERT_TRUE (main.getUserSettings().containsKey (SidePanels::openedSetting)) << "a missing value would open it";
    EXPECT_FALSE (main.getUserSettings().getBoolValue (SidePanels::openedSetting, true));
    EXPECT_TRUE (w.widget ("leftArrowButton")->isEnabled());

    // Re-attached to its expression: a wider window keeps it beyond the edge.
    w.window->setSize (w.window->getWidth() + 100, w.window->getHeight());
    EXPECT_EQ (panel->getX(), main.getWidth());
}

TEST (SidePanels, HidePanelsShowsBothWhenBothAreHiddenElseHidesWhatShows)
{
    UiWindow w;
    auto& main = *w.main;
    auto* panels = main.getSidePanels();
    ASSERT_TRUE (panels->isPanelHidden());
    ASSERT_TRUE (panels->isBrowserHidden());

    // Both start hidden, so the first toggle shows both and each flag turns false. The second
    // toggle finds both showing and hides them again.
    for (const bool hiddenAfter : { false, true })
    {
        main.togglePanels();
        // The browser's slide ends through a posted message, the panel's on the stepped clock.
        w.clock.advance (1000);
        testsupport::pumpMessages();
        w.clock.advance (1000);
        EXPECT_EQ (panels->isPanelHidden(), hiddenAfter);
        EXPECT_EQ (panels->isBrowserHidden(), hiddenAfter);
    }
}

TEST (SidePanels, TheSpaceBarBorrowsThePanToolExceptWhileTyping)
{
    UiWindow w;
    auto& main = *w.main;
    auto* panels = main.getSidePanels();
    std::set<int> down;
    // The hook captures the set by reference, so later inserts and clears change which keys seem
    // held without installing a new hook.
    panels->isKeyDown = [&] (int key) { return down.count (key) > 0; };

    Tool brush;
    main.addAndMakeVisible (brush);
    w.giveImage();
    main.setActiveTool (&brush, false);
    ASSERT_EQ (main.getCurrentTool(), &brush);

    down.insert (juce::KeyPress::spaceKey);
    // The argument says only that some key went down or up, not which one. The panels ask
    // isKeyDown for that, so the set has to be changed before each call, for the release as well.
    EXPECT_TRUE (main.keyStateChanged (true));
    EXPECT_EQ (main.getCurrentTool(), w.widget ("panTool"));
    EXPECT_TRUE (panels->isPanBorrowed());
    down.clear();
    EXPECT_TRUE (main.keyStateChanged (false));
    EXPECT_EQ (main.getCurrentTool(), &brush);
    EXPECT_FALSE (panels->isPanBorrowed());

    juce::TextEditor field;
    main.addAndMakeVisible (field);
    field.setBounds (0, 0, 50, 20);
    field.grabKeyboardFocus();
    // Keyboard focus is what tells typing from a shortcut. Asserting it first keeps a failure to
    // get focus from looking like a wrongly borrowed tool.
    ASSERT_TRUE (field.hasKeyboardFocus (false));
    down.insert (juce::KeyPress::spaceKey);
    main.keyStateChanged (true);
    EXPECT_EQ (main.getCurrentTool(), &brush) << "typing a space borrows nothing";

    // Without an image (or with the controls off) keys go nowhere.
    down.clear();
    // The field goes first, so that typing cannot be the reason Tab is refused below.
    main.removeChildComponent (&field);
    main.disableControls();
    down.insert (juce::KeyPress::tabKey);
    EXPECT_FALSE (main.keyStateChanged (true)) << "Tab with the controls off";
    // The brush is declared after the window and so destroyed before it. The window drops it as
    // active tool and as child while it still exists.
    main.setActiveTool (nullptr, false);
    main.removeChildComponent (&brush);
}

TEST (SidePanels, TabRunsHidePanelsOnceAndNothingWithTheControlsOff)
{
    UiWindow w;
    auto& main = *w.main;
    auto& manager = main.getCommands()->getCommandManager();
    auto* panels = main.getSidePanels();
    // Tab reads as held for the whole test, so the key state call further down sees the press that
    // the command has already handled.
    panels->isKeyDown = [] (int key) { return key == juce::KeyPress::tabKey; };

    juce::ApplicationCommandTarget::InvocationInfo byKey (12293);
    // An invocation counts as direct unless told otherwise. This marks it as coming from the
    // keyboard, as a real Tab press would.
    byKey.invocationMethod = juce::ApplicationCommandTarget::InvocationInfo::fromKeyPress;
    // Passing false runs the command before invoke returns, so only the clock needs stepping
    // afterwards.
    manager.invoke (byKey, false);
    w.clock.advance (1000);
    EXPECT_TRUE (panels->isPanelHidden()) << "no image: Tab does nothing";

    w.giveImage();
    manager.invoke (byKey, false);
    main.keyStateChanged (true); // the same press seen as a key state: no second toggle
    w.clock.advance (1000);
    // One toggle takes the panel from hidden to shown. A second would have hidden it again, so
    // this check also catches a double run.
    EXPECT_FALSE (panels->isPanelHidden());
    // Lets messages posted by the toggle run while the window still exists.
    testsupport::pumpMessages();
}

TEST (AboutBox, ShowsTheProductAndClosesOnEscapeReenablingOnlyWithAnImage)
{
    UiWindow w;
    auto& main = *w.main;
    main.showAboutBox();
    auto* box = dynamic_cast<AboutBox*> (w.widget ("aboutBox"));
    ASSERT_NE (box, nullptr);
    EXPECT_TRUE (box->isCurrentlyModal (false));
    EXPECT_EQ (dynamic_cast<juce::Label*> (w.widget ("AboutBoxNameLabel"))->getText(), "Corvella Pro - x64");
    EXPECT_EQ (dynamic_cast<juce::Label*> (w.widget ("AboutBoxCompanyLabel"))->getText(), "Vantoro Software");
    EXPECT_EQ (dynamic_cast<juce::Label*> (w.widget ("AboutBoxVersionLabel"))->getText(), "Version : 1.0.7");
    EXPECT_EQ (box->getWidth(), 400);

    EXPECT_TRUE (box->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    // Closing only schedules the deletion. The box stays usable until the messages run, and the
    // pointer must not be used after that.
    testsupport::pumpMessages();
    EXPECT_EQ (w.widget ("aboutBox"), nullptr) << "deleted once messages ran";
    EXPECT_FALSE (main.areControlsEnabled()) << "no image: the controls stay off";

    w.giveImage();
    main.showAboutBox();
    box = dynamic_cast<AboutBox*> (w.widget ("aboutBox"));
    ASSERT_NE (box, nullptr);
    // giveImage had turned the controls on, so it is the open box that holds them off. Closing it
    // brings them back this time because there is an image to work on.
    EXPECT_FALSE (main.areControlsEnabled());
    box->inputReleasedWhenModal(); // a click beside it
    box->inputReleasedWhenModal(); // a second release before the deletion closes nothing twice
    testsupport::pumpMessages();
    EXPECT_EQ (w.widget ("aboutBox"), nullptr);
    EXPECT_TRUE (main.areControlsEnabled());
}

TEST (SidePanels, TheStartOpensThePanelsTheSettingsSayWereOpen)
{
    struct Case { juce::String browserSetting; bool browserOpen; juce::String panelSetting; bool panelOpen; };
    const Case cases[] = {
        { "<none>", true, "<none>", true },   // a first start shows both
        { "1", true, "1", true },
        { "", false, "1", true },              // the browser was closed: its key is empty
        { "0", false, "0", false },
    };
    for (const auto& c : cases)
    {
        // Each row gets its own window, so both panels start hidden and no row depends on the one
        // before.
        UiWindow w;
        auto& main = *w.main;
        auto& settings = main.getUserSettings();
        for (auto [key, value] : { std::pair { PresetManager::openedSetting, c.browserSetting },
                                   std::pair { SidePanels::openedSetting, c.panelSetting } })
            if (value == "<none>")
                settings.removeValue (key);
            else
                settings.setValue (key, value);
        auto* panels = main.getSidePanels();
        ASSERT_TRUE (panels->isPanelHidden());
        ASSERT_TRUE (panels->isBrowserHidden());

        // Stored panels are opened by this call and not while the window is built, which is why
        // the settings can still be edited after construction. The qualified name runs the base
        // class version even where a derived class overrides it.
        main.GenericAppComponent::initialiseComplete();
        w.clock.advance (1000);
        testsupport::pumpMessages();
        w.clock.advance (1000);
        EXPECT_EQ (panels->isBrowserHidden(), ! c.browserOpen) << c.browserSetting;
        EXPECT_EQ (panels->isPanelHidden(), ! c.panelOpen) << c.panelSetting;
    }
}

TEST (SidePanels, APanelHiddenWithItsArrowStaysHiddenAfterARestart)
{
    UiWindow w;
    // Reads w.main at the time of the call, so after the restart below the same lambda drives the
    // new component.
    auto start = [&w]
    {
        w.main->GenericAppComponent::initialiseComplete();
        w.clock.advance (1000);
        testsupport::pumpMessages();
        w.clock.advance (1000);
    };
    start();
    ASSERT_FALSE (w.main->getSidePanels()->isPanelHidden()) << "a first start shows it";

    apptest::click (w.widget ("arrowRightButton"));
    w.clock.advance (400);
    ASSERT_TRUE (w.main->getSidePanels()->isPanelHidden());

    // Quit (the window saves the settings as it goes) and start again in the same home.
    w.window.reset();
    auto next = std::make_unique<uitest::CountingComponent>();
    // Set before the window is built, as UiWindow does, because the parent process decides the
    // host kind.
    next->parentLookup = [] { return juce::String ("/usr/bin/bash"); };
    // The pointer is taken before the move below empties next. The earlier component was handed to
    // the window just reset, so w.main has to be replaced along with it.
    w.main = next.get();
    w.window = std::make_unique<QeltMainWindow> (std::move (next));
    start();
    EXPECT_TRUE (w.main->getSidePanels()->isPanelHidden());
    EXPECT_FALSE (w.main->getSidePanels()->isBrowserHidden()) << "the browser keeps its own state";
}
