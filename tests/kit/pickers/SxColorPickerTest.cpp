/*
 * Tests the colour picker from word conversion and painting up to its open selector, and then two
 * controls that embed it. A click opens the selector either in a call-out, which runs a nested
 * message loop until it closes, or in a panel that covers a narrow window. Changes travel from the
 * selector to the bound word and the callback, and closing may add one more report. Because a
 * call-out click does not return while the box is open, those tests post their inspection and
 * closing steps first and click afterwards. The shell records when the application's panels are
 * hidden and shown around this.
 */
#include "RecordingKitShell.h"
#include "SyntheticMouse.h"
#include "kit/dialogs/SxCallOutBox.h"
#include "kit/sliders/SxColorChipSelectionSlider.h"
#include "kit/pickers/SxColorPicker.h"
#include "kit/pickers/SxColorSelector.h"
#include "kit/pickers/SxColorWord.h"
#include "kit/buttons/SxKitImageButton.h"
#include "kit/pickers/SxLabelColorPicker.h"
#include "kit/panels/SxPanelComponent.h"

#include <gtest/gtest.h>

using testsupport::pumpMessages;
using testsupport::RecordingKitShell;

namespace
{
// The low byte is alpha and the next one red, so clearRed is red with alpha 0. It differs from
// opaqueRed in nothing but that byte.
constexpr juce::uint32 opaqueRed = 0x0000FFFFu, opaqueGreen = 0x00FF00FFu, clearRed = 0x0000FF00u;

// Serves as the callback of a picker and as the owner of a row: pickers deliver words, and rows
// are logged by component name.
struct ColourLog final : public SxColorPickerCallback, public SxControlChangedCallback
{
    void colourChosen (SxColorPicker*, juce::uint32 word) override { words.push_back (word); }
    void controlChanged (juce::Component* c) override { controls.add (c->getName()); }
    std::vector<juce::uint32> words;
    juce::StringArray controls;
};

juce::Image snapshot (SxColorPicker& p)
{
    juce::Image image (juce::Image::ARGB, p.getWidth(), p.getHeight(), true);
    juce::Graphics g (image);
    p.paintEntireComponent (g, true);
    return image;
}

// Places an active picker on a visible shell. The picker is declared last, so it is destroyed
// first, while the log and the bound word it points to still exist.
struct PickerOnScreen
{
    PickerOnScreen()
    {
        shell.showOnDesktop();
        picker.setBounds (900, 100, 23, 23);
        shell.mainComponent.addAndMakeVisible (picker);
        picker.callback = &log;
        picker.boundColour = &bound;
    }
    ~PickerOnScreen() { shell.mainComponent.removeChildComponent (&picker); }

    // Presses inside the 23 by 23 chip. When this opens a call-out, the function returns only
    // after the box has closed, so whatever should happen meanwhile must be posted beforehand.
    void click() { testsupport::SyntheticMouse (picker).gesture ({ { 10.0f, 10.0f } }); }

    RecordingKitShell shell;
    ColourLog log;
    juce::uint32 bound = opaqueRed;
    SxColorPicker picker { "toneStrengthSliderColor", juce::Colours::white, juce::Colours::white, false };
};
} // namespace

TEST (SxColorPicker, WordsCrossAsAlphaLowThenRedGreenBlue)
{
    RecordingKitShell shell;
    SxColorPicker p ("p", juce::Colours::white, juce::Colours::white, false);
    p.setColour (opaqueRed);
    EXPECT_EQ (p.getColour(), opaqueRed);
    EXPECT_EQ (p.getChipColour(), juce::Colours::red);
    EXPECT_EQ (p.reportedWord (juce::Colours::red), opaqueRed);

    // Without the alpha section the selector drops alpha, and reports say 255.
    p.setColour (clearRed);
    EXPECT_EQ (p.getChipColour().getAlpha(), 0) << "the chip keeps the word's alpha";
    // The chip and the selector now disagree on purpose: the chip holds 0x0000FF00, while
    // getColour takes the selector's version, 0x0000FFFF.
    EXPECT_EQ (p.getColour(), opaqueRed);
    EXPECT_EQ (p.reportedWord (p.getChipColour()), opaqueRed);

    p.setAlphaEnabled (true);
    // The word is set again because the selector's own copy had become opaque; with alpha enabled
    // the same word now passes through unchanged.
    p.setColour (clearRed);
    EXPECT_EQ (p.getColour(), clearRed);
    EXPECT_EQ (p.reportedWord (p.getChipColour()), clearRed);

    p.setActive (false);
    p.setColour (opaqueGreen);
    EXPECT_EQ (p.getColour(), clearRed) << "an inactive picker ignores setColour";
}

