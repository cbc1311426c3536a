/*
 * Drives three row widgets that pair a caption with a picture list carrying a colour picker, all
 * bound to one 32-bit colour word. The fixture owns the word, the picture tables and a 300-pixel
 * parent, and each test declares its row after the fixture, so the row is destroyed while the
 * bound word still exists. Control runs both ways: a colour chosen in the picker lands in the
 * word, and a word changed from outside reaches the picker through update(). Selection by name and
 * the layout are checked along the way.
 */
#include "KitTestHelpers.h"
#include "ListTestContent.h"
#include "RecordingKitShell.h"
#include "kit/looks/SxColorComponent.h"
#include "kit/looks/SxLabel.h"
#include "kit/pickers/SxLabelColorPicker.h"
#include "kit/caches/KeyedImageCache.h"
#include "kit/lists/SxColorPickerImageList.h"
#include "kit/lists/SxLabelImageList.h"
#include "kit/sliders/SxImageListSliders.h"

#include <gtest/gtest.h>

namespace
{
constexpr juce::uint32 opaqueRed = 0x0000FFFFu;

/** Three embedded pictures named Red, Green and Blue beside a 300-pixel parent. */
struct RowFixture
{
    RowFixture() { parent.setSize (300, 200); }
    // Drops the shared image cache after the test's rows are gone, so pictures cached by one test
    // cannot turn up in the next.
    ~RowFixture() { KeyedImageCache::deleteInstance(); }

    // The count 3 has to match the pictures and names below, because the tables are passed as bare
    // pointers that carry no length.
    SxImageListItems items() const
    {
        return SxImageListItems::fromTables (3, pictures.data.data(), names, pictures.sizes.data());
    }

    testsupport::RecordingKitShell shell;
    kittest::EmbeddedPictures pictures { juce::Colours::red, juce::Colours::green, juce::Colours::blue };
    const char* names[3] { "Red", "Green", "Blue" };
    juce::Component parent;
    juce::uint32 word = opaqueRed;
};

// Looks the picker up afresh on each call, since a rebuild of the list replaces it and a kept
// pointer would dangle. Gives nullptr when the list has no picker.
SxColorPicker* chipOf (SxColorPickerImageList& list)
{
    auto* picker = list.getColourPicker();
    return picker != nullptr ? picker->getPicker() : nullptr;
}
} // namespace

TEST (SxLabelImageListWithColorPickerInImageList, TheListKeepsItsNameAndCarriesAPickerBoundToTheWord)
{
    RowFixture f;
    SxLabelImageListWithColorPickerInImageList row ("borderRow", "Border", "Border Color", &f.word, f.items(),
                                                    "Borders", 0, false, {});
    f.parent.addAndMakeVisible (row);

    EXPECT_EQ (row.getBounds(), juce::Rectangle<int> (0, 0, 300, 60));
    ASSERT_NE (row.imageList, nullptr);
    EXPECT_EQ (row.imageList->getName(), "ImageListMainComponent");
    // The list sits 5 pixels in from the right edge of the 300-pixel row: 300 - 50 - 5 = 245.
    EXPECT_EQ (row.imageList->getBounds(), juce::Rectangle<int> (245, 10, 50, 50));
    EXPECT_EQ (row.imageList->itemCount, 3);
    EXPECT_EQ (row.imageList->columns, 3);
    EXPECT_EQ (row.imageList->title, "Borders");
    auto* caption = kittest::findNamed (row, "SxLabelSliderLabel");
    ASSERT_NE (caption, nullptr);
    EXPECT_EQ (caption->getBounds(), juce::Rectangle<int> (80, 25, 150, 23));

    auto* picker = row.imageList->getColourPicker();
    ASSERT_NE (picker, nullptr);
    EXPECT_EQ (picker->getLabel()->getText(), "Border Color");
    // Calls the picker's callback directly, as a user's choice would. The word changes with no
    // further call on the row, which shows that the row writes through the pointer it was given.
    picker->colourChosen (picker->getPicker(), packedColour (1, 2, 3));
    EXPECT_EQ (f.word, packedColour (1, 2, 3));

    // Folder and extension are dropped before matching, so this path finds the item "Blue" at
    // index 2.
    row.selectItemByName ("/styles/Blue.png");
    EXPECT_EQ (row.imageList->getSelectedIndex(), 2);
    row.selectItem (1);
    EXPECT_EQ (row.imageList->getSelectedIndex(), 1);
}

TEST (SxLabelImageListWithColorPickerInImageList, AlphaReachesThePickerAndOutlivesARebuild)
{
    RowFixture f;
    SxLabelImageListWithColorPickerInImageList row ("r", "Border", "Colour", &f.word, f.items(), "Borders", 0, false, {});
    ASSERT_NE (chipOf (*row.imageList), nullptr);
    EXPECT_FALSE (chipOf (*row.imageList)->isAlphaEnabled());

    row.setAlphaEnabled (true);
    EXPECT_TRUE (chipOf (*row.imageList)->isAlphaEnabled());

    // A rebuild replaces the picker; the new one must still offer alpha.
    row.imageList->setColumns (3);
    ASSERT_NE (chipOf (*row.imageList), nullptr);
    EXPECT_TRUE (chipOf (*row.imageList)->isAlphaEnabled());
    // The replacement picker has to start from the bound word as well, not from a default colour.
    EXPECT_EQ (chipOf (*row.imageList)->getColour(), f.word);
}

