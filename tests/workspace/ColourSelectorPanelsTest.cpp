/*
 * Exercises two panels that show the start of a colour history as a grid of small buttons. The
 * larger one joins the grid to a colour selector and channel sliders, keeps them in step with one
 * bound colour and edits the history itself; the smaller one passes add, remove and pick on to an
 * owner. Both fixtures fill the history before building the panel and pump messages after most
 * clicks, since a triggered click is only posted. Much of the checking concerns when the remove
 * button is enabled, which depends on the last action and not on the colour alone. Both panels
 * must also ignore buttons that merely share a name with their own.
 */
#include "RecordingKitShell.h"
#include "SteppedKitClock.h"
#include "SyntheticMouse.h"
#include "TestSupport.h"
#include "core/SxPixelHelpers.h"
#include "kit/dialogs/SxNamingDialog.h"
#include "kit/layout/SxBounds.h"
#include "kit/pickers/SxColorButton.h"
#include "kit/pickers/SxColorWord.h"
#include "kit/pickers/SxColourSelectorBase.h"
#include "kit/sliders/SxLabelSliderPro.h"
#include "kit/sliders/SxSliderBase.h"
#include "workspace/colours/ColorHistoryComponent.h"
#include "workspace/colours/SxColorSelectorPro.h"

#include <gtest/gtest.h>

using testsupport::pumpMessages;

namespace
{
// The panel has channel sliders of its own: its selector shows the square, the strip and the colour.
constexpr int panelSections = SxColourSelectorBase::showColourAtTop | SxColourSelectorBase::showColourspace;

struct OwnerRecorder final : SxControlChangedCallback
{
    void controlChanged (juce::Component* c) override { changes.add (c->getName()); }
    juce::StringArray changes;
};

// Green falls by 1 per entry, so the 27 colours differ even where red wraps: for i = 26, 260
// becomes 4.
std::vector<juce::uint32> someColours (int count)
{
    std::vector<juce::uint32> list;
    for (int i = 0; i < count; ++i)
        list.push_back (makeSxColour (255, (juce::uint8) (10 * i), (juce::uint8) (200 - i), (juce::uint8) (3 * i)));
    return list;
}

juce::Colour rgba (int r, int g, int b, int a)
{
    return juce::Colour ((juce::uint8) r, (juce::uint8) g, (juce::uint8) b, (juce::uint8) a);
}

struct SelectorProPanel : ::testing::Test
{
    SelectorProPanel()
    {
        history.setColours (someColours (27));
        shell.mainComponent.addAndMakeVisible (host);
        host.setBounds (700, 20, 250, 400);
        panel = std::make_unique<SxColorSelectorPro> ("selectorPro", &history, &owner, &bound, panelSections, 4, 4);
        host.addAndMakeVisible (*panel);
    }

    // A test may end with the pop-over still open. Dismissing a call-out is only posted as a
    // message, so the loop has to run here, while the panel and the other members still exist.
    ~SelectorProPanel() override
    {
        if (auto* p = panel->getPopover(); p != nullptr && p->getCallOut() != nullptr)
            p->getCallOut()->dismiss();
        pumpMessages (5);
    }

    double sliderValue (int channel) { return panel->getChannelSlider (channel)->getSlider()->getValue(); }

    testsupport::FakeAppServices services;
    testsupport::SteppedKitClock clock;
    testsupport::RecordingKitShell shell;
    ColorHistoryAddon history;
    OwnerRecorder owner;
    juce::uint32 bound = makeSxColour (255, 12, 34, 56);
    juce::Component host;
    // Declared last and so destroyed first, while the history, the owner, the bound colour and the
    // host it refers to are still alive.
    std::unique_ptr<SxColorSelectorPro> panel;
};
} // namespace

