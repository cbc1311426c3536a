/*
 * Covers three relatives of the generic picture list: one that ticks several names, one that lays
 * its items out in a horizontal strip, and a slider row that holds a closed list beside its
 * caption. Pictures come either from a shared content container or from tables of embedded data.
 * Where a list has used the image cache, tests tend to keep it in an inner scope or a fixture, so
 * that it is gone or detached before the cache is dropped. Time is stepped by hand, which lets the
 * delay between a choice and its report be checked exactly.
 */
#include "KitTestHelpers.h"
#include "ListTestContent.h"
#include "RecordingKitShell.h"
#include "SteppedKitClock.h"
#include "SyntheticMouse.h"
#include "kit/buttons/SxCheckbox.h"
#include "kit/buttons/SxKitImageButton.h"
#include "kit/sliders/SxLabelImageListSlider.h"
#include "kit/caches/KeyedImageCache.h"
#include "kit/lists/MultiSelectionImageList.h"
#include "kit/lists/SxHorizontalMobileImageList.h"

#include <gtest/gtest.h>

namespace
{
// Records the reported indices in order. Comparing the whole vector checks the number of reports
// and their values together.
struct Choices final : public GenericImageListCallback
{
    void imageListItemChosen (GenericImageList*, int index) override { chosen.push_back (index); }
    std::vector<int> chosen;
};

// Filled once and shared by the tests, as a second filling would duplicate the items. Numbering
// starts at 0, so "overlay3" is also the item at index 3.
ContentContainerWriter& overlaysWriter()
{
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
        // The inner scope ends the list's life before the image cache is deleted below.
        MultiSelectionImageList list (false, false, {});
        Choices owner;
        list.callback = &owner;
        list.columns = 3;
        list.setSize (256, 400);
        list.setContentGroup ("Thumbnail_Overlays");
        list.refresh();
        ASSERT_EQ (list.getItemButtons().size(), 6);
        EXPECT_EQ (list.getAutoCloseCheckbox(), nullptr);

        // Ticks 2, ticks 5, then unticks 2, which leaves overlay5 alone. The handler is called
        // directly, so no message has to be pumped for the clicks themselves.
        for (int i : { 2, 5, 2 })
            list.buttonClicked (list.getItemButtons()[i]);
        // Gives a delayed report time to arrive, so the empty record below means that none was
        // scheduled, not that it was still pending.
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
    // ownsPanel is left unset here, so the strip is built inside the list's own 300 x 100 area. No
    // pictures are supplied either: itemCount alone decides how many buttons there are.
    SxHorizontalMobileImageList list;
    list.itemCount = 4;
    list.setSize (300, 100);
    list.refresh();

    EXPECT_EQ (list.itemSize, 80);
    EXPECT_EQ (list.rows, 1);
    ASSERT_EQ (list.getItemButtons().size(), 4);
    // Buttons are 8 pixels larger than itemSize, 88 against 80, but the step is itemSize plus a
    // 15-pixel gap: 15, 15 + 95 = 110, and so on. Neighbouring buttons are therefore 7 pixels
    // apart.
    const int xs[] = { 15, 110, 205, 300 };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (list.getItemButtons()[i]->getBounds(), juce::Rectangle<int> (xs[i], 5, 88, 88)) << i;
    EXPECT_TRUE (list.getScroller()->isHorizontal());
    // Four steps of 95 and a closing gap of 15 give 395 pixels, wider than the 300-pixel list, so
    // the strip has to scroll.
    EXPECT_EQ (list.getScroller()->getViewedComponent()->getWidth(), 4 * 95 + 15);
}

TEST (SxHorizontalMobileImageList, TheStripWrapsOnlyWhenRowsShareTheItems)
{
    // Four items over two rows make two columns. Item 2 therefore starts the second row, back at x
    // 15 and one 95-pixel step down: 5 + 95 = 100.
    const auto two = SxHorizontalMobileImageList::computeStrip (100, 4, 2);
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
        // The parent is declared before the row, so the row is destroyed first. Both are gone
        // before the cache is deleted at the end of the test.
        juce::Component panel;
        panel.setSize (253, 300);
        SxLabelImageListSlider w ("textureStrengthSliderImageList", nullptr, "Texture Strength", "Thumbnail_Overlays",
                                  "Texture", 0, false, "0, 0, left + parent.width, top + parent.height", true, true, false);
        panel.addAndMakeVisible (w);
        auto* list = w.getImageList();
        ASSERT_NE (list, nullptr);
        // The position text asks for the parent's full height of 300, yet the row keeps its own
        // height of 60 and takes just the width from the parent.
        EXPECT_EQ (w.getBounds(), juce::Rectangle<int> (0, 0, 253, 60));
        EXPECT_EQ (list->getBounds(), juce::Rectangle<int> (253 - 51, 10, 50, 50));
        // The slider gives up the list's 50 pixels and 10 more: 253 - 50 - 10 = 193. It ends at
        // 198, short of the list at 202.
        EXPECT_EQ (w.getSlider()->getBounds(), juce::Rectangle<int> (5, 18, 253 - 50 - 10, 34));
        EXPECT_EQ (list->getName(), "textureStrengthSliderImageList");
        EXPECT_EQ (list->getItemNames().size(), 6);
        EXPECT_EQ (list->title, "Texture");
        EXPECT_NE (list->getClosedButton(), nullptr);

        juce::String chosen ("C:\\styles\\overlay3.png");
        // The row keeps a pointer to the string, and update() reads the name through it. Folder
        // and extension are dropped, so the path selects "overlay3".
        w.boundItemName = &chosen;
        w.update();
        EXPECT_EQ (list->getSelectedIndex(), 3);
        // A direct selection goes by its argument, even though the bound string still names
        // overlay3.
        w.selectItem ("overlay1.jpg");
        EXPECT_EQ (list->getSelectedIndex(), 1);
        panel.removeChildComponent (&w);
    }
    KeyedImageCache::deleteInstance();
}

