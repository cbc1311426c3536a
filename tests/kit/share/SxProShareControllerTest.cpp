/*
 * Checks the share panel's layout, its reports to its owner and its choice of recommended apps. A
 * fill starts with beginItems(), which creates the scroller and its content; titles and items then
 * stack downwards from a running y position, and clearItems() removes them and resets that
 * position. A clicked row reports its identifier to the recording owner, which can clear the panel
 * from inside that very callback. Clicks are posted, so tests pump messages before they read the
 * events.
 */
#include "KitTestHelpers.h"
#include "TestSupport.h"
#include "imaging/SxRandom.h"
#include "kit/layout/SxScroller.h"
#include "kit/share/SxProShareController.h"

#include <gtest/gtest.h>

namespace
{
// With clearOnChoice set, the owner calls back into the panel while the panel is still delivering
// the click. The panel pointer does not own anything; the fixture sets it.
struct RecordingShareOwner final : public SxProShareDialogCallback
{
    void shareItemChosen (int identifier) override
    {
        events.add ("chosen " + juce::String (identifier));
        if (clearOnChoice && panel != nullptr)
            panel->clearItems();
    }
    void shareDialogClosed() override { events.add ("closed"); }

    juce::StringArray events;
    bool clearOnChoice = false;
    SxProShareController* panel = nullptr;
};

struct SharePanelFixture : ::testing::Test
{
    SharePanelFixture()
    {
        panel.setBounds (0, 0, 280, 1640);
        owner.panel = &panel;
    }

    /** The content's children named like the panel's labels, top to bottom. */
    std::vector<juce::Component*> labels() const
    {
        std::vector<juce::Component*> found;
        // Looks at direct children alone. The label inside a row's button bears the same name, and
        // a deeper search would count rows as section titles.
        for (auto* child : panel.getContent()->getChildren())
            if (child->getName() == "SxShareDialogButtonLabel")
                found.push_back (child);
        return found;
    }
    // A row's button is named after its identifier, so lookup works by number. The result is null
    // when no such row exists or the component found is not a button.
    juce::Button* row (int identifier) const
    {
        return dynamic_cast<juce::Button*> (kittest::findNamed (*panel.getContent(), juce::String (identifier)));
    }

    // The owner is declared before the panel because the panel takes its address at construction
    // and must be destroyed first.
    RecordingShareOwner owner;
    SxProShareController panel { &owner };
};

TEST_F (SharePanelFixture, BeginItemsMakesAFullSizeScrollerWithATransparentContent)
{
    panel.beginItems();
    auto* scroller = panel.getScroller();
    ASSERT_NE (scroller, nullptr);
    EXPECT_EQ (scroller->getName(), "SxProShareControllerScroller");
    EXPECT_EQ (scroller->getComponentID(), "scrollerComponent");
    EXPECT_EQ (scroller->getParentComponent(), &panel);
    EXPECT_EQ (scroller->getBounds(), juce::Rectangle<int> (0, 0, 280, 1640));
    EXPECT_TRUE (scroller->isVerticalScrollBarShown());
    EXPECT_FALSE (scroller->isHorizontalScrollBarShown());
    ASSERT_NE (panel.getContent(), nullptr);
    // An empty content is 13 high: the starting y of 8 plus the bottom margin of 5.
    EXPECT_EQ (panel.getContent()->getBounds(), juce::Rectangle<int> (0, 0, 280, 8 + 5));
    EXPECT_FALSE (panel.isOpaque());
    EXPECT_TRUE (panel.isFilling());
    EXPECT_TRUE (panel.getWantsKeyboardFocus());
}

TEST_F (SharePanelFixture, SectionsAndRowsStackAtTheirFixedSteps)
{
    panel.beginItems();
    panel.addSectionTitle ("Save");
    // The first title does not add the section gap: its label sits 10 above y = 8.
    ASSERT_EQ (labels().size(), 1u);
    EXPECT_EQ (labels()[0]->getBounds(), juce::Rectangle<int> (5, -2, 260, 20));
    // The title moves y by 10 and then 5, from 8 to 23, which is where the first row begins.
    EXPECT_EQ (panel.getCurrentY(), 8 + 10 + 5);

    panel.addItem ("Save", {}, 0);
    auto* first = row (0);
    ASSERT_NE (first, nullptr);
    // A row is 32 high but advances y by 45, leaving 13 pixels between neighbouring rows: 23, then
    // 68, then 113.
    EXPECT_EQ (first->getBounds(), juce::Rectangle<int> (20, 23, 240, 32));
    EXPECT_EQ (panel.getCurrentY(), 23 + 45);

    panel.addItem ("Save Project", {}, 1);
    EXPECT_EQ (row (1)->getY(), 68);
    EXPECT_EQ (panel.getCurrentY(), 68 + 45);

    panel.addSectionTitle ("Social");
    // A later title first adds 15: its label is 10 above y = 113 + 15.
    ASSERT_EQ (labels().size(), 2u);
    EXPECT_EQ (labels()[1]->getY(), 113 + 15 - 10);
    // Before this title y was 113; the gap of 15 makes it 128 and the title's own 15 makes it 143.
    EXPECT_EQ (panel.getCurrentY(), 113 + 15 + 10 + 5);
    EXPECT_EQ (panel.getContent()->getHeight(), panel.getCurrentY() + 5);

    panel.addItem ("Follow Us", {}, 8);
    EXPECT_EQ (row (8)->getY(), 143);
    // The content grows with each addition and ends 5 below the running y: 148 after the title,
    // 193 after this row.
    EXPECT_EQ (panel.getContent()->getHeight(), 143 + 45 + 5);
    ASSERT_EQ (panel.getRows().size(), 3u);
    EXPECT_EQ (panel.getRows()[2].name, "Follow Us");
    EXPECT_EQ (panel.getRows()[2].identifier, 8);
}

TEST_F (SharePanelFixture, ARowShowsItsIconAndNameAndReportsItsIdentifierWhenClicked)
{
    panel.beginItems();
    panel.addSectionTitle ("Send To...");
    panel.addItem ("Darkroom", kittest::solidImage (16, 16, juce::Colours::red), 104);
    auto* button = row (104);
    ASSERT_NE (button, nullptr);
    auto* label = dynamic_cast<juce::Label*> (kittest::findNamed (*button, "SxShareDialogButtonLabel"));
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getText(), "Darkroom");
    // The label starts right of the icon: an inset of 5, the icon's width of 28 and a gap of 3
    // make 36.
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (5 + 28 + 3, 7, 190, 20));

    button->triggerClick();
    kittest::pumpMessages();
    EXPECT_EQ (owner.events, juce::StringArray ({ "chosen 104" }));
}

