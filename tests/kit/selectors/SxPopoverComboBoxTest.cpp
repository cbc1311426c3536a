/*
 * Drives a popover combo box through opening, choosing, dismissing and being deleted, with a
 * recording owner standing in for the real one. A fixture builds the box, fills it with items and
 * gives it an anchor to open from. A test calls showPopover, clicks a row or dismisses the
 * call-out, then pumps messages before it reads the owner's event list. That pumping matters
 * because a click is posted rather than run on the spot.
 */
#include "KitTestHelpers.h"
#include "RecordingKitShell.h"
#include "SteppedKitClock.h"
#include "kit/buttons/SxKitImageButton.h"
#include "kit/selectors/SxPopoverComboBox.h"

#include <gtest/gtest.h>

namespace
{
// Holds the box it listens to, so a callback can destroy its own sender. With deleteInCallback
// set, owned.reset() runs while the box is still inside its call to the owner, which means the box
// may not touch its members once the callback returns.
struct RecordingPopoverOwner final : public SxPopoverComboBoxCallback
{
    void popoverItemChosen (SxPopoverComboBox* box, int index) override
    {
        events.add ("chosen " + juce::String (index));
        // Sampled before the possible reset below, since box would dangle after it.
        stillOpen = box->getCallOut() != nullptr;
        if (deleteInCallback)
            owned.reset();
    }
    void popoverDismissed (SxPopoverComboBox* box) override
    {
        events.add ("dismissed");
        stillOpen = box->getCallOut() != nullptr;
        if (deleteInCallback)
            owned.reset();
    }
    juce::StringArray events;
    // stillOpen starts as true so that a callback that never ran cannot pass for a call-out that
    // had closed.
    bool stillOpen = true, deleteInCallback = false;
    std::unique_ptr<SxPopoverComboBox> owned;
};

struct PopoverFixture
{
    PopoverFixture (int count, int maxHeight)
    {
        owner.owned = std::make_unique<SxPopoverComboBox> ("menu", 120, maxHeight, true);
        owner.owned->callback = &owner;
        for (int i = 0; i < count; ++i)
            owner.owned->addItem ("Item " + juce::String (i));
        shell.mainComponent.addAndMakeVisible (anchor);
        anchor.setBounds (100, 40, 60, 24);
    }

    // Members are destroyed from the bottom up: the owner and its box go first, then the anchor
    // the box was shown at, and the shell and clock last.
    testsupport::SteppedKitClock clock;
    testsupport::RecordingKitShell shell;
    juce::Component anchor;
    RecordingPopoverOwner owner;
};
} // namespace

TEST (SxPopoverComboBox, TenItemsMakeA350PixelListSeenThroughAtMostTheMaximumHeight)
{
    // Ten rows at a step of 35 give a 350 pixel list. A maximum of 150 cuts the view to 150, while
    // 500 leaves it at the list's own 350.
    for (auto [maxHeight, visible] : std::vector<std::pair<int, int>> { { 150, 150 }, { 500, 350 } })
    {
        PopoverFixture f (10, maxHeight);
        auto& box = *f.owner.owned;
        box.showPopover (&f.anchor);
        EXPECT_EQ (box.getList()->getHeight(), 350);
        EXPECT_EQ (box.getScroller()->getHeight(), visible);
        EXPECT_EQ (box.getScroller()->getWidth(), 120);
        // Row 3 starts at 3 * 35 = 105; its height of 32 leaves 3 pixels before the next row.
        EXPECT_EQ (box.getItemButton (3)->getBounds(), juce::Rectangle<int> (0, 105, 120, 32));
        auto* label = dynamic_cast<juce::Label*> (kittest::findNamed (*box.getItemButton (3), "popovercomboBoxLabel3"));
        ASSERT_NE (label, nullptr);
        EXPECT_EQ (label->getText(), "Item 3");
        ASSERT_NE (box.getCallOut(), nullptr);
        EXPECT_TRUE (box.getCallOut()->isCurrentlyModal (false));
        const auto side = box.getCallOut()->getSide();
        EXPECT_TRUE (side == SxCallOutBox::Side::below || side == SxCallOutBox::Side::above);
    }
}

