/*
 * Exercises the preferences panel against a recording shell and a real settings file. A click on a
 * box or a colour pick goes to the panel, which updates its own state, stores the value and, where
 * the application has to react, calls one of its actions. The fixture records those actions and
 * can read the file again through a fresh store, so a test can tell a saved value from one held in
 * memory. Replacing the panel with a new one checks the way back, from settings to controls.
 */
#include "KitTestHelpers.h"
#include "RecordingKitShell.h"
#include "TestSupport.h"
#include "kit/looks/SxColorComponent.h"
#include "kit/buttons/SxCheckbox.h"
#include "kit/pickers/SxLabelColorPicker.h"
#include "kit/panels/SxPreferenceComponent.h"

#include <gtest/gtest.h>

namespace
{
// The shell is declared before the panel because the panel's constructor takes its starting state
// from the settings, which must exist by then.
struct PreferencesFixture
{
    PreferencesFixture() { setUp(); }

    /** Places the panel and records what it asks of the application. */
    void setUp()
    {
        // setUp runs once, from the constructor. A panel created later inside a test is neither
        // placed nor given actions, which is enough for checking what it loads.
        shell.mainComponent.addAndMakeVisible (*panel);
        panel->setBounds (287, 0, 450, 235);
        panel->actions.close = [this] { asked.add ("close"); };
        panel->actions.rebuildDefaultPresets = [this] { asked.add ("rebuild"); };
        panel->actions.setUseImageLocation = [this] (bool useIt) { useImageLocation = useIt; };
        panel->actions.showTooltips = [this] (bool shown) { asked.add (shown ? "show" : "hide"); };
    }

    /** A click on one of the panel's buttons, as the framework delivers it. */
    void clickButton (const juce::String& name)
    {
        auto* button = dynamic_cast<juce::Button*> (kittest::findNamed (*panel, name));
        // ASSERT_NE leaves this helper only, not the calling test, and it compiles only because
        // the helper returns void. The name in the message tells which button was missing.
        ASSERT_NE (button, nullptr) << name;
        // The click is queued, so the messages must be pumped before the caller looks at the
        // recorded actions.
        button->triggerClick();
        testsupport::pumpMessages();
    }

    // Frees the panel while the members its actions write to are still alive. Left to member
    // order, asked and useImageLocation would be destroyed before it.
    ~PreferencesFixture() { panel.reset(); }

    /** The settings as the next start of the application reads them. */
    std::unique_ptr<SettingsStore> reloadSettings() const
    {
        // A new store on the same file sees just what has been written to disk, so a value still
        // waiting in the shell's store would make the tests fail. doNotSave keeps this copy from
        // writing the file itself.
        SettingsStore::Options options;
        options.doNotSave = true;
        return std::make_unique<SettingsStore> (shell.settings->getFile(), options);
    }

    // Calls the box's click handler directly, without mouse or message queue. Its effects are
    // therefore complete on return, and the checked state afterwards is the one the handlers set.
    void click (SxCheckbox* box) { box->buttonClicked (box->button.get()); }

    testsupport::RecordingKitShell shell;
    std::unique_ptr<SxPreferenceComponent> panel = std::make_unique<SxPreferenceComponent>();
    juce::StringArray asked;      // the actions called, in order
    bool useImageLocation = true; // as the application keeps it for this run
};
} // namespace

TEST (SxPreferenceComponent, WithoutSettingsShowsTheDefaults)
{
    PreferencesFixture f;
    EXPECT_TRUE (f.panel->useImageLocationBox->isChecked());
    EXPECT_FALSE (f.panel->useSaveLocationBox->isChecked());
    EXPECT_TRUE (f.panel->showTooltipsBox->isChecked());
    // The default background is white with alpha 0, that is, fully transparent.
    EXPECT_EQ (f.panel->backgroundColour, packedColour (255, 255, 255, 0));

    auto* chip = dynamic_cast<SxLabelColorPicker*> (kittest::findNamed (*f.panel, "backgroundColorChip"));
    ASSERT_NE (chip, nullptr);
    EXPECT_EQ (chip->getBounds().getRight(), 290);
    EXPECT_EQ (chip->getBounds().getY(), 52);
    EXPECT_EQ (chip->getBounds().getHeight(), 35);
    // The caption is whole: its right-aligned text starts inside the chip.
    auto* caption = dynamic_cast<juce::Label*> (kittest::findNamed (*chip, "SxLabelColorPickerLabel"));
    ASSERT_NE (caption, nullptr);
    EXPECT_EQ (caption->getText(), "Background Color");
    const int textWidth = caption->getFont().getStringWidth (caption->getText());
    // For right-aligned text the left end is the label's right edge less its border and the text
    // width. A negative result would mean that the caption is cut off.
    EXPECT_GE (caption->getRight() - caption->getBorderSize().getRight() - textWidth, 0);
    testsupport::saveScreenshot (*f.panel, "preferences");
    EXPECT_TRUE (chip->getPicker()->isAlphaEnabled());
    // The alpha of 0 comes back only because alpha is enabled; a picker without it reports 255
    // instead.
    EXPECT_EQ (chip->getPicker()->getColour(), packedColour (255, 255, 255, 0));

    auto* rebuild = dynamic_cast<juce::Button*> (kittest::findNamed (*f.panel, "rebuildButton"));
    ASSERT_NE (rebuild, nullptr);
    EXPECT_EQ (rebuild->getBounds(), juce::Rectangle<int> (150, 163, 150, 31));
    // The caption is searched for inside the button, so a label placed next to it would not pass.
    EXPECT_NE (kittest::findNamed (*rebuild, "rebuildLabel"), nullptr);
    auto* done = kittest::findNamed (*f.panel, "savePreferenceDoneButton");
    ASSERT_NE (done, nullptr);
    EXPECT_EQ (done->getBounds(), juce::Rectangle<int> (179, 202, 92, 23));
}

