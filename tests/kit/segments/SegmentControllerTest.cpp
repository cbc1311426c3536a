/*
 * Builds rows of segment buttons and checks their widths, kinds, captions, pictures, selection and
 * lifetime. A row is used in a fixed order: set its size, add the names, then rebuild, which
 * creates the buttons and selects the first. Clicks are triggered on the buttons and reach the
 * callback through the message loop, so tests pump before looking. Lifetime is followed with JUCE
 * safe pointers, which turn null when a component is deleted, and, where the address sanitizer is
 * on, with a leak check at the end.
 */
#include "RecordingKitShell.h"
#include "kit/segments/SegmentController.h"
#include "kit/segments/SxScrollingSegmentController.h"
#include "kit/segments/SxLabelSegmentController.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
 // GCC announces the address sanitizer with this macro, while Clang answers through __has_feature.
 // If neither applies the name stays undefined, which #if reads as 0.
 #define CORVELLA_LEAK_CHECKS 1
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer)
  // The test is nested because a preprocessor without __has_feature could not parse the call, even
  // behind a defined() check in the same condition.
  #define CORVELLA_LEAK_CHECKS 1
 #endif
#endif
#if CORVELLA_LEAK_CHECKS
 #include <sanitizer/lsan_interface.h>
#endif

namespace
{
// Keeps the sender beside the index, so a test can check which controller reported as well as what
// was picked.
struct RecordingSegments final : public SegmentControllerCallback
{
    void segmentChanged (int index, juce::Component* controller) override { calls.push_back ({ index, controller }); }
    std::vector<std::pair<int, juce::Component*>> calls;
};

// triggerClick only posts the click, so the loop has to run before its effect, or the lack of one,
// can be checked.
void pumpMessages()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}

// Relies on the caption being the button's first child. With no child, or one that is not a label,
// the cast gives null and the marker text makes the comparison fail readably instead of crashing.
juce::String captionOf (juce::Component* button)
{
    auto* label = dynamic_cast<juce::Label*> (button->getChildComponent (0));
    return label != nullptr ? label->getText() : juce::String ("<none>");
}

/** Every component below root, watched so a test can tell whether it was deleted. */
void watchDescendants (juce::Component& root, std::vector<juce::Component::SafePointer<juce::Component>>& watched)
{
    for (auto* child : root.getChildren())
    {
        // Children are recorded depth first and the root itself is left out, since the controllers
        // under test outlive their contents.
        watched.emplace_back (child);
        watchDescendants (*child, watched);
    }
}

// An empty list counts as deleted, which lets the first pass of the repeated-text test through
// before anything has been watched.
bool allDeleted (const std::vector<juce::Component::SafePointer<juce::Component>>& watched)
{
    for (const auto& c : watched)
        if (c != nullptr)
            return false;
    return true;
}
} // namespace

TEST (SegmentController, SegmentsShareTheWidthAndTheLastReachesTheEdge)
{
    struct Case { bool fullWidth; int width, count; std::vector<int> widths; };
    // The last segment takes what the others leave: 310 - 2 * 103 = 104 at full width, and 310 - 2
    // * 100 = 110 otherwise. A lone segment gets the whole width.
    const Case cases[] = {
        { false, 310, 3, { 100, 100, 110 } },
        { true, 310, 3, { 103, 103, 104 } },
        { false, 110, 1, { 110 } },
    };
    for (const auto& c : cases)
    {
        SegmentController segments (c.fullWidth);
        segments.setSize (c.width, 27);
        segments.addSegments ("Part", c.count);
        segments.rebuild();
        ASSERT_EQ (segments.getButtons().size(), c.count);
        int x = 0;
        for (int i = 0; i < c.count; ++i)
        {
            const auto* b = segments.getButtons()[i];
            // x is the sum of the widths so far, so a gap or an overlap fails at the button where
            // it occurs.
            EXPECT_EQ (b->getX(), x) << i;
            EXPECT_EQ (b->getWidth(), c.widths[(size_t) i]) << i;
            EXPECT_EQ (b->getHeight(), 27);
            EXPECT_EQ (b->getName(), juce::String (i));
            x += b->getWidth();
        }
        EXPECT_EQ (x, c.width);
        EXPECT_EQ (segments.getSelectedIndex(), 0);
    }
}

TEST (SegmentController, KindsFollowPositionsAndALoneSegmentIsALeftOne)
{
    using Kind = SxSegmentButton::Kind;
    SegmentController segments (false);
    segments.setSize (200, 24);
    segments.addSegments ("x", 1);
    segments.rebuild();
    EXPECT_EQ (segments.getButtons()[0]->getKind(), Kind::left);

    // Without clearing, the earlier segment could stay in the row and shift the positions that
    // decide the kinds.
    segments.clear();
    segments.addSegments ("x", 4);
    segments.rebuild();
    const std::vector<Kind> expected { Kind::left, Kind::centre, Kind::centre, Kind::right };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (segments.getButtons()[i]->getKind(), expected[(size_t) i]);
}