TEST (SxLabelImageListSlider, AnEmptyCaptionLeavesABareSliderThatIsStillSafe)
{
    testsupport::RecordingKitShell shell;
    // An empty caption means no list is built. The bound name is set all the same, so update() and
    // selectItem() both reach the point where they would need the list and must do without it.
    SxLabelImageListSlider w ("bare", nullptr, {}, "Thumbnail_Overlays", "Texture", 0, false, {}, true, true, false);
    EXPECT_EQ (w.getImageList(), nullptr);
    juce::String name ("x.png");
    w.boundItemName = &name;
    w.update();
    w.selectItem ("y");
}

namespace
{
const juce::Colour stripColours[] = { juce::Colours::orange, juce::Colours::teal, juce::Colours::crimson,
                                      juce::Colours::gold, juce::Colours::slateblue };

/** A docked strip of five embedded pictures, its closed thumbnail at the bottom right. */
struct DockedStripFixture
{
    // Data and sizes are parallel arrays: entry i of one belongs to entry i of the other, and
    // itemCount has to agree with both. Everything is in place before refresh() builds the strip.
    // The pictures are declared ahead of the list, so the embedded data outlives the list that
    // points to it.
    DockedStripFixture()
    {
        list.ownsPanel = true;
        list.title = "Borders";
        list.itemCount = 5;
        for (size_t i = 0; i < pictures.data.size(); ++i)
        {
            list.embeddedData.add (pictures.data[i]);
            list.embeddedSizes.add (pictures.sizes[i]);
        }
        list.callback = &owner;
        shell.mainComponent.addAndMakeVisible (list);
        list.setBounds (900, 560, 50, 50);
        list.refresh();
    }

    ~DockedStripFixture()
    {
        // The destructor body runs before the members are destroyed, so the list still exists
        // here. It is taken out of the window before the cache it drew from is dropped.
        shell.mainComponent.removeChildComponent (&list);
        KeyedImageCache::deleteInstance();
    }

    // Advances the stepped clock first and pumps messages second, so that messages posted while
    // time moved on are delivered before the test looks at the result.
    void settle (int ms)
    {
        clock.advance (ms);
        testsupport::pumpMessages();
    }

