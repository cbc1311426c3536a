#include "RecordingKitShell.h"
#include "SteppedKitClock.h"
#include "SyntheticMouse.h"
#include "TestSupport.h"
#include "core/SxPixelHelpers.h"
#include "kit/buttons/SxImageComponent.h"
#include "kit/looks/SxLabel.h"
#include "kit/pickers/SxColorButton.h"
#include "workspace/colours/ColourFiles.h"
#include "workspace/colours/SxColorPaletteList.h"
#include "workspace/colours/SxLabelColorPickerWithColorHistory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace pf = palettefiles;

namespace
{
// Red starts at seed * 40 and grows by 1 per entry, so two palettes of 27 with neighbouring seeds
// share no colour: seed 1 covers 40 to 66 and seed 2 covers 80 to 106.
std::vector<juce::uint32> palette (int count, int seed)
{
    std::vector<juce::uint32> list;
    for (int i = 0; i < count; ++i)
        list.push_back (makeSxColour (255, (juce::uint8) (seed * 40 + i), (juce::uint8) (i * 7), 90));
    return list;
}

struct ChosenRecorder final : SxColorPaletteListCallback
{
    void paletteChosen (juce::String name, std::vector<juce::uint32> colours) override { chosen.push_back ({ name, colours }); }
    std::vector<std::pair<juce::String, std::vector<juce::uint32>>> chosen;
};

struct OwnerRecorder final : SxControlChangedCallback
{
    void controlChanged (juce::Component* c) override { changes.add (c->getName()); }
    juce::StringArray changes;
};

struct ColourPanels : ::testing::Test
{
    testsupport::FakeAppServices services;
    testsupport::SteppedKitClock clock;
    testsupport::RecordingKitShell shell;
    testsupport::RecordingMessageBox boxes;
};
} // namespace

TEST (PaletteListGrid, MetricsOfTheTwoHundredFiftyPixelScroller)
{
    // Two cells and three gaps fill the width: 2 * 105 + 3 * 13 = 249 of 250.
    const auto m = SxColorPaletteList::metricsFor (250);
    EXPECT_EQ (m.cell, 105);
    EXPECT_EQ (m.gap, 13);
}

