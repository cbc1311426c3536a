/*
 * Checks how a column of rows is stacked, hidden and moved. A row's top is the sum of the top
 * margin, the heights above it, the spacing after them and its own space before; layoutRows stores
 * it as bounds text, so rows keep following the controller's width. requestRowVisibility notes a
 * wish that applyRowVisibility carries out, at once or as a fade and glide timed by the
 * SteppedKitClock. Row flags and spaces are kept per row and go when the row is removed or
 * deleted.
 */
#include "SteppedKitClock.h"
#include "kit/layout/SxBounds.h"
#include "kit/layout/SxLayoutComponent.h"
#include "kit/layout/SxLayoutController.h"

#include <gtest/gtest.h>

namespace
{
// Hands out a raw pointer. The controller owns a row once layoutRows has placed it; a test that
// only lists its rows must free them itself.
juce::Component* makeRow (const juce::String& name, int height, int width = 100)
{
    auto* row = new juce::Component (name);
    row->setSize (width, height);
    return row;
}

// A controller 250 wide with spacing 5 and top margin 10, the basis for the numbers below. The
// clock is declared first so that it outlives the controller.
struct Column
{
    explicit Column (int spacing = 5, int top = 10) : controller (spacing)
    {
        controller.topMargin = top;
        controller.setSize (250, 600);
    }
    // Rows of 45, 30 and 20 pixels, laid out.
    void addThreeRows()
    {
        a = makeRow ("a", 45);
        b = makeRow ("b", 30);
        d = makeRow ("d", 20);
        for (auto* r : { a, b, d })
            controller.addRow (r);
        controller.layoutRows();
    }

    testsupport::SteppedKitClock clock;
    SxLayoutController controller;
    juce::Component *a = nullptr, *b = nullptr, *d = nullptr;
};
} // namespace

TEST (SxLayoutController, StacksRowsWithMarginSpacingAndSpaceBefore)
{
    Column c;
    auto* first = makeRow ("first", 45);
    auto* second = makeRow ("second", 30);
    c.controller.addRow (first);
    c.controller.addRow (second);
    c.controller.setSpaceBefore (second, 8);
    c.controller.layoutRows();

    EXPECT_EQ (first->getBounds(), juce::Rectangle<int> (0, 10, 250, 45));
    // 10 + 45 + 5 = 60, plus the space before of 8, gives 68. The content then ends at 68 + 30 + 5
    // = 103.
    EXPECT_EQ (second->getBounds(), juce::Rectangle<int> (0, 68, 250, 30));
    EXPECT_EQ (c.controller.contentHeight, 103);
    EXPECT_EQ (SxBounds::get (*second), "0, 68, left + parent.width, top + 30");
    EXPECT_EQ (c.controller.computeContentHeight (true), 103);

    // No second layoutRows is needed, because the right edge is stored as "left + parent.width".
    c.controller.setSize (300, 600); // rows follow the controller's width
    EXPECT_EQ (second->getWidth(), 300);
}

TEST (SxLayoutController, ATransparentRowTakesNoSpaceAndAZeroHeightRowGets45)
{
    Column c;
    auto* first = makeRow ("first", 45);
    auto* clear = makeRow ("clear", 30);
    auto* flat = makeRow ("flat", 0);
    auto* last = makeRow ("last", 20);
    clear->setAlpha (0.0f);
    for (auto* r : { first, clear, flat, last })
        c.controller.addRow (r);
    c.controller.layoutRows();

    // The transparent row is still placed, at 10 + 45 + 5 = 60, but adds nothing, so the next row
    // gets the same top. That one is raised from 0 to 45, and the last starts at 60 + 45 + 5 =
    // 110.
    EXPECT_EQ (clear->getY(), 60);
    EXPECT_EQ (flat->getBounds(), juce::Rectangle<int> (0, 60, 250, 45));
    EXPECT_EQ (last->getY(), 110);
    EXPECT_EQ (c.controller.contentHeight, 135);
}

TEST (SxLayoutController, AKeepHorizontalRowKeepsItsOwnSidesAndTakesTheLayoutTop)
{
    Column c;
    auto* top = makeRow ("top", 40);
    auto* kept = makeRow ("kept", 34);
    c.controller.addRow (top);
    c.controller.addRowKeepingX (kept, true);
    // Made a child before its text is set, so that parent.width can be evaluated straight away.
    c.controller.addChildComponent (kept);
    SxBounds::set (*kept, "5, 10, left + parent.width - 5, top + 34");
    c.controller.layoutRows();

    // The layout replaces just the top term, 10 by 55 (10 + 40 + 5). The sides stay with the row's
    // own text: from 5 to 5 + 250 - 5 = 250, a width of 245.
    EXPECT_EQ (kept->getBounds(), juce::Rectangle<int> (5, 55, 245, 34));
    EXPECT_EQ (SxBounds::get (*kept), "5, 55,  left + parent.width - 5,  top + 34");
}