TEST (SxMobileLabelDualImageListColorPicker, SecondListCarriesThePickerAndUpdateRereadsTheWord)
{
    RowFixture f;
    SxMobileLabelDualImageListColorPicker row ("first", "Texture", f.items(), "Textures", "second", "Edge", f.items(),
                                               "Edges", "Edge Color", &f.word, 0, false, {});
    f.parent.addAndMakeVisible (row);

    EXPECT_EQ (row.getBounds(), juce::Rectangle<int> (0, 0, 300, 60));
    EXPECT_EQ (row.imageList->getName(), "first");
    EXPECT_EQ (row.secondImageList->getName(), "second");
    EXPECT_EQ (row.secondImageList->getBounds(), juce::Rectangle<int> (245, 10, 50, 50));
    auto* firstCaption = dynamic_cast<SxLabel*> (kittest::findNamed (row, "SxLabelSliderLabel"));
    ASSERT_NE (firstCaption, nullptr);
    // The first list follows the measured caption text, 20 pixels after its width, so its position
    // varies with the font and the wording. The second list is tied to the right edge instead.
    EXPECT_EQ (row.imageList->getX(), firstCaption->getTextWidth() + 20);
    EXPECT_EQ (row.secondImageList->getColourPicker()->getLabel()->getText(), "Edge Color");

    // Each call moves its own list: "Green" gives index 1 in the first, and "Blue.jpg" gives index
    // 2 in the second once the extension is dropped.
    row.selectItemByName ("Green");
    row.selectSecondItemByName ("Blue.jpg");
    EXPECT_EQ (row.imageList->getSelectedIndex(), 1);
    EXPECT_EQ (row.secondImageList->getSelectedIndex(), 2);

    f.word = packedColour (40, 50, 60); // changed by the owner
    // Writing to the word sends no notice to the row, so the picker takes the new colour when
    // update() rereads it.
    row.update();
    EXPECT_EQ (chipOf (*row.secondImageList)->getColour(), packedColour (40, 50, 60));
}

TEST (SxLabelImageListSliderWithColorPickerInImageList, BuildsTheListOnlyWithACaptionAndSelectsByName)
{
    RowFixture f;
    // With an empty caption no picture list is built. The selection calls and update() must then
    // cope with a null imageList, and one child component remains.
    SxLabelImageListSliderWithColorPickerInImageList bare ("bare", nullptr, {}, "Colour", &f.word, f.items(),
                                                           "Borders", 0, false, {});
    bare.selectItem ("Red");
    bare.selectItemByName ("Red");
    bare.update();
    EXPECT_EQ (bare.imageList, nullptr);
    EXPECT_EQ (bare.getNumChildComponents(), 1);

    SxLabelImageListSliderWithColorPickerInImageList w ("border", nullptr, "Border", "Border Color", &f.word,
                                                        f.items(), "Borders", 0, false, {});
    f.parent.addAndMakeVisible (w);
    // This variant is 5 pixels narrower than its parent. The list starts at 295 - 50 - 5 = 240,
    // and the slider runs from 5 to 235, which leaves a 5-pixel gap between them.
    EXPECT_EQ (w.getBounds(), juce::Rectangle<int> (0, 0, 295, 60));
    ASSERT_NE (w.imageList, nullptr);
    EXPECT_EQ (w.imageList->getName(), "border");
    EXPECT_EQ (w.imageList->getBounds(), juce::Rectangle<int> (240, 10, 50, 50));
    EXPECT_EQ (w.getSlider()->getBounds(), juce::Rectangle<int> (5, 18, 230, 34));
    ASSERT_NE (w.caption, nullptr);
    EXPECT_EQ (w.caption->getName(), "SxLabelImageListSliderWithColorPickerInImageListLabel");
    EXPECT_EQ (w.caption->getBounds(), juce::Rectangle<int> (0, 0, 190, 23));

    w.selectItem ("Blue");
    EXPECT_EQ (w.imageList->getSelectedIndex(), 0) << "the first selection operation does nothing";
    w.selectItemByName ("Blue");
    EXPECT_EQ (w.imageList->getSelectedIndex(), 2);

    auto* picker = w.imageList->getColourPicker();
    ASSERT_NE (picker, nullptr);
    EXPECT_EQ (picker->getLabel()->getText(), "Border Color");
    picker->colourChosen (picker->getPicker(), packedColour (9, 9, 9));
    EXPECT_EQ (f.word, packedColour (9, 9, 9));
    w.update();
}