TEST_F (SelectorProPanel, FourteenHistoryButtonsSevenToARowFromY160)
{
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 0, 250, 298));
    EXPECT_EQ (SxBounds::get (*panel->getSelector()), "10, 0, parent.width, top + 200");
    // The history holds 27 colours but the grid ends at index 13; an index past it gives null.
    EXPECT_EQ (panel->getColourButton (14), nullptr);

    for (int i = 0; i < 14; ++i)
    {
        auto* b = panel->getColourButton (i);
        ASSERT_NE (b, nullptr);
        EXPECT_EQ (b->getName(), "colorButton" + juce::String (i));
        // Buttons of 23 pixels stand 26 apart, in rows 28 apart. Index 8 is column 1 of the second
        // row: x = 10 + 26 = 36, y = 188.
        EXPECT_EQ (b->getBounds(), juce::Rectangle<int> (10 + 26 * (i % 7), i < 7 ? 160 : 188, 23, 23)) << i;
        EXPECT_EQ (b->getColour(), colourFromPackedWord (someColours (27)[(size_t) i])) << i;
    }

    EXPECT_EQ (panel->getRemoveButton()->getName(), "removeColorButton");
    // Bounds are kept as expressions and not as numbers. In a parent 250 wide this button runs
    // from x = 200 to 235 and the load button from 215 to 250.
    EXPECT_EQ (SxBounds::get (*panel->getAddButton()), "parent.width - 50, 149, left + 35, top + 44");
    EXPECT_EQ (SxBounds::get (*panel->getLoadButton()), "parent.width - 35, 176, left + 35, top + 44");
    EXPECT_EQ (panel->getChannelSlider (1)->getName(), "greenSlider");
    EXPECT_EQ (panel->getChannelSlider (2)->getY(), 276);

    // Construction shows the bound colour without telling anyone.
    EXPECT_EQ (panel->getSelector()->getCurrentColour(), rgba (12, 34, 56, 255));
    EXPECT_EQ (sliderValue (0), 12.0);
    EXPECT_EQ (sliderValue (2), 56.0);
    // Lets any posted notification arrive first; without the pump an empty list would prove
    // nothing.
    pumpMessages (5);
    EXPECT_TRUE (owner.changes.isEmpty());

    juce::Image picture (juce::Image::ARGB, panel->getWidth(), panel->getHeight(), true);
    {
        // The background is painted first so that transparent parts of the panel don't end up
        // empty in the picture. The Graphics object is gone before the image is saved.
        juce::Graphics g (picture);
        g.fillAll (juce::Colour (49, 49, 49));
        panel->paintEntireComponent (g, true);
    }
    EXPECT_TRUE (testsupport::saveScreenshot (picture, "colour-selector-panel"));
}

TEST_F (SelectorProPanel, ASelectorChangeWritesTheBoundColourAndReports)
{
    // Every byte survives the trip through the selector's float channels.
    for (int v : { 0, 1, 127, 128, 171, 254, 255 })
    {
        // Cleared each round, so the comparison below also catches a second report. Successive
        // values of v give different colours, so each round is a real change.
        owner.changes.clear();
        // Three different bytes per round show up swapped channels as well as rounding: v = 171
        // gives 171, 84 and 85.
        panel->getSelector()->setCurrentColour (rgba (v, 255 - v, v / 2, 255), true);
        pumpMessages (5);
        EXPECT_EQ (bound, makeSxColour (255, (juce::uint8) v, (juce::uint8) (255 - v), (juce::uint8) (v / 2))) << v;
        EXPECT_EQ (owner.changes, juce::StringArray ("selectorPro")) << v;
        EXPECT_EQ (sliderValue (0), (double) v);
        EXPECT_EQ (sliderValue (1), (double) (255 - v));
    }
}

TEST_F (SelectorProPanel, TheRemoveButtonIsEnabledByAPickOrAnAdditionAndDisabledByEdits)
{
    auto* remove = panel->getRemoveButton();
    EXPECT_FALSE (remove->isEnabled());

    // A pick does three things at once: it writes the bound colour, enables the remove button and
    // sets the picked flag, which decides how the next selector change is treated.
    panel->getColourButton (2)->triggerClick();
    pumpMessages (5);
    EXPECT_EQ (bound, someColours (27)[2]);
    EXPECT_TRUE (remove->isEnabled());
    EXPECT_TRUE (panel->wasPicked());
    EXPECT_EQ (owner.changes, juce::StringArray ("selectorPro"));

    // A selector change after a pick keeps the button, and clears the pick.
    panel->getSelector()->setCurrentColour (rgba (9, 9, 9, 255), true);
    pumpMessages (5);
    EXPECT_TRUE (remove->isEnabled());
    EXPECT_FALSE (panel->wasPicked());
    // The same kind of call as before, but the flag is already used up, so this one counts as an
    // edit and disables the button.
    panel->getSelector()->setCurrentColour (rgba (8, 8, 8, 255), true);
    pumpMessages (5);
    EXPECT_FALSE (remove->isEnabled());

    panel->getAddButton()->triggerClick();
    pumpMessages (5);
    EXPECT_EQ (history.getColours().front(), makeSxColour (255, 8, 8, 8));
    EXPECT_EQ (panel->getColourButton (0)->getColour(), rgba (8, 8, 8, 255)) << "the grid follows the history";
    EXPECT_TRUE (remove->isEnabled());

    // Takes out the colour just added. The button then disables itself, so a second click can't
    // remove another entry.
    remove->triggerClick();
    pumpMessages (5);
    EXPECT_NE (history.getColours().front(), makeSxColour (255, 8, 8, 8));
    EXPECT_FALSE (remove->isEnabled());

    // Picks again so that the button is known to be enabled; otherwise the check after the slider
    // edit would pass for the wrong reason.
    panel->getColourButton (0)->triggerClick();
    pumpMessages (5);
    ASSERT_TRUE (remove->isEnabled());
    auto* red = panel->getChannelSlider (0)->getSlider();
    // The value is set silently and the handler called by hand, so it runs exactly once and at
    // once, without a pump.
    red->setValue (200.0, juce::dontSendNotification);
    panel->sliderValueChanged (red);
    // A slider edit disables the button even straight after a pick, where a first selector change
    // would have left it enabled.
    EXPECT_FALSE (remove->isEnabled()) << "a slider edit";
    EXPECT_EQ (sxRed (bound), 200);
    EXPECT_EQ (panel->getSelector()->getCurrentColour().getRed(), 200);
}

