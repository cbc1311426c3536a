/*
 * Tests sliders as rows of the kit's scrolling pages. The lookup tests place a row with the same
 * name ahead of the real slider, so a search by name alone would return the wrong one. The last
 * test sends a real gesture through a shown window and checks that the drag goes to the slider
 * while the page stays put. Time comes from a clock stepped by the test, so nothing depends on how
 * fast it runs.
 */
#include "RecordingKitShell.h"
#include "SliderTestHelpers.h"
#include "SteppedKitClock.h"
#include "SyntheticMouse.h"
#include "kit/layout/SxLayoutComponent.h"
#include "kit/tabs/SxMainTabController.h"
#include "kit/sliders/SxSlider.h"

#include <gtest/gtest.h>

using testsupport::pumpMessages;

namespace
{
using slidertest::ReportLog;

// Makes a row that is not a slider, for use as a decoy or as filler to give the page height. It is
// allocated with new and passed straight to addRow.
SxComponent* plainRow (const juce::String& name)
{
    auto* row = new SxComponent (name);
    row->setSize (200, 45);
    return row;
}
} // namespace

TEST (SxLayoutController, FindSliderPassesOverRowsOfThatNameThatAreNotSliders)
{
    testsupport::RecordingKitShell shell;
    testsupport::SteppedKitClock clock;
    SxLayoutComponent page (true, true);
    page.setSize (253, 300);
    auto* impostor = plainRow ("grainStrengthSlider");
    auto* slider = new SxSlider ("grainStrengthSlider", nullptr);
    // The decoy goes in first on purpose: findRow returns the first match, while findSlider has to
    // carry on past it.
    page.addRow (impostor, false);
    page.addRow (slider, false);
    page.layoutRows();

    auto* controller = page.getController();
    EXPECT_EQ (controller->findRow ("grainStrengthSlider"), impostor);
    EXPECT_EQ (controller->findSlider ("grainStrengthSlider"), slider);
    EXPECT_EQ (controller->findSlider ("softenSlider"), nullptr);
}

TEST (SxMainTabComponent, FindSliderAsksThePagesLayoutForAKitSliderRow)
{
    testsupport::RecordingKitShell shell;
    testsupport::SteppedKitClock clock;
    SxMainTabComponent page (0, 0);
    page.setSize (253, 300);

    // A row of that name that merely holds a slider is not one.
    auto* holder = plainRow ("textureStrengthSlider");
    // Holding a slider is not enough: the row itself must be a kit slider, so the search may not
    // settle for what is nested inside.
    holder->addAndMakeVisible (new juce::Slider());
    auto* slider = new SxSlider ("textureStrengthSlider", nullptr);
    page.addRow (holder);
    page.addRow (slider);
    page.addRow (plainRow ("toneRow"));
    page.layoutRows();

    EXPECT_EQ (page.findSlider ("textureStrengthSlider"), slider);
    EXPECT_EQ (page.findSlider ("toneRow"), nullptr);
    EXPECT_EQ (page.findSlider ("missing"), nullptr);
    // A component does not delete its children when it is destroyed, so the nested slider is freed
    // by hand while its holder still exists.
    holder->deleteAllChildren();
}

TEST (SxSlider, InsideAScrollingLayoutADragMovesTheSliderNotThePage)
{
    testsupport::RecordingKitShell shell;
    shell.showOnDesktop();
    testsupport::SteppedKitClock clock;
    SxLayoutComponent page (true, true);
    page.setBounds (10, 10, 253, 150);
    shell.mainComponent.addAndMakeVisible (page);

    auto* slider = new SxSlider ("softnessSlider", nullptr);
    slider->setSize (240, 44);
    float bound = 0.2f;
    slider->bindValue (&bound);
    ReportLog log;
    slider->addListener (&log);
    page.addRow (slider, false);
    // One slider of 44 pixels and ten rows of 45 ask for about 494 pixels in a page 150 high,
    // which makes it scrollable.
    for (int i = 0; i < 10; ++i)
        page.addRow (plainRow ("row" + juce::String (i)), false);
    page.layoutRows();
    // Loads 0.2 into the slider, so that the press below lands on the thumb.
    page.update();
    ASSERT_GT (page.getInner()->getHeight(), page.getHeight()) << "the page must be able to scroll";

    auto* s = slider->getSlider();
    const float y = (float) s->getHeight() / 2.0f;
    testsupport::SyntheticMouse mouse (*s);
    // Far enough up and sideways that a scroller would have moved on this drag.
    mouse.gesture ({ { s->getPositionOfValue (0.2), y }, { s->getPositionOfValue (0.5), y - 20 },
                     { s->getPositionOfValue (0.8), y - 60 } });
    // Gives a page that had been flung a full second to coast; without this step, movement that
    // starts late would go unnoticed.
    clock.advance (1000);
    pumpMessages();

    EXPECT_EQ (page.getScroller()->getViewPosition(), juce::Point<int>());
    EXPECT_FALSE (page.getScroller()->isCoasting());
    // The float follows the sideways part of the gesture to 0.8, and the 60 pixels of upward
    // travel have no effect on it.
    EXPECT_NEAR (bound, 0.8f, 1.0e-6f);
    EXPECT_EQ (log.names, juce::StringArray ({ "softnessSlider" }));

    shell.mainComponent.removeChildComponent (&page);
}
