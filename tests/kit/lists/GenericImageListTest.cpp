/*
 * Checks a picture list that shows a small closed thumbnail and opens a sliding panel with a grid
 * of items. Pictures come from a content container filled once and shared by the tests, while a
 * stepped clock stands in for real time, so slides and delayed reports can be checked to the
 * millisecond. The usual path is toggle(), settle() until the slide is over, a click on an item,
 * then settle() again until the callback has its report. Grid arithmetic is tested separately,
 * without any component.
 */
#include "KitTestHelpers.h"
#include "ListTestContent.h"
#include "RecordingKitShell.h"
#include "SteppedKitClock.h"
#include "kit/buttons/SxCheckbox.h"
#include "kit/caches/KeyedImageCache.h"
#include "kit/lists/GenericImageList.h"
#include "kit/lists/ListImages.h"

#include <gtest/gtest.h>

namespace
{
// Keeps every report in order with its sender, so a test can check how many arrived as well as
// which index. An empty vector means that nothing was reported.
struct RecordingChoices final : public GenericImageListCallback
{
    void imageListItemChosen (GenericImageList* list, int index) override { chosen.push_back ({ list, index }); }
    std::vector<std::pair<GenericImageList*, int>> chosen;
};

// Entry i colours texture i, so a single pixel of a thumbnail tells which item it shows.
const juce::Colour palette[] = { juce::Colours::orange, juce::Colours::teal, juce::Colours::crimson,
                                 juce::Colours::gold, juce::Colours::slateblue, juce::Colours::olive, juce::Colours::pink };

// The container is static and the flag lets it be filled once; without the flag, each test would
// append the same items again. Item names come out without folder or extension, which is how
// "a\paper.png" and "c\paper.jpg" in the Twins group end up with the same name.
ContentContainerWriter& texturesWriter()
{
    static ContentContainerWriter writer;
    static bool filled = false;
    if (! filled)
    {
        for (int i = 0; i < 7; ++i)
            writer.addItem ("Textures", "tex\\texture" + juce::String (i + 1) + ".png", kittest::pngOf (palette[i]));
        writer.addItem ("Twins", "a\\paper.png", kittest::pngOf (juce::Colours::white));
        writer.addItem ("Twins", "b\\other.png", kittest::pngOf (juce::Colours::grey));
        writer.addItem ("Twins", "c\\paper.jpg", kittest::pngOf (juce::Colours::black));
        writer.addItem ("Blank", "only\\thing.png", juce::MemoryBlock());
        filled = true;
    }
    return writer;
}

/** The texture list of the background effect: three columns, owning its sliding panel. */
struct TextureListFixture
{
    // Group, columns and bounds are set before refresh(), which builds the controls from them. The
    // list is declared last in the fixture, so it is destroyed first, while the shell, clock and
    // callback owner it uses still exist.
    TextureListFixture() : content (texturesWriter())
    {
        list.ownsPanel = true;
        list.columns = 3;
        list.title = "Textures";
        list.callback = &owner;
        list.setContentGroup ("Textures");
        shell.mainComponent.addAndMakeVisible (list);
        list.setBounds (900, 560, 50, 50);
        list.refresh();
    }

    ~TextureListFixture() { KeyedImageCache::deleteInstance(); }

    // Moves the stepped clock on and then delivers queued messages, so work that was posted while
    // time advanced has run when this returns. No real time is spent waiting.
    void settle (int ms = 1000)
    {
        clock.advance (ms);
        kittest::pumpMessages();
    }

    kittest::ScopedContent content;
    testsupport::SteppedKitClock clock;
    testsupport::RecordingKitShell shell;
    RecordingChoices owner;
    GenericImageList list { false, false, {}, false };
};
} // namespace

