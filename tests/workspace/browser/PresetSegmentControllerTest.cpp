/*
 * Tests one row of tabs by itself: how it sizes and centres them, how it swaps images and caption
 * colours with the selection, and when it reports a click. The fixture fills the row, lays it out
 * and then attaches a recorder, and the tests click tabs or call the row directly. Each button
 * state has an image of its own colour, so one pixel tells which image a tab is using.
 */
#include "RecordingKitShell.h"
#include "StyleBrowserTestSupport.h"
#include "SyntheticMouse.h"
#include "workspace/browser/PresetSegmentController.h"

#include <gtest/gtest.h>

namespace
{
// A single colour makes every pixel equal, so any position identifies the image.
juce::Image solid (int width, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, width, 40, true);
    image.clear (image.getBounds(), colour);
    return image;
}

// Notes the row's selection at the moment of the call. Reading it after the click could not show
// whether the selection moved before or after the report.
struct Clicks final : PresetSegmentControllerCallback
{
    void segmentClicked (int index, PresetSegmentController* row, juce::Button* button) override
    {
        reports.push_back ({ index, row, button, row->getSelectedIndex() });
    }
    struct Report { int index; PresetSegmentController* row; juce::Button* button; int selectedAtReport; };
    std::vector<Report> reports;
};

class PresetSegmentRow : public ::testing::Test
{
protected:
    // Gives only the first tab's normal image its own width, to show that this one sets the size.
    // The callback is attached after the layout, so the initial selection is not recorded.
    void build (int tabs, int firstWidth = 120)
    {
        row.setBounds (0, 0, 600, 28);
        for (int i = 0; i < tabs; ++i)
            row.addButton (solid (i == 0 ? firstWidth : 60, normal), solid (60, over), solid (60, down), "Tab " + juce::String (i));
        row.layoutButtons();
        row.callback = &clicks;
    }
    juce::Colour captionColour (int i) { return PresetSegmentController::findCaption (*row.getButtons()[i])->findColour (juce::Label::textColourId); }

    testsupport::RecordingKitShell shell;
    juce::Colour normal { juce::Colours::red }, over { juce::Colours::green }, down { juce::Colours::blue };
    PresetSegmentController row { true };
    Clicks clicks;
};
} // namespace

TEST_F (PresetSegmentRow, LayoutSelectsFirstTabAndSizesEveryTabFromTheFirstImage)
{
    // A first image of 160 gives tabs of 80, half its width, even though the other images are 60
    // wide.
    build (3, 160);
    EXPECT_EQ (row.buttonWidth, 80);
    for (int i = 0; i < 3; ++i)
    {
        auto* tab = row.getButtons()[i];
        EXPECT_EQ (tab->getName(), juce::String (i));
        EXPECT_EQ (tab->getBounds(), juce::Rectangle<int> (80 * i, 0, 80, 28));
        EXPECT_EQ (captionColour (i), i == 0 ? row.selectedLabelColour : row.normalLabelColour);
    }
    auto* first = row.getButtons()[0];
    EXPECT_EQ (first->getNormalImage().getPixelAt (1, 1), down);
    // The selected tab also uses its pressed image for hovering, so it does not change under the
    // mouse.
    EXPECT_EQ (first->getOverImage().getPixelAt (1, 1), down);
    // Centred: 240 pixels of tabs in the middle of 600.
    EXPECT_EQ (row.getContainer()->getBounds(), juce::Rectangle<int> (180, 0, 240, 28));
}

TEST_F (PresetSegmentRow, ClickOnSelectedReportsNothingAndAnotherMovesTheSelectionFirst)
{
    build (3);
    row.getButtons()[0]->triggerClick();
    testsupport::pumpMessages();
    EXPECT_TRUE (clicks.reports.empty());

    row.getButtons()[2]->triggerClick();
    testsupport::pumpMessages();
    ASSERT_EQ (clicks.reports.size(), 1u);
    EXPECT_EQ (clicks.reports[0].index, 2);
    EXPECT_EQ (clicks.reports[0].row, &row);
    EXPECT_EQ (clicks.reports[0].button, row.getButtons()[2]);
    EXPECT_EQ (clicks.reports[0].selectedAtReport, 2);

    // The first tab has its own images back, and its caption colour.
    EXPECT_EQ (row.getButtons()[0]->getNormalImage().getPixelAt (1, 1), normal);
    EXPECT_EQ (row.getButtons()[0]->getOverImage().getPixelAt (1, 1), over);
    EXPECT_EQ (captionColour (0), row.normalLabelColour);
    EXPECT_EQ (captionColour (2), row.selectedLabelColour);

    // Disabled: dropped, not queued.
    row.setEnabled (false);
    // Called directly, because the row itself must refuse the click while disabled. Enabling it
    // again afterwards shows that nothing was kept for later.
    row.buttonClicked (row.getButtons()[1]);
    row.setEnabled (true);
    EXPECT_EQ (clicks.reports.size(), 1u);
    EXPECT_EQ (row.getSelectedIndex(), 2);
    // With three tabs, 7 is out of range and is ignored, not reduced to the last index.
    row.setSelected (7);
    EXPECT_EQ (row.getSelectedIndex(), 2);
}