    testsupport::SteppedKitClock clock;
    testsupport::RecordingKitShell shell;
    kittest::EmbeddedPictures pictures { stripColours[0], stripColours[1], stripColours[2], stripColours[3], stripColours[4] };
    Choices owner;
    SxHorizontalMobileImageList list;
};
} // namespace

TEST (SxHorizontalMobileImageList, ItsOwnPanelIsAFramedStripBuiltOffScreenBehindAFramedThumbnail)
{
    DockedStripFixture f;
    auto* closed = f.list.getClosedButton();
    ASSERT_NE (closed, nullptr);
    EXPECT_EQ (closed->getName(), "ImageButtonClosed");
    // The thumbnail is inset by 2 pixels on each side of the 50-pixel list, which leaves 46.
    EXPECT_EQ (closed->getBounds(), juce::Rectangle<int> (2, 2, 46, 46));
    EXPECT_EQ (closed->getNormalImage().getPixelAt (20, 2).getARGB(), stripColours[0].getARGB()) << "embedded item 0";
    auto* frame = kittest::findNamed (f.list, "TempImageComp");
    ASSERT_NE (frame, nullptr);
    EXPECT_EQ (frame->getBounds(), f.list.getLocalBounds());
    // A higher child index lies further to the front.
    EXPECT_GT (f.list.getIndexOfChildComponent (frame), f.list.getIndexOfChildComponent (closed)) << "the frame lies over it";
    bool self = true, children = true;
    frame->getInterceptsMouseClicks (self, children);
    // The frame covers the whole thumbnail, so it must let clicks through; otherwise the button
    // beneath could not be pressed to open the strip.
    EXPECT_FALSE (self);

    auto* panel = f.list.getPanel();
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getParentComponent(), nullptr) << "detached while closed";
    EXPECT_EQ (panel->getHeight(), SxHorizontalMobileImageList::panelHeight);
    ASSERT_NE (kittest::findNamed (*panel, "presetEffectTitleLabel"), nullptr);
    EXPECT_EQ (static_cast<juce::Label*> (kittest::findNamed (*panel, "presetEffectTitleLabel"))->getText(), "Borders");
    EXPECT_NE (kittest::findNamed (*panel, "topInsetImgComp"), nullptr);

    // The scroller below the 27-pixel top frame, 120 - 27 - 27 - 5 high, gives 68-pixel items.
    EXPECT_EQ (f.list.getScroller()->getY(), 27);
    EXPECT_EQ (f.list.itemSize, 68);
    ASSERT_EQ (f.list.getItemButtons().size(), 5);
    // The step is the 68-pixel item plus a gap of 15, which makes 83, while the button itself is 8
    // pixels larger than the item: 76.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (f.list.getItemButtons()[i]->getBounds(), juce::Rectangle<int> (15 + i * 83, 5, 76, 76)) << i;
    // The marker is measured from the 68-pixel item, not from the 76-pixel button: 68 + 2 * 3 =
    // 74, starting 3 pixels up and left of (15, 5).
    EXPECT_EQ (f.list.getSelectionMarker()->getBounds(), juce::Rectangle<int> (12, 2, 74, 74));
    EXPECT_TRUE (f.list.getScroller()->isHorizontal());
    EXPECT_EQ (f.list.getAutoCloseCheckbox(), nullptr) << "never shown, so never built";
    EXPECT_EQ (f.list.getCancelButton(), nullptr);
}