TEST_F (SharePanelFixture, EscapeAndTheCloseButtonReportAClose)
{
    panel.beginItems();
    EXPECT_TRUE (panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    // A key the panel does not handle must return false, so that it can travel on to other
    // components.
    EXPECT_FALSE (panel.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    // The button is not part of the panel; it reaches it purely as a listener, so this covers the
    // panel's handling of a close click without a dialog around it.
    juce::TextButton close ("closeImage");
    close.addListener (&panel);
    close.triggerClick();
    kittest::pumpMessages();
    close.removeListener (&panel);
    EXPECT_EQ (owner.events, juce::StringArray ({ "closed", "closed" }));
}

TEST_F (SharePanelFixture, ClearingInsideARowsOwnClickIsSafeAndResetsTheLayout)
{
    owner.clearOnChoice = true;
    panel.beginItems();
    panel.addSectionTitle ("Save");
    panel.addItem ("Save", {}, 0);
    panel.addItem ("Save Preset", {}, 2);
    // The owner clears the panel during this click, so the clicked button has to outlive its own
    // handler even though its row is removed.
    row (2)->triggerClick();
    kittest::pumpMessages();
    EXPECT_EQ (owner.events, juce::StringArray ({ "chosen 2" }));
    EXPECT_EQ (panel.getScroller(), nullptr);
    EXPECT_EQ (panel.getNumChildComponents(), 0);
    EXPECT_TRUE (panel.getRows().empty());
    // Clearing undoes the whole fill: y returns to 8, and the panel is opaque again after being
    // transparent while filled.
    EXPECT_EQ (panel.getCurrentY(), 8);
    EXPECT_FALSE (panel.isFilling());
    EXPECT_TRUE (panel.isOpaque());

    // A new fill starts from the top again.
    panel.beginItems();
    panel.addSectionTitle ("Save");
    // Also shows that the first-title state was reset. A title treated as a later one would add
    // the 15 gap and put its label at 8 + 15 - 10 = 13.
    EXPECT_EQ (labels()[0]->getY(), -2);
}

std::vector<SxProShareController::RecommendedApp> recommendedApps (int count)
{
    std::vector<SxProShareController::RecommendedApp> apps;
    for (int i = 0; i < count; ++i)
        apps.push_back ({ "App " + juce::String (i), kittest::solidImage (8, 8, juce::Colours::blue) });
    return apps;
}

TEST_F (SharePanelFixture, ThreeOfFourOrMoreRecommendedAppsArePickedWithTheSeededGenerator)
{
    for (const int seed : { 1, 7, 42, 1234 })
    {
        // The expected picks, drawn the way the panel draws them from the same seed.
        seedSharedRandom (seed);
        juce::StringArray remaining { "App 0", "App 1", "App 2", "App 3", "App 4" }, expected;
        for (int i = 0; i < 3; ++i)
        {
            // The draw is scaled by the number of apps left and truncated: 0.5 with five left
            // gives index 2. Removing the pick prevents duplicates and shrinks the range for the
            // next draw.
            const int index = (int) (sharedRandomFloat() * (float) remaining.size());
            expected.add (remaining[index]);
            remaining.remove (index);
        }

        // Working out the expectation used up draws, so the generator is seeded again to give the
        // panel the same sequence from its start.
        seedSharedRandom (seed);
        panel.beginItems();
        panel.setRecommendedApps (recommendedApps (5));
        panel.addRecommendedApps();

        juce::StringArray picked, listed;
        for (const auto& app : panel.getPickedApps())
            picked.add (app.productName);
        for (const auto& r : panel.getRows())
            listed.add (r.name + "=" + juce::String (r.identifier));
        EXPECT_EQ (picked, expected) << "seed " << seed;
        juce::StringArray expectedRows;
        // Identifiers follow the order of picking, not the app's place in the full list: the first
        // pick is 15050 whichever app it is.
        for (int i = 0; i < 3; ++i)
            expectedRows.add (expected[i] + "=" + juce::String (15050 + i));
        EXPECT_EQ (listed, expectedRows);
        ASSERT_EQ (labels().size(), 1u);
        EXPECT_EQ (dynamic_cast<juce::Label*> (labels()[0])->getText(), "Recommended Apps");
        for (int i = 0; i < 3; ++i)
            EXPECT_NE (row (15050 + i), nullptr);
        // The same panel serves all the seeds, so the rows must go before the next round.
        panel.clearItems();
    }
}

TEST_F (SharePanelFixture, FewerThanFourRecommendedAppsAreAllListedAndNoneAddsNothing)
{
    panel.beginItems();
    panel.addRecommendedApps();
    // Without apps not even the section title is added, so y has not moved from 8.
    EXPECT_EQ (panel.getCurrentY(), 8);
    EXPECT_TRUE (panel.getRows().empty());

    panel.setRecommendedApps (recommendedApps (3));
    panel.addRecommendedApps();
    ASSERT_EQ (panel.getRows().size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        // With three apps there is no draw, so they appear in the order they were given.
        EXPECT_EQ (panel.getRows()[(size_t) i].name, "App " + juce::String (i));
        EXPECT_EQ (panel.getRows()[(size_t) i].identifier, 15050 + i);
    }
}

TEST_F (SharePanelFixture, TitlesAndItemsWithoutAFillAreIgnored)
{
    // No beginItems() has run, so there is no content to add to. Both calls must leave y and the
    // row list untouched, and clearing a panel that was never filled must be harmless.
    panel.addSectionTitle ("Save");
    panel.addItem ("Save", {}, 0);
    panel.clearItems();
    EXPECT_EQ (panel.getCurrentY(), 8);
    EXPECT_TRUE (panel.getRows().empty());
    EXPECT_TRUE (owner.events.isEmpty());
}

TEST_F (SharePanelFixture, AFilledPanelLooksLikeASharePanel)
{
    juce::Component backdrop;
    backdrop.setSize (280, 260);
    backdrop.addAndMakeVisible (panel);
    // The size is set before beginItems(), since the scroller takes the panel's bounds when it is
    // made.
    panel.setBounds (0, 0, 280, 260);
    panel.beginItems();
    panel.addSectionTitle ("Save");
    panel.addItem ("Save", kittest::solidImage (56, 56, juce::Colours::orange), 0);
    panel.addItem ("Save Preset", kittest::solidImage (56, 56, juce::Colours::teal), 2);
    panel.addSectionTitle ("Send To...");
    panel.addItem ("Darkroom", kittest::solidImage (56, 56, juce::Colours::purple), 100);

    juce::Image shot (juce::Image::ARGB, 280, 260, true);
    {
        juce::Graphics g (shot);
        // A filled panel is not opaque, so this grey is what shows behind its rows.
        g.fillAll (juce::Colour (0xff303030));
        backdrop.paintEntireComponent (g, false);
    }
    testsupport::saveScreenshot (shot, "share-panel");
    // The second row's icon shows in place.
    EXPECT_TRUE (kittest::showsColour (shot, { 20 + 5, 68 + 2, 28, 28 }, juce::Colours::teal));
    // The panel belongs to the fixture and outlives the local backdrop, so it is detached before
    // the backdrop is destroyed.
    backdrop.removeChildComponent (&panel);
}
} // namespace