TEST (SegmentController, EmptyNamesBecomeTheirPositionsAndTooltipsFallBackToTheDefault)
{
    SegmentController segments (true);
    segments.setSize (300, 27);
    segments.defaultTooltip = "Pick one";
    // Tooltips go by position. One is given for three segments, so the second button has to use
    // the default.
    segments.addTooltip ("First");
    segments.addSegments ({}, 3);
    segments.rebuild();
    // Generated captions count from 1, although the buttons' component names count from 0.
    EXPECT_EQ (segments.getNames(), juce::StringArray ({ "1", "2", "3" }));
    EXPECT_EQ (captionOf (segments.getButtons()[2]), "3");
    EXPECT_EQ (segments.getButtons()[0]->getTooltip(), "First");
    EXPECT_EQ (segments.getButtons()[1]->getTooltip(), "Pick one");
}

TEST (SegmentController, OnlyAPickOfAnotherSegmentReportsOnce)
{
    RecordingSegments owner;
    SegmentController segments (false);
    segments.callback = &owner;
    segments.setSize (310, 27);
    segments.addSegments ("a", 3);
    segments.rebuild();

    segments.getButtons()[0]->triggerClick(); // already selected
    pumpMessages();
    EXPECT_TRUE (owner.calls.empty());

    segments.getButtons()[2]->triggerClick();
    pumpMessages();
    ASSERT_EQ (owner.calls.size(), 1u);
    EXPECT_EQ (owner.calls[0].first, 2);
    // The callback gets the controller itself, so an owner of several rows can tell them apart.
    EXPECT_EQ (owner.calls[0].second, &segments);
    EXPECT_EQ (segments.getSelectedIndex(), 2);

    // Only the buttons are switched off, so isEnabled on the controller does not tell whether its
    // segments can be picked. The click that follows is on an unselected segment and would
    // otherwise have reported.
    segments.setEnabled (false);
    EXPECT_TRUE (segments.isEnabled()) << "the component itself stays enabled";
    segments.getButtons()[1]->triggerClick();
    pumpMessages();
    EXPECT_EQ (owner.calls.size(), 1u);
    EXPECT_EQ (segments.getSelectedIndex(), 2);
}

TEST (SegmentController, SelectionClampsToTheLastAndNeedsButtons)
{
    SegmentController segments (false);
    segments.setSelectedIndex (1); // no buttons: nothing
    EXPECT_EQ (segments.getSelectedIndex(), -1);
    segments.setSize (310, 27);
    segments.addSegments ("a", 3);
    segments.rebuild();
    // The cases run in order on one controller. 9 is cut to 2, the last index, and the 2 expected
    // after -1 is also what the case before it left selected.
    for (auto [asked, got] : std::vector<std::pair<int, int>> { { 1, 1 }, { 9, 2 }, { -1, 2 }, { 0, 0 } })
    {
        segments.setSelectedIndex (asked);
        EXPECT_EQ (segments.getSelectedIndex(), got) << asked;
        // Checks the buttons' own flags against the index: a selection that forgot to unmark the
        // previous button would count 2.
        int selectedCount = 0;
        for (auto* b : segments.getButtons())
            selectedCount += b->selected ? 1 : 0;
        EXPECT_EQ (selectedCount, 1);
    }
}

TEST (SegmentController, RebuildKeepsOneHolderAndClearDeletesTheButtons)
{
    SegmentController segments (false);
    segments.setSize (310, 27);
    segments.addSegments ("a", 3);
    segments.rebuild();
    juce::Component::SafePointer<juce::Component> firstButton (segments.getButtons()[0]);
    // A second rebuild must replace the first one's holder and buttons, not add to them: still one
    // child and three buttons, with the old first button gone.
    segments.rebuild();
    EXPECT_EQ (segments.getNumChildComponents(), 1);
    EXPECT_EQ (segments.getButtons().size(), 3);
    EXPECT_EQ (firstButton.getComponent(), nullptr);

    juce::Component::SafePointer<juce::Component> later (segments.getButtons()[1]);
    segments.clear();
    EXPECT_EQ (later.getComponent(), nullptr);
    EXPECT_EQ (segments.getNumChildComponents(), 0);
    EXPECT_EQ (segments.getSelectedIndex(), -1);

    segments.addSegments ("b", 2);
    segments.rebuild();
    // Renaming builds new buttons, as the repeated-text test below relies on, so button pointers
    // taken before this call are dead. The button is fetched again afterwards.
    segments.setSegmentName (1, "renamed");
    EXPECT_EQ (captionOf (segments.getButtons()[1]), "renamed");
    EXPECT_EQ (segments.getButtons().size(), 2);
    EXPECT_EQ (segments.getNumChildComponents(), 1);
}

