/*
 * Tests a controller that shows one of several stacked pages, chosen by an int it reads through a
 * pointer. A test changes that int and calls update(), which hides the old page and takes the new
 * page's height at once; the new page fades in after a delay of 210 ms. The stepped clock moves
 * time by hand, so each stage can be checked at an exact moment.
 */
#include "SteppedKitClock.h"
#include "kit/layout/SxBounds.h"
#include "kit/tabs/SxTabController.h"

#include <gtest/gtest.h>

namespace
{
// Counts its updates, which shows whether an update of the controller reaches the rows of pages
// that are not on show.
class CountingRow final : public SxComponent
{
public:
    explicit CountingRow (int height) : SxComponent ("row") { setSize (100, height); }
    void update() override { ++updates; }
    int updates = 0;
};

// Three pages of one, three and two 40-pixel rows (rows 5 apart, 10 from the top),
// in a 230 x 200 controller.
struct Fixture
{
    // Member order matters: the clock, the parent and the selected index exist before the
    // controller that uses them, and are destroyed after it.
    testsupport::SteppedKitClock clock;
    juce::Component parent;
    int selected = 0;
    SxTabController tabs { &selected, "toolEffectTabController" };
    std::vector<CountingRow*> rows;

    Fixture()
    {
        parent.setSize (400, 400);
        parent.addAndMakeVisible (tabs);
        // Right and bottom are given relative to left and top, so this makes the controller 230
        // wide and 200 high.
        SxBounds::set (tabs, "0, 0, left + 230, top + 200");
        tabs.createTabs (3, 5, 10);

        const int rowsPerPage[] = { 1, 3, 2 };
        for (int p = 0; p < 3; ++p)
        {
            for (int r = 0; r < rowsPerPage[p]; ++r)
            {
                rows.push_back (new CountingRow (40));
                tabs.getPage (p)->addRow (rows.back(), false);
            }
            // Runs after the page has got its rows, so the layout covers them all.
            tabs.getPage (p)->layoutRows();
        }
    }

    /** The first update, with page 0 faded in completely. */
    void showFirstPage()
    {
        // The 500 ms cover the 210 ms delay and the whole fade, which is complete by 420 ms at the
        // latest.
        tabs.update();
        clock.advance (500);
    }

    // The spacing is counted after every row, the last included: one row gives 10 + 45 = 55, two
    // give 100 and three give 145.
    static int contentHeight (int numRows) { return 10 + numRows * (40 + 5); }
};
} // namespace

TEST (SxTabController, CreateTabsStacksTransparentFullSizePages)
{
    Fixture f;
    EXPECT_EQ (f.tabs.getName(), "toolEffectTabController");
    ASSERT_EQ (f.tabs.getNumPages(), 3);

    for (int i = 0; i < 3; ++i)
    {
        auto* page = f.tabs.getPage (i);
        EXPECT_EQ (page->getParentComponent(), &f.tabs);
        EXPECT_EQ (page->getBounds(), f.tabs.getLocalBounds());
        EXPECT_EQ (SxBounds::get (*page), "0, 0, left + parent.width, top + parent.height");
        EXPECT_TRUE (page->isVisible());
        // A new page is visible to JUCE but fully transparent; its alpha, not its visible flag,
        // keeps it unseen.
        EXPECT_EQ (page->getAlpha(), 0.0f);
        EXPECT_EQ (page->getController()->rowSpacing, 5);
        EXPECT_EQ (page->getController()->topMargin, 10);
        EXPECT_FALSE (page->getScroller()->isVerticalScrollBarShown());
    }

    // Pages stack in creation order, the last on top.
    EXPECT_LT (f.tabs.getIndexOfChildComponent (f.tabs.getPage (0)), f.tabs.getIndexOfChildComponent (f.tabs.getPage (2)));
}

TEST (SxTabController, TheFirstPageFadesInAfter210MsAndTheControllerTakesItsHeight)
{
    Fixture f;
    f.tabs.update();

    // The height drops from 200 to 55 in the update itself, before the page can be seen.
    EXPECT_EQ (f.tabs.getHeight(), Fixture::contentHeight (1));
    // Compares the exact text, spaces included: "left+230" has none, while the height part does.
    EXPECT_EQ (SxBounds::get (f.tabs), "0, 0, left+230, top + " + juce::String (Fixture::contentHeight (1)));
    EXPECT_EQ (f.tabs.getWidth(), 230);
    // All six rows are updated once, those on the two transparent pages too.
    for (auto* row : f.rows)
        EXPECT_EQ (row->updates, 1);

    // Still 10 ms short of the delay, so no page counts as shown yet.
    f.clock.advance (200);
    EXPECT_EQ (f.tabs.getPage (0)->getAlpha(), 0.0f);
    EXPECT_EQ (f.tabs.getShownIndex(), -1);

    // At 220 ms the page counts as shown, although its fade has only begun.
    f.clock.advance (20);
    EXPECT_EQ (f.tabs.getShownIndex(), 0);
    EXPECT_TRUE (f.tabs.getPage (0)->isVisible());
    EXPECT_LT (f.tabs.getPage (0)->getAlpha(), 1.0f);

    f.clock.advance (200);
    EXPECT_EQ (f.tabs.getPage (0)->getAlpha(), 1.0f);
    EXPECT_EQ (f.tabs.getPage (1)->getAlpha(), 0.0f);
}