TEST_F (SelectorProPanel, ThePaletteButtonOffersLoadAndSave)
{
    panel->getLoadButton()->triggerClick();
    pumpMessages (5);

    auto* box = panel->getPopover();
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getName(), "popoverBox");
    EXPECT_EQ (box->popoverWidth, 125);
    EXPECT_EQ (box->maxPopoverHeight, 200);
    ASSERT_EQ (box->getNumItems(), 2);

    const char* texts[] = { "Load Palette", "Save Palette" };
    for (int i = 0; i < 2; ++i)
    {
        // Labels are numbered by item, and the search starts at the item's own button, so a label
        // in the wrong row isn't found.
        auto* label = dynamic_cast<juce::Label*> (testsupport::findNamed (*box->getItemButton (i), "popovercomboBoxLabel" + juce::String (i)));
        ASSERT_NE (label, nullptr);
        EXPECT_EQ (label->getText(), texts[i]);
    }
    ASSERT_NE (box->getCallOut(), nullptr);
    // With false, the call-out counts as modal even if another modal component lies in front of
    // it.
    EXPECT_TRUE (box->getCallOut()->isCurrentlyModal (false));

    // "Save Palette" asks for a name.
    box->getItemButton (1)->triggerClick();
    pumpMessages (5);
    auto* dialog = dynamic_cast<SxNamingDialog*> (testsupport::findNamed (shell.mainComponent, "saveDialog"));
    ASSERT_NE (dialog, nullptr);
    // Nothing answers the dialog here, so the test removes it before the main component goes away.
    delete dialog;
    pumpMessages (5);
}

namespace
{
// Writes down the requests in order and does nothing about them, so whatever the grid's buttons do
// in these tests is the grid's own doing.
struct GridOwner final : ColorHistoryComponentOwner
{
    void addCurrentColour() override { calls.add ("add"); }
    void removeCurrentColour() override { calls.add ("remove"); }
    void historyColourChosen (juce::uint32 c) override { calls.add ("chosen " + juce::String::toHexString ((juce::int64) c)); }
    juce::StringArray calls;
};

struct HistoryGridPanel : ::testing::Test
{
    HistoryGridPanel()
    {
        history.setColours (someColours (27));
        shell.mainComponent.addAndMakeVisible (host);
        host.setBounds (700, 20, 250, 300);
        grid = std::make_unique<ColorHistoryComponent> ("history", &history, &owner);
        host.addAndMakeVisible (*grid);
    }

    ~HistoryGridPanel() override
    {
        // The grid can already be gone, since one test resets it, so it is checked before its
        // pop-over is asked for.
        if (auto* p = grid != nullptr ? grid->getPopover() : nullptr; p != nullptr && p->getCallOut() != nullptr)
            p->getCallOut()->dismiss();
        pumpMessages (5);
    }

    testsupport::FakeAppServices services;
    testsupport::SteppedKitClock clock;
    testsupport::RecordingKitShell shell;
    ColorHistoryAddon history;
    GridOwner owner;
    juce::Component host;
    std::unique_ptr<ColorHistoryComponent> grid;
};
} // namespace