TEST (SxColorPicker, TheAlphaSwitchRebuildsTheSelectorAndShowsItsSlider)
{
    RecordingKitShell shell;
    SxColorPicker p ("p", juce::Colours::white, juce::Colours::white, false);
    p.setColour (opaqueGreen);
    EXPECT_EQ (p.getSelector().getSections() & juce::ColourSelector::showAlphaChannel, 0);
    // Channel slider 3 is alpha and slider 0 is red. The alpha slider exists even while its
    // section is off, so its visibility is what gets checked.
    EXPECT_FALSE (p.getSelector().getChannelSlider (3)->isVisible());

    p.setShowAlpha (true);
    EXPECT_NE (p.getSelector().getSections() & juce::ColourSelector::showAlphaChannel, 0);
    EXPECT_TRUE (p.getSelector().getChannelSlider (3)->isVisible());
    EXPECT_EQ (p.getColour(), opaqueGreen) << "the colour survives the rebuild";
    EXPECT_EQ (p.getSelector().getChannelSlider (0)->getName(), "Red");

    p.setShowAlpha (false);
    // Repeating the same setting must change nothing. setShowAlpha also turns off what
    // isAlphaEnabled returns.
    p.setShowAlpha (false);
    EXPECT_FALSE (p.getSelector().getChannelSlider (3)->isVisible());
    EXPECT_FALSE (p.isAlphaEnabled());
}

TEST (SxColorPicker, PaintsCheckerboardInactiveGreyAndItsFrames)
{
    RecordingKitShell shell;
    SxColorPicker p ("p", juce::Colours::white, juce::Colours::white, false);
    p.setSize (23, 23);
    p.setAlphaEnabled (true);
    p.setColour (clearRed);
    auto board = snapshot (p);
    // With alpha 0 the colour adds nothing, so the bare board shows: the samples at x 3 and x 5
    // fall in neighbouring squares.
    EXPECT_EQ (board.getPixelAt (3, 3), juce::Colours::white);
    EXPECT_EQ (board.getPixelAt (5, 3), juce::Colours::black);
    EXPECT_EQ (board.getPixelAt (0, 5), juce::Colours::white) << "outer frame line in the frame colour";
    EXPECT_EQ (board.getPixelAt (1, 5), juce::Colours::black) << "inner black line";

    p.setAlphaEnabled (false);
    EXPECT_EQ (snapshot (p).getPixelAt (10, 10), juce::Colours::red) << "alpha 0 paints opaque without alpha";

    p.setActive (false);
    // An inactive picker paints this grey in place of its own colour, which was red a moment ago.
    EXPECT_EQ (snapshot (p).getPixelAt (10, 10), juce::Colour (105, 105, 105));

    SxColorPicker black ("b", juce::Colours::white, juce::Colours::black, false);
    black.setSize (23, 23);
    black.setColour (opaqueGreen);
    auto single = snapshot (black);
    EXPECT_EQ (single.getPixelAt (0, 5), juce::Colours::black);
    EXPECT_EQ (single.getPixelAt (1, 5), juce::Colour (0, 255, 0)) << "a black frame colour draws one line";
}

