/*
 * Drives the smaller composite controls through layout, selection and reporting, and checks the
 * exact geometry of each. Controls are sized first, then filled with segments or items and laid
 * out, and the tests then read their public children. Simulated clicks are queued, so messages are
 * pumped before a recorder or a bound value is examined. The two recorders at the top keep what
 * the callbacks delivered, which lets a test check both that a report came and that no further one
 * did.
 */
#include "KitTestHelpers.h"
#include "RecordingKitShell.h"
#include "SteppedKitClock.h"
#include "kit/selectors/SxComboBox.h"
#include "kit/buttons/SxImageComponent.h"
#include "kit/looks/SxLabel.h"
#include "kit/segments/SxScrollingSegmentController.h"
#include "kit/segments/SxLabelSegmentController.h"
#include "kit/activity/SxActivityContainer.h"
#include "kit/selectors/SxLabelComboBox.h"
#include "kit/tabs/SxCircleTabsComponent.h"

#include <gtest/gtest.h>

namespace
{
// Keeps the reported pointers without owning them; the tests compare them by identity to see which
// component was named as the source.
struct RecordingChanges final : public SxControlChangedCallback
{
    void controlChanged (juce::Component* c) override { controls.push_back (c); }
    std::vector<juce::Component*> controls;
};

struct RecordingSegments final : public SegmentControllerCallback
{
    void segmentChanged (int index, juce::Component*) override { indexes.push_back (index); }
    std::vector<int> indexes;
};
} // namespace

