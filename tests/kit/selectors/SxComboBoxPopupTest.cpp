/*
 * Opens a combo box's own popup list inside a parent window and checks its size, position,
 * scrolling and the ways of closing it. Clicks, keys and dismissal are fed straight to the list.
 * The list closes and the choice is reported from the message loop, so tests pump before reading
 * the result, and a list pointer must not be used after that. Item ids start at 1 while list rows
 * start at 0, so row n carries id n + 1.
 */
#include "KitTestHelpers.h"
#include "kit/selectors/SxComboBox.h"

#include <gtest/gtest.h>

namespace
{
// Notes the id the box has selected at the moment of the call, so a report sent before the box was
// updated would record the wrong id.
struct RecordingOwner final : public SxComboBoxCallback
{
    void comboBoxChanged (juce::ComboBox* box) override { chosen.add (box->getSelectedId()); }
    juce::Array<int> chosen;
};

// The paint layer's blend list: 120 pixels at most, more items than fit.
struct BlendBox
{
    explicit BlendBox (int maxHeight, int count = 16) : box ("paintComboBox", maxHeight, false)
    {
        window.setBounds (0, 0, 400, 600);
        window.addAndMakeVisible (box);
        box.setBounds (20, 30, 150, 22);
        for (int i = 1; i <= count; ++i)
            box.addItem ("Blend " + juce::String (i), i);
        // Connected after the items are added, so filling the box cannot leave entries in the
        // record.
        box.comboBoxCallback = &owner;
    }

    juce::Component window;
    SxComboBox box;
    RecordingOwner owner;
};
} // namespace

TEST (SxComboBoxPopup, ABoxWithAMaximumHeightOpensItsListAtThatHeightAndItScrolls)
{
    BlendBox b (120);
    // Id 12 is row 11, beyond what 120 pixels show from the top, so the list has to scroll on
    // opening to bring it into view.
    b.box.setSelectedId (12, juce::dontSendNotification);
    b.box.showPopup();
    auto* list = b.box.getPopupList();
    ASSERT_NE (list, nullptr);
    EXPECT_EQ (list->getParentComponent(), &b.window);
    EXPECT_EQ (list->getItemAreaHeight(), 120);
    EXPECT_GE (list->getWidth(), b.box.getWidth()) << "at least as wide as the box";
    EXPECT_EQ (list->getY(), b.box.getBottom()) << "below the box";
    EXPECT_TRUE (list->isCurrentlyModal (false));

    auto& view = list->getViewport();
    ASSERT_NE (view.getViewedComponent(), nullptr);
    EXPECT_GT (view.getViewedComponent()->getHeight(), 120) << "sixteen items need more than the area";
    EXPECT_TRUE (view.canScrollVertically());
    // The selected item is in view.
    const auto selected = list->getItemBounds (11);
    EXPECT_GE (selected.getY(), view.getViewPositionY());
    EXPECT_LE (selected.getBottom(), view.getViewPositionY() + view.getHeight());
    view.setViewPosition (0, 0);
    // The viewport limits the position to the end of its content, so an oversized value lands
    // exactly at the bottom.
    view.setViewPosition (0, 100000);
    EXPECT_EQ (view.getViewPositionY(), view.getViewedComponent()->getHeight() - view.getHeight()) << "scrolls to the last item";

    // A click on an item chooses it once the list has gone.
    list->clickItem (14);
    // Checked before pumping: reporting within the click would run the owner's code while the list
    // is still open.
    EXPECT_TRUE (b.owner.chosen.isEmpty()) << "reported from the message loop";
    kittest::pumpMessages (50);
    EXPECT_EQ (b.box.getPopupList(), nullptr);
    EXPECT_EQ (b.owner.chosen, juce::Array<int> { 15 });
    EXPECT_EQ (b.box.getSelectedId(), 15);
}