TEST (SxHorizontalMobileImageList, OpeningDocksTheStripAtOnceAndAChoiceClosesItWithOneLaterReport)
{
    DockedStripFixture f;
    f.list.toggle();
    auto* panel = f.list.getPanel();
    EXPECT_EQ (panel->getParentComponent(), &f.shell.mainComponent);
    // The strip spans the window's width and stops 10 pixels above its lower edge: 660 - 120 - 10
    // = 530. The clock has not moved since toggle(), so this position was taken at once.
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 660 - 120 - 10, 1024, 120)) << "no slide";
    EXPECT_FALSE (f.list.isSliding());
    EXPECT_TRUE (panel->isCurrentlyModal (false));
    EXPECT_TRUE (f.list.isOpen());
    EXPECT_EQ (f.list.getClosedButton()->getName(), "ImageButtonClosed") << "the thumbnail keeps its name";
    EXPECT_EQ (f.list.getScroller()->getWidth(), 1024 - 6) << "the strip follows the docked width";

    // There is no slide to wait for, so an item can be clicked straight after opening. The click
    // is posted as a message and takes effect when messages are pumped.
    f.list.getItemButtons()[3]->triggerClick();
    testsupport::pumpMessages();
    EXPECT_EQ (f.list.getSelectedIndex(), 3);
    EXPECT_EQ (f.list.getClosedButton()->getNormalImage().getPixelAt (20, 2).getARGB(), stripColours[3].getARGB());
    EXPECT_EQ (panel->getParentComponent(), nullptr) << "auto-close takes it away at once";
    EXPECT_FALSE (panel->isCurrentlyModal (false));
    EXPECT_FALSE (f.list.isOpen());

    // The panel has already left, but the report waits for its own delay. One millisecond short of
    // it nothing may have arrived; after that, exactly one report with index 3.
    f.settle (GenericImageList::reportDelayMs - 1);
    EXPECT_TRUE (f.owner.chosen.empty());
    f.settle (1000);
    EXPECT_EQ (f.owner.chosen, std::vector<int> ({ 3 }));
}

TEST (SxHorizontalMobileImageList, EscapeUndocksWithoutAReportAndItOpensAgain)
{
    DockedStripFixture f;
    f.list.toggle();
    // The key is handed to the list directly, with the panel named as the component it came from,
    // so the test does not depend on keyboard focus.
    EXPECT_TRUE (f.list.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey), f.list.getPanel()));
    EXPECT_EQ (f.list.getPanel()->getParentComponent(), nullptr);
    EXPECT_FALSE (f.list.isOpen()) << "closed means closed, also for isOpen";
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);

    f.list.toggle();
    EXPECT_TRUE (f.list.isOpen());
    EXPECT_EQ (f.list.getPanel()->getParentComponent(), &f.shell.mainComponent);
    // The strip is open again by now, and the wait would bring out a report left over from the
    // Escape.
    f.settle (1000);
    EXPECT_TRUE (f.owner.chosen.empty());
}

TEST (SxHorizontalMobileImageList, DestroyingADockedListEndsItsOverlay)
{
    testsupport::SteppedKitClock clock;
    testsupport::RecordingKitShell shell;
    kittest::EmbeddedPictures pictures { juce::Colours::red, juce::Colours::blue };
    // Declared outside the inner scope so that it can still be asked about the panel after the
    // list is gone.
    juce::Component::SafePointer<juce::Component> panel;
    {
        SxHorizontalMobileImageList list;
        list.ownsPanel = true;
        list.itemCount = 2;
        list.embeddedData.addArray (pictures.data.data(), 2);
        list.embeddedSizes.addArray (pictures.sizes.data(), 2);
        shell.mainComponent.addAndMakeVisible (list);
        list.setBounds (10, 10, 50, 50);
        list.refresh();
        list.toggle();
        panel = list.getPanel();
        // Confirms that the panel really was modal. Without this, the null check after the scope
        // would also pass if the overlay had never started.
        ASSERT_EQ (juce::Component::getCurrentlyModalComponent(), panel.getComponent());
    }
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    EXPECT_EQ (panel.getComponent(), nullptr) << "the docked panel goes with its list";
    KeyedImageCache::deleteInstance();
}