TEST_F (ColourPanels, ListShowsPalettesWithThumbnailsInTwoColumns)
{
    for (const char* name : { "A", "B", "C" })
        ASSERT_EQ (pf::savePalette (name, palette (27, name[0] - 'A'), nullptr), pf::SaveResult::saved);
    // Only the text file is written here, without a thumbnail, so this palette is listed by name
    // but gets no cell.
    pf::getFolder().getChildFile ("NoPicture.cvz").replaceWithText (pf::paletteText (palette (3, 9)));
    // The bytes C0 80 are not valid UTF-8, so the file is made with open() from a raw path instead
    // of through a juce::String.
    const auto raw = pf::getFolder().getFullPathName().toStdString() + "/bad\xC0\x80.cvz";
    const int fd = ::open (raw.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE (fd, 0);
    ::close (fd);

    // The panel area is 256 wide: the list's scroller is 250.
    shell.effectControlComponent.setSize (256, 500);
    // The test never deletes the list. Closing has to take it out of the panel area, which the
    // last check confirms, so the pointer must not be used after that.
    auto* list = new SxColorPaletteList();
    ChosenRecorder recorder;
    list->open (&recorder);

    EXPECT_EQ (list->getPaletteNames().size(), 4); // the malformed name is never listed
    EXPECT_EQ (list->getCellSize(), 105);
    ASSERT_EQ (list->getThumbnailButtons().size(), 3u); // no thumbnail, no cell
    std::vector<juce::Point<int>> positions;
    for (auto* b : list->getThumbnailButtons())
        positions.push_back (b->getPosition());
    // The order of the buttons follows the folder listing, which is not fixed, so the positions
    // are sorted by row and then by column. The second column starts at 13 + 105 + 13 = 131, and
    // the second row lies 133 below the first.
    std::sort (positions.begin(), positions.end(), [] (auto a, auto b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    EXPECT_EQ (positions, (std::vector<juce::Point<int>> { { 13, 10 }, { 131, 10 }, { 13, 143 } }));

    // Choosing hands over the palette's name and colours and closes the panel.
    auto* first = list->getThumbnailButtons()[0];
    // A button's name is its index in the list of names, not its place among the buttons. The two
    // can differ, because NoPicture takes an index but has no button.
    const auto index = first->getName().getIntValue();
    list->buttonClicked (first);
    ASSERT_EQ (recorder.chosen.size(), 1u);
    EXPECT_EQ (recorder.chosen[0].first, list->getPaletteNames()[index]);
    EXPECT_EQ (recorder.chosen[0].second.size(), 27u);
    // The child count is read only after the clock has been stepped and the messages pumped, so
    // that closing can run to its end.
    clock.advance (500);
    testsupport::pumpMessages (30);
    EXPECT_EQ (shell.effectControlComponent.getNumChildComponents(), 0);
}

TEST_F (ColourPanels, DeleteRemovesTheClickedEntryEvenAfterTheFolderChanged)
{
    for (const char* name : { "Keep", "Gone" })
        ASSERT_EQ (pf::savePalette (name, palette (4, 1), nullptr), pf::SaveResult::saved);
    shell.effectControlComponent.setSize (256, 500);
    auto* list = new SxColorPaletteList();
    list->open (nullptr);

    const int goneIndex = list->getPaletteNames().indexOf ("Gone");
    ASSERT_GE (goneIndex, 0);
    // The bin is looked up by the index in its name, since the order of the buttons says nothing
    // certain about the palette.
    juce::Button* bin = nullptr;
    for (auto* b : list->getDeleteButtons())
        if (b->getName().getIntValue() == goneIndex)
            bin = b;
    ASSERT_NE (bin, nullptr);
    // The bin sits on its own thumbnail's corner.
    ASSERT_NE (bin->getParentComponent(), nullptr);
    EXPECT_EQ (bin->getParentComponent()->getName(), bin->getName());
    EXPECT_EQ (bin->getBounds(), juce::Rectangle<int> (0, 0, 23, 23));

    // Another palette appears meanwhile, which may change the listing order.
    ASSERT_EQ (pf::savePalette ("Newcomer", palette (4, 2), nullptr), pf::SaveResult::saved);
    // The bin still carries the index from before Newcomer was saved. If the names were Keep, Gone
    // and a fresh listing gave Keep, Newcomer, Gone, index 1 would now mean Newcomer; the deletion
    // must therefore go by the names the list is showing.
    list->buttonClicked (bin);

    EXPECT_FALSE (pf::getFolder().getChildFile ("Gone.cvz").exists());
    EXPECT_FALSE (pf::getFolder().getChildFile ("Gone.jpg").exists());
    EXPECT_TRUE (pf::getFolder().getChildFile ("Keep.cvz").exists());
    EXPECT_TRUE (pf::getFolder().getChildFile ("Newcomer.cvz").exists());
    clock.advance (300);
    // Keep and Newcomer: after the deletion the list has read the folder again and picked up the
    // palette saved meanwhile.
    EXPECT_EQ (list->getPaletteNames().size(), 2);

    list->handleCommandMessage (0); // a click outside closes it
    clock.advance (500);
    testsupport::pumpMessages (30);
    EXPECT_EQ (shell.effectControlComponent.getNumChildComponents(), 0);
}

TEST_F (ColourPanels, PickerSavesWithConfirmationAndResetsTheHistory)
{
    ColorHistoryAddon history;
    history.setColours (palette (27, 1));
    // The picker keeps a pointer to this variable: it reads it when adding and writes it when a
    // slot is clicked. Both this and the history must outlive the picker.
    juce::uint32 colour = makeSxColour (255, 1, 2, 3);
    OwnerRecorder owner;
    auto picker = std::make_unique<SxLabelColorPickerWithColorHistory> ("brushColor", "Color", history, &colour, 0, false);
    picker->owner = &owner;
    picker->setSize (256, 200);
    EXPECT_EQ (history.getCallback(), picker.get());

    // Save under a new name, then again answering Cancel: nothing is written.
    EXPECT_TRUE (picker->savePalette ("Mine"));
    const auto file = pf::getFolder().getChildFile ("Mine.cvz");
    const auto before = file.loadFileAsString();
    // The history now differs from what was saved, so an overwrite despite Cancel would change the
    // file's text.
    history.setColours (palette (27, 3));
    boxes.answers = { false };
    EXPECT_FALSE (picker->savePalette ("Mine"));
    EXPECT_EQ (boxes.shown.back().title, "Overwrite Color Palette?");
    EXPECT_EQ (file.loadFileAsString(), before);

    // A name that would leave the folder is refused and shown.
    EXPECT_FALSE (picker->savePalette ("../x"));
    EXPECT_EQ (boxes.shown.back().title, "Save Color Palette");

    // Adding a colour already listed keeps the history but moves the marker to slot 0.
    colour = history.getColours()[5];
    picker->buttonClicked (picker->findButton ("addColorButton"));
    // The colour stays at index 5 because adding a listed colour doesn't reorder the history, so
    // the marker in slot 0 doesn't point at its place in the list.
    EXPECT_EQ (history.getColours()[5], colour);
    EXPECT_EQ (picker->getMarker()->getAlpha(), 1.0f);
    // The marker's corner lies one pixel up and to the left of the slot's, so it frames the slot.
    EXPECT_EQ (picker->getMarker()->getPosition(), picker->getSlot (0)->getPosition() - juce::Point<int> (1, 1));

    // Reset: Cancel keeps everything, OK clears to 27 empty slots and hides the label.
    boxes.answers = { false };
    picker->buttonClicked (picker->findButton ("resetToolButton"));
    EXPECT_EQ (history.getColours(), palette (27, 3));
    boxes.answers = { true };
    picker->buttonClicked (picker->findButton ("resetToolButton"));
    EXPECT_EQ (history.getColours(), std::vector<juce::uint32> (27, 0u));
    EXPECT_FALSE (picker->getPaletteLabel()->isVisible());
    EXPECT_TRUE (owner.changes.contains ("brushColor"));

    // A slot click takes its colour; an empty slot does nothing.
    history.setColours (palette (27, 4));
    picker->update();
    // This pointer is used again after the next update(), which is valid only as long as update()
    // recolours the existing slots and doesn't build new ones.
    const auto* slot = dynamic_cast<SxColorButton*> (picker->getSlot (2));
    ASSERT_NE (slot, nullptr);
    // juce::Colour takes red, green, blue, alpha, whereas makeSxColour takes alpha first, so the
    // channels are picked out one by one.
    EXPECT_EQ (slot->getColour().getARGB(), juce::Colour (sxRed (palette (27, 4)[2]), sxGreen (palette (27, 4)[2]),
                                                          sxBlue (palette (27, 4)[2]), sxAlpha (palette (27, 4)[2])).getARGB());
    EXPECT_EQ (slot->getFrameColour(), juce::Colours::black);
    picker->buttonClicked (picker->getSlot (2));
    EXPECT_EQ (colour, palette (27, 4)[2]);
    history.setColours (std::vector<juce::uint32> (27, 0u));
    picker->update();
    EXPECT_EQ (slot->getFrameColour().getAlpha(), 0); // an empty slot shows no outline or highlight
    picker->buttonClicked (picker->getSlot (3));
    // Still the colour from slot 2: the 0 of an empty slot must never reach the bound colour.
    EXPECT_EQ (colour, palette (27, 4)[2]);

    // Going away, the picker unhooks only itself.
    picker.reset();
    EXPECT_EQ (history.getCallback(), nullptr);
}

TEST_F (ColourPanels, ChoosingAPaletteReplacesTheHistoryQuietlyAndNamesIt)
{
    ColorHistoryAddon history;
    history.setColours (palette (27, 1));
    juce::uint32 colour = 0;
    auto picker = std::make_unique<SxLabelColorPickerWithColorHistory> ("brushColor", "Color", history, &colour, 0, false);
    picker->paletteChosen ("Sunset", palette (27, 5));
    EXPECT_EQ (history.getColours(), palette (27, 5));
    EXPECT_EQ (picker->getPaletteLabel()->getText(), "Color Palette : Sunset");

    // A later add clears the name.
    colour = makeSxColour (255, 9, 9, 9);
    picker->buttonClicked (picker->findButton ("addColorButton"));
    EXPECT_EQ (picker->getPaletteLabel()->getText(), "Color Palette : ");
    EXPECT_EQ (history.getColours()[0], colour);
}

TEST_F (ColourPanels, ThePickersOwnButtonsActOnAClickAForeignButtonOfTheSameNameDoesNothing)
{
    ColorHistoryAddon history;
    history.setColours (palette (27, 2));
    juce::uint32 colour = makeSxColour (255, 9, 8, 7);
    OwnerRecorder owner;
    auto picker = std::make_unique<SxLabelColorPickerWithColorHistory> ("brushColor", "Color", history, &colour, 0, false);
    picker->owner = &owner;
    shell.mainComponent.addAndMakeVisible (*picker);
    picker->setSize (256, 200);

    // Foreign buttons named as the picker's own: no history change, no question, no dialog, no colour.
    for (const char* name : { "addColorButton", "removeColorButton", "resetToolButton", "saveButton", "colorButton2" })
    {
        juce::TextButton foreign (name);
        // The picker has to tell its buttons by identity. Handing it an unrelated button directly,
        // with a matching name, would set off the action if it compared names.
        picker->buttonClicked (&foreign);
        // Gives work that a click might have posted the chance to run before the checks.
        testsupport::pumpMessages (5);
        EXPECT_EQ (history.getColours(), palette (27, 2)) << name;
        EXPECT_EQ (colour, makeSxColour (255, 9, 8, 7)) << name;
    }
    EXPECT_TRUE (boxes.shown.empty());
    EXPECT_EQ (testsupport::findNamed (shell.mainComponent, "saveDialog"), nullptr);
    EXPECT_TRUE (owner.changes.isEmpty());

    // The real ones, each clicked once.
    picker->getSlot (2)->triggerClick();
    testsupport::pumpMessages (5);
    EXPECT_EQ (colour, palette (27, 2)[2]);

    colour = makeSxColour (255, 1, 2, 3);
    picker->findButton ("addColorButton")->triggerClick();
    testsupport::pumpMessages (5);
    EXPECT_EQ (history.getColours()[0], colour);
    EXPECT_EQ (history.getColours()[1], palette (27, 2)[0]);

    // Removal acts on the bound colour, which is the one just added, so the palette's first entry
    // is in front again.
    picker->findButton ("removeColorButton")->triggerClick();
    testsupport::pumpMessages (5);
    EXPECT_EQ (history.getColours()[0], palette (27, 2)[0]);

    boxes.answers = { true };
    picker->findButton ("resetToolButton")->triggerClick();
    testsupport::pumpMessages (5);
    // One box in total: the reset just confirmed, and none from the foreign buttons before it.
    EXPECT_EQ (boxes.shown.size(), 1u);
    EXPECT_EQ (history.getColours(), std::vector<juce::uint32> (27, 0u));

    picker->findButton ("saveButton")->triggerClick();
    testsupport::pumpMessages (5);
    auto* dialog = testsupport::findNamed (shell.mainComponent, "saveDialog");
    ASSERT_NE (dialog, nullptr);
    // The dialog would otherwise stay in the main component. Deleting a juce::Component also
    // removes it from its parent.
    delete dialog;
    testsupport::pumpMessages (5);
}
