/*
 * Checks a multi-selection list, a one-row strip and a slider row that carries a closed list at
 * its right. overlaysWriter builds six small pictures in memory, ScopedContent writes them to a
 * container file and points the content lookup at it, and the widgets load their items by group
 * name. The tests call the widgets directly and read back geometry, names and indices. Where that
 * content is loaded, the widget sits in an inner block so that it is gone before the shared image
 * cache is deleted.
 */
#include "ListTestContent.h"
#include "RecordingKitShell.h"
#include "SteppedKitClock.h"
#include "SyntheticMouse.h"
#include "kit/SxCheckbox.h"
#include "kit/SxKitImageButton.h"
#include "kit/SxLabelImageListSlider.h"
#include "kit/caches/KeyedImageCache.h"
#include "kit/lists/MultiSelectionImageList.h"
#include "kit/lists/SxHorizontalMobileImageList.h"

#include <gtest/gtest.h>

namespace
{
struct Choices final : public GenericImageListCallback
{
    void imageListItemChosen (GenericImageList*, int index) override { chosen.push_back (index); }
    std::vector<int> chosen;
};

ContentContainerWriter& overlaysWriter()
{
    // Both content tests share this writer. Without the filled flag the second call would append
    // the six pictures again, and the tests that expect exactly 6 items would depend on what ran
    // before them.
    static ContentContainerWriter writer;
    static bool filled = false;
    if (! filled)
    {
        const juce::Colour colours[] = { juce::Colours::orange, juce::Colours::teal, juce::Colours::crimson,
                                         juce::Colours::gold, juce::Colours::slateblue, juce::Colours::olive };
        for (int i = 0; i < 6; ++i)
            writer.addItem ("Thumbnail_Overlays", "ov\\overlay" + juce::String (i) + ".png", kittest::pngOf (colours[i]));
        filled = true;
    }
    return writer;
}
} // namespace

TEST (MultiSelectionImageList, ClicksTickAndUntickNamesAndNothingElse)
{
    kittest::ScopedContent content (overlaysWriter());
    testsupport::SteppedKitClock clock;
    testsupport::RecordingKitShell shell;
    {
        MultiSelectionImageList list (false, false, {});
        Choices owner;
        list.callback = &owner;
        list.columns = 3;
        list.setSize (256, 400);
        list.setContentGroup ("Thumbnail_Overlays");
        list.refresh();
        ASSERT_EQ (list.getItemButtons().size(), 6);
        EXPECT_EQ (list.getAutoCloseCheckbox(), nullptr);

        // Item 2 is ticked, item 5 is ticked, then item 2 is unticked, which leaves one name.
        // Names carry neither folder nor extension: ov\overlay5.png is listed as overlay5.
        for (int i : { 2, 5, 2 })
            list.buttonClicked (list.getItemButtons()[i]);
        clock.advance (1000);
        testsupport::pumpMessages();

        EXPECT_EQ (list.selectedNames, juce::StringArray ({ "overlay5" }));
        EXPECT_EQ (list.getSelectedIndex(), 0) << "the single choice is untouched";
        EXPECT_TRUE (owner.chosen.empty());
    }
    KeyedImageCache::deleteInstance();
}

TEST (SxHorizontalMobileImageList, OneRowOfEqualCellsInAListWithoutItsOwnPanel)
{
    testsupport::SteppedKitClock clock;
    testsupport::RecordingKitShell shell;
    SxHorizontalMobileImageList list;
    list.itemCount = 4;
    list.setSize (300, 100);
    list.refresh();

    EXPECT_EQ (list.itemSize, 80);
    EXPECT_EQ (list.rows, 1);
    ASSERT_EQ (list.getItemButtons().size(), 4);
    // Cells are 88 wide and start 95 apart after a margin of 15. The last one begins at 300, the
    // list's right edge, so it is reached by scrolling the 395 wide content.
    const int xs[] = { 15, 110, 205, 300 };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (list.getItemButtons()[i]->getBounds(), juce::Rectangle<int> (xs[i], 5, 88, 88)) << i;
    EXPECT_TRUE (list.getScroller()->isHorizontal());
    EXPECT_EQ (list.getScroller()->getViewedComponent()->getWidth(), 4 * 95 + 15);
}

TEST (SxHorizontalMobileImageList, TheStripWrapsOnlyWhenRowsShareTheItems)
{
    const auto two = SxHorizontalMobileImageList::computeStrip (100, 4, 2);
    // Four items over two rows make two columns, so the width is 205 and the third item opens the
    // second row, back at x 15.
    EXPECT_EQ (two.contentWidth, 2 * 95 + 15);
    ASSERT_EQ (two.cells.size(), 4u);
    EXPECT_EQ (two.cells[2], juce::Point<int> (15, 100));
    EXPECT_EQ (SxHorizontalMobileImageList::computeStrip (100, 4, 0).contentWidth, 4 * 95 + 15) << "rows below 1 count as 1";
}

TEST (SxLabelImageListSlider, TheTextureRowHoldsAClosedListAtItsRightAndSelectsByName)
{
    kittest::ScopedContent content (overlaysWriter());
    testsupport::SteppedKitClock clock;
    testsupport::RecordingKitShell shell;
    {
        juce::Component panel;
        panel.setSize (253, 300);
        SxLabelImageListSlider w ("textureStrengthSliderImageList", nullptr, "Texture Strength", "Thumbnail_Overlays",
                                  "Texture", 0, false, "0, 0, left + parent.width, top + parent.height", true, true, false);
        panel.addAndMakeVisible (w);
        auto* list = w.getImageList();
        ASSERT_NE (list, nullptr);
        EXPECT_EQ (w.getBounds(), juce::Rectangle<int> (0, 0, 253, 60));
        // The list begins at x 202 while the slider below ends at 5 + 193 = 198, so the two never
        // overlap.
        EXPECT_EQ (list->getBounds(), juce::Rectangle<int> (253 - 51, 10, 50, 50));
        EXPECT_EQ (w.getSlider()->getBounds(), juce::Rectangle<int> (5, 18, 253 - 50 - 10, 34));
        EXPECT_EQ (list->getName(), "textureStrengthSliderImageList");
        EXPECT_EQ (list->getItemNames().size(), 6);
        EXPECT_EQ (list->title, "Texture");
        EXPECT_NE (list->getClosedButton(), nullptr);

        // update() reads the name through the bound pointer and matches the bare file name: the
        // folder is dropped here, and the .jpg below still finds a .png item.
        juce::String chosen ("C:\\styles\\overlay3.png");
        w.boundItemName = &chosen;
        w.update();
        EXPECT_EQ (list->getSelectedIndex(), 3);
        w.selectItem ("overlay1.jpg");
        EXPECT_EQ (list->getSelectedIndex(), 1);
        panel.removeChildComponent (&w);
    }
    KeyedImageCache::deleteInstance();
}

TEST (SxLabelImageListSlider, AnEmptyCaptionLeavesABareSliderThatIsStillSafe)
{
    testsupport::RecordingKitShell shell;
    SxLabelImageListSlider w ("bare", nullptr, {}, "Thumbnail_Overlays", "Texture", 0, false, {}, true, true, false);
    // Without a caption no list is built, so update() and selectItem() must cope with a null list.
    // The test passes by getting through both calls.
    EXPECT_EQ (w.getImageList(), nullptr);
    juce::String name ("x.png");
    w.boundItemName = &name;
    w.update();
    w.selectItem ("y");
}