TEST (SxColorPicker, OpensInACallOutAndReportsEachChangeThenClosesOnEscape)
{
    PickerOnScreen t;
    t.picker.setColour (t.bound);
    // This is why two words are expected at the end: one for the change and another, with the same
    // value, for the close.
    t.picker.setNotifyOnClose (true);
    SxCallOutBox* seenBox = nullptr;
    bool selectorInBox = false, wasModal = false;
    testsupport::PostedCalls whileOpen; // calls run inside the picker's nested loop once the box is up; dropped if the test ends first

    // Must be posted before the click, because the click blocks in the nested loop. The variables
    // above carry what was seen there out to the checks that follow.
    whileOpen.post ([&]
    {
        seenBox = t.picker.getCallOutBox();
        selectorInBox = seenBox != nullptr && t.picker.getSelector().getParentComponent() == seenBox;
        wasModal = seenBox != nullptr && seenBox->isCurrentlyModal (false);
        t.picker.getSelector().setCurrentColour (juce::Colours::lime, juce::sendNotification);
        // Escape is posted from within the first call and not pressed right away, so the
        // selector's asynchronous change message gets its turn before the box closes.
        whileOpen.post ([&] { if (seenBox != nullptr) seenBox->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); });
    });
    t.click();

    ASSERT_NE (seenBox, nullptr);
    EXPECT_TRUE (selectorInBox);
    EXPECT_TRUE (wasModal);
    EXPECT_EQ (t.picker.getSelector().getBounds().getWidth(), 300);
    EXPECT_EQ (t.picker.getSelector().getBounds().getHeight(), 300);
    // Opening and closing are announced to the shell once each, in this order.
    ASSERT_EQ (t.shell.overlayCalls.size(), 2u);
    EXPECT_EQ (t.shell.overlayCalls[0].what, "show");
    EXPECT_FALSE (t.shell.overlayCalls[0].alertSwitch);
    EXPECT_EQ (t.shell.overlayCalls[1].what, "hide");
    EXPECT_EQ (t.bound, opaqueGreen) << "the bound word follows the selector";
    EXPECT_EQ (t.log.words, (std::vector<juce::uint32> { opaqueGreen, opaqueGreen })) << "the change, then the close";
    // Lime is (0, 255, 0), the same colour as opaqueGreen, so the chip and the bound word agree.
    EXPECT_EQ (t.picker.getChipColour(), juce::Colours::lime);
}

TEST (SxColorPicker, ANewOpeningFreesTheOldBoxAndTheSelectorSurvivesIt)
{
    PickerOnScreen t;
    // A SafePointer turns null when its component is deleted, which lets the test tell a box that
    // is merely closed from one that has been freed.
    juce::Component::SafePointer<SxCallOutBox> first, second;
    testsupport::PostedCalls whileOpen;
    whileOpen.post ([&] { first = t.picker.getCallOutBox(); first->dismiss(); });
    t.click();
    ASSERT_NE (first.getComponent(), nullptr) << "a closed box stays until the next opening";

    // Posted after the first click has returned; posted earlier, it would have run in the first
    // box's loop.
    whileOpen.post ([&] { second = t.picker.getCallOutBox(); second->dismiss(); });
    t.click();
    EXPECT_EQ (first.getComponent(), nullptr);
    EXPECT_NE (second.getComponent(), nullptr);
    EXPECT_TRUE (t.log.words.empty()) << "no change and no close report";
}

TEST (SxColorPicker, DeletingThePickerWhileItsBoxIsOpenEndsTheLoopSafely)
{
    RecordingKitShell shell;
    shell.showOnDesktop();
    // Allocated with new because the posted call deletes it while its own click is still being
    // handled. After the gesture the pointer is dangling and must not be used again.
    auto* picker = new SxColorPicker ("p", juce::Colours::white, juce::Colours::white, false);
    picker->setBounds (900, 100, 23, 23);
    shell.mainComponent.addAndMakeVisible (picker);
    juce::Component::SafePointer<SxCallOutBox> box;
    testsupport::PostedCalls whileOpen;
    whileOpen.post ([&] { box = picker->getCallOutBox(); delete picker; });
    testsupport::SyntheticMouse (*picker).gesture ({ { 10.0f, 10.0f } });
    pumpMessages();
    // The box goes away together with the picker instead of staying until a next opening.
    EXPECT_EQ (box.getComponent(), nullptr);
    ASSERT_FALSE (shell.overlayCalls.empty());
    // Although the picker no longer exists, the hide that matches the opening must still reach the
    // shell, or the application would stay in its overlay state.
    EXPECT_EQ (shell.overlayCalls.back().what, "hide") << "the panels come back";
}

TEST (SxColorPicker, AnInactivePickerDoesNotOpen)
{
    PickerOnScreen t;
    t.picker.setActive (false);
    t.click();
    EXPECT_TRUE (t.shell.overlayCalls.empty());
    EXPECT_EQ (t.picker.getCallOutBox(), nullptr);
}