TEST (SxLayoutController, SizedPairAndTripleRows)
{
    Column c;
    auto* sized = makeRow ("sized", 0, 10);
    // Starts with text bounds, so the checks below show that addRowSized turns them into plain
    // pixels: the controller's width, and 45 for a height of 0.
    SxBounds::set (*sized, "0, 0, left + 10, top + 0");
    c.controller.addRowSized (sized, false);
    EXPECT_EQ (sized->getPositioner(), nullptr);
    EXPECT_EQ (sized->getBounds().getWidth(), 250);
    EXPECT_EQ (sized->getHeight(), 45);

    auto* a = makeRow ("a", 34);
    auto* b = makeRow ("b", 20);
    auto* d = makeRow ("d", 50);
    c.controller.addRowTriple (a, b, d, false);
    auto* triple = c.controller.getRows().getLast();
    EXPECT_EQ (triple->getBounds().getWidth(), SxLayoutController::combinedRowWidth);
    // The combined row is as high as its tallest part.
    EXPECT_EQ (triple->getHeight(), 50);
    // The text is fixed by the column the part stands in: b came in 20 high and ends up 34.
    EXPECT_EQ (SxBounds::get (*b), "5 + (parent.width / 3), 10, left + parent.width - 5 - (parent.width / 3 * 2), top +\t34");
    // The framework evaluates the thirds in floating point and takes the smallest enclosing box.
    EXPECT_EQ (a->getBounds(), juce::Rectangle<int> (0, 10, 90, 34));
    // With a combined width of 253 a third is 84.33: b runs from 5 + 84.33 = 89.33 to 168.67,
    // widened to 89 and 169, so it is 80 wide and overlaps a by one pixel.
    EXPECT_EQ (b->getBounds(), juce::Rectangle<int> (89, 10, 80, 34));
    EXPECT_EQ (d->getBounds().getRight(), 253);

    auto* left = makeRow ("left", 30);
    auto* right = makeRow ("right", 44);
    c.controller.addRowPair (left, right, true);
    auto* pair = c.controller.getRows().getLast();
    EXPECT_EQ (pair->getHeight(), 44);
    // The last argument of addRowPair marks the combined row, not its two parts.
    EXPECT_TRUE (c.controller.keepsHorizontal (pair));
    EXPECT_EQ (left->getBounds(), juce::Rectangle<int> (0, 0, 122, 30));
    EXPECT_EQ (right->getBounds().getRight(), 253);
    c.controller.layoutRows(); // the controller owns what it has placed
}

TEST (SxLayoutController, InsertBeforeAndAfter)
{
    struct Case { const char* existing; bool before; juce::StringArray expected; };
    // insertRowBefore lands one place ahead of the slot just before the existing row, but not
    // below 0: with R3 at index 2 the new row goes to index 1. insertRowAfter goes directly
    // behind. A row that is not found sends the new one to the end in both cases.
    const Case cases[] = {
        { "R3", true, { "R1", "N", "R2", "R3" } },
        { "R2", true, { "N", "R1", "R2", "R3" } },
        { "R1", true, { "N", "R1", "R2", "R3" } },
        { "R1", false, { "R1", "N", "R2", "R3" } },
        { "R3", false, { "R1", "R2", "R3", "N" } },
        { "none", true, { "R1", "R2", "R3", "N" } },
        { "none", false, { "R1", "R2", "R3", "N" } },
    };

    for (const auto& k : cases)
    {
        Column c;
        // These rows are listed but not laid out, so this array owns them.
        juce::OwnedArray<juce::Component> owned;
        for (auto name : { "R1", "R2", "R3" })
            c.controller.addRow (owned.add (makeRow (name, 10)));
        auto* existing = c.controller.findRow (k.existing);
        // The flag passed on insertion is true for "before" and false for "after", which is why
        // the keepsHorizontal check can compare with k.before.
        auto* n = owned.add (makeRow ("N", 10));

        if (k.before)
            c.controller.insertRowBefore (n, existing, true);
        else
            c.controller.insertRowAfter (n, existing, false);

        juce::StringArray order;
        for (auto* r : c.controller.getRows())
            order.add (r->getName());
        EXPECT_EQ (order, k.expected) << k.existing << " before " << k.before;
        EXPECT_EQ (c.controller.keepsHorizontal (n), k.before);
        // Empties the list before the array deletes the rows it refers to.
        c.controller.clearRows();
    }
}