TEST_F (HistoryGridPanel, GridFromTheOriginTellsItsOwnerAndFollowsTheHistory)
{
    EXPECT_EQ (grid->getBounds(), juce::Rectangle<int> (0, 0, 250, 198));
    // The same spacing as in the larger panel, but counted from the origin: index 8 is column 1,
    // row 1, hence (26, 28) and not (36, 188).
    EXPECT_EQ (grid->getColourButton (8)->getBounds(), juce::Rectangle<int> (26, 28, 23, 23));
    EXPECT_EQ (history.getCallback(), grid.get());
    EXPECT_FALSE (grid->getRemoveButton()->isEnabled());

    grid->getColourButton (3)->triggerClick();
    pumpMessages (5);
    EXPECT_EQ (owner.calls, juce::StringArray ("chosen " + juce::String::toHexString ((juce::int64) someColours (27)[3])));
    EXPECT_TRUE (grid->getRemoveButton()->isEnabled());

    // The owner only records the request, yet the button must still go off: the grid sets its
    // state from the click, without waiting for the history to change.
    grid->getRemoveButton()->triggerClick();
    pumpMessages (5);
    EXPECT_FALSE (grid->getRemoveButton()->isEnabled());
    grid->getAddButton()->triggerClick();
    pumpMessages (5);
    EXPECT_TRUE (grid->getRemoveButton()->isEnabled());
    EXPECT_EQ (owner.calls[1], "remove");
    EXPECT_EQ (owner.calls[2], "add");

    history.addColour (makeSxColour (255, 1, 2, 3));
    // No pump is needed: addColour calls the grid directly as the history's callback, and the
    // slots are recoloured before it returns.
    EXPECT_EQ (grid->getColourButton (0)->getColour(), rgba (1, 2, 3, 255)) << "a history change shows at once";

    // Sets what the grid shows from a list of one colour. The slots beyond it have to be emptied,
    // or they would go on showing the earlier history.
    grid->setColours ({ makeSxColour (255, 9, 9, 9) });
    EXPECT_EQ (grid->getColourButton (0)->getColour(), rgba (9, 9, 9, 255));
    EXPECT_EQ (grid->getColourButton (1)->getColour().getAlpha(), 0) << "past the list's end an empty slot";

    grid->getLoadButton()->triggerClick();
    pumpMessages (5);
    ASSERT_NE (grid->getPopover(), nullptr);
    EXPECT_EQ (grid->getPopover()->getNumItems(), 2);
    // Dismissed and pumped before the grid is reset, so that no call-out is left open over a
    // deleted grid.
    grid->getPopover()->getCallOut()->dismiss();
    pumpMessages (5);

    grid.reset();
    EXPECT_EQ (history.getCallback(), nullptr) << "a gone grid is no longer called";
    // Has nothing to check afterwards: with a stale callback, this add would call into the deleted
    // grid.
    history.addColour (makeSxColour (255, 4, 4, 4));
}

TEST_F (SelectorProPanel, AForeignButtonThatOnlySharesAName_DoesNothing)
{
    // Copies taken before the loop, so a change caused by one name also fails the rounds after it.
    const auto before = history.getColours();
    const auto boundBefore = bound;
    for (const char* name : { "addColorButton", "removeColorButton", "loadColorButton", "colorButton2" })
    {
        juce::TextButton foreign (name);
        panel->buttonClicked (&foreign);
        pumpMessages (5);
        EXPECT_EQ (history.getColours(), before) << name;
        EXPECT_EQ (bound, boundBefore) << name;
        EXPECT_FALSE (panel->getRemoveButton()->isEnabled()) << name;
        EXPECT_FALSE (panel->wasPicked()) << name;
        // The load button's action would leave the history and the colour alone, so only a
        // pop-over would give it away.
        EXPECT_EQ (panel->getPopover(), nullptr) << name;
    }
    EXPECT_TRUE (owner.changes.isEmpty());
}

TEST_F (HistoryGridPanel, AForeignButtonThatOnlySharesAName_DoesNothing)
{
    for (const char* name : { "addColorButton", "removeColorButton", "loadColorButton", "colorButton3" })
    {
        juce::TextButton foreign (name);
        grid->buttonClicked (&foreign);
        pumpMessages (5);
        EXPECT_FALSE (grid->getRemoveButton()->isEnabled()) << name;
        EXPECT_EQ (grid->getPopover(), nullptr) << name;
    }
    // Checked once after the loop: none of the names may have produced a request to add, remove or
    // choose a colour.
    EXPECT_TRUE (owner.calls.isEmpty());
}