TEST (ImageListGrid, ThreeColumnTextureListMetrics)
{
    // Three items and four gaps fill the width: 3 * 67 + 4 * 13 = 253 of 254 pixels. Cells are 67
    // + 13 = 80 pixels apart, giving x at 13, 93 and 173, and seven items need three rows at y 5,
    // 85 and 165.
    const auto grid = ImageListGrid::compute (254, 400, 3, 0, 7, false);
    EXPECT_EQ (grid.itemSize, 67);
    EXPECT_EQ (grid.gap, 13);
    const std::vector<juce::Point<int>> expected { { 13, 5 }, { 93, 5 }, { 173, 5 }, { 13, 85 }, { 93, 85 }, { 173, 85 }, { 13, 165 } };
    EXPECT_EQ (grid.cells, expected);
    EXPECT_EQ (grid.contentHeight, 165 + 13 + 67) << "a part-filled last row still counts";

    // A framed grid starts 4 pixels further left, at 9 instead of 13, while the rows stay 80
    // pixels apart.
    const auto framed = ImageListGrid::compute (254, 400, 3, 0, 4, true);
    EXPECT_EQ (framed.cells[0], juce::Point<int> (9, 5));
    EXPECT_EQ (framed.cells[3], juce::Point<int> (9, 85));

    // Zero columns count as one, which also keeps the column count usable as a divisor.
    const auto zeroColumns = ImageListGrid::compute (100, 400, 0, 0, 2, false);
    EXPECT_EQ (zeroColumns.columns, 1);
    EXPECT_EQ (zeroColumns.itemSize, 72);

    // With one row requested, the items stay on a single line whatever the column count says: here
    // one column is passed, yet item 3 still has y 5.
    const auto row = ImageListGrid::compute (300, 100, 1, 1, 4, false);
    EXPECT_TRUE (row.singleRow);
    EXPECT_EQ (row.itemSize, 88);
    EXPECT_EQ (row.cells[1], juce::Point<int> (15 + 88 + 15, 5));
    EXPECT_EQ (row.cells[3].y, 5);
}

TEST (GenericImageList, TheTextureListBuildsThePanelGridAndClosedThumbnail)
{
    TextureListFixture f;
    ASSERT_TRUE (f.content.ok);
    EXPECT_EQ (f.list.getItemNames(), juce::StringArray ({ "texture1", "texture2", "texture3", "texture4", "texture5", "texture6", "texture7" }));
    ASSERT_NE (f.list.getScroller(), nullptr);
    EXPECT_EQ (f.list.getGrid().itemSize, 67);
    EXPECT_EQ (f.list.getGrid().gap, 13);
    EXPECT_EQ (f.list.getPanel()->getParentComponent(), nullptr) << "detached while closed";

    ASSERT_EQ (f.list.getItemButtons().size(), 7);
    // Index 4 is the middle cell of the second row: 4 / 3 = 1 and 4 % 3 = 1, so x is 93 and y is
    // 85.
    EXPECT_EQ (f.list.getItemButtons()[4]->getBounds(), juce::Rectangle<int> (93, 85, 67, 67));
    // The marker surrounds the selected item by 3 pixels on each side: (13, 5) becomes (10, 2),
    // and 67 becomes 73.
    EXPECT_EQ (f.list.getSelectionMarker()->getBounds(), juce::Rectangle<int> (10, 2, 73, 73));
    EXPECT_NE (kittest::findNamed (*f.list.getItemButtons()[6], "numberLabel"), nullptr);
    // Labels count from 1 while indices count from 0, so the button at index 6 shows "7".
    EXPECT_EQ (static_cast<juce::Label*> (kittest::findNamed (*f.list.getItemButtons()[6], "numberLabel"))->getText(), "7");

    // The closed thumbnail shows item 0, cached under group and name.
    const auto closed = f.list.getClosedButton()->getNormalImage();
    EXPECT_EQ (closed.getPixelAt (20, 2).getARGB(), juce::Colours::orange.getARGB());
    EXPECT_TRUE (KeyedImageCache::getInstance().getFromKey ("Texturestexture1").isValid());
}

