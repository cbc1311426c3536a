/*
 * Covers the controls that combine several colour chips or vary a single one: rows of five, six
 * and seven, a stand-alone picker and a transparent picker. Each row spreads its chips over a
 * width taken from its parent and binds each chip to a colour word owned by the caller. A pick
 * arrives through colourChosen, is written to the matching word and is then reported to the owner,
 * while update carries words back to the chips. The tests call these entry points directly, so no
 * selector opens and no messages need pumping.
 */
#include "KitTestHelpers.h"
#include "kit/looks/SxColorComponent.h"
#include "kit/pickers/SxColorButton.h"
#include "kit/pickers/SxLabelColorPickerRow.h"
#include "kit/pickers/SxTransparentColorPicker.h"

#include <gtest/gtest.h>

namespace
{
// Collects each reported component in order, so a test sees both who was named and how often.
struct Owner final : public SxControlChangedCallback
{
    void controlChanged (juce::Component* c) override { reported.add (c); }
    juce::Array<juce::Component*> reported;
};

juce::Array<int> pickerXs (const SxLabelColorPickerRow& row)
{
    juce::Array<int> xs;
    for (auto* p : row.pickers)
        xs.add (p->getX());
    return xs;
}
} // namespace

TEST (ColorPickerVariants, FiveAndSixPickersSpreadAcrossTheRow)
{
    // The b in the cases is the gap figure behind the spacing. Five chips step by b + 22: 43 gives
    // 65, so 11, 76, 141. In the narrow row b is -6 and the step 16, less than the 23 pixel chip.
    // Six chips step by 53, except for the last step, which is 51.
    struct Case { int parentWidth; bool six; juce::Array<int> xs; };
    juce::uint32 w[6] = {};

    for (const auto& c : { Case { 310, false, { 11, 76, 141, 206, 271 } },   // 300 wide: b 43
                           Case { 110, false, { 11, 27, 43, 59, 75 } },      // 100 wide: b -6, chips overlap
                           Case { 306, true, { 11, 64, 117, 170, 223, 274 } } }) // 300 wide: b 30
    {
        juce::Component parent;
        parent.setSize (c.parentWidth, 100);
        std::unique_ptr<SxLabelColorPickerRow> row;

        if (c.six)
            row = std::make_unique<SxLabelSixColorPickers> ("row", "Colours", w, w + 1, w + 2, w + 3, w + 4, w + 5, false);
        else
            row = std::make_unique<SxLabelFiveColorPickers> ("row", "Colours", w, w + 1, w + 2, w + 3, w + 4, false);

        parent.addAndMakeVisible (*row);
        // The row sizes itself when added: the parent's width less 10 for five chips or less 6 for
        // six, which gives 300 for both 310 and 306.
        EXPECT_EQ (row->getBounds(), juce::Rectangle<int> (0, 0, c.parentWidth - (c.six ? 6 : 10), 50));
        EXPECT_EQ (pickerXs (*row), c.xs);
        // The x position is blanked out because the list above already covers it; this line checks
        // the row's y and the chip size.
        EXPECT_EQ (row->pickers[1]->getBounds().withX (0), juce::Rectangle<int> (0, 25, 23, 23));
        EXPECT_EQ (row->pickers[0]->getName(), "rowColor");
        // The bound words are all zero here, so this other value proves that construction and
        // layout do not read them.
        EXPECT_EQ (row->pickers[0]->getColour(), 0xFACE87FFu); // until update
    }
}

TEST (ColorPickerVariants, APickWritesOnlyItsOwnWordAndReportsTheRow)
{
    // Five different values, so a write to the wrong word or a chip showing its neighbour's word
    // would be noticed.
    juce::uint32 words[5] = { packedColour (1, 1, 1), packedColour (2, 2, 2), packedColour (3, 3, 3),
                              packedColour (4, 4, 4), packedColour (5, 5, 5) };
    SxLabelFiveColorPickers row ("row", "Colours", words, words + 1, words + 2, words + 3, words + 4, false);
    Owner owner;
    row.owner = &owner;
    row.update();
    EXPECT_EQ (row.pickers[2]->getColour(), packedColour (3, 3, 3));

    const auto red = packedColour (255, 0, 0);
    // The picker passed in decides which word is written: the third chip maps to words[2].
    row.colourChosen (row.pickers[2], red);
    EXPECT_EQ (words[2], red);
    EXPECT_EQ (words[1], packedColour (2, 2, 2));
    EXPECT_EQ (row.pickers[2]->getColour(), red);
    EXPECT_EQ (owner.reported, juce::Array<juce::Component*> ({ &row }));

    row.colourChosen (row.pickers[2], red); // the same word again: nobody told
    EXPECT_EQ (owner.reported.size(), 1);

    juce::uint32 other = packedColour (9, 9, 9);
    // Rebinding changes where the fifth chip reads from, and update then brings the new word onto
    // the chip.
    row.setBoundColour5 (&other);
    row.update();
    EXPECT_EQ (row.pickers[4]->getColour(), other);
}