TEST (SxLayoutController, RowSettingsBelongToTheRowAndGoWithIt)
{
    Column c;
    auto* row = makeRow ("row", 30);
    c.controller.addRowKeepingX (row, true);
    c.controller.setSpaceBefore (row, 8);
    c.controller.setSpaceAfter (row, 4);
    // Removing the row also clears its spaces and its keep flag; otherwise they would still apply
    // when it is added again.
    c.controller.removeRow (row);
    EXPECT_EQ (c.controller.getSpaceBefore (row), 0);
    EXPECT_EQ (c.controller.getSpaceAfter (row), 0);
    EXPECT_FALSE (c.controller.keepsHorizontal (row));

    // A deleted row leaves the list and its settings; a later row is not affected.
    c.controller.addRow (row);
    c.controller.setSpaceBefore (row, 8);
    c.controller.layoutRows();
    delete row;
    EXPECT_EQ (c.controller.getNumRows(), 0);
    c.controller.layoutRows();
    // With no rows left only the top margin of 10 counts.
    EXPECT_EQ (c.controller.contentHeight, 10);
    EXPECT_EQ (c.controller.findRow ("row"), nullptr);
}

TEST (SxLayoutController, HiddenRowsTakeNoSpaceAndLaterRowsMoveUp)
{
    Column c;
    c.addThreeRows();
    auto *b = c.b, *d = c.d;
    // 10 + 45 + 5 + 30 + 5 = 95.
    ASSERT_EQ (d->getY(), 95);

    c.controller.requestRowVisibility (b, false);
    // Nothing has been hidden yet. Passing true counts the heights as they will be once the
    // request is applied (85); false still includes b with its 30 + 5 (120).
    EXPECT_EQ (c.controller.computeContentHeight (true), 10 + 50 + 25);
    EXPECT_EQ (c.controller.computeContentHeight (false), 10 + 50 + 35 + 25);

    // A duration of 0 skips the clock: the row is transparent and the next one has moved up when
    // the call returns.
    c.controller.applyRowVisibility (0, true);
    EXPECT_EQ (b->getAlpha(), 0.0f);
    EXPECT_EQ (d->getY(), 60);
    EXPECT_EQ (c.controller.contentHeight, 85);
}

TEST (SxLayoutController, AnAnimatedVisibilityUpdateFadesThenGlides)
{
    Column c;
    c.controller.setVisible (true);
    c.controller.addToDesktop (0); // fading out needs a showing row
    c.addThreeRows();
    auto *b = c.b, *d = c.d;

    c.controller.requestRowVisibility (b, false);
    c.controller.applyRowVisibility (300, true);
    EXPECT_FALSE (b->isVisible());
    // The faded row is already invisible, but the rows below wait until the fade has had its time.
    EXPECT_EQ (d->getY(), 95);

    c.clock.advance (54);
    EXPECT_FALSE (c.controller.animator.isAnimating (d));
    c.clock.advance (1); // step 50 + 5: the glide starts
    EXPECT_TRUE (c.controller.animator.isAnimating (d));
    // Longer than the 300 ms glide, so d has arrived at 10 + 45 + 5 = 60.
    c.clock.advance (320);
    EXPECT_EQ (d->getY(), 60);
    c.controller.removeFromDesktop();
}

TEST (SxLayoutController, RelayoutWithoutChangesGlidesAfterTheStepAndClearsAfterAnother)
{
    Column c;
    auto* a = makeRow ("a", 45);
    c.controller.addRow (a);
    a->setVisible (true);
    // Put far from its proper top of 10, so the relayout has a distance to cover although no
    // visibility changed.
    a->setTopLeftPosition (0, 200);
    c.controller.applyRowVisibility (300, true);

    c.clock.advance (49);
    EXPECT_FALSE (c.controller.animator.isAnimating (a));
    // Without a fade the glide begins after the step of 50 alone, 5 ms sooner than in the test
    // above.
    c.clock.advance (1);
    EXPECT_TRUE (c.controller.animator.isAnimating (a));
    c.clock.advance (300);
    EXPECT_EQ (a->getY(), 10);
    // layoutRows did not run in this test, so the row is freed by hand.
    delete a;
}

TEST (SxLayoutController, ANestedPageCountsWithItsContentHeight)
{
    Column c;
    auto* page = new SxLayoutComponent (true, false);
    // The height of 999 must not show up in the sums below: a page with rows counts with its
    // content.
    page->setSize (250, 999);
    page->addRow (makeRow ("inner", 40), false);
    page->layoutRows();
    c.controller.addRow (page);
    // 10 + 40 + 10 of the page's own controller
    EXPECT_EQ (c.controller.computeContentHeight (true), 10 + 60 + 5);

    auto* empty = new SxLayoutComponent (true, false);
    empty->setSize (250, 33);
    c.controller.addRow (empty);
    // A page without rows has no content to measure and counts with its own height, 33: 75 + 33 +
    // 5 = 113.
    EXPECT_EQ (c.controller.computeContentHeight (true), 10 + 60 + 5 + 33 + 5);
    // Places both pages, which makes the controller their owner.
    c.controller.layoutRows();
}