TEST (GenericImageList, SelectingByFileNamePicksTheLaterOfTwoEqualNamesAndUnknownNamesSelectTheFirst)
{
    kittest::ScopedContent content (texturesWriter());
    testsupport::SteppedKitClock clock;
    testsupport::RecordingKitShell shell;
    GenericImageList list (false, false, {}, false);
    list.setContentGroup ("Twins");
    ASSERT_EQ (list.getItemNames(), juce::StringArray ({ "paper", "other", "paper" }));

    // Both slash styles separate folders, whatever the platform. "C:\Users\me\paper.png" is
    // reduced to "paper", which matches items 0 and 2, and the later one wins. A name without a
    // match, or an empty one, gives 0.
    const struct { const char* path; int index; } cases[] = {
        { "C:\\Users\\me\\paper.png", 2 }, { "/home/me/pictures/paper.tif", 2 }, { "paper", 2 },
        { "other.jpg", 1 }, { "nothing.png", 0 }, { "", 0 },
    };
    for (const auto& c : cases)
    {
        // Starting from 1 makes a fall back to item 0 visible as a change, not as a selection that
        // was left alone.
        list.setSelectedIndex (1);
        list.selectByFileName (c.path);
        EXPECT_EQ (list.getSelectedIndex(), c.index) << c.path;
    }
    KeyedImageCache::deleteInstance();
}

TEST (GenericImageList, AnEmptyGroupShowsTheDropPictureAndAnEmptyGridWithClose)
{
    kittest::ScopedContent content (texturesWriter());
    testsupport::SteppedKitClock clock;
    testsupport::RecordingKitShell shell;
    GenericImageList list (false, false, {}, false);
    list.ownsPanel = true;
    list.columns = 3;
    list.setContentGroup ("No such group");
    shell.mainComponent.addAndMakeVisible (list);
    list.setBounds (900, 560, 50, 50);
    list.refresh();

    const auto drop = getListImage ("drag-image-here_smaller");
    ASSERT_TRUE (drop.isValid());
    // Compares the pixel storage by identity, so the thumbnail must share the very picture that
    // getListImage() returns, not merely look like it.
    EXPECT_EQ (list.getClosedButton()->getNormalImage().getPixelData(), drop.getPixelData());
    EXPECT_TRUE (list.getItemButtons().isEmpty());
    // The button is built even without items, so an empty panel can still be closed.
    ASSERT_NE (list.getCancelButton(), nullptr);
    EXPECT_EQ (static_cast<juce::Label*> (kittest::findNamed (*list.getCancelButton(), "cancelImageListLabel"))->getText(), "Close");

    list.setSelectedIndex (3); // beyond the items: the thumbnail stays
    EXPECT_EQ (list.getClosedButton()->getNormalImage().getPixelData(), drop.getPixelData());
    KeyedImageCache::deleteInstance();
}

TEST (GenericImageList, OpeningSlidesInFromTheRightEdgeAndFollowsTheWindowAfterwards)
{
    TextureListFixture f;
    f.list.toggle();
    auto* panel = f.list.getPanel();
    EXPECT_EQ (panel->getParentComponent(), &f.shell.mainComponent);
    // The slide begins with the panel just outside the 1024-pixel window, one pixel past its right
    // edge.
    EXPECT_EQ (panel->getX(), 1025);
    EXPECT_TRUE (panel->isCurrentlyModal (false));
    EXPECT_EQ (f.list.getClosedButton()->getName(), "ImageButtonOpened");

    // If this call were obeyed, the panel would be on its way out again and isOpen() would fail
    // below.
    f.list.toggle(); // during the slide: ignored
    f.settle (GenericImageList::slideMs + 20);
    EXPECT_TRUE (f.list.isOpen());
    EXPECT_EQ (f.list.getScroller()->getWidth(), 254);
    // The panel is 306 pixels wide but rests at 1024 - 256 = 768, so its last 50 pixels lie beyond
    // the window's right edge.
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (1024 - 256, 33, 306, f.shell.effectControlComponent.getHeight()));

    // No time passes after the resize, so the open panel must jump to its new place at once and
    // not slide there.
    f.shell.mainComponent.setSize (1200, 700);
    EXPECT_EQ (panel->getX(), 1200 - 256);
    EXPECT_TRUE (f.owner.chosen.empty()) << "opening reports nothing";
}