TEST (SxCircleTabsComponent, ThreeDotsMakeACentredHolderWithDotsTwelvePixelsApart)
{
    SxCircleTabsComponent none (3);
    none.build(); // width 0: nothing
    EXPECT_EQ (none.getNumChildComponents(), 0);

    SxCircleTabsComponent tabs (3);
    tabs.setSize (200, 40);
    tabs.build();
    ASSERT_NE (tabs.holder, nullptr);
    // The holder is 12 pixels per dot, 3 * 12 = 36, and 10 high. Centred in 200 by 40 it starts at
    // x 82 and y 15.
    EXPECT_EQ (tabs.holder->getBounds(), juce::Rectangle<int> (100 - 18, 20 - 5, 36, 10));
    ASSERT_EQ (tabs.tabs.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (tabs.tabs[i]->getBounds(), juce::Rectangle<int> (12 * i, 0, 7, 7));
    // Images are compared by their shared pixel data, so equality means that two tabs show the
    // very same picture object and not merely similar ones. The first tab is the active one after
    // build.
    const auto active = tabs.tabs[0]->getImage();
    EXPECT_NE (active.getPixelData(), tabs.tabs[1]->getImage().getPixelData());

    tabs.selectTab (2);
    EXPECT_EQ (tabs.tabs[2]->getImage().getPixelData(), active.getPixelData());
    EXPECT_NE (tabs.tabs[0]->getImage().getPixelData(), active.getPixelData());
    tabs.selectTab (3);  // out of range: nothing
    tabs.selectTab (-1);
    EXPECT_EQ (tabs.tabs[2]->getImage().getPixelData(), active.getPixelData());

    // Changing the count rebuilds without another call to build. A single remaining child shows
    // that the old holder was replaced, and the new one is 5 * 12 = 60 wide.
    tabs.setTabCount (5);
    EXPECT_EQ (tabs.getNumChildComponents(), 1);
    EXPECT_EQ (tabs.holder->getWidth(), 60);
    EXPECT_EQ (tabs.tabs.size(), 5);
}

TEST (SxActivityContainer, HalfItsPictureWithTitleAndIndicatorInPlace)
{
    // Declared before the container so that it outlives it. Time moves by the amounts passed to
    // advance, which makes the spinner's rotation repeatable.
    testsupport::SteppedKitClock clock;
    SxActivityContainer container;
    EXPECT_EQ (container.getBounds().getWidth(), 236);
    EXPECT_EQ (container.getHeight(), 169);
    EXPECT_TRUE (container.titleLabel->getText().isEmpty());
    // The title is centred on the container's width: 236 / 2 = 118.
    EXPECT_EQ (container.titleLabel->getBounds().getCentre(), juce::Point<int> (118, 135));
    EXPECT_EQ (container.indicator->getBounds(), juce::Rectangle<int> (65, 15, 100, 100));

    container.setTitle ("Rendering...");
    EXPECT_EQ (container.titleLabel->getText(), "Rendering...");
    // Stopping a spinner that is not running must be harmless, and the clock step afterwards must
    // leave the indicator unrotated.
    container.stopSpinner(); // never started
    clock.advance (200);
    EXPECT_TRUE (container.indicator->getTransform().isIdentity());
    // The still state is switched off before the start; after that the same 200 step on the clock
    // does turn the indicator.
    container.setStill (false);
    container.startSpinner();
    clock.advance (200);
    EXPECT_FALSE (container.indicator->getTransform().isIdentity());
    container.hideSpinner();
    EXPECT_FALSE (container.indicator->isVisible());
}

TEST (SxLabelSegmentController, APickWritesTheBoundValueAndReportsTheControl)
{
    int paper = 0;
    RecordingChanges owner;
    SxLabelSegmentController control ("canvasStyleSegment", "Paper Surface", &paper, false, false);
    control.callback = &owner;
    control.setSize (256, 53);
    // Six segments give the indexes 0 to 5, which the clamping check further down relies on.
    for (int i = 1; i <= 6; ++i)
        control.addSegments (juce::String (i), 1);
    control.layoutSegments();
    // The segments start 8 pixels in and run to the right edge: 256 - 8 = 248.
    EXPECT_EQ (control.segments->getBounds(), juce::Rectangle<int> (8, 20, 248, 27));

    control.segments->getButtons()[3]->triggerClick();
    // triggerClick only queues the click, so without pumping the value would still be 0 here.
    kittest::pumpMessages();
    EXPECT_EQ (paper, 3);
    EXPECT_EQ (control.selectedIndex, 3);
    ASSERT_EQ (owner.controls.size(), 1u);
    // The owner is handed the whole control, not the inner button or segment row that was clicked.
    EXPECT_EQ (owner.controls[0], &control);

    paper = 9; // beyond the segments: the last is shown
    // update reads the bound value back into the display. With 9 bound and six segments, the shown
    // index is limited to 5.
    control.update();
    EXPECT_EQ (control.segments->getSelectedIndex(), 5);

    // With nothing bound, a pick still has to move selectedIndex and reach the owner; only the
    // write to the value falls away.
    control.setBoundValue (nullptr);
    control.segments->getButtons()[1]->triggerClick();
    kittest::pumpMessages();
    EXPECT_EQ (control.selectedIndex, 1);
    EXPECT_EQ (owner.controls.size(), 2u);
}

TEST (SxLabelSegmentController, SegmentsTextRoundTripsAndASingleNameGetsABlankPartner)
{
    SxLabelSegmentController control ("c", "Caption", nullptr, true, true);
    control.setSize (300, 22);
    control.setSegmentsText ("Small,Medium,Large");
    EXPECT_EQ (control.getSegmentsText(), "Small,Medium,Large");
    EXPECT_EQ (control.segments->getButtons().size(), 3);
    control.setSegmentsText ("Only");
    // A single name does not come back unchanged: a second segment holding one space is added, and
    // the text read back includes it after the comma.
    EXPECT_EQ (control.getSegmentsText(), "Only, ");
    EXPECT_EQ (control.segments->getButtons().size(), 2);
    // The expected position uses the measured caption width, so it holds whatever width the font
    // gives on the machine running the test.
    EXPECT_EQ (control.segments->getX(), control.label->getTextWidth() + 5);
}

TEST (SxLabelComboBox, ForwardsItemsSelectionAndReports)
{
    struct Owner final : public juce::ComboBox::Listener
    {
        void comboBoxChanged (juce::ComboBox* b) override { boxes.push_back (b); }
        std::vector<juce::ComboBox*> boxes;
    } owner;
    juce::Component parent;
    parent.setSize (250, 40);
    // Allocated with new because the parent component does not own its children; deleteAllChildren
    // at the end of the test frees it. The listener is declared earlier and so outlives it.
    auto* labelled = new SxLabelComboBox ("blendBox", "Blend", &owner);
    parent.addAndMakeVisible (labelled);
    // No bounds were set by the test: on being added, the control took its parent's width of 250
    // and a height of 20.
    EXPECT_EQ (labelled->getBounds(), juce::Rectangle<int> (0, 0, 250, 20));
    EXPECT_EQ (labelled->comboBox->getX(), labelled->label->getTextWidth() + 5);
    EXPECT_EQ (labelled->comboBox->getRight(), 250);

    labelled->addItem ("Color", 1);
    labelled->addItem ("Tint", 2);
    labelled->selectItem (2);
    kittest::pumpMessages();
    EXPECT_EQ (labelled->getSelectedId(), 2);
    // Exactly one report: adding the two items causes none, and the selection causes one, naming
    // the inner combo box instead of the labelled wrapper.
    ASSERT_EQ (owner.boxes.size(), 1u);
    EXPECT_EQ (owner.boxes[0], labelled->comboBox.get());
    parent.deleteAllChildren();
}

TEST (SxScrollingSegmentController, CentresWhenEverythingFitsAndArrowsWhenNot)
{
    testsupport::SteppedKitClock clock;
    RecordingSegments owner;
    SxScrollingSegmentController fits (false);
    fits.setSize (300, 30);
    fits.segmentWidth = 100;
    fits.callback = &owner;
    fits.addSegment ("Custom");
    fits.addSegment ("Square");
    fits.rebuild();
    // Two segments of 100 need 200 of the 300 pixels, so the scroller is centred at (300 - 200) /
    // 2 = 50 and no arrows are needed.
    EXPECT_EQ (fits.getScroller()->getBounds(), juce::Rectangle<int> (50, 0, 200, 30));
    EXPECT_FALSE (fits.getLeftArrow()->isVisible());
    EXPECT_FALSE (fits.getRightArrow()->isVisible());
    // After rebuild the first segment is selected although nobody picked it, and the empty
    // recorder below shows that this was not reported.
    EXPECT_EQ (fits.getSelectedIndex(), 0);

    fits.getButtons()[1]->triggerClick(); // not enabled yet
    kittest::pumpMessages();
    EXPECT_TRUE (owner.indexes.empty());
    fits.setEnabled (true);
    fits.getButtons()[1]->triggerClick();
    kittest::pumpMessages();
    // One entry: the click made while the control was disabled was dropped, not saved up until it
    // was enabled.
    EXPECT_EQ (owner.indexes, std::vector<int> { 1 });
    fits.setSelectedIndex (7); // outside: kept
    EXPECT_EQ (fits.getSelectedIndex(), 1);

    SxScrollingSegmentController crowded (false);
    crowded.setSize (300, 30);
    crowded.segmentWidth = 100;
    for (int i = 0; i < 5; ++i)
        crowded.addSegment ("S" + juce::String (i));
    crowded.rebuild();
    crowded.rebuild(); // a second build forgets the first one's buttons
    EXPECT_EQ (crowded.getButtons().size(), 5);
    // Five segments need 500 pixels, more than the 300 available. The scroller then leaves 30
    // pixels on each side for the arrows: 300 - 60 = 240.
    EXPECT_EQ (crowded.getScroller()->getBounds(), juce::Rectangle<int> (30, 0, 240, 30));
    // At the start of the row there is something to reach on the right but nothing on the left, so
    // one arrow shows.
    EXPECT_TRUE (crowded.getRightArrow()->isVisible());
    EXPECT_FALSE (crowded.getLeftArrow()->isVisible());
}