TEST (SxComboBoxPopup, FewItemsTakeOnlyTheirHeightAndEscapeOrAClickElsewhereChoosesNothing)
{
    BlendBox b (120, 3);
    b.box.showPopup();
    auto* list = b.box.getPopupList();
    ASSERT_NE (list, nullptr);
    EXPECT_LT (list->getItemAreaHeight(), 120);
    // The area ends where the third row ends, so the maximum height is a limit and not a fixed
    // size, and nothing is left to scroll.
    EXPECT_EQ (list->getItemAreaHeight(), list->getItemBounds (2).getBottom());
    EXPECT_FALSE (list->getViewport().canScrollVertically());

    EXPECT_TRUE (list->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    kittest::pumpMessages (50);
    EXPECT_EQ (b.box.getPopupList(), nullptr);
    EXPECT_TRUE (b.owner.chosen.isEmpty());

    b.box.showPopup();
    ASSERT_NE (b.box.getPopupList(), nullptr);
    // JUCE calls this on a modal component when input goes to something it blocks, which is how a
    // click elsewhere arrives.
    b.box.getPopupList()->inputAttemptWhenModal();
    kittest::pumpMessages (50);
    EXPECT_EQ (b.box.getPopupList(), nullptr);
    EXPECT_TRUE (b.owner.chosen.isEmpty());

    // The keys move the highlight; Return chooses it.
    b.box.showPopup();
    ASSERT_NE (b.box.getPopupList(), nullptr);
    // Nothing is selected yet, so the first Down highlights item 1 and the second item 2. A record
    // of just 2 also shows that the two dismissals above added nothing late.
    b.box.getPopupList()->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    b.box.getPopupList()->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    b.box.getPopupList()->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    kittest::pumpMessages (50);
    EXPECT_EQ (b.owner.chosen, juce::Array<int> { 2 });
}

TEST (SxComboBoxPopup, ABoxNearTheBottomOpensItsListAbove)
{
    BlendBox b (120);
    // The box ends at 560 + 22 = 582 in a window 600 high. The 18 pixels below cannot hold the
    // list, so its bottom edge meets the box's top at 560.
    b.box.setBounds (20, 560, 150, 22);
    b.box.showPopup();
    ASSERT_NE (b.box.getPopupList(), nullptr);
    EXPECT_EQ (b.box.getPopupList()->getBottom(), 560);
    // Ends the list with result 0, and the loop then has to run before the box lets go of it.
    b.box.getPopupList()->end (0);
    kittest::pumpMessages (50);
    EXPECT_EQ (b.box.getPopupList(), nullptr);
}

TEST (SxComboBoxPopup, WithNothingHighlightedDownStartsAtTheFirstItemAndUpAtTheLast)
{
    // Nothing is highlighted when no item is selected, and again once the
    // pointer has left the list after highlighting a row.
    enum class Start { nothingSelected, pointerLeft };
    struct Case { Start start; int key; int chosen; };
    const Case cases[] = {
        { Start::nothingSelected, juce::KeyPress::downKey, 1 },
        { Start::nothingSelected, juce::KeyPress::upKey, 16 },
        { Start::pointerLeft, juce::KeyPress::downKey, 1 },
        { Start::pointerLeft, juce::KeyPress::upKey, 16 },
    };
    for (const auto& c : cases)
    {
        // A new box for each case, so neither the selection nor the highlight carries over.
        BlendBox b (120);
        // With item 12 selected, a highlight falling back to the selection would make Down choose
        // 13 and Up 11, not 1 and 16.
        if (c.start == Start::pointerLeft)
            b.box.setSelectedId (12, juce::dontSendNotification);
        b.box.showPopup();
        auto* list = b.box.getPopupList();
        ASSERT_NE (list, nullptr);
        if (c.start == Start::pointerLeft)
        {
            auto* rows = list->getViewport().getViewedComponent();
            ASSERT_NE (rows, nullptr);
            // Highlights row 4, id 5. If leaving did not clear it, Down would choose 6 and Up 4.
            // Events go to the rows component, so positions are relative to it, and (-5, -5) lies
            // outside.
            rows->mouseMove (kittest::mouseEventOn (*rows, list->getItemBounds (4).getCentre().toFloat()));
            rows->mouseExit (kittest::mouseEventOn (*rows, { -5.0f, -5.0f }));
        }
        list->keyPressed (juce::KeyPress (c.key));
        list->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        kittest::pumpMessages (50);
        // Must stop the test on failure, because the next check reads the first entry.
        ASSERT_EQ (b.owner.chosen.size(), 1);
        EXPECT_EQ (b.owner.chosen[0], c.chosen) << (c.start == Start::pointerLeft ? "after the pointer left" : "with none selected")
                                                << (c.key == juce::KeyPress::upKey ? ", Up" : ", Down");
    }
}
