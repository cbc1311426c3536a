/*
 * Tests a call-out box that takes in a content component, places itself next to an anchor
 * rectangle inside a parent, and reports its dismissal to an owner. The placement tests read the
 * chosen side and bounds straight after construction. The others dismiss the box by key, by
 * outside input or by hiding its parent, then check who was told and what became of the box and
 * its content.
 */
#include "KitTestHelpers.h"
#include "RecordingKitShell.h"
#include "kit/dialogs/SxCallOutBox.h"

#include <gtest/gtest.h>

namespace
{
struct CountingOwner final : public SxControlChangedCallback
{
    void controlChanged (juce::Component* c) override { controls.push_back (c); }
    std::vector<juce::Component*> controls;
};

// The shell is declared first and so outlives the components. The content belongs to the fixture,
// not to a box, and can be used by several boxes in turn.
struct Fixture
{
    testsupport::RecordingKitShell shell;
    juce::Component parent, content;

    Fixture()
    {
        parent.setBounds (0, 0, 800, 600);
        content.setSize (200, 100);
    }
};
} // namespace

TEST (SxCallOutBox, VerticalOnlyPlacementIsAlwaysAboveOrBelowTheAnchor)
{
    Fixture f;
    // Anchors along the left and right edges, where a sideways box would fit best.
    const juce::Rectangle<int> anchors[] = { { 0, 250, 20, 20 }, { 780, 250, 20, 20 }, { 10, 10, 20, 20 },
                                             { 770, 560, 20, 20 }, { 390, 290, 20, 20 } };

    for (const auto& a : anchors)
    {
        // Each box ends with its loop pass, which frees the shared content for the next one.
        SxCallOutBox box (f.content, a, &f.parent, true);
        SCOPED_TRACE (a.toString());
        const auto side = box.getSide();
        ASSERT_TRUE (side == SxCallOutBox::Side::below || side == SxCallOutBox::Side::above);

        if (side == SxCallOutBox::Side::below)
            EXPECT_GE (box.getY(), a.getBottom());
        else
            EXPECT_LE (box.getBottom(), a.getY());

        EXPECT_TRUE (f.parent.getLocalBounds().contains (box.getBounds()));
    }
}

TEST (SxCallOutBox, WithoutVerticalOnlyANarrowGapPutsTheBoxBesideItsAnchor)
{
    Fixture f;
    // No room above or below the tall anchor; plenty on its right.
    SxCallOutBox box (f.content, { 20, 0, 20, 600 }, &f.parent, false);
    EXPECT_EQ (box.getSide(), SxCallOutBox::Side::right);
    // The anchor spans x 20 to 40, so a box on its right starts at 40 or beyond.
    EXPECT_GE (box.getX(), 40);
}

TEST (SxCallOutBox, TellsItsOwnerOnceAndKeepsTheContentAlive)
{
    Fixture f;
    CountingOwner owner;
    {
        SxCallOutBox box (f.content, { 100, 100, 20, 20 }, &f.parent, true);
        box.owner = &owner;
        f.shell.showOverlay (&box, false);
        EXPECT_EQ (f.content.getParentComponent(), &box);

        // Three dismissals follow one another, and only the first may reach the owner.
        EXPECT_TRUE (box.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
        box.inputReleasedWhenModal();
        box.dismiss();

        ASSERT_EQ (owner.controls.size(), 1u);
        EXPECT_EQ (owner.controls[0], &box);
        EXPECT_FALSE (box.isVisible());
        EXPECT_FALSE (box.isCurrentlyModal());
        EXPECT_FALSE (box.keyPressed (juce::KeyPress ('a')));
    }
    // The box took the content out again instead of deleting it.
    EXPECT_EQ (f.content.getParentComponent(), nullptr);
}

TEST (SxCallOutBox, WhileTheApplicationQuitsNobodyIsToldAndTheBoxStays)
{
    Fixture f;
    CountingOwner owner;
    SxCallOutBox box (f.content, { 100, 100, 20, 20 }, &f.parent, false);
    box.owner = &owner;
    f.shell.quitRequested = true;

    box.inputReleasedWhenModal();

    // The box is marked as dismissed even though no report goes out and it stays visible.
    EXPECT_TRUE (box.dismissed);
    EXPECT_TRUE (owner.controls.empty());
    EXPECT_TRUE (box.isVisible());
}

TEST (SxCallOutBox, HidingItsParentOnScreenDismissesIt)
{
    testsupport::RecordingKitShell shell;
    shell.showOnDesktop();
    juce::Component content;
    content.setSize (120, 60);
    CountingOwner owner;
    auto& main = shell.getMainComponent();

    // The owner deletes the box inside the report, as the kit's owners do.
    struct DeletingOwner final : public SxControlChangedCallback
    {
        std::unique_ptr<SxCallOutBox> box;
        int told = 0;
        // Control returns from here into a box that is already deleted, so the box must not touch
        // its members after reporting.
        void controlChanged (juce::Component*) override { ++told; box.reset(); }
    } deleting;

    deleting.box = std::make_unique<SxCallOutBox> (content, juce::Rectangle<int> (300, 300, 10, 10), &shell.documentView, false);
    deleting.box->owner = &deleting;
    // Showing requires visible ancestors and a window on the desktop; without them, hiding the
    // parent would prove nothing.
    ASSERT_TRUE (deleting.box->isShowing());

    shell.documentView.setVisible (false);

    EXPECT_EQ (deleting.told, 1);
    EXPECT_EQ (deleting.box, nullptr);
    EXPECT_EQ (content.getParentComponent(), nullptr);
    shell.documentView.setVisible (true);
    juce::ignoreUnused (main, owner);
}

TEST (SxCallOutBox, TheArrowTipTouchesTheAnchorSide)
{
    Fixture f;
    SxCallOutBox box (f.content, { 390, 100, 20, 20 }, &f.parent, true);
    ASSERT_EQ (box.getSide(), SxCallOutBox::Side::below);
    // The tip is in the box's own coordinates, and adding the box position converts it to the
    // parent's. The anchor's bottom centre is x 390 + 10 = 400, y 100 + 20 = 120.
    const auto tip = box.getArrowTip() + box.getPosition().toFloat();
    EXPECT_NEAR (tip.x, 400.0f, 1.0f);
    EXPECT_NEAR (tip.y, 120.0f, (float) SxCallOutBox::borderSize);
    // The box lies below its anchor, so one pixel down from the tip leads into the outline.
    EXPECT_TRUE (box.getOutline().getBounds().contains (box.getArrowTip().x, box.getArrowTip().y + 1.0f));
}
