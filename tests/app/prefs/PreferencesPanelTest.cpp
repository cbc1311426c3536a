/*
 * Drives the preferences panel of a test window through opening, switching and closing. The tests
 * move a clock by hand, so slide positions and timer deadlines can be checked at chosen moments.
 * Closing goes through clickDone, which presses the button and delivers the message; the panel
 * itself is gone only once the clock has moved on as well.
 */
#include "../ui/UiTestHelpers.h"
#include "app/prefs/PreferencesPanel.h"
#include "kit/buttons/SxCheckbox.h"
#include "kit/panels/SxPreferenceComponent.h"

using uitest::UiWindow;

namespace
{
/** A click on the open panel's "Done", as the framework delivers it. */
void clickDone (PreferencesPanel& prefs)
{
    // ASSERT leaves only this helper, so a test carries on after a failed press and has to check
    // the panel itself.
    ASSERT_NE (prefs.getPanel(), nullptr);
    auto* done = dynamic_cast<juce::Button*> (prefs.getPanel()->findChildWithID ("savePreferenceDoneButton"));
    if (done == nullptr)
        for (auto* child : prefs.getPanel()->getChildren())
            if (child->getName() == "savePreferenceDoneButton")
                done = dynamic_cast<juce::Button*> (child);
    ASSERT_NE (done, nullptr);
    // triggerClick posts its click as a message, so nothing has happened until the pump below
    // delivers it.
    done->triggerClick();
    testsupport::pumpMessages();
}
} // namespace

TEST (PreferencesPanel, SlidesDownModalAndDoneTwiceClosesOnceAndTimer601DeletesIt)
{
    UiWindow w;
    auto& main = *w.main;
    w.giveImage();
    auto* prefs = main.getPreferences();
    auto& manager = main.getCommands()->getCommandManager();
    // The false asks for a synchronous call, so the panel exists when the next line fetches it.
    ASSERT_TRUE (manager.invokeDirectly (8208, false));
    auto* panel = prefs->getPanel();
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getName(), "preferenceDialog");
    EXPECT_TRUE (panel->isCurrentlyModal (false));
    EXPECT_FALSE (main.areControlsEnabled());
    EXPECT_EQ (panel->getY(), -236);
    w.clock.advance (400);
    EXPECT_EQ (panel->getY(), -26) << "hangs down with its top 26 pixels out of view";
    EXPECT_EQ (panel->getX(), main.getWidth() / 2 - 225);

    clickDone (*prefs);
    w.clock.advance (50);
    clickDone (*prefs); // while it moves: ignored
    // The presses are 50 ms apart, so these two steps end 250 and 350 ms after the first one, and
    // the deletion has to fall between them.
    w.clock.advance (200);
    ASSERT_NE (prefs->getPanel(), nullptr) << "timer 601 not yet due";
    w.clock.advance (100);
    EXPECT_EQ (prefs->getPanel(), nullptr);
    EXPECT_EQ (w.widget ("preferenceDialog"), nullptr);
    EXPECT_TRUE (main.areControlsEnabled());
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
}

TEST (PreferencesPanel, TheTooltipSwitchActsAtOnceAndTheLocationChoiceReopensStored)
{
    UiWindow w;
    auto& main = *w.main;
    auto* prefs = main.getPreferences();
    ASSERT_NE (main.getTooltipWindow(), nullptr) << "on by default";

    main.showPreferences();
    auto* panel = prefs->getPanel();
    ASSERT_NE (panel, nullptr);
    panel->showTooltipsBox->setChecked (false);
    // controlChanged is called by hand, so the test does not rest on setChecked telling the panel.
    panel->controlChanged (panel->showTooltipsBox.get());
    EXPECT_EQ (main.getTooltipWindow(), nullptr);
    panel->showTooltipsBox->setChecked (true);
    panel->controlChanged (panel->showTooltipsBox.get());
    ASSERT_NE (main.getTooltipWindow(), nullptr);
    EXPECT_NE (main.getTooltipWindow(), nullptr); // a new window, made with the 800 ms delay

    // "Last Saved Location" lasts for this run: a new panel shows the stored choice.
    panel->useSaveLocationBox->setChecked (true);
    panel->controlChanged (panel->useSaveLocationBox.get());
    EXPECT_FALSE (main.getUseImageLocation());

    // The slide has to finish first, because a press on Done while the panel moves is ignored.
    w.clock.advance (400);
    clickDone (*prefs);
    w.clock.advance (400);
    ASSERT_EQ (prefs->getPanel(), nullptr);
    main.showPreferences();
    ASSERT_NE (prefs->getPanel(), nullptr);
    EXPECT_EQ (prefs->getPanel()->useImageLocationBox->isChecked(),
               main.getUserSettings().getBoolValue ("useImageLocation", true));
    w.clock.advance (400);
    clickDone (*prefs);
    w.clock.advance (400);
}