TEST (SxColorPicker, FullWindowOnANarrowWindowCoversItAndEscapeReportsAlways)
{
    RecordingKitShell shell;
    // At 320 pixels wide the window counts as narrow; the next test uses 321 and gets the
    // call-out.
    shell.mainComponent.setSize (320, 500);
    ColourLog log;
    SxColorPicker p ("p", juce::Colours::white, juce::Colours::white, true);
    p.callback = &log;
    p.setColour (opaqueRed);
    shell.mainComponent.addAndMakeVisible (p);
    p.setBounds (10, 10, 23, 23);

    p.triggerClick();
    // No nested loop runs in this form, so the click returns with the panel still open and the
    // test can inspect it directly.
    pumpMessages();
    auto* panel = p.getDialogPanel();
    ASSERT_NE (panel, nullptr);
    EXPECT_FALSE (p.isInCallOut());
    EXPECT_EQ (panel->getParentComponent(), &shell.mainComponent);
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 0, 320, 500));
    EXPECT_EQ (panel->title, "Select Color");
    // The selector keeps 15 pixels free on both sides: 320 - 30 = 290.
    EXPECT_EQ (p.getSelector().getBounds(), juce::Rectangle<int> (15, 45, 290, 360));
    auto* done = p.getDoneButton();
    ASSERT_NE (done, nullptr);
    EXPECT_TRUE (done->isVisible());
    EXPECT_EQ (done->getName(), "sxAlertDoneButton");
    // Centred with the fraction cut off, (320 - 97) / 2 = 111, and 36 pixels above the bottom
    // edge, which gives y 433.
    EXPECT_EQ (done->getBounds(), juce::Rectangle<int> (111, 500 - 31 - 36, 97, 31));

    p.triggerClick();
    pumpMessages();
    EXPECT_EQ (p.getDialogPanel(), panel) << "clicks on the chip do nothing while open";

    // Calls the key handler with the panel as the source of the key. The result of true marks the
    // key as used.
    EXPECT_TRUE (p.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey), panel));
    EXPECT_EQ (p.getDialogPanel(), nullptr);
    // The picker takes its selector back before the panel is freed, so it can be shown again at
    // the next opening.
    EXPECT_EQ (p.getSelector().getParentComponent(), nullptr) << "the selector survives the panel";
    EXPECT_EQ (log.words, (std::vector<juce::uint32> { opaqueRed })) << "reported although notifyOnClose is off";
    shell.mainComponent.removeChildComponent (&p);
}

TEST (SxColorPicker, FullWindowOnAWideWindowShowsTheFixedPanelInACallOutWithoutDone)
{
    RecordingKitShell shell;
    shell.showOnDesktop();
    // One pixel wider than in the test above, which pins the border between the two forms.
    shell.mainComponent.setSize (321, 660);
    pumpMessages (60);
    ColourLog log;
    SxColorPicker p ("p", juce::Colours::white, juce::Colours::white, true);
    p.callback = &log;
    shell.mainComponent.addAndMakeVisible (p);
    p.setBounds (200, 10, 23, 23);

    juce::Rectangle<int> panelBounds;
    // Both start with the opposite of the expected value, so the test fails if the posted call
    // does not run.
    bool doneVisible = true, inCallOut = false;
    testsupport::PostedCalls whileOpen;
    whileOpen.post ([&]
    {
        inCallOut = p.isInCallOut();
        panelBounds = p.getDialogPanel()->getBounds();
        doneVisible = p.getDoneButton()->isVisible();
        p.getCallOutBox()->dismiss();
    });
    p.buttonClicked (&p); // what a click runs, synchronously: the loop runs inside it

    EXPECT_TRUE (inCallOut);
    EXPECT_EQ (panelBounds.getWidth(), 320);
    EXPECT_EQ (panelBounds.getHeight(), 405);
    EXPECT_FALSE (doneVisible);
    EXPECT_EQ (p.getDialogPanel(), nullptr);
    // This differs from the plain call-out, where a closed box is kept until the next opening.
    EXPECT_EQ (p.getCallOutBox(), nullptr) << "the closed call-out is freed";
    EXPECT_TRUE (log.words.empty()) << "closing by itself reports only with notifyOnClose";
    shell.mainComponent.removeChildComponent (&p);
}

