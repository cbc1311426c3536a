/*
 * Checks the two layouts of the captioned slider row inside a panel 253 pixels wide: the caption
 * stacked over the track, and the compact form with both side by side. Adding the row to the panel
 * gives it a parent for its bounds expressions to resolve against, so the rectangles are read
 * after that.
 */
#include "RecordingKitShell.h"
#include "kit/layout/SxBounds.h"
#include "kit/looks/SxLabel.h"
#include "kit/sliders/SxLabelSlider.h"
#include "kit/looks/SxSliderLookAndFeel.h"

#include <gtest/gtest.h>

TEST (SxLabelSlider, StackedLayoutPutsTheCaptionOverTheTrack)
{
    testsupport::RecordingKitShell shell;
    juce::Component panel;
    panel.setSize (253, 300);
    SxLabelSlider w ("grainStrengthSlider", nullptr, "Grain Strength", false);
    panel.addAndMakeVisible (w);

    auto* caption = w.getCaption();
    EXPECT_EQ (caption->getName(), "SxLabelSliderLabel");
    EXPECT_EQ (caption->getText(), "Grain Strength");
    EXPECT_EQ (caption->findColour (juce::Label::textColourId), juce::Colour (250, 250, 250));
    EXPECT_EQ (caption->getFont().getHeight(), 12.0f);
    EXPECT_EQ (w.getBounds(), juce::Rectangle<int> (0, 0, 253, 44));
    EXPECT_EQ (caption->getBounds(), juce::Rectangle<int> (0, 0, 190, 23));
    // The slider starts 5 pixels in and runs to the panel's right edge, 253 - 5 = 248. Its bottom,
    // 10 + 34, is the row's height of 44.
    EXPECT_EQ (w.getSlider()->getBounds(), juce::Rectangle<int> (5, 10, 248, 34));
    EXPECT_EQ (&w.getSlider()->getLookAndFeel(), getSliderLookAndFeel());
}

TEST (SxLabelSlider, CompactLayoutStartsTheSliderWhereTheCaptionTextEnds)
{
    testsupport::RecordingKitShell shell;
    juce::Component panel;
    panel.setSize (253, 300);
    SxLabelSlider w ("softenSlider", nullptr, "Soften", true);
    panel.addAndMakeVisible (w);

    const int textWidth = w.getCaption()->getTextWidth();
    // Guards the checks below: with an unmeasured caption of width 0 they could pass without
    // showing that the slider follows the text.
    ASSERT_GT (textWidth, 10);
    EXPECT_EQ (w.getBounds(), juce::Rectangle<int> (0, 0, 253, 34));
    EXPECT_EQ (w.getCaption()->getPosition(), juce::Point<int> (0, 5));
    // The right edge is written as left + parent.width - left, which is the parent's width
    // wherever the slider starts. A text 40 pixels wide would give x 40 and width 213.
    EXPECT_EQ (SxBounds::get (*w.getSlider()), juce::String (textWidth) + ", 2, left + parent.width - left, top + 34");
    EXPECT_EQ (w.getSlider()->getBounds(), juce::Rectangle<int> (textWidth, 2, 253 - textWidth, 34));

    // Switching back lays out the caption and slider again but keeps the row's own bounds.
    w.setCompact (false);
    // The row stays 34 high, although the stacked slider now reaches down to 10 + 34 = 44.
    EXPECT_EQ (w.getBounds(), juce::Rectangle<int> (0, 0, 253, 34));
    EXPECT_EQ (w.getCaption()->getPosition(), juce::Point<int> (0, 0));
    EXPECT_EQ (w.getSlider()->getBounds(), juce::Rectangle<int> (5, 10, 248, 34));
}