TEST (SxPopoverComboBox, AChoiceReportsItsIndexAfterTheCallOutClosed)
{
    PopoverFixture f (4, 300);
    f.owner.owned->showPopover (&f.anchor);
    f.owner.owned->getItemButton (2)->triggerClick();
    kittest::pumpMessages();
    // Comparing the whole list also proves that closing through a choice adds no "dismissed"
    // event.
    EXPECT_EQ (f.owner.events, juce::StringArray ({ "chosen 2" }));
    EXPECT_FALSE (f.owner.stillOpen);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    ASSERT_FALSE (f.shell.overlayCalls.empty());
    EXPECT_EQ (f.shell.overlayCalls.back().what, "hide");
}

TEST (SxPopoverComboBox, ADismissalReportsOnlyTheDismissal)
{
    PopoverFixture f (4, 300);
    f.owner.owned->showPopover (&f.anchor);
    f.owner.owned->getCallOut()->dismiss();
    kittest::pumpMessages();
    EXPECT_EQ (f.owner.events, juce::StringArray ({ "dismissed" }));
    EXPECT_EQ (f.owner.owned->getCallOut(), nullptr);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
}

TEST (SxPopoverComboBox, TheOwnerMayDeleteTheBoxInsideEitherCallback)
{
    {
        PopoverFixture f (3, 300);
        f.owner.deleteInCallback = true;
        f.owner.owned->showPopover (&f.anchor);
        f.owner.owned->getItemButton (1)->triggerClick();
        kittest::pumpMessages();
        // The events live in the owner, not in the box, so they can still be read after the box is
        // gone.
        EXPECT_EQ (f.owner.events, juce::StringArray ({ "chosen 1" }));
        EXPECT_EQ (f.owner.owned, nullptr);
    }
    {
        PopoverFixture f (3, 300);
        f.owner.deleteInCallback = true;
        f.owner.owned->showPopover (&f.anchor);
        f.owner.owned->getCallOut()->dismiss();
        kittest::pumpMessages();
        EXPECT_EQ (f.owner.events, juce::StringArray ({ "dismissed" }));
        EXPECT_EQ (f.owner.owned, nullptr);
    }
}

TEST (SxPopoverComboBox, WithoutACallbackAClickOnlyCloses)
{
    PopoverFixture f (3, 300);
    f.owner.owned->callback = nullptr;
    f.owner.owned->showPopover (&f.anchor);
    f.owner.owned->getItemButton (0)->triggerClick();
    kittest::pumpMessages();
    EXPECT_TRUE (f.owner.events.isEmpty());
    EXPECT_EQ (f.owner.owned->getCallOut(), nullptr);
}

TEST (SxPopoverComboBox, EnablingFollowsTextExactlyAndRowsStayBlankUntilHovered)
{
    PopoverFixture f (0, 300);
    auto& box = *f.owner.owned;
    box.addItem ("Open Image");
    box.addItem ("Open Project");
    box.addItem ("Open Image");
    // The text is the key, so both rows named "Open Image" (0 and 2) are disabled by one call.
    box.setItemEnabled ("Open Image", false);
    box.setItemEnabled ("open project", false); // no such text
    EXPECT_FALSE (box.getItemButton (0)->isEnabled());
    EXPECT_TRUE (box.getItemButton (1)->isEnabled());
    EXPECT_FALSE (box.getItemButton (2)->isEnabled());

    auto* button = dynamic_cast<SxKitImageButton*> (box.getItemButton (1));
    ASSERT_NE (button, nullptr);
    EXPECT_EQ (button->getNormalLook().opacity, 0.0f);
    EXPECT_EQ (button->getOverLook().opacity, 1.0f);

    box.showPopover (&f.anchor);
    box.showPopover (&f.anchor); // a second showing rebuilds the rows once
    // Three items make six children, two per item. Rows added on top of the first set would make
    // twelve.
    EXPECT_EQ (box.getList()->getNumChildComponents(), 6);
}