TEST (SxLabelColorPicker, WritesAndTellsItsOwnerOncePerNewWord)
{
    RecordingKitShell shell;
    juce::uint32 word = opaqueRed;
    ColourLog owner;
    SxLabelColorPicker row ("backgroundColorChip", "Background", &word, false, false);
    row.owner = &owner;
    juce::Component parent;
    parent.setSize (253, 100);
    parent.addAndMakeVisible (row);

    EXPECT_EQ (row.getPicker()->getColour(), opaqueRed) << "the constructor shows the bound word";
    EXPECT_EQ (row.getPicker()->getName(), "backgroundColorChipColor");
    EXPECT_EQ (row.getBounds(), juce::Rectangle<int> (0, 0, 253, 35));
    // Both positions count from the row's right edge: the chip starts at 253 - 24 = 229 and the
    // label at 253 - 22 - 5 - 190 = 36.
    EXPECT_EQ (row.getPicker()->getBounds(), juce::Rectangle<int> (253 - 24, 0, 23, 23));
    EXPECT_EQ (row.getLabel()->getBounds(), juce::Rectangle<int> (253 - 22 - 5 - 190, 0, 190, 23));

    row.colourChosen (row.getPicker(), opaqueGreen);
    // The second call brings the word that is already stored, so the owner hears of the first one
    // only.
    row.colourChosen (row.getPicker(), opaqueGreen);
    EXPECT_EQ (word, opaqueGreen);
    EXPECT_EQ (owner.controls, juce::StringArray ({ "backgroundColorChip" }));
    EXPECT_EQ (row.getPicker()->getColour(), opaqueGreen);

    // Neither a word nor an owner is attached here. A pick and an update must both get by without
    // them, and reaching the end of the test is the check.
    SxLabelColorPicker unbound ("x", "X", nullptr, true, false);
    unbound.colourChosen (unbound.getPicker(), opaqueGreen);
    unbound.update();
}

TEST (SxColorChipSelectionSlider, APickWritesTheWordTellsTheOwnerAndRefreshesTheChip)
{
    RecordingKitShell shell;
    juce::uint32 word = opaqueRed;
    float strength = 0.4f;
    ColourLog owner;
    SxColorChipSelectionSlider w ("toneStrengthSlider", nullptr, "Tone", &word, false, false);
    juce::Component parent;
    parent.setSize (253, 100);
    parent.addAndMakeVisible (w);

    EXPECT_EQ (w.getChip()->getColour(), 0xFACE87FFu) << "the owner's word is shown only by update";
    EXPECT_EQ (w.getChip()->getName(), "toneStrengthSliderColor");
    EXPECT_EQ (w.getChip()->getBounds(), juce::Rectangle<int> (253 - 45, 16, 44, 23));
    // The slider ends at 5 + 198 = 203, and the chip begins at 253 - 45 = 208, which leaves 5
    // pixels between them.
    EXPECT_EQ (w.getSlider()->getBounds(), juce::Rectangle<int> (5, 10, 198, 34));
    EXPECT_FALSE (w.getChip()->isAlphaEnabled());

    w.bindValue (&strength);
    // One update loads both parts: the chip from the colour word and the slider from the newly
    // bound strength.
    w.update();
    EXPECT_EQ (w.getChip()->getColour(), opaqueRed);
    // Compared with a tolerance because the float 0.4f is not exactly the double 0.4.
    EXPECT_NEAR (w.getSlider()->getValue(), 0.4, 1.0e-6);

    // Without an owner the word is still written and the chip refreshed.
    w.colourChosen (w.getChip(), opaqueGreen);
    EXPECT_EQ (word, opaqueGreen);
    EXPECT_EQ (w.getChip()->getColour(), opaqueGreen);

    w.owner = &owner;
    // The word is already green from the pick above, yet both calls are reported.
    // SxLabelColorPicker compares first and would stay silent.
    w.colourChosen (w.getChip(), opaqueGreen);
    w.colourChosen (w.getChip(), opaqueGreen);
    EXPECT_EQ (owner.controls, juce::StringArray ({ "toneStrengthSlider", "toneStrengthSlider" })) << "no comparison here";
}