TEST (SxPreferenceComponent, LastSavedLocationIsStoredAndSurvivesAReload)
{
    PreferencesFixture f;
    f.click (f.panel->useSaveLocationBox.get());
    // One click changes both boxes: choosing the save location clears the other box, and the
    // application is told false.
    EXPECT_FALSE (f.panel->useImageLocationBox->isChecked());
    EXPECT_TRUE (f.panel->useSaveLocationBox->isChecked());
    EXPECT_FALSE (f.useImageLocation);

    auto reloaded = f.reloadSettings();
    EXPECT_TRUE (reloaded->containsKey ("useImageLocation")); // stored, not removed
    // The fallback is true, the opposite of what is expected, so a missing key cannot pass for a
    // stored false.
    EXPECT_FALSE (reloaded->getBoolValue ("useImageLocation", true));

    // The new panel has nothing but the stored settings to go by, so its boxes show what the next
    // start would show.
    f.panel = std::make_unique<SxPreferenceComponent>();
    EXPECT_FALSE (f.panel->useImageLocationBox->isChecked());
    EXPECT_TRUE (f.panel->useSaveLocationBox->isChecked());
}

TEST (SxPreferenceComponent, TheLocationBoxesAlwaysShowExactlyOneChoice)
{
    // The image location starts out checked, so the very first click already hits a checked box.
    // The sequence then covers a change, a repeat and a change back.
    PreferencesFixture f;

    // Clicking the checked box again keeps it checked instead of leaving none.
    for (auto* box : { f.panel->useImageLocationBox.get(), f.panel->useImageLocationBox.get(), f.panel->useSaveLocationBox.get(),
                       f.panel->useSaveLocationBox.get(), f.panel->useImageLocationBox.get() })
    {
        f.click (box);
        EXPECT_TRUE (box->isChecked());
        EXPECT_NE (f.panel->useImageLocationBox->isChecked(), f.panel->useSaveLocationBox->isChecked());
        // The stored value must follow after each click, including the repeated ones: true when
        // the image location box was clicked and false for the other.
        EXPECT_EQ (f.reloadSettings()->getBoolValue ("useImageLocation", false), box == f.panel->useImageLocationBox.get());
    }

    EXPECT_TRUE (f.useImageLocation);
}

TEST (SxPreferenceComponent, ColourPickStoresFourKeys)
{
    PreferencesFixture f;
    auto* chip = dynamic_cast<SxLabelColorPicker*> (kittest::findNamed (*f.panel, "backgroundColorChip"));
    ASSERT_NE (chip, nullptr);
    // Stands in for a pick in the colour selector by calling the chip's callback with the packed
    // word, so no call-out has to open.
    chip->colourChosen (chip->getPicker(), packedColour (10, 20, 30, 128));

    EXPECT_EQ (f.panel->backgroundColour, packedColour (10, 20, 30, 128));
    auto reloaded = f.reloadSettings();
    // The word is split into one integer key per channel, and alpha has its own key so that a half
    // transparent colour such as 128 survives.
    EXPECT_EQ (reloaded->getIntValue ("backgroundColor.red"), 10);
    EXPECT_EQ (reloaded->getIntValue ("backgroundColor.green"), 20);
    EXPECT_EQ (reloaded->getIntValue ("backgroundColor.blue"), 30);
    EXPECT_EQ (reloaded->getIntValue ("backgroundColor.alpha"), 128);

    // Reading goes the other way: the new panel joins the four keys into the same packed word.
    f.panel = std::make_unique<SxPreferenceComponent>();
    EXPECT_EQ (f.panel->backgroundColour, packedColour (10, 20, 30, 128));
}

TEST (SxPreferenceComponent, TooltipsAndButtonsRunTheirActionsOnceEach)
{
    PreferencesFixture f;
    f.click (f.panel->showTooltipsBox.get());
    f.click (f.panel->showTooltipsBox.get());
    // Tooltips are shown by default, so the first click hides them and the second shows them
    // again. The order in the list matters.
    EXPECT_EQ (f.asked, juce::StringArray ({ "hide", "show" }));
    // The fallback of false makes sure that the true was really stored by the second click.
    EXPECT_TRUE (f.reloadSettings()->getBoolValue ("showToolTips", false));

    f.asked.clear();
    f.clickButton ("rebuildButton");
    EXPECT_EQ (f.asked, juce::StringArray ({ "rebuild" }));
    f.clickButton ("savePreferenceDoneButton");
    // The list still begins with "rebuild", which shows that closing neither repeats nor drops the
    // earlier action.
    EXPECT_EQ (f.asked, juce::StringArray ({ "rebuild", "close" }));

    // A colour pick is stored, and asks nothing of the application.
    f.asked.clear();
    auto* chip = dynamic_cast<SxLabelColorPicker*> (kittest::findNamed (*f.panel, "backgroundColorChip"));
    ASSERT_NE (chip, nullptr);
    chip->colourChosen (chip->getPicker(), packedColour (1, 2, 3, 4));
    EXPECT_TRUE (f.asked.isEmpty());

    // Without actions the buttons do nothing.
    f.panel->actions = {};
    f.clickButton ("rebuildButton");
    f.clickButton ("savePreferenceDoneButton");
    EXPECT_TRUE (f.asked.isEmpty());
}