TEST (SxLabelImageListSlider, FromTablesTheListShowsTheEmbeddedPicturesUnderTheirNames)
{
    testsupport::SteppedKitClock clock;
    testsupport::RecordingKitShell shell;
    kittest::EmbeddedPictures pictures { juce::Colours::orange, juce::Colours::teal, juce::Colours::crimson };
    const char* names[] = { "paper", "canvas", "linen" };
    {
        juce::Component panel;
        panel.setSize (253, 300);
        // The count, pictures, names and sizes describe the same three items, index by index. No
        // content container is opened in this test, so the pictures can come from the tables
        // alone.
        SxLabelImageListSlider w ("borderSlider", nullptr, "Border", 3, pictures.data.data(), names,
                                  pictures.sizes.data(), "Borders", 0, false,
                                  "0, 0, left + parent.width, top + parent.height", true, true);
        panel.addAndMakeVisible (w);
        auto* list = w.getImageList();
        ASSERT_NE (list, nullptr);
        EXPECT_EQ (w.getBounds(), juce::Rectangle<int> (0, 0, 253, 60)) << "always stacked";
        EXPECT_EQ (list->getBounds(), juce::Rectangle<int> (253 - 51, 10, 50, 50));
        EXPECT_EQ (list->getItemNames(), juce::StringArray ({ "paper", "canvas", "linen" }));
        // An empty group marks a list fed from tables, as opposed to the rows above that name a
        // container group.
        EXPECT_TRUE (list->getContentGroup().isEmpty());
        EXPECT_EQ (list->getItemImage (1).getPixelAt (20, 2).getARGB(), juce::Colours::teal.getARGB());
        EXPECT_EQ (list->title, "Borders");
        EXPECT_EQ (list->columns, 3);

        // Reduced to "linen", the path matches index 2. The closed thumbnail must change with the
        // selection, hence the pixel check for the third colour.
        w.selectItem ("D:\\frames\\linen.png");
        EXPECT_EQ (list->getSelectedIndex(), 2);
        EXPECT_EQ (list->getClosedButton()->getNormalImage().getPixelAt (20, 2).getARGB(), juce::Colours::crimson.getARGB());
        panel.removeChildComponent (&w);
    }
    KeyedImageCache::deleteInstance();
}

TEST (SxLabelImageListSlider, FromTablesMissingTablesGiveNoItemsAndBadNamesAreReadAsLatin1)
{
    testsupport::SteppedKitClock clock;
    testsupport::RecordingKitShell shell;
    kittest::EmbeddedPictures pictures { juce::Colours::orange, juce::Colours::teal };

    // A count of 2 is no use without picture data, so a null picture table gives zero items
    // instead of reads through a null pointer. A negative count is treated as zero too.
    SxLabelImageListSlider noImages ("a", nullptr, "A", 2, nullptr, nullptr, pictures.sizes.data(), "T", 0, false, {}, true, true);
    EXPECT_EQ (noImages.getImageList()->itemCount, 0);
    SxLabelImageListSlider negative ("b", nullptr, "B", -4, pictures.data.data(), nullptr, pictures.sizes.data(), "T", 0, false, {}, true, true);
    EXPECT_EQ (negative.getImageList()->itemCount, 0);

    // The first name is valid UTF-8, where the bytes c3 a9 form one letter. The byte ff cannot
    // occur in UTF-8, so the second name is read one byte per character and ends in character
    // 0xff.
    const char* names[] = { "caf\xc3\xa9", "bad\xff" };
    SxLabelImageListSlider named ("c", nullptr, "C", 2, pictures.data.data(), names, pictures.sizes.data(), "T", 0, false, {}, true, true);
    ASSERT_EQ (named.getImageList()->getItemNames().size(), 2);
    EXPECT_EQ (named.getImageList()->getItemNames()[0], juce::String (juce::CharPointer_UTF8 ("caf\xc3\xa9")));
    EXPECT_EQ (named.getImageList()->getItemNames()[1], juce::String ("bad") + juce::String::charToString (0xff));

    // Names are optional, unlike pictures: with a null name table both items remain and their
    // names are empty.
    SxLabelImageListSlider unnamed ("d", nullptr, "D", 2, pictures.data.data(), nullptr, pictures.sizes.data(), "T", 0, false, {}, true, true);
    EXPECT_EQ (unnamed.getImageList()->getItemNames(), juce::StringArray ({ "", "" }));

    // The empty caption decides before the tables matter, so no list is built even though every
    // table is valid.
    SxLabelImageListSlider bare ("e", nullptr, {}, 2, pictures.data.data(), names, pictures.sizes.data(), "T", 0, false, {}, true, true);
    EXPECT_EQ (bare.getImageList(), nullptr);
    KeyedImageCache::deleteInstance();
}
