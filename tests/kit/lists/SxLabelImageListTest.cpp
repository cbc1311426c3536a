/*
 * Checks the captioned rows that wrap one or two image lists and fill them from plain tables of
 * picture data, names and sizes. The tests build a row, add it to a parent and look at the layout,
 * then select by index or by name and read the result from the inner list. Absent tables and
 * unknown names are covered too.
 */
#include "KitTestHelpers.h"
#include "ListTestContent.h"
#include "RecordingKitShell.h"
#include "kit/lists/SxLabelImageList.h"

#include <gtest/gtest.h>

namespace
{
struct Tables
{
    Tables()
    {
        for (auto c : { juce::Colours::red, juce::Colours::green, juce::Colours::blue })
            blocks.push_back (kittest::pngOf (c));

        // The pointers are taken in a second loop, after blocks has stopped growing. Each points
        // into a block owned here, so Tables must outlive the lists made from it.
        for (int i = 0; i < 3; ++i)
        {
            data[i] = blocks[(size_t) i].getData();
            sizes[i] = (int) blocks[(size_t) i].getSize();
        }
    }

    std::vector<juce::MemoryBlock> blocks;
    const void* data[3] {};
    int sizes[3] {};
    const char* names[3] { "Red", "Green", "Blue" };
};
} // namespace

TEST (SxLabelImageList, TablesGiveTheListItsItemsAndLayout)
{
    testsupport::RecordingKitShell shell;
    Tables t;
    juce::Component parent;
    parent.setSize (250, 300);
    SxLabelImageList row ("paperList", "Paper", 3, t.data, t.names, t.sizes, "Papers", 0, false, {}, false, true);
    parent.addAndMakeVisible (row);

    // The row takes its width from the parent when it is added; 60 is its own height.
    EXPECT_EQ (row.getBounds(), juce::Rectangle<int> (0, 0, 250, 60));
    ASSERT_NE (row.imageList, nullptr);
    EXPECT_EQ (row.imageList->getName(), "paperList");
    EXPECT_EQ (row.imageList->getBounds(), juce::Rectangle<int> (195, 10, 50, 50));
    EXPECT_EQ (row.imageList->itemCount, 3);
    EXPECT_EQ (row.imageList->columns, 3);
    EXPECT_EQ (row.imageList->title, "Papers");
    EXPECT_FALSE (row.imageList->showNumbers);
    auto* caption = kittest::findNamed (row, "SxLabelSliderLabel");
    ASSERT_NE (caption, nullptr);
    EXPECT_EQ (caption->getBounds(), juce::Rectangle<int> (30, 25, 150, 23));

    // Folder and extension are ignored in the comparison, so this path matches the table's "Blue".
    row.selectItemByName ("C:\\styles\\Blue.png");
    EXPECT_EQ (row.imageList->getSelectedIndex(), 2);
    ASSERT_NE (row.imageList->getClosedButton(), nullptr);
    const auto closed = row.imageList->getClosedButton()->getNormalImage();
    ASSERT_TRUE (closed.isValid());
    // The closed button shows the selected picture. Full blue can only come from the third one, as
    // red and green have no blue.
    EXPECT_EQ (closed.getPixelAt (20, 4).getBlue(), 255);
    row.selectItem (1);
    EXPECT_EQ (row.imageList->getSelectedIndex(), 1);
    row.selectItemByName ("Unknown");
    // An unknown name falls back to the first item; it does not keep the earlier selection of 1.
    EXPECT_EQ (row.imageList->getSelectedIndex(), 0);
}

TEST (SxLabelImageList, MissingTablesGiveAnEmptyList)
{
    testsupport::RecordingKitShell shell;
    SxLabelImageList row ("empty", "Paper", 3, nullptr, nullptr, nullptr, "Papers", 0, false, {}, true, true);
    // The count of 3 passed in is dropped when there are no tables, so nothing reads through the
    // null pointers.
    EXPECT_EQ (row.imageList->itemCount, 0);
    row.selectItem (2);
    EXPECT_FALSE (row.imageList->getItemImage (2).isValid());
}

TEST (SxLabelDualImageList, SecondListSitsAtTheRightEndAndSelectsOnItsOwn)
{
    testsupport::RecordingKitShell shell;
    Tables t;
    juce::Component parent;
    parent.setSize (300, 300);
    const auto items = SxImageListItems::fromTables (3, t.data, t.names, t.sizes);
    SxLabelDualImageList row ("first", "Texture", items, "Textures", "second", "Edge", items, "Edges", 0, false, {});
    parent.addAndMakeVisible (row);

    EXPECT_EQ (row.secondImageList->getName(), "second");
    // It ends at 299, one pixel inside the 300-pixel parent, whereas the single list above stops 5
    // pixels short.
    EXPECT_EQ (row.secondImageList->getBounds(), juce::Rectangle<int> (249, 10, 50, 50));
    EXPECT_GT (row.imageList->getX(), 20);
    row.selectItemByName ("Green");
    row.selectSecondItemByName ("Blue.jpg");
    // Two different names are used so that a selection passed to the wrong list, or to both, would
    // be noticed.
    EXPECT_EQ (row.imageList->getSelectedIndex(), 1);
    EXPECT_EQ (row.secondImageList->getSelectedIndex(), 2);
}