TEST (SxSegmentButton, SmallControlsUseTheSmallPictures)
{
    using Kind = SxSegmentButton::Kind;
    struct Case { Kind kind; int height; bool active; juce::StringArray names; };
    // Heights 24 and 26 give the small pictures, 27 and 30 the phone ones, so the switch falls
    // between 26 and 27. The active suffix is not uniform: the outer slices of a left segment end
    // in -active, the other active names here in _active.
    const Case cases[] = {
        { Kind::left, 24, false, { "seg_small_L_left", "seg_small_center", "seg_small_L_right" } },
        { Kind::left, 30, true, { "seg_phone_L_left-active", "seg_phone_center_active", "seg_phone_L_right-active" } },
        { Kind::centre, 26, true, { "seg_small_C_left_active", "seg_small_center_active", "seg_small_C_right_active" } },
        { Kind::right, 27, false, { "seg_phone_R_left", "seg_phone_center", "seg_phone_R_right" } },
    };
    for (const auto& c : cases)
    {
        // The kind follows from index and count, so it is turned into position 0, 1 or 2 in a row
        // of three.
        auto button = makeSegmentButton (c.kind == Kind::left ? 0 : c.kind == Kind::centre ? 1 : 2, 3);
        EXPECT_EQ (button->getSliceNames (c.height, c.active), c.names);
    }
}

TEST (SxSegmentButton, StandInPaintsTheSelectedSegmentDifferentlyAndDimsWhileDisabled)
{
    SegmentController segments (false);
    segments.setSize (310, 24);
    segments.addSegments ("a", 3);
    segments.rebuild();
    // Takes a new snapshot on each call, so it shows the button's present state. The pixel is a
    // quarter of the way across at half height.
    auto centreColour = [&] (int index)
    {
        auto* b = segments.getButtons()[index];
        const auto snap = b->createComponentSnapshot (b->getLocalBounds());
        return snap.getPixelAt (snap.getWidth() / 4, snap.getHeight() / 2);
    };
    const auto selectedColour = centreColour (0), plainColour = centreColour (1);
    EXPECT_NE (selectedColour.getARGB(), plainColour.getARGB());
    segments.setEnabled (false);
    // Dimming shows as lower alpha in the snapshot. The comparison uses the colour taken before
    // the row was disabled.
    EXPECT_LT (centreColour (1).getAlpha(), plainColour.getAlpha());
}

TEST (SegmentController, RepeatedSetTextCallsLeaveNothingBehind)
{
    SegmentController plain (false);
    plain.setSize (310, 27);
    plain.addSegments ({}, 3);
    plain.rebuild();

    SxLabelSegmentController labelled ("c", "Caption", nullptr, false, false);
    labelled.setSize (300, 50);

    SxScrollingSegmentController scrolling (true);
    scrolling.setSize (300, 30);

    // The texts split into 3, 1, 8 and 2 names, so rows both grow and shrink. The last one leaves
    // the two buttons checked after the loop.
    const juce::StringArray texts { "Small,Medium,Large", "Only", "A,B,C,D,E,F,G,H", "x,y" };
    std::vector<juce::Component::SafePointer<juce::Component>> previous;
    for (int round = 0; round < 3; ++round)
    {
        for (const auto& text : texts)
        {
            // The plain row takes the whole text, commas included, as one name, and a different
            // segment is renamed in each round.
            plain.setSegmentName (round % 3, text);
            labelled.setSegmentsText (text);
            scrolling.clearSegments();
            for (const auto& name : juce::StringArray::fromTokens (text, ",", {}))
                scrolling.addSegment (name);
            scrolling.rebuild();

            // Everything the previous texts built is gone: holders, buttons and their captions.
            EXPECT_TRUE (allDeleted (previous)) << text;
            // The new contents are watched only after the old ones were checked. Clearing first
            // would make the check pass on an empty list.
            previous.clear();
            watchDescendants (plain, previous);
            watchDescendants (*labelled.segments, previous);
            watchDescendants (scrolling, previous);
        }
    }
    EXPECT_EQ (scrolling.getButtons().size(), 2);
    EXPECT_EQ (labelled.segments->getButtons().size(), 2);

#if CORVELLA_LEAK_CHECKS
    // The recoverable form returns non-zero on a leak and lets the process go on, so this test
    // fails by itself. The controllers are still alive here, and memory they can reach is not
    // counted as lost.
    EXPECT_EQ (__lsan_do_recoverable_leak_check(), 0) << "the leak report above names what was lost";
#endif
}