TEST (SxTabController, ChangingThePageHidesTheOldAtOnceAndShowsTheNewLater)
{
    Fixture f;
    f.showFirstPage();

    f.selected = 2;
    f.tabs.update();
    EXPECT_FALSE (f.tabs.getPage (0)->isVisible());
    EXPECT_EQ (f.tabs.getHeight(), Fixture::contentHeight (2));
    // The shown index changes only when the new page appears, so for now it still names the page
    // just hidden.
    EXPECT_EQ (f.tabs.getShownIndex(), 0);

    f.clock.advance (500);
    EXPECT_EQ (f.tabs.getShownIndex(), 2);
    EXPECT_EQ (f.tabs.getPage (2)->getAlpha(), 1.0f);

    // The same index again changes nothing.
    f.tabs.update();
    // A running timer here would mean that the repeated update had started another delay or fade.
    EXPECT_FALSE (f.clock.hasRunningTimers());
}

TEST (SxTabController, ChangingAgainWithinTheDelayShowsOnlyTheNewestPage)
{
    Fixture f;
    f.showFirstPage();

    f.selected = 1;
    f.tabs.update();
    f.clock.advance (100);
    f.selected = 2;
    f.tabs.update();
    f.clock.advance (150); // past the first update's 210 ms, not the second's
    EXPECT_EQ (f.tabs.getShownIndex(), 0);
    EXPECT_EQ (f.tabs.getPage (1)->getAlpha(), 0.0f);

    // Counted from the first update, the clock goes from 250 to 550 ms. The second update came at
    // 100 ms, so its page was due at 310.
    f.clock.advance (300);
    EXPECT_EQ (f.tabs.getShownIndex(), 2);
    EXPECT_EQ (f.tabs.getPage (1)->getAlpha(), 0.0f);
    EXPECT_EQ (f.tabs.getPage (2)->getAlpha(), 1.0f);
}

TEST (SxTabController, AnIndexOutsideThePagesOnlyUpdatesAndNoneShownThenBackShowsThePageAgain)
{
    Fixture f;
    f.showFirstPage();
    const auto heightBefore = f.tabs.getHeight();

    f.selected = 7;
    f.tabs.update();
    f.clock.advance (500);
    // With no page to measure, the controller keeps the height it had.
    EXPECT_EQ (f.tabs.getHeight(), heightBefore);
    EXPECT_EQ (f.tabs.getShownIndex(), -1);
    EXPECT_FALSE (f.tabs.getPage (0)->isVisible());

    f.selected = 0;
    // The shown index is -1 by now, so 0 counts as a change although page 0 was the last one seen.
    f.tabs.update();
    f.clock.advance (500);
    EXPECT_TRUE (f.tabs.getPage (0)->isVisible());

    // No page: the shown one fades out; coming back to it shows it again.
    f.selected = -1;
    // Called directly, without update(), and the page is hidden before the clock moves.
    f.tabs.showSelectedTab();
    EXPECT_FALSE (f.tabs.getPage (0)->isVisible());
    f.selected = 0;
    f.tabs.update();
    f.clock.advance (500);
    EXPECT_TRUE (f.tabs.getPage (0)->isVisible());
    EXPECT_EQ (f.tabs.getPage (0)->getAlpha(), 1.0f);
}

TEST (SxTabController, ResizingPlacesEveryPageByPixelsOverTheWholeController)
{
    Fixture f;
    f.tabs.setSize (180, 90);
    // The pages that are not on show must follow the new size too.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (f.tabs.getPage (i)->getBounds(), juce::Rectangle<int> (0, 0, 180, 90));

    // A second createTabs forgets the earlier pages without deleting them.
    auto* oldPage = f.tabs.getPage (0);
    f.tabs.createTabs (1, 5, 10);
    EXPECT_EQ (f.tabs.getNumPages(), 1);
    EXPECT_EQ (oldPage->getParentComponent(), &f.tabs);
}