TEST (GenericImageList, OneChoiceWithAutoCloseGivesOneReportAfterThePanelLeft)
{
    TextureListFixture f;
    f.list.toggle();
    f.settle (400);

    f.list.getItemButtons()[4]->triggerClick();
    // triggerClick() posts the click as a message, so nothing has happened until the messages are
    // pumped.
    kittest::pumpMessages();
    EXPECT_EQ (f.list.getSelectedIndex(), 4);
    EXPECT_EQ (f.list.getClosedButton()->getNormalImage().getPixelAt (20, 2).getARGB(), palette[4].getARGB()) << "thumbnail at once";
    EXPECT_EQ (f.list.getSelectionMarker()->getPosition(), juce::Point<int> (90, 82));
    EXPECT_TRUE (f.owner.chosen.empty()) << "never from inside the click";

    // After 349 ms the report is still held back. The next 2000 ms leave ample room for the delay
    // and the closing slide, and exactly one report may come of it.
    f.settle (349);
    EXPECT_TRUE (f.owner.chosen.empty());
    f.settle (2000);
    ASSERT_EQ (f.owner.chosen.size(), 1u);
    EXPECT_EQ (f.owner.chosen[0].second, 4);
    EXPECT_FALSE (f.list.isOpen());
    EXPECT_EQ (f.list.getPanel()->getParentComponent(), nullptr);
    EXPECT_FALSE (f.list.getPanel()->isCurrentlyModal (false));
}

TEST (GenericImageList, WithAutoCloseOffAChoiceReportsAtOnceAndThePanelStays)
{
    TextureListFixture f;
    f.list.toggle();
    f.settle (400);
    auto* box = f.list.getAutoCloseCheckbox();
    ASSERT_NE (box, nullptr);
    EXPECT_TRUE (box->isChecked());
    box->button->triggerClick(); // untick
    kittest::pumpMessages();
    // The fallback value is true, so reading false proves that unticking really stored the
    // setting.
    EXPECT_FALSE (f.shell.settings->getBoolValue (GenericImageList::autoCloseSetting, true));

    f.list.getItemButtons()[2]->triggerClick();
    kittest::pumpMessages();
    ASSERT_EQ (f.owner.chosen.size(), 1u);
    EXPECT_EQ (f.owner.chosen[0].second, 2);
    // Lets time pass in which a delayed second report or a late close would show up.
    f.settle (1000);
    EXPECT_EQ (f.owner.chosen.size(), 1u);
    EXPECT_TRUE (f.list.isOpen());
}

TEST (GenericImageList, EscapeAndCloseReportNothing)
{
    TextureListFixture f;
    f.list.toggle();
    f.settle (400);
    // Escape returns true because the list has consumed it. Any other key tested here returns
    // false and stays available to other handlers.
    EXPECT_TRUE (f.list.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey), f.list.getPanel()));
    EXPECT_FALSE (f.list.keyPressed (juce::KeyPress ('a'), f.list.getPanel()));
    f.settle (1000);
    EXPECT_FALSE (f.list.isOpen());

    // Opening again after Escape shows that the first close left the list in a state from which
    // toggle() works.
    f.list.toggle();
    f.settle (400);
    f.list.getCancelButton()->triggerClick();
    kittest::pumpMessages();
    f.settle (1000);
    EXPECT_FALSE (f.list.isOpen());
    EXPECT_TRUE (f.owner.chosen.empty());
}

TEST (GenericImageList, DestroyingAnOpenListReleasesItsPanelAndOverlay)
{
    TextureListFixture f;
    // Held by pointer so the test can destroy it while open. No time passes between toggle() and
    // reset(), so the list dies in the middle of its opening slide.
    auto list = std::make_unique<GenericImageList> (false, false, juce::String(), false);
    list->ownsPanel = true;
    list->columns = 2;
    list->setContentGroup ("Textures");
    f.shell.mainComponent.addAndMakeVisible (*list);
    list->setBounds (10, 10, 50, 50);
    list->refresh();
    list->toggle();
    // A SafePointer turns null when its component is deleted, which makes the panel's end visible
    // without touching freed memory.
    juce::Component::SafePointer<juce::Component> panel (list->getPanel());
    list.reset();
    EXPECT_EQ (panel.getComponent(), nullptr);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
}