TEST (ColorPickerVariants, SevenButtonsShowOpaqueColoursAndReportTheClickedOne)
{
    juce::Component parent;
    parent.setSize (310, 100);
    // The first word: alpha 128, red 0, green 255, blue 0.
    SxLabelSevenColorButton row ("swatch", "Pick", { 0x00FF0080u, packedColour (1, 2, 3) });
    parent.addAndMakeVisible (row);
    // The word's alpha of 128 is dropped for display, so the button shows full green.
    EXPECT_EQ (row.buttons[0]->getColour(), juce::Colour (0, 255, 0));
    // Two colours were supplied for seven buttons; the last one, which got none, shows black.
    EXPECT_EQ (row.buttons[6]->getColour(), juce::Colours::black);
    EXPECT_EQ (row.buttons[6]->getName(), "swatch6");
    // 300 wide: b = (300 - 171) / 6 = 21.
    EXPECT_EQ (row.buttons[1]->getX(), 55);
    // Neighbours are b + 23 = 44 apart, so the seventh button lies five steps after the second: 55
    // + 5 * 44 = 275.
    EXPECT_EQ (row.buttons[6]->getX(), 275);

    Owner owner;
    // A click without an owner must be harmless. The single entry below comes from the second
    // click and names the button itself, unlike the picker rows, which report the row.
    row.buttonClicked (row.buttons[3]);
    row.owner = &owner;
    row.buttonClicked (row.buttons[3]);
    EXPECT_EQ (owner.reported, juce::Array<juce::Component*> ({ row.buttons[3] }));
}

TEST (ColorPickerVariants, StandAloneWritesChangedWordsOnly)
{
    juce::uint32 word = packedColour (1, 2, 3);
    SxColorPickerStandAlone picker ("bg", "ignored", &word, false);
    Owner owner;
    picker.owner = &owner;
    EXPECT_EQ (picker.picker->getName(), "bgColor");
    // Choosing the word that is already bound counts as no change and is not reported.
    picker.colourChosen (picker.picker.get(), word);
    EXPECT_TRUE (owner.reported.isEmpty());
    picker.colourChosen (picker.picker.get(), packedColour (4, 5, 6));
    EXPECT_EQ (word, packedColour (4, 5, 6));
    EXPECT_EQ (picker.picker->getColour(), word);
    EXPECT_EQ (owner.reported.size(), 1);
}

TEST (ColorPickerVariants, TransparentPickerKeepsAlphaAndTheCheckerboardChip)
{
    SxTransparentColorPicker picker ("t", juce::Colours::transparentWhite, juce::Colours::white, false);
    EXPECT_TRUE (picker.isAlphaEnabled());
    // This picker ignores attempts to switch alpha off, so the alpha of 40 below reaches the
    // reported word unchanged.
    picker.setAlphaEnabled (false);
    EXPECT_TRUE (picker.isAlphaEnabled());
    EXPECT_EQ (picker.reportedWord (juce::Colour ((juce::uint8) 10, (juce::uint8) 20, (juce::uint8) 30, (juce::uint8) 40)), packedColour (10, 20, 30, 40));

    SxTransparencyColorButton none ("none");
    none.setSize (20, 20);
    const auto image = none.createComponentSnapshot (none.getLocalBounds());
    // The four samples lie in the middle of the quadrants of the 20 by 20 chip, where white and
    // black alternate.
    EXPECT_EQ (image.getPixelAt (5, 5), juce::Colours::white);
    EXPECT_EQ (image.getPixelAt (15, 5), juce::Colours::black);
    EXPECT_EQ (image.getPixelAt (5, 15), juce::Colours::black);
    EXPECT_EQ (image.getPixelAt (15, 15), juce::Colours::white);
    EXPECT_EQ (image.getPixelAt (0, 10), juce::Colours::white); // outer frame
    // This point lies within the white top left quadrant, so black here has to come from the frame
    // line and not from the board.
    EXPECT_EQ (image.getPixelAt (1, 5), juce::Colours::black);  // inner frame
}
